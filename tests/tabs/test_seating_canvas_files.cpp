/*
 * Drives the seating editor with scripted answers in place of file choosers and message boxes,
 * then checks the room, the files on disk and the exact wording of what was shown. An Editor
 * bundles the script with the dialog. A test queues its answers first, triggers an action, then
 * compares recorded requests and messages and ends in most cases with CHECK_SCRIPT. Two ways of
 * keeping a plan are covered: plan files picked by hand, and the plan stored per class, which
 * needs keep_plan_for_class() after construction and a TempBase that outlives the editors. The
 * last test reaches the dialog through TabSeating instead.
 */
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/seating_plan_file.h"
#include "tabs/seating/tab_seating.h"
#include "test_env.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

// Only the first pupil has a surname, and her first name starts with an umlaut, so the tests carry
// non-ASCII text through JSON, labels and PDF. The rules and fixed seats below use these four
// first names.
StudentList class_7b()
{
    return {Student(QStringLiteral("Änne"), QStringLiteral("Müller")), Student(QStringLiteral("Ben"), QString()),
            Student(QStringLiteral("Cem"), QString()), Student(QStringLiteral("Dora"), QString())};
}

// Handed to the dialog as its way of naming a pupil. Labels, combo boxes and rules therefore work
// with the bare first name, and "Müller" appears in none of the expected texts.
QString first_name(const Student &student)
{
    return student.firstname();
}

// The order of the members matters: scripted is declared before dialog, so it is constructed first
// and destroyed last. The scripted answers are thus in place for the whole life of the dialog.
struct Editor
{
    explicit Editor(const QString &name = QStringLiteral("7b"), const StudentList &students = class_7b())
        : dialog(name, students, first_name)
    {
        // Every generator starts from the same seed, so a draw gives the same seating on each run.
        dialog.make_generator = [] { return SeatingRng(99); };
        // The reveal is not watched here: every step runs at once.
        dialog.schedule = [](int, std::function<void()> step) { step(); };
    }
    // Prints script problems as a warning, which does not fail the test by itself. CHECK_SCRIPT is
    // what turns them into a failure, so a test has to use it before the editor goes out of scope.
    ~Editor()
    {
        const QString problems = scripted.problems();
        if (!problems.isEmpty())
            qWarning("dialog script problems: %s", qPrintable(problems));
    }

    // Follows the order of desk_items(), so comparing two results checks the order of the desks as
    // well as the names on them.
    QStringList labels() const
    {
        QStringList out;
        for (const DeskItem *desk : dialog.desk_items())
            out << desk->label();
        return out;
    }

    // Reads the visible rows of the list widget, not forbidden_pairs. Checking both shows that the
    // display and the data behind it agree.
    QStringList rules() const
    {
        QStringList out;
        for (int row = 0; row < dialog.rules_box->list_rules->count(); ++row)
            out << dialog.rules_box->list_rules->item(row)->text();
        return out;
    }

    ScriptedDialogs scripted;
    SeatingCanvasDialog dialog;
};

// A double desk with Änne fixed on the left and a free right seat, turned.
Desk example_desk()
{
    Desk desk = make_double_desk();
    desk.seats[0].fixed_name = QStringLiteral("Änne");
    // Keeps the right seat out of the draw. The desk therefore offers one place, and the PDF test
    // relies on that when it counts seats.
    desk.seats[1].blocked = true;
    // Position and rotation are both set to something other than zero, so a round trip that lost
    // either would show in the comparison.
    desk.pos = QPointF(120, 80);
    desk.rotation = 45;
    return desk;
}

// Positions serve as the identity of a desk here: two plain double desks look alike in labels(),
// but their places in the room tell them apart.
QList<QPointF> positions(const SeatingCanvasDialog &dialog)
{
    QList<QPointF> out;
    for (const DeskItem *desk : dialog.desk_items())
        out << desk->pos();
    return out;
}

// Saving and loading a plan must offer this same filter; the PDF export has its own.
const QString FILTER = QStringLiteral("Sitzplan-Dateien (*.json);;Alle Dateien (*.*)");

// A macro and not a function, because QVERIFY2 leaves the function it stands in when it fails.
// Inside a helper it would only leave the helper, and the test would run on.
#define CHECK_SCRIPT(scripted) QVERIFY2((scripted).problems().isEmpty(), qPrintable((scripted).problems()))

} // namespace

