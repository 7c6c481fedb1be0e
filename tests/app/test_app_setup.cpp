/*
 * Tests the steps that prepare the program before its window opens: the names and icon it
 * registers, and the check that the data folder can be used. The identity is applied once before
 * the first test, and later tests read it back from the application object. The folder tests work
 * on scratch folders and let ScriptedDialogs collect the messages, so they can compare both the
 * result and what the user would be told.
 */
#include "app/app_setup.h"
#include "scripted_dialogs.h"
#include "test_env.h"
#include "version.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Lets the enum travel through a test table column and QFETCH.
Q_DECLARE_METATYPE(StorageMode)

class TestAppSetup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { apply_application_identity(); }

    // The window's desktop file name is what the desktop matches against the
    // installed desktop entry and icon.
    void identity_matches_the_desktop_entry()
    {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tafelmond Zufallsgenerator"));
        QCOMPARE(QApplication::organizationName(), QStringLiteral("Tafelmond"));
        QCOMPARE(QGuiApplication::desktopFileName(), QString::fromUtf8(APP_ID));
    }

    void every_window_carries_the_icon()
    {
        const QList<QSize> sizes = application_icon().availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QVERIFY(!QApplication::windowIcon().isNull());
        // Equal cache keys mean the very same icon, not one that merely looks alike. The two
        // dialogs set no icon of their own, so they must get it from the application.
        const qint64 icon = QApplication::windowIcon().cacheKey();
        QDialog dialog;
        QMessageBox box;
        QCOMPARE(dialog.windowIcon().cacheKey(), icon);
        QCOMPARE(box.windowIcon().cacheKey(), icon);
        // The built-in pictures really are the icon, not empty entries.
        const QImage small = application_icon().pixmap(QSize(16, 16)).toImage();
        // A QIcon may hand out a smaller picture than the one asked for, so the size is checked
        // before the pixel.
        QCOMPARE(small.size(), QSize(16, 16));
        QVERIFY(small.pixelColor(8, 8).alpha() > 0);
    }

    void usable_data_folder_data()
    {
        QTest::addColumn<StorageMode>("mode");
        QTest::addColumn<QString>("folder"); // relative to a scratch folder
        // Tells whether the folder exists after the check, no matter who made it.
        QTest::addColumn<bool>("created");
        QTest::newRow("installed, folder missing")
            << StorageMode::Installed << QStringLiteral("xdg/Tafelmond/Zufall") << true;
        // "." becomes the scratch folder itself once the path is cleaned, so this folder is there
        // from the start.
        QTest::newRow("installed, folder exists") << StorageMode::Installed << QStringLiteral(".") << true;
        // A portable program creates data/ when it first writes, as before.
        QTest::newRow("portable") << StorageMode::Portable << QStringLiteral("data") << false;
    }
    void usable_data_folder()
    {
        QFETCH(StorageMode, mode);
        QFETCH(QString, folder);
        QFETCH(bool, created);
        QTemporaryDir scratch;
        ScriptedDialogs answers;
        const AppLocations locations{mode, scratch.path(), QDir::cleanPath(scratch.filePath(folder))};
        // The portable row must pass too, although its folder is still missing afterwards.
        QVERIFY(check_data_folder(nullptr, locations));
        QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.described().join(u'\n')));
        QCOMPARE(QFileInfo(locations.data_dir).isDir(), created);
    }

    // A regular file where a folder must go stands for every reason a folder
    // cannot be made (also when the tests run with all rights).
    void unusable_data_folder_is_reported_once()
    {
        QTemporaryDir scratch;
        QVERIFY(write_bytes(scratch.filePath(QStringLiteral("share")), "keine Ordner hier"));
        const QString folder = scratch.filePath(QStringLiteral("share/Tafelmond/Tafelmond Zufallsgenerator"));
        ScriptedDialogs answers;
        QWidget parent;
        // Starts as true, so the check below fails unless the call really returned false.
        bool usable = true;
        const QString printed = capture_stdout([&] {
            usable = check_data_folder(&parent, {StorageMode::Installed, scratch.path(), folder});
        });
        QVERIFY(!usable);
        // Compared as a whole: a second printed line would fail here, just as a second message
        // would fail the one-element list below.
        QCOMPARE(printed, QStringLiteral("Datenordner nicht verwendbar: %1\n").arg(folder));
        QCOMPARE(answers.described(),
                 QStringList{QStringLiteral(
                                 "critical|Daten können nicht gespeichert werden|Der Ordner für deine Daten kann nicht "
                                 "angelegt oder beschrieben werden:\n%1\n\nKlassenlisten, Einstellungen und "
                                 "Klassendienste können deshalb nicht gespeichert werden. Bitte prüfe, ob die "
                                 "Festplatte voll ist und ob du in deinem persönlichen Ordner schreiben darfst, und "
                                 "starte das Programm dann neu.")
                                 .arg(folder)});
        QCOMPARE(answers.messages[0].parent, &parent);
        // The failed attempt leaves nothing behind; only the regular file is still there.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("share")});
        QVERIFY(answers.problems().isEmpty());
    }
};

// The tests build widgets, so they need the application object this main creates.
QTEST_MAIN(TestAppSetup)
#include "test_app_setup.moc"
