/*
 * Drives the seating plan tab against class files in a temporary base folder, first on its own and
 * then inside the main window. The tab loads those files into its combo box, and opening the
 * editor goes through a replaceable runner that records what the dialog was given instead of
 * running it. Choosing a class and opening it are kept apart: opening a listed class sets
 * current_class, choosing alone does not, and the next start depends on that difference. Setup
 * order matters, because the tab reads the classes while it is built; files written later need a
 * reload.
 */
#include "logic/file_manager.h"
#include "logic/settings_manager.h"
#include "main_window/main_window.h"
#include "scripted_dialogs.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/tab_seating.h"
#include "test_env.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
Student pupil(const char *first, const char *last)
{
    // The literals are UTF-8 because names such as "Özdemir" pass through here.
    return Student(QString::fromUtf8(first), QString::fromUtf8(last));
}

void save(const QString &name, const StudentList &students)
{
    QString error;
    // A QVERIFY here would leave just this helper and let the test run on without its class file,
    // so a failed save aborts the whole run.
    if (!save_class(name, students, &error))
        qFatal("save_class failed: %s", qPrintable(error));
}

// Keeps the display order, so comparing against a list checks the sorting as well as the content.
QStringList entries(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// What the tab handed to the editor it opened.
struct Opened
{
    QString class_name;
    int pupils = 0;
    QStringList names; // the editor's pupil choosers
    QString title;
    QWidget *parent = nullptr;
};

struct TabHarness
{
    TabHarness()
    {
        tab.emplace();
        // Stands in for the modal editor: the dialog is fully built, read and left without being
        // run, so no test waits for input. The values are copied out for checks after the call has
        // returned.
        tab->canvas_runner = [this](SeatingCanvasDialog &dialog) {
            Opened seen;
            seen.class_name = dialog.class_name;
            seen.pupils = int(dialog.students.size());
            seen.names = entries(dialog.rules_box->combo_child_a);
            seen.title = dialog.windowTitle();
            seen.parent = dialog.parentWidget();
            opened << seen;
        };
    }
    ~TabHarness()
    {
        if (!scripted.problems().isEmpty())
            qWarning("dialog script problems: %s", qPrintable(scripted.problems()));
    }

    // Declared before the tab so that it is in place when the tab is built and outlives it on
    // destruction.
    ScriptedDialogs scripted;
    std::optional<TabSeating> tab;
    QList<Opened> opened;
};

// With no classes this text is the combo box's single entry, so the entry count is 1 and emptiness
// has to be read from the disabled state or from classes.
const QString NO_CLASSES = QStringLiteral("Keine Klassen gefunden");
} // namespace

class TestTabSeating : public QObject
{
    Q_OBJECT

private slots:
    void page_without_classes_then_reloaded()
    {
        TempBase base;
        TabHarness h;
        TabSeating &tab = *h.tab;
        QCOMPARE(tab.btn_reload->text(), QStringLiteral("Aktualisieren"));
        QCOMPARE(tab.btn_open_canvas->text(), QStringLiteral("Sitzplan-Editor öffnen…"));
        QCOMPARE(tab.info_label->text(), QStringLiteral("Erstelle mit dem visuellen Editor Sitzpläne für deine "
                                                        "Klasse.\nDie Daten werden klassenspezifisch gespeichert."));
        QVERIFY(tab.info_label->wordWrap());
        QCOMPARE(entries(tab.class_combo), QStringList{NO_CLASSES});
        QVERIFY(!tab.class_combo->isEnabled());
        QVERIFY(!tab.btn_open_canvas->isEnabled());
        QVERIFY(tab.classes.isEmpty());
        // Called directly because a click on the disabled button would never reach the method;
        // this shows that open_canvas itself stops when there is no class.
        tab.open_canvas(); // the disabled state opens nothing
        QVERIFY(h.opened.isEmpty());
        QVERIFY(!tab.current_class);

        save(QStringLiteral("7b"), {pupil("Anna", "Schmidt")});
        save(QStringLiteral("5a"), {pupil("Ben", "Ahrens")});
        // Saved as 7b then 5a, listed as 5a then 7b: the reload sorts by name, not by time of
        // writing.
        tab.btn_reload->click();
        QCOMPARE(entries(tab.class_combo), (QStringList{"5a", "7b"}));
        QVERIFY(tab.class_combo->isEnabled());
        QVERIFY(tab.btn_open_canvas->isEnabled());
        // Index 1 is "7b", so the reload has something to move away from.
        tab.class_combo->setCurrentIndex(1);
        tab.btn_reload->click(); // always back to the first class
        QCOMPARE(tab.class_combo->currentText(), QStringLiteral("5a"));
        QVERIFY(!tab.current_class);

        // All class files gone: disabled again.
        QDir(classes_dir()).removeRecursively();
        tab.btn_reload->click();
        QCOMPARE(entries(tab.class_combo), QStringList{NO_CLASSES});
        QVERIFY(!tab.btn_open_canvas->isEnabled());
        QVERIFY(h.scripted.messages.isEmpty());
    }

