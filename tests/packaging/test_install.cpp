// Installs the build into a temporary DESTDIR and checks what a school's
// administrator and the desktop get: the files in their freedesktop places,
// a valid desktop entry and AppStream metainfo, and an installed program that
// reads its assets from share/ and keeps its data in the user's data folder.

#include "test_env.h"
#include "version.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QString APP = QString::fromUtf8(APP_ID);

// An exit_code of -1 stands for a program that could not be started or that crashed, so a check
// for 0 fails in both cases. The output then says why.
struct Run
{
    int exit_code = -1;
    QString output;
};

// Blocks until the program has ended and returns its exit code together with its output. A program
// that is not installed gives a Run with -1 and a readable message instead of an empty one, so the
// test that needs the tool fails with the reason.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Errors and normal output share one stream, so a failure message printed from Run::output
    // also shows what went to stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, QStringLiteral("%1 lässt sich nicht starten (nicht installiert?)").arg(program)};
    process.waitForFinished(300000);
    // The exit code has a meaning only after a normal exit; a crash is mapped to -1 so that no
    // leftover number can pass for success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Returns paths relative to root, sorted, because the iterator gives no fixed order and the
// callers compare whole lists. Folders themselves are not listed, so an empty folder does not show
// up. A root that does not exist gives an empty list, not an error.
QStringList files_under(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Key=value lines of a desktop entry (one group, no translations).
QMap<QString, QString> desktop_entry(const QString &path)
{
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(read_bytes(path)).split(u'\n')) {
        // The first equals sign divides the line, so a value may contain more of them.
        // "Exec=tafelmond" has it at 4: left(4) is "Exec" and mid(5) is "tafelmond".
        const qsizetype equals = line.indexOf(u'=');
        // A group header such as "[Desktop Entry]" has no equals sign, gives -1 and is skipped, as
        // is a line with an empty key. If a key occurs twice, the later value replaces the earlier
        // one.
        if (equals > 0 && !line.startsWith(u'#'))
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

// Sees which files of one folder a process opens.
class OpenWatch
{
public:
    // The kernel reports only what happens after the watch is set, so the object must exist before
    // the observed process starts. Subfolders are not covered.
    explicit OpenWatch(const QString &folder)
    {
        // Non-blocking mode lets the loop in opened() end when no event is waiting; otherwise
        // read() would hang there. Close-on-exec keeps the descriptor out of the programs the test
        // starts.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool valid() const { return fd_ >= 0; }

    // Empties the kernel's queue into names_ and returns everything seen so far. Reading removes
    // the events, so the names must be kept here for later calls. A file opened several times can
    // be listed several times.
    QStringList opened()
    {
        // The buffer is read as inotify_event records below, so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                // Opening the watched folder itself, for example to list it, gives an event
                // without a name.
                if (event->len > 0)
                    names_ << QString::fromLocal8Bit(event->name);
                // Records differ in length, and len counts the padding zeros after the name.
                // "splash.png" with its terminator takes 11 bytes, padded to 16; with the 16-byte
                // header the next record starts 32 bytes further on.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names_;
    }

private:
    int fd_ = -1;
    QStringList names_;
};

// Waits for a condition while the installed program starts up; generous,
// because the machine may be busy. Not a measurement.
bool wait_for(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        // qWait keeps the event loop running, so a QProcess used in the condition can receive
        // output and notice its end between two checks.
        QTest::qWait(50);
    }
    // One last check, so a condition that came true during the final pause still counts.
    return condition();
}

} // namespace

// initTestCase() installs once, and all other tests work on that one copy. They must leave the
// prefix as it is: the two tests that start the program compare it with installed_ afterwards.
class TestInstall : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir stage_;
    QString prefix_;
    QStringList installed_;

    QString installed(const QString &relative) const { return prefix_ + u'/' + relative; }

    // A user's world of its own: home, data and config folders in `root`.
    QProcessEnvironment user_environment(const QString &root, const QString &data_home) const
    {
        // Starts from the system environment so that things like PATH stay available, then
        // replaces the variables that lead to the real user's folders. data_home is separate from
        // root because one test puts a plain file at that place.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data_home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        // The offscreen platform lets the windows open on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(stage_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the full install path: /usr/bin/tafelmond lands in
        // usr/bin/tafelmond below stage_, and the real /usr stays untouched.
        environment.insert(QStringLiteral("DESTDIR"), stage_.path());
        const Run install = run(QStringLiteral(CMAKE_COMMAND_PATH),
                                {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
                                 QStringLiteral("/usr")},
                                environment);
        QVERIFY2(install.exit_code == 0, qPrintable(install.output));
        prefix_ = stage_.path() + QStringLiteral("/usr");
        // Taken before the program has ever run, so later comparisons show any file it adds to or
        // removes from the prefix.
        installed_ = files_under(prefix_);
    }

    void files_in_their_places_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("program") << QStringLiteral("bin/tafelmond");
        QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(APP);
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(APP);
        QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(APP);
        // The first arg() fills both places marked %1, the second fills %2: size 48 gives the
        // folder 48x48.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
                << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(APP);
        for (const QString &asset :
             {QStringLiteral("splash.png"), QStringLiteral("tafelmond_logo.png"),
              QStringLiteral("Anleitung_Zufallsgenerator.pdf"), QStringLiteral("Beispielklasse.csv")})
            QTest::newRow(qPrintable(asset)) << QStringLiteral("share/tafelmond/assets/") + asset;
        QTest::newRow("manual page") << QStringLiteral("share/man/man1/tafelmond.1.gz");
        // The help window's chapters and pictures, where the program looks for them.
        for (const QString &source : {QStringLiteral("manual/kapitel/00_einleitung.html"),
                                      QStringLiteral("manual/kapitel/10_meldungen.html"),
                                      QStringLiteral("manual/bilder/hauptfenster.png")})
            QTest::newRow(qPrintable(source)) << QStringLiteral("share/tafelmond/") + source;
    }
    void files_in_their_places()
    {
        QFETCH(QString, file);
        QVERIFY2(installed_.contains(file), qPrintable(installed_.join(u'\n')));
        if (file.startsWith(QStringLiteral("share/icons/hicolor/")) && file.endsWith(QStringLiteral(".png"))) {
            // Counted from 0, part 3 of the path is the size folder, such as "48x48", and the text
            // before the x gives 48. An image that cannot be read has size 0x0 and fails the
            // comparison.
            const int size = file.section(u'/', 3, 3).section(u'x', 0, 0).toInt();
            QCOMPARE(QImage(installed(file)).size(), QSize(size, size));
        }
        if (file.endsWith(QStringLiteral(".gz"))) {
            QFile packed(installed(file));
            QVERIFY(packed.open(QIODevice::ReadOnly));
            // These two bytes open every gzip file, so an uncompressed page that merely bears the
            // .gz name fails.
            QCOMPARE(packed.read(2), QByteArray("\x1f\x8b"));
        }
        if (file == u"bin/tafelmond")
            QVERIFY(QFileInfo(installed(file)).isExecutable());
    }

    // Every chapter and picture of the manual, so the help window shows the
    // same manual as the source tree.
    void whole_manual_for_the_help_window()
    {
        for (const QString &folder : {QStringLiteral("manual/kapitel"), QStringLiteral("manual/bilder")}) {
            const QStringList shipped = files_under(QStringLiteral(SOURCE_DIR "/") + folder);
            // A missing source folder would give an empty list, and two empty lists would compare
            // as equal.
            QVERIFY(!shipped.isEmpty());
            // Whole lists are compared, so a leftover file in the installed manual fails just like
            // a missing one.
            QCOMPARE(files_under(installed(QStringLiteral("share/tafelmond/") + folder)), shipped);
        }
    }

    void nothing_outside_the_prefix()
    {
        // Searches from the stage's root instead of prefix_, so a file installed to an absolute
        // place such as /etc is found too.
        const QStringList everything = files_under(stage_.path());
        for (const QString &file : everything)
            QVERIFY2(file.startsWith(QStringLiteral("usr/")), qPrintable(file));
    }

    void desktop_entry_is_valid()
    {
        const Run check = run(QStringLiteral("desktop-file-validate"),
                              {installed(QStringLiteral("share/applications/%1.desktop").arg(APP))});
        QVERIFY2(check.exit_code == 0, qPrintable(check.output));
        // The text is searched as well, so a warning fails the test even when the exit code is 0.
        QVERIFY2(!check.output.contains(QStringLiteral("error")) && !check.output.contains(QStringLiteral("warning")),
                 qPrintable(check.output));
    }

    void metainfo_is_valid()
    {
        // Without network access the result does not depend on whether linked pages can be
        // reached.
        const Run check =
            run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                 installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(APP))});
        QVERIFY2(check.exit_code == 0, qPrintable(check.output));
    }

    // Desktop entry, icon, metainfo and the running window (whose desktop
    // file name is APP_ID and whose X11 class is the application name) agree.
    void one_identity_everywhere()
    {
        // A key missing from the entry gives an empty value, which fails the comparisons below.
        const auto entry = desktop_entry(installed(QStringLiteral("share/applications/%1.desktop").arg(APP)));
        QCOMPARE(entry.value(QStringLiteral("Icon")), APP);
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("tafelmond"));
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("Tafelmond Zufallsgenerator"));
        QVERIFY(entry.value(QStringLiteral("Categories")).split(u';').contains(QStringLiteral("Education")));
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Tafelmond Zufallsgenerator"));
        QVERIFY(entry.value(QStringLiteral("Comment")).contains(QStringLiteral("zufällig")));

        const QString metainfo =
            QString::fromUtf8(read_bytes(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(APP))));
        QVERIFY(metainfo.contains(QStringLiteral("<id>%1</id>").arg(APP)));
        QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(APP)));
        QVERIFY(metainfo.contains(QStringLiteral("<binary>tafelmond</binary>")));
        // The closing quote belongs to the pattern, so version 1.2 would not be satisfied by a
        // release 1.20.
        QVERIFY(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(QString::fromUtf8(APP_VERSION))));
        QVERIFY(metainfo.contains(QStringLiteral("Klassendienste")));
    }

    // Started from the prefix, the program opens its assets in share/ and
    // rewrites its settings in the user's data folder, and nowhere else.
    void installed_program_uses_share_and_the_user_folder()
    {
        QTemporaryDir user;
        const QString data_home = user.path() + QStringLiteral("/data-home");
        const QString folder = data_home + QStringLiteral("/Tafelmond/Tafelmond Zufallsgenerator");
        // A remembered second tab makes the program write its settings at start.
        QVERIFY(write_bytes(folder + QStringLiteral("/settings.json"), "{\"last_tab_index\": 1}"));

        // Set up before the program starts, because files opened earlier would go unnoticed.
        OpenWatch assets(installed(QStringLiteral("share/tafelmond/assets")));
        QVERIFY(assets.valid());
        QProcess program;
        program.setProcessEnvironment(user_environment(user.path(), data_home));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(installed(QStringLiteral("bin/tafelmond")), {});
        QVERIFY(program.waitForStarted());

        // Differs from the text written above in layout and in the added name_display_mode, so it
        // can match only after the program has rewritten the file. A half-written file does not
        // match either and is simply read again.
        const QByteArray expected("{\n  \"name_display_mode\": \"first_initial\",\n  \"last_tab_index\": 1\n}");
        const bool written =
            wait_for([&] { return read_bytes(folder + QStringLiteral("/settings.json")) == expected; });
        // Opens that happened while the settings were awaited are still in the queue and are found
        // now.
        const bool opened = wait_for([&] { return assets.opened().contains(QStringLiteral("splash.png")); });
        // Must be read before kill(), after which the state would say nothing about the program.
        // The checks follow once it has ended, when its whole output can be shown.
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(written, qPrintable(QString::fromUtf8(program.readAll())));
        QVERIFY2(opened, qPrintable(assets.opened().join(u' ')));
        QVERIFY(running);

        QCOMPARE(files_under(prefix_), installed_);
        // The lock of the running program stays behind when it is killed;
        // the next start takes it over.
        QCOMPARE(files_under(user.path()),
                 (QStringList{QStringLiteral("data-home/Tafelmond/Tafelmond Zufallsgenerator/settings.json"),
                              QStringLiteral("data-home/Tafelmond/Tafelmond Zufallsgenerator/tafelmond.lock")}));
    }

    // A user data folder that cannot be made is reported; the program keeps
    // running and writes nothing anywhere else.
    void unusable_user_folder_is_reported()
    {
        QTemporaryDir user;
        const QString data_home = user.path() + QStringLiteral("/data-home");
        // With a plain file where the data folder's parent should be, no folder can be created
        // below it, whatever rights the test runs with.
        QVERIFY(write_bytes(data_home, "eine Datei, kein Ordner"));

        QProcess program;
        program.setProcessEnvironment(user_environment(user.path(), data_home));
        program.start(installed(QStringLiteral("bin/tafelmond")), {});
        QVERIFY(program.waitForStarted());
        QString output;
        // Each read empties the process's buffer, so the pieces are collected in output; the
        // message may arrive in several parts.
        const bool reported = wait_for([&] {
            output += QString::fromUtf8(program.readAllStandardOutput());
            return output.contains(
                QStringLiteral("Datenordner nicht verwendbar: %1/Tafelmond/Tafelmond Zufallsgenerator").arg(data_home));
        });
        // The message box is open now; the program waits for the teacher.
        QTest::qWait(200);
        // The pause before this gives a program that reports the problem and then quits the time
        // to do so, which would show here.
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(reported, qPrintable(output + QString::fromUtf8(program.readAllStandardError())));
        QVERIFY(running);
        QCOMPARE(files_under(user.path()), QStringList{QStringLiteral("data-home")});
        QCOMPARE(files_under(prefix_), installed_);
    }
};

// The test itself needs no GUI application: windows exist only in the started program, and QImage
// works without one.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
