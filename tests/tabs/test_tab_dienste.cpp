/*
 * Checks the tab that hands out class duties, from reading its files to the table, the stored
 * rotation and the PDF plan. Each test works in its own temporary data folder and writes classes,
 * duties and settings there before building the tab, which reads them on construction. Clicks then
 * drive the tab, while scripted dialogs and shuffles supply answers and orders that must be queued
 * beforehand. Results are read from the table, from the rotation state in memory and from the
 * files. A second tab built on the same folder plays the part of a restart, so it shows what was
 * really saved.
 */
#include "logic/absence_store.h"
#include "logic/file_manager.h"
#include "logic/random_source.h"
#include "logic/settings_manager.h"
#include "main_window/main_window.h"
#include "tabs/lists/tab_lists.h"
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "scripted_shuffle.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/tab_dienste.h"
#include "test_env.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// The rotation stores positions in the class, not names: here Ida is 0, Tom 1 and Mia 2, and the
// queues in the tests below are to be read that way.
const StudentList IDA_TOM_MIA{Student("Ida", "Berg", "w"), Student("Tom", "Abel", "m"), Student("Mia", "Kurz", "w")};

// All pupils share one last name, so tests can tell them apart by first name alone, which is also
// what the cells show unless the display setting is changed.
StudentList pupils_named(const QStringList &firstnames)
{
    StudentList students;
    for (const QString &name : firstnames)
        students.append(Student(name, QStringLiteral("Lindner")));
    return students;
}

// The number is padded to two digits, Kind00, Kind01 and so on, so names sort in the order of
// their positions up to a hundred pupils.
StudentList class_of_size(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("Kind%1").arg(i, 2, 10, QChar(u'0'));
    return pupils_named(names);
}

// Ends the whole program on failure, since no result of a test would mean anything without its
// class.
void save(const QString &name, const StudentList &students)
{
    QString error;
    if (!save_class(name, students, &error))
        qFatal("save_class failed: %s", qPrintable(error));
}

// A duty list file with the given (name, active, amount) rows.
void write_duties(const QList<std::tuple<const char *, bool, int>> &duties)
{
    // The ordered JSON type keeps the rows and keys as they are written here. The rows appear in
    // the table in this order, which is also the order in which duties pick their pupils.
    ordered_json list = ordered_json::array();
    for (const auto &[name, active, amount] : duties)
        list.push_back({{"name", name}, {"active", active}, {"amount", amount}});
    write_bytes(services_config_file(), dump_json({{"dienste", list}}, 2));
}

QStringList column(const TabDienste &tab, int col)
{
    QStringList out;
    for (int row = 0; row < tab.tbl_dienste->rowCount(); ++row) {
        const QTableWidgetItem *item = tab.tbl_dienste->item(row, col);
        out << (item ? item->text() : QStringLiteral("<none>"));
    }
    return out;
}

// The tick box sits inside a holder widget, so the cell widget is not the box itself. Null comes
// back when the cell has no such holder.
QCheckBox *active_box(const TabDienste &tab, int row)
{
    auto *holder = qobject_cast<ActiveCell *>(tab.tbl_dienste->cellWidget(row, TabDienste::COL_ACTIVE));
    return holder ? holder->checkbox : nullptr;
}

QComboBox *amount_combo(const TabDienste &tab, int row)
{
    return qobject_cast<QComboBox *>(tab.tbl_dienste->cellWidget(row, TabDienste::COL_AMOUNT));
}

// "name|ticked|amount" per row.
QStringList rows_of(const TabDienste &tab)
{
    QStringList out;
    // Expects a name item, a tick box and an amount box in each row; it is meant for tables the
    // tab has filled itself.
    for (int row = 0; row < tab.tbl_dienste->rowCount(); ++row)
        out << QStringLiteral("%1|%2|%3")
                   .arg(tab.tbl_dienste->item(row, 0)->text(),
                        active_box(tab, row)->isChecked() ? QStringLiteral("an") : QStringLiteral("aus"),
                        amount_combo(tab, row)->currentText());
    return out;
}

// Changing the item's text makes the table report a changed item, just as typing does, so the
// tab's saving runs from here too.
void set_name(TabDienste &tab, int row, const QString &name)
{
    tab.tbl_dienste->item(row, 0)->setText(name);
}

QByteArray rotation_bytes()
{
    return read_bytes(rotation_file());
}

// The rotation file's queues alone, compact; what they mean, the round and
// the last run stand beside them under the empty name.
QByteArray file_queues()
{
    // Only the entry under the empty name is taken out of each class; the duties keep their order,
    // so tests can compare the remaining text byte for byte.
    ordered_json json = ordered_json::parse(rotation_bytes().toStdString());
    for (auto &[name, queues] : json.items())
        queues.erase("");
    return QByteArray::fromStdString(json.dump());
}

// The pupils the file says a class's positions mean, by first name.
QStringList file_pupils(const char *class_name)
{
    // The positions in the queues count along this list, so it must match the class for the queues
    // to mean the right children. A missing class or entry throws and ends the test.
    QStringList names;
    const ordered_json json = ordered_json::parse(rotation_bytes().toStdString());
    for (const ordered_json &pupil : json.at(class_name).at("").at("students"))
        names << QString::fromStdString(pupil.at("firstname").get<std::string>());
    return names;
}

// Keeps the main window from looking for updates, so the tests need no network.
MainWindowOptions offline()
{
    MainWindowOptions options;
    options.check_for_updates = false;
    return options;
}

// Runs `action` on the next modal dialog once it is shown.
void on_next_modal(const std::function<void(QWidget *)> &action)
{
    // Has to be called before the dialog opens. The timer waits for the next turn of the event
    // loop, which is the dialog's own loop while the caller is blocked, and by then the dialog is
    // the active modal widget. The action is copied, but what it refers to must still exist at
    // that time.
    QTimer::singleShot(0, [action] {
        if (QWidget *modal = QApplication::activeModalWidget())
            action(modal);
    });
}

// Runs of blanks are folded to one before comparing, so a table row from the PDF matches as
// "Tafeldienst Emil" however wide the gap between its columns is. Gives the index of the first
// match from `from` on, or -1.
qsizetype find_line(const QStringList &lines, const QString &wanted, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines.at(i).simplified() == wanted)
            return i;
    }
    return -1;
}

const QString NO_CLASS = QStringLiteral("warning|Keine Klasse|Bitte zuerst eine Klasse auswählen.");
const QString RESET_QUESTION =
    QStringLiteral("question|Dienste bereinigen|Möchtest du alle Dienstzuweisungen dieser Klasse zurücksetzen?\n"
                   "Die gespeicherte Rotation wird ebenfalls gelöscht,\n"
                   "sodass alle Kinder wieder neu eingesetzt werden können.");

} // namespace

