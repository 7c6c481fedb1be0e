/*
 * Checks the way from a fresh start, with no class saved, to the sample class list. One test
 * drives the CSV import in TabLists and looks at the folder the open dialog proposes; the others
 * build a whole MainWindow and use the sample button on its class tabs. Each test sets up a
 * TempBase and writes or omits assets/Beispielklasse.csv below it before the widgets exist.
 * ScriptedDialogs has to be alive before anything can open a dialog: it supplies queued answers
 * and records the messages, and its problems() text must be empty at the end.
 */
#include "logic/file_manager.h"
#include "main_window/main_window.h"
#include "scripted_dialogs.h"
#include "tabs/dienste/tab_dienste.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/lists/tab_lists.h"
#include "tabs/random/tab_random.h"
#include "tabs/seating/tab_seating.h"
#include "test_env.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// Switches off the update check, so that building a window in a test does not depend on a network.
MainWindowOptions offline()
{
    MainWindowOptions options;
    options.check_for_updates = false;
    return options;
}

// The seating tab is left out of this list; the one-click test checks it through its own
// class_combo.
QList<ClassTab *> class_tabs(const MainWindow &window)
{
    return {window.tab_random, window.tab_groups, window.tab_dienste};
}
} // namespace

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
        // The sample is still there in this row; the saved class alone turns the proposal off.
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
        // The shipped sample is also the answer where it is not proposed, so the import yields two
        // children in the "own class saved" row as well. The empty path stands for a cancelled
        // dialog.
        if (sample_shipped)
            answers.queue_open_file(sample);
        else
            answers.queue_open_file(QString()); // cancelled
        lists.import_csv();

        QCOMPARE(answers.open_requests.size(), 1);
        QCOMPARE(answers.open_requests[0].proposed, starts_at_sample ? QFileInfo(sample).absolutePath() : QString());
        if (sample_shipped) {
            QCOMPARE(lists.list_widget->count(), 2);
            // Ben is second in the CSV but first in the list, so the import does not keep the
            // file's order.
            QCOMPARE(lists.list_widget->item(0)->text(), QStringLiteral("Ben"));
        }
        QVERIFY2(answers.problems().isEmpty(), qPrintable(answers.problems()));
    }

    // The empty tabs offer the sample class; one click saves it and every
    // tab shows it.
    void sample_class_in_one_click()
    {
        TempBase base;
        ScriptedDialogs answers;
        // The umlauts are single Latin-1 bytes here, which is not valid UTF-8; reading "Öztürk"
        // back below proves the decoding. Each hex escape ends at the next letter only because z,
        // r and g are no hex digits.
        QVERIFY(write_bytes(base.path() + QStringLiteral("/assets/Beispielklasse.csv"),
                            "Name;Vorname;Geschlecht\n\xd6zt\xfcrk;Zeynep;w\nJ\xe4ger;Ben;m\nAbel;Tom;m\n"));
        MainWindow window(QStringLiteral("1.7.0"), offline());
        for (ClassTab *tab : class_tabs(window)) {
            // isHidden() is asked because the window is never shown: isVisible() would be false
            // for every child.
            QVERIFY(!tab->sample_button->isHidden());
            QCOMPARE(tab->sample_button->text(), QStringLiteral("Beispielklasse laden"));
            QCOMPARE(tab->info_label->text(), QString::fromUtf8(NO_CLASSES_HINT));
        }
        window.tab_groups->sample_button->click();

        QVERIFY(answers.messages.isEmpty());
        const QList<ClassRecord> saved = load_saved_classes();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].display_name(), QStringLiteral("Beispielklasse"));
        QCOMPARE(saved[0].students().size(), 3);
        QCOMPARE(saved[0].students()[2].lastname(), QStringLiteral("Öztürk"));
        for (ClassTab *tab : class_tabs(window)) {
            QVERIFY(tab->sample_button->isHidden());
            QCOMPARE(tab->current_class, std::optional<QString>(QStringLiteral("Beispielklasse")));
            QCOMPARE(tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3"));
        }
        QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("Beispielklasse"));
        QVERIFY2(answers.problems().isEmpty(), qPrintable(answers.problems()));
    }

    void sample_class_button_data()
    {
        // An empty array is a case of its own, a file with nothing in it, so the missing file
        // needs the marker "-".
        QTest::addColumn<QByteArray>("sample"); // "-": no sample list shipped
        QTest::addColumn<QString>("message");
        QTest::newRow("no sample list, no button") << QByteArray("-") << QString();
        QTest::newRow("a broken sample list says so")
            << QByteArray("")
            << QStringLiteral("critical|Beispielklasse nicht geladen|Die Beispielklasse konnte nicht geladen "
                              "werden:\nDie mitgelieferte Liste enthält keine Kinder.");
    }
    void sample_class_button()
    {
        QFETCH(QByteArray, sample);
        QFETCH(QString, message);
        TempBase base;
        ScriptedDialogs answers;
        if (sample != "-")
            QVERIFY(write_bytes(base.path() + QStringLiteral("/assets/Beispielklasse.csv"), sample));
        MainWindow window(QStringLiteral("1.7.0"), offline());
        // The button may be null or merely hidden when no sample is shipped; testing the pointer
        // first lets both count as "no button".
        QCOMPARE(window.tab_random->sample_button && !window.tab_random->sample_button->isHidden(), sample != "-");
        if (sample != "-") {
            window.tab_random->sample_button->click();
            QCOMPARE(answers.described(), QStringList{message});
            QCOMPARE(answers.messages[0].parent, &window);
        }
        // Holds for both rows: a failed load must not leave an empty class behind.
        QVERIFY(load_saved_classes().isEmpty());
        QVERIFY(window.tab_random->class_combo->count() == 0);
        QVERIFY2(answers.problems().isEmpty(), qPrintable(answers.problems()));
    }
};

QTEST_MAIN(TestTabListsFirstTry)
#include "test_tab_lists_first_try.moc"
