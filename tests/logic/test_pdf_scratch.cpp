/*
 * Runs the removal of left-over PDF scratch folders on real entries in temporary directories, with
 * their times of change set back by hand. The table-driven test builds one entry per row, calls
 * the clean-up with a limit of one hour and compares the count it returns, the line it prints and
 * what is left on disk. The second test redirects TMPDIR, so that the export's folder template and
 * the clean-up without arguments work in the same empty directory.
 */
#include "logic/pdf_layout.h"
#include "test_env.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/time.h>

// A program killed during a PDF export leaves its scratch folder behind; the
// next start removes such folders, and nothing else.
namespace {

// In seconds. The clean-up gets it as its limit, while the rows use ages well to either side: 2 *
// HOUR = 7200 is old, 10 * 60 = 600 is young.
constexpr qint64 HOUR = 3600;

// Sets the time of change of a file or folder (not following a link).
bool set_age(const QString &path, qint64 seconds)
{
    const struct timeval then = {::time(nullptr) - seconds, 0};
    const struct timeval times[2] = {then, then};
    // lutimes() sets the times of a link itself; utimes() would follow it and leave the link
    // looking new.
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

// A folder with one file, both last changed `age` seconds ago.
bool make_scratch(const QString &path, qint64 age, const QString &file = QStringLiteral("seite.pdf"))
{
    // The folder's own time is set last, because creating an entry in a folder sets that folder's
    // time of change to now.
    return write_bytes(path + u'/' + file, "%PDF-1.4 abgebrochen") && set_age(path + u'/' + file, age) &&
           set_age(path, age);
}

} // namespace

class TestPdfScratch : public QObject
{
    Q_OBJECT

private slots:
    void only_own_old_folders_are_removed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("removed");
        const QString own = QStringLiteral("tafelmond-pdf-Ab12Cd");
        QTest::newRow("own, two hours old") << own << "old" << true;
        QTest::newRow("name of earlier versions")
            << QStringLiteral("Tafelmond Zufallsgenerator-xY34zW") << "old" << true;
        QTest::newRow("own, ten minutes old") << own << "young" << false;
        QTest::newRow("old folder, file still being written") << own << "young file" << false;
        QTest::newRow("holds a folder") << own << "subfolder" << false;
        QTest::newRow("holds a link") << own << "link inside" << false;
        QTest::newRow("a link named like one") << own << "link" << false;
        QTest::newRow("a file named like one") << own << "file" << false;
        QTest::newRow("longer name") << QStringLiteral("tafelmond-pdf-Ab12Cd7") << "old" << false;
        QTest::newRow("another program's") << QStringLiteral("andere-pdf-Ab12Cd") << "old" << false;
        QTest::newRow("Qt's default name") << QStringLiteral("qt_temp-Ab12Cd") << "old" << false;
    }
    void only_own_old_folders_are_removed()
    {
        QFETCH(QString, name);
        QFETCH(QString, setup);
        QFETCH(bool, removed);
        // The targets of links lie in a second directory, outside the one being cleaned, so a
        // deletion through a link would show there.
        QTemporaryDir temp, elsewhere;
        const QString path = temp.filePath(name);
        if (setup == u"old") {
            QVERIFY(make_scratch(path, 2 * HOUR));
        } else if (setup == u"young") {
            QVERIFY(make_scratch(path, 10 * 60));
        } else if (setup == u"young file") {
            QVERIFY(make_scratch(path, 2 * HOUR));
            // Changing a file's times leaves its folder's time alone: the folder stays 7200 s old
            // and its file is 60 s old, so the file's age alone must save it.
            QVERIFY(set_age(path + QStringLiteral("/seite.pdf"), 60));
        } else if (setup == u"subfolder") {
            QVERIFY(make_scratch(path + QStringLiteral("/innen"), 2 * HOUR));
            // Creating the inner folder gave the outer one a fresh time, which would be reason
            // enough to keep it; with that set back, the inner folder is what has to save it.
            QVERIFY(set_age(path, 2 * HOUR));
        } else if (setup == u"link inside") {
            QVERIFY(make_scratch(elsewhere.filePath(QStringLiteral("wichtig")), 2 * HOUR));
            QVERIFY(QDir().mkpath(path));
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("wichtig/seite.pdf")),
                                path + QStringLiteral("/seite.pdf")));
            QVERIFY(set_age(path + QStringLiteral("/seite.pdf"), 2 * HOUR));
            QVERIFY(set_age(path, 2 * HOUR));
        } else if (setup == u"link") {
            QVERIFY(make_scratch(elsewhere.filePath(QStringLiteral("wichtig")), 2 * HOUR));
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("wichtig")), path));
            QVERIFY(set_age(path, 2 * HOUR));
        } else if (setup == u"file") {
            QVERIFY(write_bytes(path, "%PDF"));
            QVERIFY(set_age(path, 2 * HOUR));
        }
        QString printed;
        int count = -1;
        printed = capture_stdout(
            [&] { count = remove_stale_pdf_scratch_folders(temp.path(), QDateTime::currentDateTime(), HOUR); });
        QCOMPARE(count, removed ? 1 : 0);
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // asked as well.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(printed, removed ? QStringLiteral("Übrig gebliebener Ordner eines PDF-Exports entfernt: %1\n")
                                        .arg(QDir::toNativeSeparators(path))
                                  : QString());
        // Whatever a link pointed at is never touched.
        if (setup.startsWith(u"link"))
            QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("wichtig/seite.pdf"))));
    }

    // The folders the export makes are the ones the clean-up knows, and a
    // finished export leaves none behind.
    void export_folders_are_the_ones_cleaned_up()
    {
        QTemporaryDir temp;
        TempBase base;
        const QByteArray old_tmpdir = qgetenv("TMPDIR");
        // Set before the template is asked for, as QDir::tempPath() reads TMPDIR on Unix.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        {
            QTemporaryDir left_behind(pdf_scratch_template());
            QVERIFY(left_behind.isValid());
            // Keeps the destructor from deleting the folder, as when the program is killed.
            left_behind.setAutoRemove(false);
            QVERIFY(make_scratch(left_behind.path(), 2 * HOUR));

            QString error;
            QVERIFY2(export_html_to_pdf(build_pdf_html(QStringLiteral("Titel"), {}, QStringLiteral("<p>x</p>")),
                                        base.path() + QStringLiteral("/seite.pdf"), &error),
                     qPrintable(error));
            QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{QFileInfo(left_behind.path()).fileName()});
            capture_stdout([] { QCOMPARE(remove_stale_pdf_scratch_folders(), 1); });
            QVERIFY(QDir(temp.path()).isEmpty());
        }
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing; the two are restored differently.
        if (old_tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_tmpdir);
    }
};

QTEST_MAIN(TestPdfScratch)
#include "test_pdf_scratch.moc"
