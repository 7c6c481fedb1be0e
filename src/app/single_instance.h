#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

// One running program per data folder. Two copies working on the same files
// would each keep their own settings, classes and duty rotation in memory,
// and the last one to write would undo the other's changes.
//
// The first start holds a lock file in the data folder for as long as it
// runs and listens on a local socket named after the folder. A later start
// finds the lock held, asks the running program to show its window, and ends
// without writing anything. A lock left behind by a program that no longer
// runs (a crash, a killed process) is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Ours,          // this program holds the data folder
        HeldByAnother, // another running program holds it
        Unguarded,     // no lock could be made (folder not writable): runs without
    };

    explicit SingleInstance(const QString &data_folder, QObject *parent = nullptr);
    ~SingleInstance() override; // gives the lock back

    // Takes the lock, creating the data folder when it is missing. Once the
    // lock is ours, later starts can reach this program (show_requested).
    Claim claim();

    // From a later start: asks the program holding the folder to show its
    // window. False when it could not be reached within the time.
    bool ask_running_program_to_show(int timeout_ms = 2000) const;

    static QString lock_file_path(const QString &data_folder);
    // Derived from the folder's path, so programs on different data folders
    // run side by side.
    static QString server_name(const QString &data_folder);

signals:
    // A later start asked for the window.
    void show_requested();

private:
    void _listen();
    void _take_connections();
    void _read_request(QLocalSocket *socket);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

// Brings a window (and a dialog open over it) to the front, out of the
// task bar if it was minimised, as far as the window system allows.
void bring_to_front(QWidget *window);
