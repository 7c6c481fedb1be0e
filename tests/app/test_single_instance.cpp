#include "app/app.h"
#include "app/single_instance.h"
#include "scripted_dialogs.h"
#include "test_env.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

// This executable doubles as the program: started with "--programm <base
// folder>" it runs the real start (run_qt_app) on that folder, so the tests
// below can start it twice as two real processes. Messages go to standard
// output instead of the screen; the program minimises its window, says
// "vorn" once the window was brought back to the front, and closes it as a
// teacher would when its standard input ends.
namespace {

void say(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int run_as_program(int argc, char **argv)
{
    ScriptedDialogs answers;
    answers.on_message = [](const dialogs::Message &message) {
        say(QStringLiteral("Meldung: ") + ScriptedDialogs::describe(message).replace(u'\n', QStringLiteral("\\n")));
    };
    StartOptions options;
    options.base_dir = QString::fromLocal8Bit(argv[2]);
    options.check_for_updates = false;
    options.when_running = [](QWidget &window) {
        window.showMinimized();
        say(window.windowState() & Qt::WindowMinimized ? QStringLiteral("läuft") : QStringLiteral("nicht minimiert"));
        auto *front = new QTimer(&window);
        QObject::connect(front, &QTimer::timeout, &window, [&window, front] {
            if (!(window.windowState() & Qt::WindowMinimized) && window.isActiveWindow()) {
                say(QStringLiteral("vorn"));
                front->stop();
            }
        });
        front->start(20);
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
        QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input->setEnabled(false);
                window.close();
            }
        });
    };
    return run_qt_app(argc, argv, options);
}

// One start of the program as its own process.
class Program
{
public:
    Program(const QString &base, const QString &temp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--programm"), base});
        process.start();
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Waits until the program has printed the line.
    bool wait_for(const QString &line, int timeout_ms = 30000)
    {
        QDeadlineTimer deadline(timeout_ms);
        while (!lines().contains(line)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return lines().contains(line);
            process.waitForReadyRead(50);
        }
        return true;
    }
    QStringList lines()
    {
        output += QString::fromUtf8(process.readAllStandardOutput());
        return output.split(u'\n', Qt::SkipEmptyParts);
    }
    // Ends the program the way a teacher closes its window.
    bool close_window()
    {
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    }

    QProcess process;
    QString output;
};

// Every entry of the folder with its size and time of change, and the
// folder's own time: a file made and removed again changes that one.
QStringList snapshot(const QString &folder)
{
    QStringList entries{QStringLiteral(". %1").arg(QFileInfo(folder).lastModified().toMSecsSinceEpoch())};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3")
                       .arg(QDir(folder).relativeFilePath(info.filePath()))
                       .arg(info.isDir() ? -1 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

void set_age(const QString &path, int seconds)
{
    const struct timeval then = {::time(nullptr) - seconds, 0};
    const struct timeval times[2] = {then, then};
    QVERIFY(::lutimes(QFile::encodeName(path).constData(), times) == 0);
}

const QString ALREADY_RUNNING = QStringLiteral("Meldung: information|Tafelmond – Zufallsgenerator|Tafelmond läuft bereits.");

} // namespace

Q_DECLARE_METATYPE(SingleInstance::Claim)

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // Two real processes on one data folder: the second tells the teacher,
    // brings the first to the front and ends without writing anything; the
    // first runs on and saves as always when it is closed.
    void second_start_writes_nothing_and_shows_the_first()
    {
        QTemporaryDir base, temp;
        const QString data = base.filePath(QStringLiteral("data"));
        QVERIFY(write_bytes(data + QStringLiteral("/settings.json"), R"({"name_display_mode": "full"})"));
        QVERIFY(write_bytes(data + QStringLiteral("/classes/3a.json"),
                            R"({"class_name": "3a", "students": [{"firstname": "Ida", "lastname": "Berg"}]})"));
        // Left by an export that was killed in an earlier run.
        const QString scratch = temp.filePath(QStringLiteral("tafelmond-pdf-Ab12Cd"));
        QVERIFY(write_bytes(scratch + QStringLiteral("/seite.pdf"), "%PDF-1.4 abgebrochen"));
        set_age(scratch + QStringLiteral("/seite.pdf"), 2 * 3600);
        set_age(scratch, 2 * 3600);

        Program first(base.path(), temp.path());
        QVERIFY2(first.wait_for(QStringLiteral("läuft")), qPrintable(first.lines().join(u'\n')));
        QVERIFY(QFileInfo::exists(SingleInstance::lock_file_path(data)));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(scratch), 20000); // cleared a few seconds after the start
        const QStringList before = snapshot(data);

        Program second(base.path(), temp.path());
        QVERIFY(second.process.waitForFinished(30000));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(second.lines(), QStringList{ALREADY_RUNNING});
        QVERIFY(first.wait_for(QStringLiteral("vorn")));
        QCOMPARE(snapshot(data), before);

        QVERIFY(first.close_window());
        QCOMPARE(first.process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(SingleInstance::lock_file_path(data)));
        QVERIFY(read_bytes(data + QStringLiteral("/settings.json")).contains("window_geometry"));
        QVERIFY2(!first.lines().join(u'\n').contains(QStringLiteral("Meldung")), qPrintable(first.output));
    }