// Qt Test runs the private slots one after the other. There are no init or cleanup slots, so a
// test builds its own temporary folder and editor and leaves nothing for the next one.
class TestSeatingCanvasFiles : public QObject
{
    Q_OBJECT

private slots:
    // A plan file is not bound to the class that made it. Fixed names and pair rules come back
    // even where the class lacks those children, while drawn names are dropped on saving.
    void save_and_load_the_example_in_another_class()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        {
            Editor editor;
            DeskItem *desk = editor.dialog.add_desk(example_desk());
            desk->set_assigned_name(1, QStringLiteral("Ben")); // a drawn name stays out of the file
            editor.dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Ben"));
            editor.dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Änne"));
            editor.dialog.rules_box->btn_add_rule->click();
            editor.scripted.queue_save_file(path);
            editor.dialog.act_save->trigger();
            QCOMPARE(editor.scripted.save_requests.size(), 1);
            QCOMPARE(editor.scripted.save_requests[0].caption, QStringLiteral("Sitzplan speichern"));
            // Saving a plan proposes no file name, unlike the PDF export, which builds one from
            // the class.
            QCOMPARE(editor.scripted.save_requests[0].proposed, QString());
            QCOMPARE(editor.scripted.save_requests[0].filter, FILTER);
            QCOMPARE(editor.scripted.described(),
                     QStringList{QStringLiteral("information|Sitzplan gespeichert|Der Sitzplan wurde gespeichert:\n%1"
                                                "\n\nMit „Sitzplan laden…“ holst du ihn wieder in den Editor.")
                                     .arg(path)});
            // The file must match the dialog's own export byte for byte, indented by two spaces.
            // This has to run while the first editor still exists.
            QCOMPARE(read_bytes(path), dump_json(editor.dialog._export_layout_to_dict(), 2));
            // A plain text search is enough: if the name drawn for seat 1 had been written under a
            // key containing "assigned", it would be found.
            QVERIFY(!read_bytes(path).contains("assigned"));
            CHECK_SCRIPT(editor.scripted);
        }
        // Class 7a has no Änne: the fixed name stays on its seat.
        Editor other(QStringLiteral("7a"), {Student(QStringLiteral("Zoe"), QString())});
        // No button is queued, because the room is still empty and loading into it asks nothing.
        other.scripted.queue_open_file(path);
        other.dialog.act_load->trigger();
        QCOMPARE(other.scripted.open_requests[0].caption, QStringLiteral("Sitzplan laden"));
        QCOMPARE(other.scripted.open_requests[0].filter, FILTER);
        const QList<DeskItem *> desks = other.dialog.desk_items();
        QCOMPARE(desks.size(), 1);
        QCOMPARE(desks[0]->desk(), example_desk());
        // The right half of the label is empty: "Ben", who was set on that seat in the first
        // editor, did not travel with the file.
        QCOMPARE(other.labels(), QStringList{QStringLiteral("Änne |")});
        // The pair reads Ben first. This agrees with plain code point order, where "B" (U+0042)
        // comes before "Ä" (U+00C4), and not with a German dictionary, which would put Änne first.
        QCOMPARE(other.rules(), QStringList{QStringLiteral("Ben ≠ Änne")});
        // isHidden() is used because the dialog is never shown here. isVisible() would be false
        // for any child of an unshown window, whether or not the list itself had been hidden.
        QVERIFY(!other.dialog.rules_box->list_rules->isHidden());
        CHECK_SCRIPT(other.scripted);
    }

    // One save and load turns the desk order round once: a room of d0, d1, d2 comes back as d2,
    // d1, d0. Saving that room again gives the first file's desks in reverse, so a second round
    // trip would restore the original order.
    void order_reverses_on_load_and_save()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.json")), second = dir.filePath(QStringLiteral("b"));
        Editor editor;
        for (int d = 0; d < 3; ++d)
            editor.dialog.add_double_desk();
        const QList<QPointF> before = positions(editor.dialog);
        editor.scripted.queue_save_file(first);
        editor.dialog.save_plan();
        editor.scripted.queue_open_file(first);
        editor.scripted.queue_button(QMessageBox::Yes); // over the three desks
        editor.dialog.load_plan();
        QList<QPointF> reversed = before;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(positions(editor.dialog), reversed);
        editor.scripted.queue_save_file(second);
        editor.dialog.save_plan();
        const ordered_json a = ordered_json::parse(read_bytes(first).toStdString());
        // A name typed without an ending gets the plan files' ending.
        QVERIFY(!QFileInfo::exists(second));
        const ordered_json b = ordered_json::parse(read_bytes(second + QStringLiteral(".json")).toStdString());
        // Whole desk objects are compared from opposite ends, so the desks must be unchanged apart
        // from their place in the array.
        QCOMPARE(a["desks"][0], b["desks"][2]);
        QCOMPARE(a["desks"][2], b["desks"][0]);
        CHECK_SCRIPT(editor.scripted);
    }

    // The file names the pair as Dora, Ben and has no "desks" key at all, which is accepted. The
    // pair must be put in order on loading, so that the rule shown in the list is also the one the
    // remove button finds and erases.
    void rule_stored_descending_loads_normalised_and_removable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        QVERIFY(write_bytes(path, "{\"forbidden_pairs\": [[\"Dora\", \"Ben\"]]}"));
        Editor editor;
        editor.scripted.queue_open_file(path);
        editor.dialog.load_plan();
        QCOMPARE(editor.rules(), QStringList{QStringLiteral("Ben ≠ Dora")});
        // The remove button works on the selected row, so a row has to be current before the
        // click.
        editor.dialog.rules_box->list_rules->setCurrentRow(0);
        editor.dialog.rules_box->btn_remove_rule->click();
        QVERIFY(editor.dialog.rules_box->forbidden_pairs.empty());
        // The list is hidden again once its last rule has gone.
        QVERIFY(editor.dialog.rules_box->list_rules->isHidden());
    }

    // The whole file must be read and checked before the room is touched. The first two desks are
    // valid empty objects and only the third fails, so a loader that added desks as it went would
    // leave traces here.
    void a_bad_file_leaves_the_editor_as_it_was()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        QVERIFY(write_bytes(path, "{\"desks\": [{}, {}, {\"x\": \"abc\"}], \"forbidden_pairs\": [[\"A\", \"B\"]]}"));
        Editor editor;
        editor.dialog.add_double_desk();
        editor.dialog.add_single_desk();
        editor.dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Ben"));
        editor.dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Cem"));
        editor.dialog.rules_box->btn_add_rule->click();
        // Taken before loading, so desks and rules can be compared afterwards with what stood
        // there.
        const SeatingPlan before = editor.dialog.current_plan();
        editor.scripted.queue_open_file(path);
        editor.dialog.act_load->trigger();
        // Desks are counted from 1 in messages, so array index 2 is "Tisch 3". This is also the
        // only message: although the room is not empty, no question about replacing it comes
        // before a file that cannot be loaded.
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral("critical|Fehler beim Laden|Der Sitzplan konnte nicht geladen werden.\n\n"
                                            "Details:\nTisch 3, „x“: „abc“ ist keine Zahl.")});
        QCOMPARE(editor.dialog.current_plan().desks, before.desks);
        QCOMPARE(editor.dialog.rules_box->forbidden_pairs, before.forbidden_pairs);
        QCOMPARE(editor.rules(), QStringList{QStringLiteral("Ben ≠ Cem")});
        CHECK_SCRIPT(editor.scripted);
    }

    // An empty path is how a file dialog reports that it was cancelled. Saving, loading and
    // printing must then all stop without a message, and loading must not ask about the desk in
    // the room before a file has been chosen.
    void cancelled_file_dialogs_do_nothing()
    {
        Editor editor;
        editor.dialog.add_double_desk();
        editor.scripted.queue_save_file(QString());
        editor.dialog.save_plan();
        editor.scripted.queue_open_file(QString());
        editor.dialog.load_plan();
        editor.scripted.queue_save_file(QString());
        editor.dialog.print_plan();
        QVERIFY(editor.scripted.messages.isEmpty());
        QCOMPARE(editor.dialog.desk_items().size(), 1);
        CHECK_SCRIPT(editor.scripted);
    }

    // Saving does not create a missing folder. The message names the folder and not the file, with
    // the separators of the platform, hence toNativeSeparators() in the expected text.
    void save_failure_is_reported()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("fehlt/plan.json"));
        Editor editor;
        editor.scripted.queue_save_file(missing);
        editor.dialog.act_save->trigger();
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral("critical|Fehler beim Speichern|Der Sitzplan konnte nicht gespeichert "
                                            "werden.\n\nDetails:\nDer Ordner „%1“ existiert nicht.")
                                 .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("fehlt"))))});
        QVERIFY(!QFileInfo::exists(missing));
        CHECK_SCRIPT(editor.scripted);
    }

    void pdf_of_the_room()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sitzplan_7b.pdf"));
        Editor editor;
        // No desks: the error comes after the file was chosen.
        editor.scripted.queue_save_file(path);
        editor.dialog.act_print->trigger();
        QCOMPARE(editor.scripted.save_requests[0].caption, QStringLiteral("Sitzplan als PDF speichern"));
        // The proposed name is made of "Sitzplan_", the class name and ".pdf".
        QCOMPARE(editor.scripted.save_requests[0].proposed, QStringLiteral("Sitzplan_7b.pdf"));
        QCOMPARE(editor.scripted.save_requests[0].filter, QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*.*)"));
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral("critical|Fehler beim PDF-Export|Beim Erstellen der PDF-Datei ist ein "
                                            "Fehler aufgetreten:\nDie Szene enthält keine zeichnbaren Elemente.")});
        QVERIFY(!QFileInfo::exists(path));

        // Forgets the first attempt, so that described() below holds the messages of the second
        // export alone.
        editor.scripted.clear();
        editor.dialog.add_desk(example_desk());
        editor.dialog.add_double_desk();
        editor.dialog.add_single_desk();
        // The room now has exactly four usable seats: one on the example desk, two on the double
        // desk and one on the single desk. With Änne fixed, the three others fill the rest, so all
        // three names can be expected on the page.
        editor.dialog.btn_assign->click();
        editor.scripted.queue_save_file(path);
        editor.dialog.print_plan();
        QCOMPARE(
            editor.scripted.described(),
            QStringList{QStringLiteral("information|PDF gespeichert|Der Sitzplan wurde als PDF gespeichert:\n%1\n\n"
                                       "Du kannst die Datei in deinem PDF-Programm öffnen und von dort aus "
                                       "drucken.")
                            .arg(path)});
        const auto lines = pdf_lines(path);
        // The result has to be tested before it is dereferenced in the next step; it converts to
        // false when there are no lines to use.
        QVERIFY(lines);
        const QString text = lines->join(u'\n');
        QVERIFY2(text.startsWith(QStringLiteral("Sitzplan 7b")), qPrintable(text));
        // The turned desk's name comes out letter by letter.
        QVERIFY2(QString(text).remove(u' ').remove(u'\n').contains(QStringLiteral("Änne")), qPrintable(text));
        // The drawn names are on the page too.
        for (const QString &name : {QStringLiteral("Ben"), QStringLiteral("Cem"), QStringLiteral("Dora")})
            QVERIFY2(text.contains(name), qPrintable(text));
        CHECK_SCRIPT(editor.scripted);
    }

    // Without a class name, the underscore goes too: "Sitzplan.pdf" and not "Sitzplan_.pdf". The
    // chooser is then cancelled, so nothing is written.
    void pdf_name_without_a_class()
    {
        // Braces are needed: with round brackets this line would declare a function named editor
        // instead of an object.
        Editor editor{QString()};
        editor.scripted.queue_save_file(QString());
        editor.dialog.print_plan();
        QCOMPARE(editor.scripted.save_requests[0].proposed, QStringLiteral("Sitzplan.pdf"));
    }

    // The stored plan belongs to the class name. It is written when the editor closes, read by the
    // next editor of the same class, and not seen by another class.
    void the_plan_stays_with_its_class()
    {
        TempBase base;
        // These live outside the inner block because the first editor is destroyed before the
        // second one is compared with it.
        QStringList shown;
        ForbiddenPairs rules;
        QList<QPointF> where;
        {
            Editor editor;
            editor.dialog.keep_plan_for_class();
            editor.dialog.add_desk(example_desk());
            editor.dialog.add_double_desk();
            editor.dialog.add_single_desk();
            editor.dialog.desk_items()[1]->set_only_one_seat(true);
            editor.dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Cem"));
            editor.dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Ben"));
            editor.dialog.rules_box->btn_add_rule->click();
            editor.dialog.btn_assign->click();
            shown = editor.labels();
            rules = editor.dialog.rules_box->forbidden_pairs;
            where = positions(editor.dialog);
            // Escape closes the editor; the plan is kept all the same.
            QTest::keyClick(&editor.dialog, Qt::Key_Escape);
            QCOMPARE(editor.dialog.result(), int(QDialog::Rejected));
            CHECK_SCRIPT(editor.scripted);
        }
        QVERIFY(QFileInfo::exists(base.data(QStringLiteral("seating/7b.json"))));
        {
            Editor again;
            again.dialog.keep_plan_for_class();
            // Runs whatever was put off to the event loop, so that a delayed warning about the
            // stored plan would be recorded before the checks.
            QCoreApplication::processEvents();
            // The labels must match including the drawn names. The plan stored for a class keeps
            // them, whereas a plan file saved by hand leaves them out.
            QCOMPARE(again.labels(), shown);
            // The order is the same as before, not reversed as after a round trip through a plan
            // file.
            QCOMPARE(positions(again.dialog), where);
            QCOMPARE(again.dialog.rules_box->forbidden_pairs, rules);
            QCOMPARE(again.rules(), QStringList{QStringLiteral("Ben ≠ Cem")});
            QVERIFY(again.dialog.desk_items()[1]->only_one_seat());
            again.dialog.btn_close->click();
            CHECK_SCRIPT(again.scripted);
        }
        // Another class opens with an empty room.
        Editor other(QStringLiteral("7a"));
        other.dialog.keep_plan_for_class();
        QVERIFY(other.dialog.desk_items().isEmpty());
        QVERIFY(other.dialog.rules_box->forbidden_pairs.empty());
    }

    // A stored plan that cannot be read is moved aside under its name plus ".defekt". That keeps
    // its bytes and frees the old name, so the new plan can be stored when the editor closes.
    void a_damaged_stored_plan_is_kept_and_reported()
    {
        TempBase base;
        const QString path = base.data(QStringLiteral("seating/7b.json"));
        QVERIFY(write_bytes(path, "{\"desks\": [{\"seat_count\": 40}]}"));
        Editor editor;
        // Collects what is printed to standard output, which this test does not look at.
        capture_stdout([&] { editor.dialog.keep_plan_for_class(); });
        // The warning appears only once the event loop runs, so described() has to wait for this.
        QCoreApplication::processEvents();
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral("warning|Gespeicherter Sitzplan nicht lesbar|Der gespeicherte Sitzplan "
                                            "der Klasse „7b“ konnte nicht gelesen werden. Der Editor beginnt mit "
                                            "einem leeren Raum.\n\nDie Datei wurde aufbewahrt als:\n%1.defekt\n\n"
                                            "Details:\nTisch 1, „seat_count“: 40 liegt nicht zwischen 0 und 16.")
                                 .arg(QDir::toNativeSeparators(path))});
        QVERIFY(editor.dialog.desk_items().isEmpty());
        editor.dialog.add_single_desk();
        editor.dialog.accept();
        // Closing wrote a new plan with one desk to 7b.json; the copy put aside must still hold
        // the damaged text unchanged.
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), QByteArray("{\"desks\": [{\"seat_count\": 40}]}"));
        QCOMPARE(load_class_plan(QStringLiteral("7b")).plan.desks.size(), 1);
        CHECK_SCRIPT(editor.scripted);
    }

    // When the old entry cannot be put aside, storing is switched off for this session, so that
    // closing does not overwrite it. The price is that the room would be lost, which is why
    // closing asks.
    void a_stored_plan_that_cannot_be_moved_is_left_alone()
    {
        TempBase base;
        const QString path = base.data(QStringLiteral("seating/7b.json"));
        QVERIFY(QDir().mkpath(path)); // a folder where the plan belongs
        Editor editor;
        editor.dialog.keep_plan_for_class();
        QCoreApplication::processEvents();
        // Checked before anything is closed, so the single message is the warning from opening and
        // the question about losing the plan is the second one.
        QCOMPARE(editor.scripted.messages.size(), 1);
        QVERIFY(editor.scripted.messages[0].text.contains(QStringLiteral(
            "Damit die Datei erhalten bleibt, wird der Sitzplan diesmal nicht automatisch gespeichert.")));
        QVERIFY(!editor.dialog.store_on_close);
        editor.dialog.add_single_desk();
        // What is in the room would be gone: closing asks first.
        editor.scripted.queue_button(QMessageBox::Yes);
        editor.dialog.accept();
        QCOMPARE(editor.scripted.messages.size(), 2);
        QCOMPARE(editor.scripted.messages[1].title, QStringLiteral("Sitzplan geht verloren"));
        QCOMPARE(editor.dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(path).isDir());
        CHECK_SCRIPT(editor.scripted);
    }

    // A class whose name cannot be a file name (a hand-made class file):
    // the teacher learns it in the editor, and closing asks before the
    // plan is gone.
    void a_class_name_that_cannot_be_a_file_name()
    {
        TempBase base;
        {
            // An empty room is closed without a question.
            Editor empty(QStringLiteral("7/b"));
            capture_stdout([&] { empty.dialog.keep_plan_for_class(); });
            QCoreApplication::processEvents();
            // Drops the warning about the class name. An empty list further down then shows that
            // closing itself asked nothing.
            empty.scripted.clear();
            empty.dialog.accept();
            QCOMPARE(empty.dialog.result(), int(QDialog::Accepted));
            QVERIFY(empty.scripted.messages.isEmpty());
        }
        Editor editor(QStringLiteral("7/b"));
        const QString printed = capture_stdout([&] { editor.dialog.keep_plan_for_class(); });
        QVERIFY(printed.contains(QStringLiteral("Der Sitzplan der Klasse 7/b wird nicht gespeichert")));
        QCoreApplication::processEvents();
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral(
                     "warning|Sitzplan wird nicht gespeichert|Der Sitzplan der Klasse „7/b“ kann nicht automatisch "
                     "gespeichert werden: Der Name der Klasse taugt nicht als Dateiname.\nDer Klassenname darf keinen "
                     "Schrägstrich („/“ oder „\\“) enthalten.\n\nBeim Schließen des Editors ist der Sitzplan dann "
                     "weg. Sichere ihn vorher mit „Sitzplan speichern…“ als Datei, oder gib der Klasse unter „Listen "
                     "verwalten“ einen anderen Namen.")});
        // The editor must be the parent, so that the message belongs to its window.
        QCOMPARE(editor.scripted.messages[0].parent, &editor.dialog);

        // "Nein" keeps the editor open with everything in it; "Ja" closes.
        editor.scripted.clear();
        editor.dialog.add_double_desk();
        editor.dialog.desk_items()[0]->set_fixed_name(0, QStringLiteral("Ben"));
        editor.dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Ben"));
        editor.dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Cem"));
        editor.dialog.rules_box->btn_add_rule->click();
        // Counts real closings. result() could not tell them apart, because it is 0 from the start
        // and QDialog::Rejected is 0 as well.
        int finished = 0;
        connect(&editor.dialog, &QDialog::finished, [&] { ++finished; });
        editor.scripted.queue_button(QMessageBox::No);
        editor.dialog.reject();
        QCOMPARE(finished, 0);
        QCOMPARE(editor.dialog.desk_items().size(), 1);
        // One desk, one fixed seat and one rule were added, so all three lines of the list appear,
        // each in the singular.
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral(
                     "question|Sitzplan geht verloren|Der Sitzplan der Klasse „7/b“ wird nicht automatisch "
                     "gespeichert.\nDer Name der Klasse taugt nicht als Dateiname. Der Klassenname darf keinen "
                     "Schrägstrich („/“ oder „\\“) enthalten.\n\nDas geht beim Schließen verloren:\n• 1 Tisch\n"
                     "• 1 fester Platz\n• 1 Regel für Sitznachbarschaften\n\nTrotzdem schließen?\n\nMit „Nein“ "
                     "bleibt der Editor offen, und du kannst den Sitzplan mit „Sitzplan speichern…“ als Datei "
                     "sichern.")});
        // The earlier "Nein" is not remembered: another attempt to close asks again and needs its
        // own answer.
        editor.scripted.queue_button(QMessageBox::Yes);
        editor.dialog.reject();
        QCOMPARE(finished, 1);
        // Not even the folder may appear, since nothing could be stored under this name.
        QVERIFY(!QFileInfo::exists(base.data(QStringLiteral("seating"))));
        CHECK_SCRIPT(editor.scripted);
    }

    // Loading a plan over a room that holds something asks first, naming
    // what goes; "Nein" changes nothing, "Ja" loads.
    void loading_over_a_room_asks_first()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Raum 214.json"));
        QVERIFY(write_bytes(path, "{\"desks\": [{\"type\": \"single\"}]}"));
        Editor editor;
        editor.dialog.add_double_desk();
        editor.dialog.add_double_desk();
        // Sets a drawn name directly, without a draw, so the question has exactly one child to
        // count.
        editor.dialog.desk_items()[0]->set_assigned_name(0, QStringLiteral("Cem"));
        editor.dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Ben"));
        editor.dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Cem"));
        editor.dialog.rules_box->btn_add_rule->click();
        const SeatingPlan before = editor.dialog.current_plan();
        const QString question = QStringLiteral(
            "question|Sitzplan laden|Der Sitzplan aus „Raum 214.json“ ersetzt alles, was jetzt im Raum steht.\n\n"
            "Das geht dabei verloren:\n• 2 Tische\n• die gezogene Sitzordnung (1 Kind)\n"
            "• 1 Regel für Sitznachbarschaften\n\nTrotzdem laden?");

        editor.scripted.queue_open_file(path);
        editor.scripted.queue_button(QMessageBox::No);
        editor.dialog.act_load->trigger();
        QCOMPARE(editor.scripted.described(), QStringList{question});
        // "Nein" is preselected, so pressing Enter without reading keeps the room.
        QCOMPARE(editor.scripted.messages[0].default_button, QMessageBox::No);
        QCOMPARE(editor.dialog.current_plan().desks, before.desks);
        QCOMPARE(editor.dialog.rules_box->forbidden_pairs, before.forbidden_pairs);

        editor.scripted.queue_open_file(path);
        editor.scripted.queue_button(QMessageBox::Yes);
        editor.dialog.act_load->trigger();
        QCOMPARE(editor.dialog.desk_items().size(), 1);
        // The file has no rules, and the old one is gone: loading replaces the whole plan and does
        // not merge it with the room.
        QVERIFY(editor.dialog.rules_box->forbidden_pairs.empty());
        // The two messages are the two questions. A successful load adds none of its own.
        QCOMPARE(editor.scripted.messages.size(), 2);
        CHECK_SCRIPT(editor.scripted);
    }

    // Front desks and front rules come with a plan file; a front rule for
    // a child who is not in the class goes without a word.
    void front_rules_of_a_plan_file()
    {
        Editor editor;
        editor.scripted.queue_open_file(QStringLiteral(TEST_DATA_DIR "/sitzplan_vorne.json"));
        editor.dialog.act_load->trigger();
        QVERIFY(editor.scripted.messages.isEmpty());
        // Pair rules are listed before front rules. The extra brackets keep the macro from taking
        // the comma in the braces as the start of another argument.
        QCOMPARE(editor.rules(), (QStringList{"Ben ≠ Cem", "Ben → vorne"}));
        QList<bool> front;
        for (const DeskItem *desk : editor.dialog.desk_items())
            front << desk->front();
        QCOMPARE(front, (QList<bool>{false, true})); // "ja" is no front desk
        QVERIFY(editor.dialog.desk_items()[1]->tooltip_text().endsWith(QStringLiteral("\nVorne-Tisch")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wieder.json"));
        editor.scripted.queue_save_file(path);
        editor.dialog.act_save->trigger();
        const QByteArray bytes = read_bytes(path);
        // Only the desk that really is a front desk is written as such, so the key with the value
        // true occurs once.
        QCOMPARE(bytes.count("\"front\": true"), 1);
        // The front rules close the file, and no line break follows the last brace. Ben alone is
        // listed: the rule for the unknown child was dropped on loading and is not written back.
        QVERIFY(bytes.endsWith("\"front_pupils\": [\n    \"Ben\"\n  ]\n}"));
        QCOMPARE(editor.scripted.messages.size(), 1); // "Sitzplan gespeichert"
        CHECK_SCRIPT(editor.scripted);
    }

    void front_desks_and_rules_stay_with_the_class()
    {
        TempBase base;
        {
            Editor editor;
            editor.dialog.keep_plan_for_class();
            editor.dialog.add_double_desk();
            editor.dialog.add_double_desk();
            QMenu menu;
            // Fills a menu that is never opened, so the entry can be found by its text and
            // triggered directly. If no entry has that text, nothing is triggered and the count of
            // front desks below fails.
            editor.dialog.desk_items()[1]->fill_context_menu(&menu);
            for (QAction *action : menu.actions()) {
                if (action->text() == QStringLiteral("Vorne-Tisch"))
                    action->trigger();
            }
            editor.dialog.rules_box->combo_front_child->setCurrentText(QStringLiteral("Dora"));
            editor.dialog.rules_box->btn_add_front_rule->click();
            // The same rule twice is refused as with the other kind.
            editor.dialog.rules_box->btn_add_front_rule->click();
            QCOMPARE(editor.scripted.described(),
                     QStringList{"information|Regel bereits vorhanden|Diese Regel ist bereits eingetragen."});
            QCOMPARE(editor.scripted.messages[0].parent, &editor.dialog);
            // Closing is what writes the class's plan, so the file can only be read after this
            // click.
            editor.dialog.btn_close->click();
            CHECK_SCRIPT(editor.scripted);
        }
        const QByteArray stored = read_bytes(base.data(QStringLiteral("seating/7b.json")));
        QCOMPARE(stored.count("\"front\": true"), 1);
        QVERIFY(stored.contains("\"front_pupils\": [\n    \"Dora\"\n  ]"));
        Editor again;
        again.dialog.keep_plan_for_class();
        QCOMPARE(again.rules(), QStringList{"Dora → vorne"});
        // Index 1 was made the front desk, and the class's plan keeps the desk order, so the flag
        // must come back at the same index.
        QVERIFY(!again.dialog.desk_items()[0]->front());
        QVERIFY(again.dialog.desk_items()[1]->front());
        CHECK_SCRIPT(again.scripted);
    }

    // keep_plan_for_class() has to run before the obstacle is written, so that opening succeeds
    // and only the store on closing fails. "Nein" then keeps the editor open, and "Ja" closes it
    // without a stored plan.
    void a_failed_store_asks_before_closing()
    {
        TempBase base;
        Editor editor;
        editor.dialog.keep_plan_for_class();
        editor.dialog.add_double_desk();
        // The seating folder cannot be made: a file is in its way.
        QVERIFY(write_bytes(base.data(QStringLiteral("seating")), "kein Ordner"));
        int finished = 0;
        connect(&editor.dialog, &QDialog::finished, [&] { ++finished; });
        editor.scripted.queue_button(QMessageBox::No);
        editor.dialog.reject();
        QCOMPARE(finished, 0);
        QCOMPARE(editor.scripted.messages.size(), 1);
        // This reference is used only before the next reject(). That call records another message,
        // and the list may move its elements when it grows.
        const dialogs::Message &m = editor.scripted.messages[0];
        QCOMPARE(m.kind, dialogs::MessageKind::Question);
        QCOMPARE(m.title, QStringLiteral("Sitzplan nicht gespeichert"));
        // Only the beginning and the end are compared; the reason given in between is left open.
        QVERIFY(m.text.startsWith(QStringLiteral("Der Sitzplan der Klasse „7b“ konnte nicht gespeichert werden:\n")));
        QVERIFY(m.text.endsWith(
            QStringLiteral("Trotzdem schließen? Der Sitzplan ist dann beim nächsten Öffnen nicht mehr da.")));
        QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m.default_button, QMessageBox::No);
        editor.scripted.queue_button(QMessageBox::Yes);
        editor.dialog.reject();
        QCOMPARE(finished, 1);
        CHECK_SCRIPT(editor.scripted);
    }

    // Goes through the tab, which creates the dialog itself. The script therefore stands alone
    // here instead of sitting in an Editor.
    void the_tab_restores_the_plan_of_the_chosen_class()
    {
        TempBase base;
        ScriptedDialogs scripted;
        QString error;
        // Both classes are on disk before the tab is built, so they can be chosen by name further
        // down.
        QVERIFY(save_class(QStringLiteral("7b"), class_7b(), &error));
        QVERIFY(save_class(QStringLiteral("8c"), class_7b(), &error));
        TabSeating tab;
        QList<int> desks_seen;
        // Takes the place of showing the dialog: it notes how many desks were restored, adds one
        // and closes. The plan is kept although the dialog is rejected.
        tab.canvas_runner = [&](SeatingCanvasDialog &dialog) {
            desks_seen << int(dialog.desk_items().size());
            dialog.add_double_desk();
            dialog.reject();
        };
        tab.class_combo->setCurrentText(QStringLiteral("7b"));
        tab.open_canvas();
        tab.open_canvas();
        tab.class_combo->setCurrentText(QStringLiteral("8c"));
        tab.open_canvas();
        // The first opening of 7b finds no desk and leaves one; the second finds that one. Class
        // 8c has a plan of its own and starts with none, even though 7b holds two desks by then.
        QCOMPARE(desks_seen, (QList<int>{0, 1, 0}));
        QVERIFY(scripted.messages.isEmpty());
    }
};

// Provides main() with the application object that widgets need. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSeatingCanvasFiles)
#include "test_seating_canvas_files.moc"