class TestTabDienste : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so tests without a scripted
    // shuffle draw the same pupils whichever tests ran before them.
    void init() { reseed_random(4711); }

    void layout_without_any_file()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        TabDienste tab;

        QStringList labels;
        for (QLabel *label : tab.findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("Klassendienste")));
        QLabel *heading = nullptr;
        for (QLabel *label : tab.findChildren<QLabel *>()) {
            // The heading is found by its text; if none matches, the pointer stays null and the
            // check stops the test before its style is read.
            if (label->text() == u"Dienste und Zuweisungen")
                heading = label;
        }
        QVERIFY(heading);
        QCOMPARE(heading->styleSheet(), QStringLiteral("margin-top: 8px; font-weight: 600;"));
        QCOMPARE(tab.info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3"));

        QStringList headers;
        for (int col = 0; col < tab.tbl_dienste->columnCount(); ++col)
            headers << tab.tbl_dienste->horizontalHeaderItem(col)->text();
        QCOMPARE(headers, (QStringList{"Dienst", "Aktiv", "Anzahl", "Schüler/in"}));
        QVERIFY(tab.tbl_dienste->alternatingRowColors());
        QVERIFY(!tab.tbl_dienste->verticalHeader()->isVisible());
        QCOMPARE(tab.tbl_dienste->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);

        // Without a duty file the tab falls back to five standard duties, all ticked and for two
        // pupils each. Many tests below count on these five rows and their order.
        QCOMPARE(rows_of(tab), (QStringList{"Kehrdienst|an|2", "Austeildienst|an|2", "Tabletdienst|an|2",
                                            "Tafeldienst|an|2", "Botendienst|an|2"}));
        // Five empty cells: no class has had a run yet, so there is nothing to show in the last
        // column.
        QCOMPARE(column(tab, 3), QStringList(5, QString()));
        QComboBox *combo = amount_combo(tab, 0);
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        QCOMPARE(entries, (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(combo->minimumWidth() >= 80);

        // The list is dressed when it first opens.
        combo->showPopup();
        combo->hidePopup();
        QVERIFY(combo->styleSheet().contains(QStringLiteral("background: #0056D2")));
        QVERIFY(combo->styleSheet().contains(QStringLiteral("min-width: 80px")));
        auto *holder = qobject_cast<ActiveCell *>(tab.tbl_dienste->cellWidget(0, 1));
        QVERIFY(holder && holder->checkbox && holder->checkbox->parentWidget() == holder);
        QCOMPARE(holder->layout()->contentsMargins(), QMargins());

        // The two button rows, each left to right, with their tooltips.
        QList<QStringList> rows;
        // Each row is found through its first button, and the casts only give the two button types
        // a common one for the list.
        for (QWidget *first : {static_cast<QWidget *>(tab.btn_zuweisen), static_cast<QWidget *>(tab.btn_save_list)}) {
            QHBoxLayout *row = nullptr;
            for (QHBoxLayout *layout : tab.findChildren<QHBoxLayout *>()) {
                if (layout->indexOf(first) >= 0)
                    row = layout;
            }
            QVERIFY(row);
            QStringList texts;
            for (int i = 0; i < row->count(); ++i) {
                // Spacers have no widget and drop out here. A check box also counts as a button,
                // which is how "Rotation merken" gets into the second row.
                if (auto *button = qobject_cast<QAbstractButton *>(row->itemAt(i)->widget()))
                    texts << button->text();
            }
            // The last entry takes up the spare width, which keeps the buttons together at the
            // left.
            QVERIFY(row->itemAt(row->count() - 1)->spacerItem());
            rows << texts;
        }
        QCOMPARE(rows, (QList<QStringList>{
                           {"Dienste zufällig zuweisen", "Dienste bereinigen", "Dienstplan als PDF speichern"},
                           {"Dienst hinzufügen", "Dienste-Liste speichern", "Standarddienste wiederherstellen",
                            "Rotation merken"}}));
        QCOMPARE(tab.btn_restore_defaults->toolTip(),
                 QStringLiteral("Fügt die ursprünglichen Standarddienste wieder "
                                "hinzu,\nfalls sie aus der Liste gelöscht wurden."));
        QCOMPARE(tab.checkbox_rotation->toolTip(),
                 QStringLiteral("Wenn aktiviert, merkt sich das Programm, welche Kinder bereits\neinen Dienst hatten, "
                                "bis alle einmal dran waren."));
        QVERIFY(tab.checkbox_rotation->isChecked());
        QVERIFY(tab.remember_rotation);

        // Building the tab writes nothing.
        QVERIFY(!QFileInfo::exists(settings_file()));
        QVERIFY(!QFileInfo::exists(services_config_file()));
        QVERIFY(!QFileInfo::exists(rotation_file()));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // On are, in the cases shown, the texts "1", "TRUE", "Yes" and "on", the number 1 and true.
    // Text is not trimmed, so " 1" counts as off, as does an unknown word. A missing entry and
    // null both mean the default, which is on.
    void remembered_switch_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QByteArray("{}") << true;
        QTest::newRow("\"1\"") << QByteArray(R"({"dienste_remember_rotation": "1"})") << true;
        QTest::newRow("\"0\"") << QByteArray(R"({"dienste_remember_rotation": "0"})") << false;
        QTest::newRow("\"TRUE\"") << QByteArray(R"({"dienste_remember_rotation": "TRUE"})") << true;
        QTest::newRow("\"Yes\"") << QByteArray(R"({"dienste_remember_rotation": "Yes"})") << true;
        QTest::newRow("\"on\"") << QByteArray(R"({"dienste_remember_rotation": "on"})") << true;
        QTest::newRow("\" 1\"") << QByteArray(R"({"dienste_remember_rotation": " 1"})") << false;
        QTest::newRow("\"ja\"") << QByteArray(R"({"dienste_remember_rotation": "ja"})") << false;
        QTest::newRow("number 0") << QByteArray(R"({"dienste_remember_rotation": 0})") << false;
        QTest::newRow("number 1") << QByteArray(R"({"dienste_remember_rotation": 1})") << true;
        QTest::newRow("true") << QByteArray(R"({"dienste_remember_rotation": true})") << true;
        QTest::newRow("false") << QByteArray(R"({"dienste_remember_rotation": false})") << false;
        QTest::newRow("null") << QByteArray(R"({"dienste_remember_rotation": null})") << true;
    }
    void remembered_switch()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, on);
        TempBase base;
        QVERIFY(write_bytes(settings_file(), settings));
        TabDienste tab;
        QCOMPARE(tab.remember_rotation, on);
        QCOMPARE(tab.checkbox_rotation->isChecked(), on);
        // Reading an unusual value must not rewrite it: the settings file stays as it was, byte
        // for byte.
        QCOMPARE(read_bytes(settings_file()), settings);
    }

    // Three pupils, duties A above B with two pupils each; the shuffles give
    // A the queue Tom, Mia, Ida and B the queue Mia, Ida, Tom. The queues
    // survive a restart.
    void worked_example()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        write_duties({{"A", true, 2}, {"B", true, 2}});
        ScriptedShuffle shuffle;
        {
            TabDienste tab;
            tab.shuffle = shuffle.fn();
            // A takes Tom and Mia from [1, 2, 0] and keeps [0]. In B's queue [2, 0, 1] Mia and Tom
            // already have a duty, so only Ida is taken; the other two keep their places, which
            // leaves [2, 1].
            shuffle.orders << QList<int>{1, 2, 0} << QList<int>{2, 0, 1};
            tab.btn_zuweisen->click();
            QCOMPARE(column(tab, 3), (QStringList{"Tom und Mia", "Ida"}));
            QCOMPARE(file_queues(), QByteArray(R"({"7b":{"A":[0],"B":[2,1]}})"));
            QCOMPARE(file_pupils("7b"), (QStringList{"Ida", "Tom", "Mia"}));
        }

        // After the restart the table shows the last run until the next one.
        TabDienste tab;
        tab.shuffle = shuffle.fn();
        QCOMPARE(column(tab, 3), (QStringList{"Tom und Mia", "Ida"}));
        // A has only Ida left and gets her alone although it wants two: a queue that runs out is
        // not refilled within the same run. B then takes Mia and Tom, and both queues are empty.
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), (QStringList{"Ida", "Mia und Tom"}));
        QCOMPARE(file_queues(), QByteArray(R"({"7b":{"A":[],"B":[]}})"));
        QVERIFY(shuffle.orders.isEmpty());

        // Empty queues are shuffled anew at the next run. A draws Ida and Mia from [0, 2, 1]; B
        // passes over Ida, takes Tom and passes over Mia, so its queue becomes [0, 2].
        shuffle.orders << QList<int>{0, 2, 1} << QList<int>{0, 1, 2};
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), (QStringList{"Ida und Mia", "Tom"}));
        QCOMPARE(file_queues(), QByteArray(R"({"7b":{"A":[1],"B":[0,2]}})"));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
        // No order may be left over: each refill that the example expects has really taken place.
        QVERIFY(shuffle.orders.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void memory_off_four_pupils_five_duties()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        set_setting("dienste_remember_rotation", "0");
        save(QStringLiteral("7b"), pupils_named({"Anna", "Ben", "Cem", "Dora"}));
        write_duties({{"A", true, 1}, {"B", true, 1}, {"C", true, 1}, {"D", true, 1}, {"E", true, 1}});
        TabDienste tab;
        // Four duties use up the four pupils, so the fifth must stay empty and nobody may appear
        // twice. Repeating the run shows that without memory each one starts with the full class
        // again.
        for (int run = 0; run < 5; ++run) {
            tab.btn_zuweisen->click();
            const QStringList cells = column(tab, 3);
            QCOMPARE(cells.last(), QString());
            const QStringList first_four = cells.mid(0, 4);
            QCOMPARE(QSet<QString>(first_four.begin(), first_four.end()),
                     (QSet<QString>{"Anna", "Ben", "Cem", "Dora"}));
        }
        QVERIFY(tab.rotation_state.classes.empty());
        QVERIFY(!QFileInfo::exists(rotation_file()));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Names joined by " und " only; inactive and nameless rows are emptied;
    // the names follow the display setting.
    void cells_of_a_run()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), pupils_named({"Anna", "Ben", "Cem", "Dora"}));
        write_duties({{"Tafeldienst", true, 3}, {"Blumendienst", true, 1}, {"Botendienst", true, 1}});
        TabDienste tab;
        // Reversed, each new queue is [3, 2, 1, 0]. The first duty takes Dora, Cem and Ben, the
        // second passes over them to Anna, and the third finds nobody free.
        tab.shuffle = [](QList<int> &positions) { std::reverse(positions.begin(), positions.end()); };
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), (QStringList{"Dora und Cem und Ben", "Anna", ""}));

        // Two rows drop out in two ways, one by its tick and one by a name of blanks only. Both
        // must lose the pupils they showed from the first run.
        active_box(tab, 0)->setChecked(false);
        set_name(tab, 1, QStringLiteral("   "));
        amount_combo(tab, 2)->setCurrentText(QStringLiteral("2"));
        set_setting("name_display_mode", "lastname_firstname");
        tab.btn_zuweisen->click();
        // Botendienst found nobody free last time, so its queue is still whole.
        QCOMPARE(column(tab, 3), (QStringList{"", "", "Lindner, Dora und Lindner, Cem"}));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void class_change_keeps_queues()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("5a"), pupils_named({"Anna", "Ben"}));
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        write_duties({{"Tafeldienst", true, 1}});
        TabDienste tab;
        tab.btn_zuweisen->click();
        const QStringList first = column(tab, 3);
        QVERIFY(!first.first().isEmpty());
        tab.class_combo->setCurrentIndex(1);
        QCOMPARE(tab.current_class, std::optional<QString>(QStringLiteral("7b")));
        QCOMPARE(column(tab, 3), QStringList{QString()});
        // This run must leave the other class's queue alone: afterwards 5a has 2 - 1 = 1 pupil
        // waiting and 7b has 3 - 1 = 2.
        tab.btn_zuweisen->click();
        // Each class shows its own last run again.
        tab.load_classes();
        QCOMPARE(tab.current_class, std::optional<QString>(QStringLiteral("5a")));
        QCOMPARE(column(tab, 3), first);
        QCOMPARE(tab.rotation_state.classes.size(), size_t(2));
        QCOMPARE(tab.rotation_state.find(QStringLiteral("5a"))->find(QStringLiteral("Tafeldienst"))->size(), 1);
        QCOMPARE(tab.rotation_state.find(QStringLiteral("7b"))->find(QStringLiteral("Tafeldienst"))->size(), 2);
    }

    // "Listen verwalten" saves a class with a pupil fewer while another class
    // is chosen here. The chosen class stays, the changed class's rotation
    // follows its pupils at once, and when it is chosen again the pupils
    // still waiting keep their turn: nothing is shuffled anew.
    void lists_window_shrinks_a_class()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("5a"), pupils_named({"Xaver", "Yvonne"}));
        save(QStringLiteral("7b"), pupils_named({"Anna", "Ben", "Cem", "Dora", "Emil"}));
        write_duties({{"Tafeldienst", true, 1}});
        MainWindow window(QStringLiteral("1.7.0"), offline());
        TabDienste *tab = window.tab_dienste;
        ScriptedShuffle shuffle;
        tab->shuffle = shuffle.fn();
        tab->class_combo->setCurrentIndex(1);
        // The queue is Emil, Ben, Anna, Dora, Cem. Two runs serve Emil and Ben, so [0, 3, 2] is
        // left when the class changes.
        shuffle.orders << QList<int>{4, 1, 0, 3, 2};
        tab->btn_zuweisen->click();
        tab->btn_zuweisen->click();
        QCOMPARE(column(*tab, 3), QStringList{"Ben"});
        tab->class_combo->setCurrentIndex(0);
        // The order for the other class must be queued only now, since the script hands its orders
        // out in the sequence in which queues are filled.
        shuffle.orders << QList<int>{0, 1};
        tab->btn_zuweisen->click();
        const QStringList shown = column(*tab, 3);
        QCOMPARE(shown, QStringList{"Xaver"});
        // Drops what was recorded so far, so the comparison after the window closes sees only the
        // two messages of saving the class.
        dialogs.clear();

        // open_lists_window() returns only when its dialog is closed, so the work inside is
        // arranged first. The action closes the dialog itself; otherwise the test would wait there
        // for good.
        on_next_modal([&](QWidget *modal) {
            auto *lists = modal->findChild<TabLists *>();
            QVERIFY(lists);
            lists->class_name_input->setText(QStringLiteral("7b"));
            lists->students = pupils_named({"Anna", "Cem", "Dora", "Emil"});
            dialogs.queue_button(QMessageBox::Yes); // "Ersetzen?"
            lists->save_class_clicked();
            qobject_cast<QDialog *>(modal)->reject();
        });
        window.open_lists_window();
        QCOMPARE(dialogs.described(),
                 (QStringList{"question|Klasse ersetzen?|Die Klasse '7b' gibt es schon (5 Kinder). Ersetzen?",
                              "information|Gespeichert|Klasse '7b' wurde gespeichert."}));
        QCOMPARE(tab->current_class, std::optional<QString>(QStringLiteral("5a")));
        QCOMPARE(column(*tab, 3), shown);
        // Anna, Dora and Cem are still waiting, at their new positions.
        const ClassQueues *seven = tab->rotation_state.find(QStringLiteral("7b"));
        QVERIFY(seven && seven->pupils);
        QCOMPARE(*seven->pupils, pupils_named({"Anna", "Cem", "Dora", "Emil"}));
        // Ben's leaving moves the children behind him up by one: Dora goes from 3 to 2, Cem from 2
        // to 1. The waiting [0, 3, 2] therefore becomes [0, 2, 1], still Anna, Dora, Cem.
        QCOMPARE(*tab->rotation_state.find(QStringLiteral("7b"))->find(QStringLiteral("Tafeldienst")),
                 (QList<int>{0, 2, 1}));

        tab->class_combo->setCurrentIndex(1);
        QCOMPARE(column(*tab, 3), QStringList{QString()}); // Ben, the last one, left
        QStringList next;
        // Three runs empty the queue exactly. No shuffle order is queued for them, so the names
        // can only come from the queue that was carried over.
        for (int run = 0; run < 3; ++run) {
            tab->btn_zuweisen->click();
            next << column(*tab, 3);
        }
        QCOMPARE(next, (QStringList{"Anna", "Dora", "Cem"}));
        QCOMPARE(file_pupils("7b"), (QStringList{"Anna", "Cem", "Dora", "Emil"}));
        QVERIFY(shuffle.orders.isEmpty());
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void no_class_or_no_pupils()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        {
            TabDienste tab;
            QCOMPARE(tab.info_label->text(), QString::fromUtf8(NO_CLASSES_HINT));
            tab.btn_zuweisen->click();
            tab.btn_bereinigen->click();
            tab.btn_export_pdf->click();
            // Assigning, resetting and exporting each refuse with the same warning, and none of
            // them gets as far as its own question or file chooser.
            QCOMPARE(dialogs.described(), (QStringList{NO_CLASS, NO_CLASS, NO_CLASS}));
            QCOMPARE(dialogs.messages.first().parent, &tab);
        }
        dialogs.clear();
        // A class that exists but has no pupils is a case of its own, with its own warning; the
        // run must leave the table and the rotation file untouched.
        save(QStringLiteral("leer"), {});
        TabDienste tab;
        tab.btn_zuweisen->click();
        QCOMPARE(dialogs.described(),
                 QStringList{"warning|Keine Schüler:innen|In dieser Klasse sind keine Schüler:innen gespeichert."});
        QCOMPARE(column(tab, 3), QStringList(5, QString()));
        QVERIFY(!QFileInfo::exists(rotation_file()));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void shrunk_or_grown_class_data()
    {
        QTest::addColumn<int>("class_size");
        QTest::addColumn<QList<int>>("tidied");
        // Valid positions are 0 to 19, so 24, 20 and 22 leave the queue. In the other row 24 is
        // the highest valid position and all seven stay, in their old order.
        QTest::newRow("25 to 20") << 20 << QList<int>{3, 19, 0, 7};
        QTest::newRow("20 to 25") << 25 << QList<int>{24, 3, 20, 19, 0, 22, 7};
    }
    // At class loading positions beyond the class leave the queues, the rest
    // keep their order; the file follows with the next run.
    void shrunk_or_grown_class()
    {
        QFETCH(int, class_size);
        QFETCH(QList<int>, tidied);
        TempBase base;
        save(QStringLiteral("7b"), class_of_size(class_size));
        // This is the file without the list of pupils, so positions can only be checked against
        // the size of the class. "weg" has no saved class behind it and is not taken into memory,
        // hence the single class expected below.
        const QByteArray stored = R"({"7b": {"Tafeldienst": [24, 3, 20, 19, 0, 22, 7]}, "weg": {"A": [0]}})";
        QVERIFY(write_bytes(rotation_file(), stored));
        TabDienste tab;
        QCOMPARE(tab.rotation_state.classes.size(), size_t(1));
        QCOMPARE(*tab.rotation_state.find(QStringLiteral("7b"))->find(QStringLiteral("Tafeldienst")), tidied);
        QCOMPARE(rotation_bytes(), stored);
    }

    // Clearing "Rotation merken" asks first. No changes nothing; Yes forgets
    // every queue and keeps the file aside for the day, so that ticking the
    // box again the same day brings the rotation back; runs in between draw
    // freely and write nothing.
    void memory_off_and_on()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        write_duties({{"Tafeldienst", true, 1}});
        TabDienste tab;
        ScriptedShuffle shuffle;
        tab.shuffle = shuffle.fn();
        // The queue is Mia, Tom, Ida; after this run Tom and Ida, [1, 0], are waiting. That is the
        // state which has to survive switching the memory off and on.
        shuffle.orders << QList<int>{2, 1, 0};
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), QStringList{"Mia"});
        const QByteArray remembered = rotation_bytes();
        const QString question =
            QStringLiteral("question|Rotation merken|Die gemerkte Reihenfolge aller Klassen wird gelöscht. Fortfahren?");

        dialogs.queue_button(QMessageBox::No);
        tab.checkbox_rotation->setChecked(false);
        QCOMPARE(dialogs.described(), QStringList{question});
        QCOMPARE(dialogs.messages.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(dialogs.messages.first().default_button, QMessageBox::No);
        // The box was already cleared when the question came, so after "No" it has to be ticked
        // again. That the setting is still empty shows that nothing was stored in between.
        QVERIFY(tab.checkbox_rotation->isChecked());
        QVERIFY(tab.remember_rotation);
        QCOMPARE(setting_text("dienste_remember_rotation"), QString());
        QCOMPARE(rotation_bytes(), remembered);

        dialogs.queue_button(QMessageBox::Yes);
        tab.checkbox_rotation->setChecked(false);
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(!tab.remember_rotation);
        QCOMPARE(setting_text("dienste_remember_rotation"), QStringLiteral("0"));
        QVERIFY(read_bytes(settings_file()).contains("\"dienste_remember_rotation\": \"0\""));
        QVERIFY(!QFileInfo::exists(rotation_file()));
        const QString aside = rotation_aside_file(QDate::currentDate());
        // The file set aside is the remembered one unchanged, which is what allows it to be put
        // back later without loss.
        QCOMPARE(read_bytes(aside), remembered);
        QVERIFY(tab.rotation_state.classes.empty());
        // This run fills a new queue and gives the duty to Ida. Had it touched the remembered
        // rotation, Tom would not be next after the box is ticked again.
        shuffle.orders << QList<int>{0, 1, 2};
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), QStringList{"Ida"});
        QVERIFY(!QFileInfo::exists(rotation_file()));

        tab.checkbox_rotation->setChecked(true);
        QCOMPARE(setting_text("dienste_remember_rotation"), QStringLiteral("1"));
        QCOMPARE(rotation_bytes(), remembered);
        // Bringing the rotation back uses up the file set aside, so the same state cannot be
        // restored a second time.
        QVERIFY(!QFileInfo::exists(aside));
        // The queue goes on where it stopped: Tom, then Ida.
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), QStringList{"Tom"});
        QCOMPARE(file_queues(), QByteArray(R"({"7b":{"Tafeldienst":[0]}})"));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
        // Still the two questions from clearing the box: ticking it asks nothing.
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A rotation set aside on an earlier day is not brought back: the
    // queues start anew, and the old file goes.
    void memory_on_a_later_day_starts_anew()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        write_duties({{"Tafeldienst", true, 1}});
        set_setting("dienste_remember_rotation", "0");
        // The file's name is made from the date, so a rotation from the day before can be told
        // from today's without reading it.
        const QString yesterday = rotation_aside_file(QDate::currentDate().addDays(-1));
        QVERIFY(write_bytes(yesterday, R"({"7b": {"Tafeldienst": [1]}})"));
        TabDienste tab;
        // Nothing is remembered, so nothing is asked either way.
        tab.checkbox_rotation->setChecked(true);
        QVERIFY(!QFileInfo::exists(yesterday));
        QVERIFY(!QFileInfo::exists(rotation_file()));
        QVERIFY(tab.rotation_state.classes.empty());
        tab.checkbox_rotation->setChecked(false);
        // With no queue remembered, clearing the box has nothing to keep and must not leave an
        // empty file behind.
        QVERIFY(!QFileInfo::exists(rotation_aside_file(QDate::currentDate())));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Cancel changes nothing; Yes forgets this class only.
    void reset_one_class()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("5a"), pupils_named({"Anna", "Ben"}));
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        write_duties({{"Tafeldienst", true, 1}});
        TabDienste tab;
        // Both classes need a stored run, so that the reset can be seen to remove one and spare
        // the other.
        tab.btn_zuweisen->click();
        const QStringList cells_5a = column(tab, 3);
        tab.class_combo->setCurrentIndex(1);
        tab.btn_zuweisen->click();
        const QStringList cells = column(tab, 3);
        const QByteArray both = rotation_bytes();
        QVERIFY(both.contains("\"5a\"") && both.contains("\"7b\""));

        dialogs.queue_button(QMessageBox::Cancel);
        tab.btn_bereinigen->click();
        QCOMPARE(dialogs.described(), QStringList{RESET_QUESTION});
        // The variable and the namespace share the name `dialogs`; before "::" the compiler looks
        // only for namespaces and types, so this finds the namespace. The reference is used up
        // before the next dialog is recorded, since a growing list may move its elements.
        const dialogs::Message &asked = dialogs.messages.first();
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(asked.default_button, QMessageBox::Yes);
        QCOMPARE(asked.parent, &tab);
        QCOMPARE(column(tab, 3), cells);
        // After "Cancel" the table and the file are both compared with their earlier state, as
        // either could change without the other.
        QCOMPARE(rotation_bytes(), both);

        dialogs.queue_button(QMessageBox::Yes);
        tab.btn_bereinigen->click();
        QCOMPARE(column(tab, 3), QStringList{QString()});
        QVERIFY(!tab.rotation_state.find(QStringLiteral("7b")));
        const QByteArray after = rotation_bytes();
        QVERIFY(after.contains("\"5a\"") && !after.contains("\"7b\""));
        QCOMPARE(dialogs.messages.size(), 2);
        // After a restart 5a still shows its last run, 7b none.
        TabDienste again;
        // 5a comes first in the list and is shown right after the start, with the pupils of its
        // own last run. 7b must come up empty, so its last run was erased with its queues.
        QCOMPARE(column(again, 3), cells_5a);
        again.class_combo->setCurrentIndex(1);
        QCOMPARE(column(again, 3), QStringList{QString()});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void reset_with_memory_off_writes_nothing()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        set_setting("dienste_remember_rotation", "0");
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        TabDienste tab;
        tab.btn_zuweisen->click();
        QVERIFY(!column(tab, 3).first().isEmpty());
        dialogs.queue_button(QMessageBox::Yes);
        tab.btn_bereinigen->click();
        // The five standard duties are emptied on screen, though with the memory off there is no
        // rotation on disk to delete.
        QCOMPARE(column(tab, 3), QStringList(5, QString()));
        QVERIFY(!QFileInfo::exists(rotation_file()));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A rotation that cannot be written is told of once, not at every run;
    // the queues stay in memory and reach the file with the next write that
    // works. After that a new failure is told of again.
    void failed_rotation_write_warns_once()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), pupils_named({"Anna", "Ben", "Cem", "Dora"}));
        write_duties({{"Tafeldienst", true, 1}});
        // A folder with the file's name stands in the way, so each attempt to write the rotation
        // fails until the folder is removed.
        QVERIFY(QDir().mkpath(rotation_file()));
        TabDienste tab;
        // The queue is Dora, Cem, Ben, Anna. That the names go on in this order from run to run
        // shows that the failed writes did not disturb the queue in memory.
        tab.shuffle = [](QList<int> &positions) { std::reverse(positions.begin(), positions.end()); };
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), QStringList{"Dora"});
        QCOMPARE(dialogs.messages.size(), 1);
        const QString prefix = QStringLiteral(
            "warning|Fehler beim Speichern|Die Reihenfolge der Dienste konnte nicht gespeichert werden. Sie bleibt "
            "erhalten, solange das Programm läuft, und wird nach jeder Zuweisung erneut gespeichert; gelingt das bis "
            "zum Beenden nicht, beginnt die Rotation beim nächsten Start mit dem zuletzt gespeicherten Stand.\n\n"
            "Fehler:\n");
        QString seen = dialogs.described().first();
        // The end of the message is the system's own text, which differs between platforms, so
        // only the fixed part and the presence of something after it are checked.
        QVERIFY2(seen.startsWith(prefix) && seen.size() > prefix.size(), qPrintable(seen));
        QCOMPARE(dialogs.messages.first().parent, &tab);
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), QStringList{"Cem"});
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(QFileInfo(rotation_file()).isDir());

        QVERIFY(QDir(rotation_file()).removeRecursively());
        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), QStringList{"Ben"});
        // The first write that works contains all three runs, not just the last: only Anna,
        // position 0, is still waiting.
        QCOMPARE(file_queues(), QByteArray(R"({"7b":{"Tafeldienst":[0]}})"));
        QCOMPARE(dialogs.messages.size(), 1);

        // A file-size limit, as a full disk would set: the same message.
        {
            // The limit holds only inside this block, so the checks after it run under normal
            // conditions. The successful write before has ended the silence, which is why this
            // failure is shown.
            FileSizeLimit limit(64);
            tab.btn_zuweisen->click();
        }
        QCOMPARE(dialogs.messages.size(), 2);
        seen = dialogs.described().last();
        QVERIFY2(seen.startsWith(prefix) && seen.size() > prefix.size(), qPrintable(seen));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The older array form comes in; the object form goes out, with the
    // table's state at the moment of saving.
    void save_duty_list()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        QVERIFY(write_bytes(services_config_file(),
                            R"(["Tafeldienst", " ", {"name": " Fensterdienst ", "active": false, "amount": 1},
                               {"name": "Kehrdienst", "amount": 7}, {"name": "Tür", "amount": "4"}])"));
        TabDienste tab;
        // The name of blanks is dropped and names are trimmed. A plain text becomes a ticked duty
        // for two; the amount 7 lies outside 1 to 5 and falls back to 2, while the text "4" is
        // accepted as a number.
        QCOMPARE(rows_of(tab), (QStringList{"Tafeldienst|an|2", "Fensterdienst|aus|1", "Kehrdienst|an|2", "Tür|an|4"}));
        set_name(tab, 0, QStringLiteral("  Tafel & Schwamm  "));
        set_name(tab, 2, QString());
        active_box(tab, 1)->setChecked(true);
        // The list of amounts starts at 1, so index 4 is five pupils.
        amount_combo(tab, 3)->setCurrentIndex(4);
        tab.btn_save_list->click();
        QCOMPARE(
            dialogs.described(),
            QStringList{"information|Dienste gespeichert|Die aktuelle Dienste-Liste wurde dauerhaft gespeichert."});
        // Compared byte for byte: names are trimmed, the ampersand stays as it is, the umlaut is
        // written as UTF-8 and not as an escape, and the row whose name was cleared is missing.
        QCOMPARE(read_bytes(services_config_file()), QByteArray("{\n"
                                                                "  \"dienste\": [\n"
                                                                "    {\n"
                                                                "      \"name\": \"Tafel & Schwamm\",\n"
                                                                "      \"active\": true,\n"
                                                                "      \"amount\": 2\n"
                                                                "    },\n"
                                                                "    {\n"
                                                                "      \"name\": \"Fensterdienst\",\n"
                                                                "      \"active\": true,\n"
                                                                "      \"amount\": 1\n"
                                                                "    },\n"
                                                                "    {\n"
                                                                "      \"name\": \"T\xC3\xBCr\",\n"
                                                                "      \"active\": true,\n"
                                                                "      \"amount\": 5\n"
                                                                "    }\n"
                                                                "  ]\n"
                                                                "}"));
        QCOMPARE(tab.dienste_liste.size(), 3);
        // The cleared row stays on screen until the next start.
        QCOMPARE(tab.tbl_dienste->rowCount(), 4);
        TabDienste again;
        QCOMPARE(rows_of(again), (QStringList{"Tafel & Schwamm|an|2", "Fensterdienst|an|1", "Tür|an|5"}));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Every change of a name, tick or amount is saved at once; a row without
    // a name is left out, and a table without any name leaves the file as it
    // was (the button says why). A failing save is shown once until a save
    // works again; the button shows it every time.
    void autosave_and_its_failures()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabDienste tab;
        QVERIFY(!QFileInfo::exists(services_config_file()));
        set_name(tab, 0, QStringLiteral("  Blumendienst "));
        active_box(tab, 1)->setChecked(false);
        amount_combo(tab, 2)->setCurrentIndex(4);
        // The last row loses its name and drops out of the file, so four of the five standard
        // duties remain, three of them changed.
        set_name(tab, 4, QString());
        QVERIFY(dialogs.messages.isEmpty());
        const QStringList expected{"Blumendienst|an|2", "Austeildienst|aus|2", "Tabletdienst|an|5",
                                   "Tafeldienst|an|2"};
        {
            TabDienste again;
            QCOMPARE(rows_of(again), expected);
        }

        // Cleared one by one: the file keeps the last duty that had a name.
        for (int row = 0; row < tab.tbl_dienste->rowCount(); ++row)
            set_name(tab, row, QStringLiteral("  "));
        {
            TabDienste again;
            QCOMPARE(rows_of(again), QStringList{"Tafeldienst|an|2"});
        }
        const QByteArray last = read_bytes(services_config_file());
        tab.btn_save_list->click();
        QCOMPARE(dialogs.described(), QStringList{"warning|Keine Dienste|Es konnten keine Dienstnamen gefunden "
                                                  "werden.\nBitte trage zuerst mindestens einen Dienst ein."});
        QCOMPARE(read_bytes(services_config_file()), last);

        dialogs.clear();
        QVERIFY(QFile::remove(services_config_file()));
        QVERIFY(QDir().mkpath(services_config_file())); // in the way of the file
        // Two changes, two failed saves, but one message: the second failure follows the first
        // without a successful save between them.
        set_name(tab, 0, QStringLiteral("Fensterdienst"));
        amount_combo(tab, 0)->setCurrentIndex(0);
        QCOMPARE(dialogs.messages.size(), 1);
        const QString prefix = QStringLiteral(
            "critical|Fehler beim Speichern|Die Dienste-Liste konnte nicht gespeichert werden.\n\nFehler:\n");
        QString seen = dialogs.described().first();
        QVERIFY2(seen.startsWith(prefix) && seen.size() > prefix.size(), qPrintable(seen));
        // The button reports the failure even while automatic saves are silent, because here
        // somebody asked for the save and waits for an answer.
        tab.btn_save_list->click();
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(dialogs.described().last().startsWith(prefix));
        QCOMPARE(tab.tbl_dienste->rowCount(), 5);
        QVERIFY(QFileInfo(services_config_file()).isDir());

        QVERIFY(QDir(services_config_file()).removeRecursively());
        // Saving works again, without a message, and the file takes in the name and the amount
        // from the failed attempts too. This success also makes the next failure be shown again.
        active_box(tab, 0)->setChecked(false);
        QCOMPARE(dialogs.messages.size(), 2);
        {
            TabDienste again;
            QCOMPARE(rows_of(again), QStringList{"Fensterdienst|aus|1"});
        }
        QVERIFY(QFile::remove(services_config_file()));
        QVERIFY(QDir().mkpath(services_config_file()));
        active_box(tab, 0)->setChecked(true);
        QCOMPARE(dialogs.messages.size(), 3);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Dienst hinzufügen": a new row at the bottom, ticked, for one pupil, its
    // name being typed; it is saved once it has a name.
    void add_a_duty()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        // The standard duties take 5 * 2 = 10 pupils and the new one needs one more; with twelve
        // in the class the last row is sure to get somebody.
        save(QStringLiteral("7b"), class_of_size(12));
        TabDienste tab;
        tab.show();
        // The name is typed into a real cell editor, so the tab has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.btn_add_service->click();
        QCOMPARE(tab.tbl_dienste->rowCount(), 6);
        QCOMPARE(rows_of(tab).last(), QStringLiteral("|an|1"));
        QCOMPARE(tab.tbl_dienste->currentRow(), 5);
        QVERIFY(!QFileInfo::exists(services_config_file()));
        QLineEdit *editor = nullptr;
        // The editor is a child of the table's viewport and may appear only after some turns of
        // the event loop, so the search is repeated until it is found.
        QTRY_VERIFY((editor = tab.tbl_dienste->viewport()->findChild<QLineEdit *>()));
        QVERIFY(editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("Klassenbuchdienst"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the typed text has reached the item; only then is the row named and can take
        // part in the run and in the file.
        QTRY_COMPARE(tab.tbl_dienste->item(5, 0)->text(), QStringLiteral("Klassenbuchdienst"));
        // Long everyday names fit their column.
        QVERIFY(tab.tbl_dienste->columnWidth(0) >
                tab.tbl_dienste->fontMetrics().horizontalAdvance(QStringLiteral("Klassenbuchdienst")) + 8);
        tab.btn_zuweisen->click();
        QVERIFY(!column(tab, 3).last().isEmpty());
        TabDienste again;
        QCOMPARE(rows_of(again).last(), QStringLiteral("Klassenbuchdienst|an|1"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The list never grows beyond what its file may hold.
    void add_a_duty_to_a_full_list()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        ordered_json list = ordered_json::array();
        // Writes the duties as plain names, the older form of the file, up to exactly the highest
        // number, so the very next row is one too many.
        for (int i = 0; i < MAX_SERVICES; ++i)
            list.push_back("Dienst " + std::to_string(i));
        QVERIFY(write_bytes(services_config_file(), dump_json(list, 2)));
        TabDienste tab;
        QCOMPARE(tab.tbl_dienste->rowCount(), MAX_SERVICES);
        tab.btn_add_service->click();
        QCOMPARE(dialogs.described(),
                 QStringList{"warning|Zu viele Dienste|Die Liste kann höchstens 500 Dienste aufnehmen."});
        QCOMPARE(tab.tbl_dienste->rowCount(), MAX_SERVICES);
    }

    void restore_defaults_after_rename()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabDienste tab;
        tab.btn_restore_defaults->click();
        QCOMPARE(dialogs.described(), QStringList{"information|Keine fehlenden Dienste|Alle Standarddienste sind "
                                                  "bereits in der Liste vorhanden."});

        dialogs.clear();
        set_name(tab, 0, QStringLiteral("Fegedienst"));
        // Names are compared with regard to capitals: "tafeldienst" does not count as the standard
        // duty, so Tafeldienst is added again along with the renamed Kehrdienst.
        set_name(tab, 3, QStringLiteral("tafeldienst"));
        tab.btn_restore_defaults->click();
        QCOMPARE(dialogs.described(),
                 QStringList{"information|Standarddienste ergänzt|Die folgenden Standarddienste wurden wieder "
                             "hinzugefügt:\nKehrdienst, Tafeldienst\n\nDu kannst sie nun bei Bedarf aktivieren."});
        // Restored duties come below the five existing rows and are not ticked, so they get no
        // pupils until somebody switches them on.
        QCOMPARE(rows_of(tab).mid(5), (QStringList{"Kehrdienst|aus|2", "Tafeldienst|aus|2"}));
        QCOMPARE(column(tab, 3), QStringList(7, QString()));
        // Saved at once, like every change.
        TabDienste again;
        QCOMPARE(rows_of(again), rows_of(tab));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The plan as the table shows it: duplicates merged at the upper row with
    // the lower row's text, "-" for empty cells, typed text as typed, markup
    // printed literally.
    void export_plan()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        set_setting("teacher_name", "  Frau <b>Öz</b> ");
        save(QStringLiteral("7b"), pupils_named({"Anna", "Ben", "Cem", "Dora", "Emil"}));
        write_duties({{"Tafeldienst", true, 3},
                      {"<b>Blumen</b> & Co", true, 1},
                      {"Botendienst", false, 2},
                      {"Tafeldienst", true, 1},
                      {"Leerer Dienst", true, 1},
                      {"Kehrdienst", true, 1}});
        TabDienste tab;
        // Sorted queues make the run follow the class order. The first row takes Anna, Ben and
        // Cem, the next one Dora, and the second Tafeldienst row goes on with the same queue,
        // finds Dora taken and gets Emil. Nobody is left for the last two rows.
        tab.shuffle = [](QList<int> &positions) { std::sort(positions.begin(), positions.end()); };

        const QString path = base.path() + QStringLiteral("/plan.pdf");
        dialogs.queue_save_file(path);
        tab.btn_export_pdf->click();
        auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        // Before any run every row shows "-".
        for (const char *row : {"Tafeldienst -", "<b>Blumen</b> & Co -", "Botendienst -", "Leerer Dienst -"}) {
            const QString wanted = QString::fromUtf8(row);
            QVERIFY2(find_line(*lines, wanted) >= 0, qPrintable(wanted + u'\n' + lines->join(u'\n')));
        }

        tab.btn_zuweisen->click();
        QCOMPARE(column(tab, 3), (QStringList{"Anna und Ben und Cem", "Dora", "", "Emil", "", ""}));
        // The changes are made in the table alone and after the run, so they can reach the PDF
        // only if the export reads the cells as they stand.
        tab.tbl_dienste->item(4, 0)->setText(QString());
        tab.tbl_dienste->item(5, 3)->setText(QStringLiteral("  Tom <i>x</i> & Ida  "));
        dialogs.queue_save_file(path);
        tab.btn_export_pdf->click();

        // The reference points to the second request; the first export went through the same
        // chooser before it.
        const dialogs::FileRequest &request = dialogs.save_requests.last();
        QCOMPARE(request.caption, QStringLiteral("Dienstplan als PDF speichern"));
        QCOMPARE(request.proposed, QStringLiteral("Dienstplan_7b.pdf"));
        QCOMPARE(request.filter, QStringLiteral("PDF Dateien (*.pdf)"));
        QCOMPARE(request.parent, &tab);
        QCOMPARE(dialogs.described().last(),
                 QStringLiteral("information|PDF gespeichert|Der Dienstplan wurde erfolgreich gespeichert:\n") + path);

        lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        const QString all = lines->join(u'\n');
        qsizetype at = find_line(*lines, QStringLiteral("Dienstplan – Tafelmond"));
        QVERIFY2(at >= 0, qPrintable(all));
        for (const QString &expected : {QStringLiteral("Klasse: 7b"), QStringLiteral("Lehrkraft: Frau <b>Öz</b>"),
                                        QStringLiteral("Dienst Schüler/in"), QStringLiteral("Tafeldienst Emil"),
                                        QStringLiteral("<b>Blumen</b> & Co Dora"), QStringLiteral("Botendienst -"),
                                        QStringLiteral("-"), QStringLiteral("Kehrdienst Tom <i>x</i> & Ida"),
                                        QStringLiteral("Erstellt mit Tafelmond – Zufallsgenerator")}) {
            // Each search starts below the line found before, so the loop checks the order on the
            // page along with the text. The single "-" is the row whose name and pupils are both
            // empty.
            const qsizetype next = find_line(*lines, expected, at + 1);
            QVERIFY2(next > at, qPrintable(expected + QStringLiteral("\n---\n") + all));
            at = next;
        }
        QVERIFY(!all.contains(QStringLiteral("Schule:")));
        // Anna stood only in the upper Tafeldienst row, whose text was replaced by "Emil" in the
        // merge, so neither she nor a second Tafeldienst line may be printed. No school is set,
        // hence no line for one.
        QVERIFY(!all.contains(QStringLiteral("Anna")));
        QCOMPARE(all.count(QStringLiteral("Tafeldienst")), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Two pupils absent: they get no duty and stay first in line, so after a
    // restart, back, they are served first; the label counts them, the line
    // under the table and the PDF name them; with everybody absent there is
    // no run.
    void absent_pupils_get_no_duty()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        // The store is one object for the whole program and may still hold marks from another
        // test's folder, so it must read anew from this one.
        AbsenceStore::instance().forget_cache();
        const StudentList klass = pupils_named({"Anna", "Ben", "Cem", "Dora", "Emil"});
        save(QStringLiteral("7b"), klass);
        write_duties({{"Tafeldienst", true, 2}, {"Blumendienst", true, 1}});
        const auto answer = [](const StudentList &absent) {
            return [absent](QWidget *, const QString &, const StudentList &, const StudentList &, const ClassMap &) {
                return std::optional<StudentList>(absent);
            };
        };
        const auto in_order = [](QList<int> &positions) { std::sort(positions.begin(), positions.end()); };
        {
            TabDienste tab;
            tab.shuffle = in_order;
            QVERIFY(tab.absent_label->isHidden());
            // Dora is named before Ben on purpose; the label below must still show them in class
            // order.
            tab.absence_dialog_runner = answer({klass.at(3), klass.at(1)});
            tab.btn_absent->click();
            QCOMPARE(tab.info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5 (2 abwesend)"));
            QVERIFY(!tab.absent_label->isHidden());
            QCOMPARE(tab.absent_label->text(), QStringLiteral("Abwesend: Ben, Dora"));
            tab.btn_zuweisen->click();
            QCOMPARE(column(tab, 3), (QStringList{"Anna und Cem", "Emil"}));
            // Tafeldienst takes Anna, passes over Ben and takes Cem, so [1, 3, 4] stays.
            // Blumendienst passes over all but Emil and keeps [0, 1, 2, 3]. The absent Ben and
            // Dora thus move to the front of the first queue without being served.
            QCOMPARE(file_queues(), QByteArray(R"({"7b":{"Tafeldienst":[1,3,4],"Blumendienst":[0,1,2,3]}})"));

            const QString path = base.path() + QStringLiteral("/plan.pdf");
            dialogs.queue_save_file(path);
            tab.btn_export_pdf->click();
            const auto lines = pdf_lines(path);
            QVERIFY2(lines, "pdftotext failed");
            const qsizetype absent = find_line(*lines, QStringLiteral("Abwesend: Ben, Dora"));
            // The note on absent pupils must stand below the last duty. A missing note gives -1
            // and fails the comparison as well.
            QVERIFY2(absent > find_line(*lines, QStringLiteral("Blumendienst Emil")), qPrintable(lines->join(u'\n')));

            // Everybody away: nothing is handed out, nothing changes.
            QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), klass));
            QCOMPARE(tab.absent_label->text(), QStringLiteral("Abwesend: Anna, Ben, Cem, Dora, Emil"));
            tab.btn_zuweisen->click();
            QCOMPARE(dialogs.described().last(),
                     QStringLiteral("warning|Keine Schüler:innen|Alle Schüler:innen dieser Klasse sind heute als "
                                    "abwesend markiert."));
            QCOMPARE(column(tab, 3), (QStringList{"Anna und Cem", "Emil"}));
            // Puts the two marks back, so the restart below finds the same state as after the run.
            QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), {klass.at(1), klass.at(3)}));
        }

        // A restart the same day keeps the marks; back, Ben and Dora come first.
        AbsenceStore::instance().forget_cache();
        TabDienste tab;
        tab.shuffle = in_order;
        QCOMPARE(tab.info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5 (2 abwesend)"));
        tab.absence_dialog_runner = answer({});
        tab.btn_absent->click();
        QCOMPARE(tab.info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5"));
        QVERIFY(tab.absent_label->isHidden());
        tab.btn_zuweisen->click();
        // With nobody absent the stored queues go on: Tafeldienst takes 1 and 3, Ben and Dora, and
        // Blumendienst the first in its own queue, Anna.
        QCOMPARE(column(tab, 3), (QStringList{"Ben und Dora", "Anna"}));
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void export_cancelled_or_failing()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        TabDienste tab;
        // An empty path stands for a cancelled file chooser: no file, and no message about it
        // either.
        dialogs.queue_save_file(QString());
        tab.btn_export_pdf->click();
        QCOMPARE(dialogs.save_requests.size(), 1);
        QVERIFY(dialogs.messages.isEmpty());

        const QString missing = base.path() + QStringLiteral("/fehlt/Dienstplan_7b.pdf");
        const QString folder = base.path() + QStringLiteral("/Ordner.pdf");
        QVERIFY(QDir().mkpath(folder));
        // Two ways to fail: the first path lies in a folder that does not exist, the second is
        // itself a folder. Afterwards the missing folder must not have been created and the
        // existing one must still be there.
        for (const QString &path : {missing, folder}) {
            dialogs.clear();
            dialogs.queue_save_file(path);
            tab.btn_export_pdf->click();
            const QString prefix =
                QStringLiteral("critical|Fehler beim PDF-Export|Die PDF-Datei konnte nicht erstellt werden:\n");
            QCOMPARE(dialogs.messages.size(), 1);
            const QString seen = dialogs.described().first();
            QVERIFY2(seen.startsWith(prefix) && seen.size() > prefix.size(), qPrintable(seen));
            QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
        }
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Files far from real use: a rotation queue of several megabytes full of
    // entries of the wrong kind, and a duty name of 10,000 characters.
    void oversized_input()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        // The name has no blank at which a line could break, so both the column width and the PDF
        // layout have to cope with one endless word.
        const QString long_name = QString(10000, u'W');
        QVERIFY(write_bytes(services_config_file(), QByteArray("{\"dienste\": [{\"name\": \"") + long_name.toUtf8() +
                                                        "\"}, {\"name\": \"Kehrdienst\", \"amount\": 1e20}]}"));
        QByteArray queue = R"({"7b": {"Kehrdienst": [)";
        // Each round adds 33 bytes, about 6.6 million in all. None of the entries is a valid
        // position for three pupils: a text, a fraction, numbers far too large and a negative one.
        // Only the 2 at the very end is.
        for (int i = 0; i < 200000; ++i)
            queue += R"("3", 2.5, 1e30, -4, 99999999999, )";
        queue += "2]}}";
        QVERIFY(queue.size() > 5'000'000);
        QVERIFY(write_bytes(rotation_file(), queue));

        TabDienste tab;
        tab.shuffle = [](QList<int> &positions) { std::sort(positions.begin(), positions.end()); };
        // An amount of 1e20 is no usable number of pupils and falls back to 2, like any other
        // value out of range.
        QCOMPARE(rows_of(tab).last(), QStringLiteral("Kehrdienst|an|2"));
        QVERIFY(tab.tbl_dienste->columnWidth(0) <= 400);
        tab.btn_zuweisen->click();
        // Whether the big file was read (leaving Mia, position 2, in the
        // queue) or refused (a fresh queue in class order), Mia is next.
        const QStringList cells = column(tab, 3);
        // The long duty comes first and takes Ida and Tom from its sorted queue, which leaves Mia
        // for Kehrdienst in both cases.
        QCOMPARE(cells, (QStringList{"Ida und Tom", "Mia"}));
        QVERIFY(tab.tbl_dienste->columnWidth(0) <= 400);

        const QString path = base.path() + QStringLiteral("/plan.pdf");
        dialogs.queue_save_file(path);
        tab.btn_export_pdf->click();
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral("information|PDF gespeichert|Der Dienstplan wurde erfolgreich "
                                            "gespeichert:\n") +
                             path});
        const auto lines = pdf_lines(path);
        QVERIFY(lines);
        // The lines are joined without anything between them, because the long name is spread over
        // many lines and its letters are counted over the whole text.
        const QString all = lines->join(QString());
        QVERIFY(all.count(u'W') >= 10000);
        QVERIFY(find_line(*lines, QStringLiteral("Kehrdienst ") + cells.last()) >= 0);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The main window brings back the class last chosen on this tab; the
    // queues and the empty assignment column are as after any class change.
    void last_class_restored()
    {
        TempBase base;
        save(QStringLiteral("5a"), pupils_named({"Anna", "Ben"}));
        save(QStringLiteral("7b"), IDA_TOM_MIA);
        // Both files must be in place before the window is built, since it picks the class while
        // starting up.
        QVERIFY(write_bytes(settings_file(), R"({"last_class_dienste": "7b"})"));
        QVERIFY(write_bytes(rotation_file(), R"({"7b": {"Tafeldienst": [2, 0]}})"));
        MainWindowOptions offline;
        offline.check_for_updates = false;
        {
            MainWindow window(QStringLiteral("1.7.0"), offline);
            TabDienste *tab = window.tab_dienste;
            QCOMPARE(tab->current_class, std::optional<QString>(QStringLiteral("7b")));
            QCOMPARE(tab->class_combo->currentText(), QStringLiteral("7b"));
            QCOMPARE(tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3"));
            // The stored rotation has queues but no record of a last run, so the column stays
            // empty although children are waiting.
            QCOMPARE(column(*tab, 3), QStringList(5, QString()));
            QCOMPARE(*tab->rotation_state.find(QStringLiteral("7b"))->find(QStringLiteral("Tafeldienst")),
                     (QList<int>{2, 0}));
            tab->class_combo->setCurrentIndex(0);
            // The choice is read from the settings after the window has been closed and destroyed,
            // so it does not matter at which moment of the shutdown it is written.
            window.close();
        }
        QCOMPARE(setting_text("last_class_dienste"), QStringLiteral("5a"));
    }
};

QTEST_MAIN(TestTabDienste)
#include "test_tab_dienste.moc"