    // The expected order follows the code points A (65), C (67), b (98), Ä (196); sorting by
    // language rules would put Ä next to A and b before C. The entries come from the names inside
    // the records, not from the file names x and y.
    void classes_by_code_point_and_other_record_keys()
    {
        TempBase base;
        save(QStringLiteral("b"), {pupil("Bo", "B")});
        save(QStringLiteral("A"), {pupil("Al", "A")});
        write_bytes(classes_dir() + QStringLiteral("/x.json"),
                    R"({"klasse": "Ä", "schueler": [{"firstname": "Jo", "lastname": "Ö"}]})");
        // The empty "name" is passed over and "class" supplies "C". Having no pupils does not keep
        // a class off the list.
        write_bytes(classes_dir() + QStringLiteral("/y.json"), R"({"name": "", "class": "C", "liste": []})");
        // No key here names a class, and the list checked below has no entry for this file.
        write_bytes(classes_dir() + QStringLiteral("/z.json"), R"({"students": [{"firstname": "Nobody"}]})");
        TabHarness h;
        TabSeating &tab = *h.tab;
        QCOMPARE(entries(tab.class_combo), (QStringList{"A", "C", "b", "Ä"}));
        QCOMPARE(tab.classes.value(QStringLiteral("Ä")).size(), 1);
        QCOMPARE(tab.classes.value(QStringLiteral("C")).size(), 0);

        tab.class_combo->setCurrentText(QStringLiteral("Ä"));
        QVERIFY(!tab.current_class); // choosing alone does not count
        tab.btn_open_canvas->click();
        QCOMPARE(tab.current_class, std::optional<QString>(QStringLiteral("Ä")));
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.opened[0].class_name, QStringLiteral("Ä"));
        QCOMPARE(h.opened[0].pupils, 1);
        QCOMPARE(h.opened[0].names, QStringList{"Jo"});
        QCOMPARE(h.opened[0].title, QStringLiteral("Sitzplan – visueller Editor (Ä)"));
        QCOMPARE(h.opened[0].parent, &tab);
    }

    // A class with no pupils can be chosen, but opening it ends in a warning before any editor is
    // built. current_class is set all the same, so a refused attempt counts as the last class
    // used.
    void class_without_pupils_is_refused_but_remembered()
    {
        TempBase base;
        save(QStringLiteral("5a"), {pupil("Ben", "Ahrens")});
        save(QStringLiteral("6c"), {});
        TabHarness h;
        TabSeating &tab = *h.tab;
        tab.class_combo->setCurrentText(QStringLiteral("6c"));
        tab.open_canvas();
        QCOMPARE(h.scripted.described(),
                 QStringList{"warning|Keine Schüler|Für diese Klasse sind noch keine Schüler gespeichert."});
        QCOMPARE(h.scripted.messages[0].parent, &tab);
        QVERIFY(h.opened.isEmpty());
        QCOMPARE(tab.current_class, std::optional<QString>(QStringLiteral("6c")));
    }

    // The initial is added only where a first name repeats within the class. 5a has two Lenas,
    // giving "Lena M." and "Lena S."; the Lena in 5b is alone there and stays "Lena", though other
    // classes have Lenas too.
    void editor_names_pupils_within_its_class_only()
    {
        TempBase base;
        set_setting("name_display_mode", "firstname_with_initial");
        save(QStringLiteral("5a"), {pupil("Lena", "Meier"), pupil("Lena", "Schulz"), pupil("Ben", "Ahrens")});
        save(QStringLiteral("5b"), {pupil("Lena", "Yilmaz"), pupil("Cem", "Özdemir")});
        TabHarness h;
        TabSeating &tab = *h.tab;
        // Nothing has been chosen yet, so this opens the first entry, 5a.
        tab.open_canvas();
        tab.class_combo->setCurrentText(QStringLiteral("5b"));
        tab.open_canvas();
        QCOMPARE(h.opened.size(), 2);
        QCOMPARE(h.opened[0].names, (QStringList{"Ben", "Lena M.", "Lena S."}));
        QCOMPARE(h.opened[1].names, (QStringList{"Cem", "Lena"}));
        // The formatter reads the display mode at every call.
        set_setting("name_display_mode", "lastname_firstname");
        tab.open_canvas();
        // Y (89) comes before Ö (214) by code point, so the order turns round compared with "Cem",
        // "Lena" above. The tab was neither rebuilt nor reloaded in between.
        QCOMPARE(h.opened[2].names, (QStringList{"Yilmaz, Lena", "Özdemir, Cem"}));
        QCOMPARE(tab.current_class, std::optional<QString>(QStringLiteral("5b")));
    }

    // Three starts in a row: the first opens 6c, the second opens nothing, the third shows what is
    // left. Each earlier window is closed and destroyed before its setting is checked.
    void remembered_class_across_a_restart()
    {
        TempBase base;
        save(QStringLiteral("5a"), {pupil("Anna", "Schmidt")});
        save(QStringLiteral("5b"), {pupil("Ben", "Ahrens")});
        save(QStringLiteral("6c"), {pupil("Cem", "Özdemir")});
        MainWindowOptions offline;
        offline.check_for_updates = false;
        {
            MainWindow window(QStringLiteral("1.7.0"), offline);
            // An empty runner returns at once, so open_canvas marks 6c as opened without a dialog
            // blocking the test.
            window.tab_seating->canvas_runner = [](SeatingCanvasDialog &) {};
            window.tab_seating->class_combo->setCurrentText(QStringLiteral("6c"));
            window.tab_seating->open_canvas();
            window.tab_seating->class_combo->setCurrentText(QStringLiteral("5b")); // chosen, not opened
            window.close();
        }
        QCOMPARE(setting_text("last_class_seating"), QStringLiteral("6c"));

        set_base_dir(base.path()); // a new start reads the settings again
        {
            MainWindow window(QStringLiteral("1.7.0"), offline);
            // 6c is last in the list, so seeing it selected proves that it was restored and is not
            // just the default first entry.
            QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("6c"));
            window.close();
        }
        // The editor was not opened in that run: nothing is remembered, and
        // the next start shows the first class.
        QCOMPARE(setting_text("last_class_seating"), QString());
        set_base_dir(base.path());
        MainWindow window(QStringLiteral("1.7.0"), offline);
        QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("5a"));
    }
};

// Supplies main() with the application object that widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTabSeating)
#include "test_tab_seating.moc"
