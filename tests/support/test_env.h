#pragma once

#include "logic/settings_manager.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// A fresh, empty base folder for one test: DATA_DIR lies inside it and the
// settings cache starts empty.
class TempBase
{
public:
    TempBase() { set_base_dir(dir_.path()); }
    ~TempBase() { set_base_dir(QString()); }
    QString path() const { return dir_.path(); }
    QString data(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? data_dir() : data_dir() + u'/' + relative;
    }

private:
    QTemporaryDir dir_;
};

inline QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Writes raw bytes, creating folders as needed.
bool write_bytes(const QString &path, const QByteArray &bytes);

#include <functional>

// Runs fn and returns what it printed to standard output.
QString capture_stdout(const std::function<void()> &fn);

// While it lives, the system refuses to let any file of this process grow
// beyond `bytes`, as a full disk would (the signal that would end the
// process is ignored, so writes fail with EFBIG instead).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long old_soft_ = 0;
    bool active_ = false;
};
