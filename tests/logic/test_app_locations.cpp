/*
 * Checks how the program's own folder decides between portable and installed use, and with it
 * where assets and data are looked for. The table test feeds invented paths to decide_locations
 * and answers its question about assets from a set, so none of these folders has to exist. The
 * last test asks app_locations() about the real run instead.
 */
#include "logic/settings_manager.h"
#include "version.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

Q_DECLARE_METATYPE(StorageMode)

namespace {
const QString USER_DATA = QStringLiteral("/home/lehrerin/.local/share/Tafelmond/Tafelmond Zufallsgenerator");

// The build and source folders stay the same for every row; only the program's folder varies, and
// the share folder follows from it.
LocationFacts facts(const QString &app_dir)
{
    LocationFacts f;
    f.app_dir = app_dir;
    f.build_dir = QStringLiteral("/src/tafelmond/build");
    f.source_dir = QStringLiteral("/src/tafelmond");
    // "/usr/local/bin" gives "/usr/local/share/tafelmond". An unknown program folder must leave
    // this empty, as it would otherwise turn into "/share/tafelmond".
    f.share_dir = app_dir.isEmpty() ? QString() : QDir::cleanPath(app_dir + QStringLiteral("/../share/tafelmond"));
    f.user_data_dir = USER_DATA;
    return f;
}
} // namespace

class TestAppLocations : public QObject
{
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<QString>("app_dir");
        QTest::addColumn<QStringList>("with_assets"); // folders that hold assets/
        QTest::addColumn<StorageMode>("mode");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("data");

        const QString src = QStringLiteral("/src/tafelmond");
        QTest::newRow("program in the build tree") << QStringLiteral("/src/tafelmond/build") << QStringList{src}
                                                   << StorageMode::Portable << src << src + QStringLiteral("/data");
        QTest::newRow("helper program deeper in the build tree")
            << QStringLiteral("/src/tafelmond/build/tests") << QStringList{src} << StorageMode::Portable << src
            << src + QStringLiteral("/data");
        // The source tree has assets as well, but those beside the program must win.
        QTest::newRow("portable folder with assets beside the program")
            << QStringLiteral("/media/stick/Tafelmond") << QStringList{src, QStringLiteral("/media/stick/Tafelmond")}
            << StorageMode::Portable << QStringLiteral("/media/stick/Tafelmond")
            << QStringLiteral("/media/stick/Tafelmond/data");
        QTest::newRow("installed under /usr/local, source tree still on disk")
            << QStringLiteral("/usr/local/bin") << QStringList{src, QStringLiteral("/usr/local/share/tafelmond")}
            << StorageMode::Installed << QStringLiteral("/usr/local/share/tafelmond") << USER_DATA;
        // The program lies inside the build tree, yet its own share folder with assets counts for
        // more than that.
        QTest::newRow("installed into a staging folder inside the build tree")
            << QStringLiteral("/src/tafelmond/build/stage/usr/bin")
            << QStringList{src, QStringLiteral("/src/tafelmond/build/stage/usr/share/tafelmond")}
            << StorageMode::Installed << QStringLiteral("/src/tafelmond/build/stage/usr/share/tafelmond") << USER_DATA;
        // No assets are found for this program. It still points to its own share folder and does
        // not borrow the source tree.
        QTest::newRow("installed with its share folder missing")
            << QStringLiteral("/opt/tafelmond/bin") << QStringList{src} << StorageMode::Installed
            << QStringLiteral("/opt/tafelmond/share/tafelmond") << USER_DATA;
        // "build-release" begins with the same letters as "build", so comparing paths as plain
        // text would wrongly match; whole folder names have to be compared.
        QTest::newRow("a sibling build folder is not the build tree")
            << QStringLiteral("/src/tafelmond/build-release") << QStringList{src} << StorageMode::Installed
            << QStringLiteral("/src/tafelmond/share/tafelmond") << USER_DATA;
        // Lying in the build tree is not enough: without assets in the sources the program counts
        // as installed.
        QTest::newRow("build tree whose sources are gone")
            << QStringLiteral("/src/tafelmond/build") << QStringList{} << StorageMode::Installed
            << QStringLiteral("/src/tafelmond/share/tafelmond") << USER_DATA;
        QTest::newRow("no program folder known")
            << QString() << QStringList{src} << StorageMode::Portable << src << src + QStringLiteral("/data");
    }
    void decision()
    {
        QFETCH(QString, app_dir);
        QFETCH(QStringList, with_assets);
        QFETCH(StorageMode, mode);
        QFETCH(QString, base);
        QFETCH(QString, data);
        const QSet<QString> folders(with_assets.begin(), with_assets.end());
        // The set compares exact strings, so decide_locations must ask with cleaned paths, spelled
        // as in the table.
        const AppLocations found =
            decide_locations(facts(app_dir), [&folders](const QString &folder) { return folders.contains(folder); });
        QCOMPARE(found.mode, mode);
        QCOMPARE(found.base_dir, base);
        QCOMPARE(found.data_dir, data);
    }

    // This test program lives in the build tree, so it runs like the program
    // started from its sources.
    void this_run_uses_the_source_tree()
    {
        const AppLocations here = app_locations();
        QCOMPARE(here.mode, StorageMode::Portable);
        // The base folder is expected with its symbolic links resolved, so the comparison also
        // holds when the sources are reached through a link.
        QCOMPARE(here.base_dir, QFileInfo(QString::fromUtf8(DEFAULT_BASE_DIR)).canonicalFilePath());
        QCOMPARE(here.data_dir, here.base_dir + QStringLiteral("/data"));
        QVERIFY(QFileInfo(here.base_dir + QStringLiteral("/assets/splash.png")).isFile());
    }
};

QTEST_MAIN(TestAppLocations)
#include "test_app_locations.moc"