    // kill -9 leaves the lock file behind; the next start takes it over.
    void lock_of_a_killed_program_is_taken_over()
    {
        QTemporaryDir base, temp;
        const QString lock = SingleInstance::lock_file_path(base.filePath(QStringLiteral("data")));
        {
            Program killed(base.path(), temp.path());
            QVERIFY(killed.wait_for(QStringLiteral("läuft")));
            killed.process.kill();
            QVERIFY(killed.process.waitForFinished());
        }
        QVERIFY(QFileInfo::exists(lock));

        Program next(base.path(), temp.path());
        QVERIFY2(next.wait_for(QStringLiteral("läuft")), qPrintable(next.lines().join(u'\n')));
        Program third(base.path(), temp.path());
        QVERIFY(third.process.waitForFinished(30000));
        QCOMPARE(third.lines(), QStringList{ALREADY_RUNNING});
        QVERIFY(next.close_window());
        QVERIFY(!QFileInfo::exists(lock));
    }

    // The lock and the message within one process: each folder has its own
    // lock and its own socket, so two data folders run side by side.
    void each_data_folder_has_its_own_program()
    {
        QTemporaryDir root;
        const QString one = root.filePath(QStringLiteral("eins/data"));
        const QString two = root.filePath(QStringLiteral("zwei/data"));
        SingleInstance first(one), other(two);
        QCOMPARE(first.claim(), SingleInstance::Claim::Ours);
        QCOMPARE(other.claim(), SingleInstance::Claim::Ours);
        QVERIFY(SingleInstance::server_name(one) != SingleInstance::server_name(two));
        // The same folder reached another way is the same folder.
        QVERIFY(QFile::link(one, root.filePath(QStringLiteral("verknüpft"))));
        QCOMPARE(SingleInstance::server_name(root.filePath(QStringLiteral("verknüpft"))),
                 SingleInstance::server_name(one));

        QSignalSpy shown(&first, &SingleInstance::show_requested);
        QSignalSpy other_shown(&other, &SingleInstance::show_requested);
        SingleInstance later(root.filePath(QStringLiteral("verknüpft")));
        QCOMPARE(later.claim(), SingleInstance::Claim::HeldByAnother);
        QVERIFY(later.ask_running_program_to_show());
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(other_shown.size(), 0);
    }

    // A lock file whose content cannot be read (cut short by a power cut) is
    // taken over once nobody holds it open and it is not brand new.
    void unreadable_lock_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("held_open");
        QTest::addColumn<SingleInstance::Claim>("claim");
        QTest::newRow("old, not held") << 60 << false << SingleInstance::Claim::Ours;
        QTest::newRow("just written") << 0 << false << SingleInstance::Claim::HeldByAnother;
        QTest::newRow("old, held open") << 60 << true << SingleInstance::Claim::HeldByAnother;
    }
    void unreadable_lock()
    {
        QFETCH(int, age);
        QFETCH(bool, held_open);
        QFETCH(SingleInstance::Claim, claim);
        QTemporaryDir data;
        const QString lock = SingleInstance::lock_file_path(data.path());
        QVERIFY(write_bytes(lock, QByteArray()));
        set_age(lock, age);
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        if (held_open)
            QVERIFY(::flock(fd, LOCK_EX | LOCK_NB) == 0);
        SingleInstance instance(data.path());
        QCOMPARE(instance.claim(), claim);
        ::close(fd);
    }

    // Where no lock can be made the program still runs; its writes fail and
    // are reported where they happen.
    void folder_that_cannot_be_made_runs_unguarded()
    {
        QTemporaryDir base;
        QVERIFY(write_bytes(base.filePath(QStringLiteral("data")), "eine Datei"));
        SingleInstance instance(base.filePath(QStringLiteral("data")));
        QString printed = capture_stdout([&] { QCOMPARE(instance.claim(), SingleInstance::Claim::Unguarded); });
        QVERIFY2(printed.contains(QStringLiteral("ohne Sperre")), qPrintable(printed));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--programm") == 0)
        return run_as_program(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
