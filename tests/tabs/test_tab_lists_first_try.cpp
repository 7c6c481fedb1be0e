#include "logic/file_manager.h"
#include "scripted_dialogs.h"
#include "tabs/lists/tab_lists.h"
#include "test_env.h"

#include <QFileInfo>
#include <QListWidget>
#include <QtTest>

// The sample class list that ships with the program is where the first
// import starts, as long as no class of one's own is saved.
class TestTabListsFirstTry : public QObject
{
    Q_OBJECT
private slots:
    void import_start_folder_data()
    {
        QTest::addColumn<bool>("sample_shipped");
        QTest::addColumn<bool>("class_saved");
        QTest::addColumn<bool>("starts_at_sample");
        QTest::newRow("first try") << true << false << true;
        QTest::newRow("own class saved") << true << true << false;
        QTest::newRow("no sample list") << false << false << false;
    }
    void import_start_folder()
    {
        QFETCH(bool, sample_shipped);
        QFETCH(bool, class_saved);
        QFETCH(bool, starts_at_sample);
        TempBase base;
        const QString sample = base.path() + QStringLiteral("/assets/Beispielklasse.csv");
        if (sample_shipped)
            QVERIFY(write_bytes(sample, "Name;Vorname;Geschlecht\nÖztürk;Zeynep;w\nJäger;Ben;m\n"));
        if (class_saved)
            QVERIFY(
                save_class(QStringLiteral("7a"), {Student(QStringLiteral("Ida"), QStringLiteral("Berg"))}, nullptr));

        ScriptedDialogs answers;
        TabLists lists;
        if (sample_shipped)
            answers.queue_open_file(sample);
        else
            answers.queue_open_file(QString()); // cancelled
        lists.import_csv();

        QCOMPARE(answers.open_requests.size(), 1);
        QCOMPARE(answers.open_requests[0].proposed, starts_at_sample ? QFileInfo(sample).absolutePath() : QString());
        if (sample_shipped) {
            QCOMPARE(lists.list_widget->count(), 2);
            QCOMPARE(lists.list_widget->item(0)->text(), QStringLiteral("Ben"));
        }
        QVERIFY2(answers.problems().isEmpty(), qPrintable(answers.problems()));
    }
};

QTEST_MAIN(TestTabListsFirstTry)
#include "test_tab_lists_first_try.moc"
