/*
 * Drives the seating editor through its buttons, menus and signals and checks that each change can
 * be undone and redone. An Editor bundles the dialog with scripted answers, a seeded generator and
 * a reveal that runs at once, so a click is finished when it returns. The tests compare room
 * states taken before and after a step, then look at the undo stack, the tooltips and the desk
 * order. Answers to message boxes and file choosers must be queued before the click that opens
 * them. The last test adds the seating kept on disk for the class, which a later editor loads and
 * may replace.
 */
#include "scripted_dialogs.h"
#include "tabs/seating/blocked_seats_dialog.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/room_view.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/seating_plan_file.h"
#include "test_env.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// Six pupils without last names, exactly enough for the three double desks the tests set up.
StudentList class_7b()
{
    StudentList out;
    for (const char *name : {"Anna", "Ben", "Cem", "Dora", "Emil", "Finn"})
        out << Student(QString::fromUtf8(name), QString());
    return out;
}

// `scripted` stands before `dialog`, so the scripted answers are in place while the dialog is
// built and remain until it is destroyed. The generator captures `this`, so an Editor must stay
// where it was created.
struct Editor
{
    // Each draw gets its own seed: with the default the first draw uses 5, the next 6. Draws thus
    // differ within one editor, yet a test run gives the same seatings each time.
    explicit Editor(quint64 seed = 5)
        : dialog(QStringLiteral("7b"), class_7b(), [](const Student &s) { return s.firstname(); })
    {
        dialog.make_generator = [this, seed] { return SeatingRng(seed + draws++); };
        // The reveal is not watched here: every step runs at once.
        dialog.schedule = [](int, std::function<void()> step) { step(); };
    }
    // A destructor cannot end the test that owns the editor, so leftovers of the script are only
    // printed here. A test that must fail on them uses CHECK_SCRIPT before the editor goes.
    ~Editor()
    {
        const QString problems = scripted.problems();
        if (!problems.isEmpty())
            qWarning("dialog script problems: %s", qPrintable(problems));
    }

    // Three double desks: Anna fixed on the first, Ben drawn on the
    // second; the rule Cem ≠ Dora. None of it is a step to undo.
    void furnish()
    {
        // The steps further down rely on the places given here: index 2 holds the fixed Anna,
        // index 1 the drawn Ben, index 0 is the front desk. The two rules name Cem, Dora and Emil,
        // who have no seat yet.
        for (int d = 0; d < 3; ++d)
            dialog.add_double_desk();
        dialog.desk_items()[2]->set_fixed_name(0, QStringLiteral("Anna"));
        dialog.desk_items()[1]->set_assigned_name(1, QStringLiteral("Ben"));
        dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Cem"));
        dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Dora"));
        dialog.rules_box->btn_add_rule->click();
        dialog.desk_items()[0]->set_front(true);
        dialog.rules_box->combo_front_child->setCurrentText(QStringLiteral("Emil"));
        dialog.rules_box->btn_add_front_rule->click();
        // Adding desks and rules has filled the stack. Emptying it lets a test expect exactly one
        // entry after its own step, and a disabled undo once that is taken back.
        dialog.undo_stack->clear();
    }

    // Fills a fresh menu from the desk, as a right click would, and triggers the entry whose text
    // matches exactly. A missing entry marks the test as failed, but QFAIL returns only from this
    // helper, so the caller still runs on.
    void menu_entry(DeskItem *desk, const QString &text)
    {
        QMenu menu;
        desk->fill_context_menu(&menu);
        for (QAction *action : menu.actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
    }

    ScriptedDialogs scripted;
    SeatingCanvasDialog dialog;
    int draws = 0;
    std::function<int(BlockedSeatsDialog &)> on_blocked;
};

// One case of the table: `name` identifies it in a failure message, `undo_text` is what the undo
// and redo tooltips must show after their prefixes, and `run` performs the step on a furnished
// editor.
struct Step
{
    const char *name;
    QString undo_text;
    std::function<void(Editor &)> run;
};

// A macro and not a function, because QVERIFY2 leaves the function it stands in: this way a failed
// check ends the test itself.
#define CHECK_SCRIPT(scripted) QVERIFY2((scripted).problems().isEmpty(), qPrintable((scripted).problems()))

} // namespace

class TestSeatingUndo : public QObject
{
    Q_OBJECT

private slots:
    // Every kind of step is one entry: "Rückgängig" brings back the room as
    // it was, "Wiederholen" the room after the step.
    void each_kind_of_step_undoes_and_redoes()
    {
        QTemporaryDir dir;
        const QString plan_path = dir.filePath(QStringLiteral("plan.json"));
        // The plan differs from the furnished room in its desks as well as its rules, so loading
        // it is a visible change of both.
        QVERIFY(write_bytes(plan_path, "{\"desks\": [{\"type\": \"single\", \"fixed_names\": [\"Emil\"]}], "
                                       "\"forbidden_pairs\": [[\"Anna\", \"Finn\"]]}"));
        // The desk indices and rule rows in this table refer to the room built by furnish(). Each
        // step has to change that room, or the check against the state before it fails.
        const QList<Step> steps = {
            {"add a single desk", "Tisch hinzufügen", [](Editor &e) { e.dialog.btn_add_single->click(); }},
            {"add a double desk", "Tisch hinzufügen", [](Editor &e) { e.dialog.btn_add_double->click(); }},
            {"move two desks", "Tische verschieben",
             [](Editor &e) {
                 // The two signals bracket the drag. Both desks move between them, and the move
                 // still has to end up as a single entry.
                 emit e.dialog.view->drag_started();
                 for (DeskItem *desk : e.dialog.desk_items().mid(0, 2))
                     desk->moveBy(120, 40);
                 emit e.dialog.view->drag_finished();
             }},
            {"turn a desk", "Tisch drehen",
             [](Editor &e) {
                 e.dialog.desk_items()[0]->setSelected(true);
                 e.dialog.btn_rotate_right->click();
             }},
            {"delete selected desks", "Tische entfernen",
             [](Editor &e) {
                 // The selected desks are the first and the last in the order, so undo has to put
                 // them back on both sides of the one that stayed.
                 e.dialog.desk_items()[0]->setSelected(true);
                 e.dialog.desk_items()[2]->setSelected(true);
                 e.dialog.act_delete_selected->trigger();
             }},
            {"remove one desk from its menu", "Tisch entfernen",
             [](Editor &e) {
                 e.menu_entry(e.dialog.desk_items()[1], QStringLiteral("Tisch entfernen"));
                 // Lets anything the menu entry has posted to the event loop happen before the
                 // caller reads the room state.
                 QCoreApplication::processEvents();
             }},
            {"remove all desks", "Alle Tische entfernen",
             [](Editor &e) {
                 // The answer has to wait in the queue, since the question is asked while
                 // trigger() is still running.
                 e.scripted.queue_button(QMessageBox::Yes);
                 e.dialog.act_clear_all->trigger();
             }},
            {"fixed seats", "Feste Plätze ändern",
             [](Editor &e) {
                 // One answer for each seat of the double desk: Cem on the first, the second left
                 // free for good.
                 e.scripted.queue_item(QStringLiteral("Cem"));
                 e.scripted.queue_item(QStringLiteral("[Platz dauerhaft frei lassen]"));
                 e.menu_entry(e.dialog.desk_items()[0], QStringLiteral("Feste Plätze bearbeiten…"));
             }},
            {"free seats", "Plätze frei lassen",
             [](Editor &e) {
                 // Takes the place of showing the dialog: it sets the first seat's choice directly
                 // and reports the dialog as accepted.
                 e.dialog.blocked_seats_runner = [](BlockedSeatsDialog &d) {
                     d.seat_combos[0]->setCurrentIndex(1);
                     return int(QDialog::Accepted);
                 };
                 e.menu_entry(e.dialog.desk_items()[2], QStringLiteral("Plätze dauerhaft frei lassen…"));
             }},
            {"neighbour seat left free", "Nebenplatz freilassen",
             [](Editor &e) {
                 e.menu_entry(e.dialog.desk_items()[1], QStringLiteral("Nebenplatz freilassen (2er-Tisch)"));
             }},
            {"drawn names of one desk cleared", "Zufallszuweisungen löschen",
             [](Editor &e) {
                 // Only this desk has a drawn name after furnish(), Ben's; on another desk the
                 // entry would have nothing to clear.
                 e.menu_entry(e.dialog.desk_items()[1], QStringLiteral("Zufallszuweisungen für diesen Tisch löschen"));
             }},
            {"add a rule", "Regel hinzufügen",
             [](Editor &e) {
                 // The pair must differ from Cem and Dora, who already have a rule, so that the
                 // list really grows.
                 e.dialog.rules_box->combo_child_a->setCurrentText(QStringLiteral("Emil"));
                 e.dialog.rules_box->combo_child_b->setCurrentText(QStringLiteral("Anna"));
                 e.dialog.rules_box->btn_add_rule->click();
             }},
            {"add a front rule", "Regel hinzufügen",
             [](Editor &e) {
                 e.dialog.rules_box->combo_front_child->setCurrentText(QStringLiteral("Cem"));
                 e.dialog.rules_box->btn_add_front_rule->click();
             }},
            {"front desk", "Vorne-Tisch",
             [](Editor &e) { e.menu_entry(e.dialog.desk_items()[1], QStringLiteral("Vorne-Tisch")); }},
            {"remove a rule", "Regel entfernen",
             [](Editor &e) {
                 // The pair rule comes first in the list and the front rule after it, so row 0 is
                 // Cem and Dora and row 1 is Emil.
                 e.dialog.rules_box->list_rules->setCurrentRow(0);
                 e.dialog.rules_box->btn_remove_rule->click();
             }},
            {"remove a front rule", "Regel entfernen",
             [](Editor &e) {
                 e.dialog.rules_box->list_rules->setCurrentRow(1);
                 // Makes sure that row 1 is the front rule before it is removed; otherwise the
                 // case could pass by deleting a rule of the other kind.
                 QCOMPARE(e.dialog.rules_box->list_rules->currentItem()->text(), QStringLiteral("Emil → vorne"));
                 e.dialog.rules_box->btn_remove_rule->click();
             }},
            {"load a plan", "Sitzplan laden",
             [&plan_path](Editor &e) {
                 // Two dialogs come up in turn, the file chooser and a question, and both answers
                 // are queued before the action starts.
                 e.scripted.queue_open_file(plan_path);
                 e.scripted.queue_button(QMessageBox::Yes);
                 e.dialog.act_load->trigger();
             }},
            {"random seating", "Zufällig zuweisen", [](Editor &e) { e.dialog.btn_assign->click(); }},
        };
        for (const Step &step : steps) {
            // Each step gets a new room, so no step depends on what an earlier one left behind.
            Editor editor;
            editor.furnish();
            SeatingCanvasDialog &d = editor.dialog;
            const RoomState before = d.room_state();
            // The labels are compared besides the room state: after an undo the desks must also be
            // shown as before, and in the same order.
            const QStringList labels_before = [&] {
                QStringList out;
                for (const DeskItem *desk : d.desk_items())
                    out << desk->label();
                return out;
            }();
            step.run(editor);
            const RoomState after = d.room_state();
            // Without this check a step that did nothing would pass the comparison after the undo
            // just as well.
            QVERIFY2(!(after == before), step.name);
            QCOMPARE(d.undo_stack->count(), 1);
            QVERIFY2(d.act_undo->isEnabled(), step.name);
            QCOMPARE(d.act_undo->toolTip(), QStringLiteral("Rückgängig: ") + step.undo_text);

            d.act_undo->trigger();
            QVERIFY2(d.room_state() == before, step.name);
            QStringList labels;
            for (const DeskItem *desk : d.desk_items())
                labels << desk->label();
            QCOMPARE(labels, labels_before);
            // The list shows both kinds of rule, so its length must be the sum of the two: 1 + 1 =
            // 2 in the furnished room.
            QCOMPARE(d.rules_box->list_rules->count(), int(before.rules.size() + before.front.size()));
            QVERIFY(!d.act_undo->isEnabled());
            QCOMPARE(d.act_redo->toolTip(), QStringLiteral("Wiederholen: ") + step.undo_text);

            d.act_redo->trigger();
            QVERIFY2(d.room_state() == after, step.name);
            CHECK_SCRIPT(editor.scripted);
        }
    }

    // Steps that change nothing are no steps; a desk brought back keeps its
    // place in the desk order.
    void empty_steps_and_desk_order()
    {
        Editor editor;
        editor.furnish();
        SeatingCanvasDialog &d = editor.dialog;
        d.rotate_left();                 // nothing selected
        d.delete_selected_desks();       // nothing selected
        emit d.view->drag_started();     // a click without a move
        emit d.view->drag_finished();
        QCOMPARE(d.undo_stack->count(), 0);

        const QList<DeskItem *> order = d.desk_items();
        // The id is copied because the pointer in `order` may no longer be used once the desk is
        // removed. After the undo it shows that the returned desk is the same one to the rest of
        // the program.
        const int removed_id = order[1]->id;   // the item itself is gone after removing
        d.remove_desk(removed_id);
        QCOMPARE(d.desk_items().size(), 2);
        d.undo();
        QCOMPARE(d.desk_items().size(), 3);
        // These compare pointers: the two desks that stayed must be the very same objects, not
        // rebuilt ones, with the restored desk between them.
        QCOMPARE(d.desk_items()[0], order[0]);
        QCOMPARE(d.desk_items()[2], order[2]);
        QCOMPARE(d.desk_items()[1]->id, removed_id);
        // The restored desk has its position back as well; furnish() moves no desk, so this is
        // where it was added.
        QCOMPARE(d.current_plan().desks[1].pos, QPointF(50, 50));
        CHECK_SCRIPT(editor.scripted);
    }

    // At least fifty steps back and forth, with the keys of every program.
    void fifty_steps_and_the_keys()
    {
        // The room is left unfurnished, so sixty undos must lead back to no desk at all. Sixty is
        // chosen above the promised fifty.
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.show();
        // The keys are handled as shortcuts, which Qt delivers only to the active window.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (int i = 0; i < 60; ++i)
            d.add_single_desk();
        QCOMPARE(d.undo_stack->count(), 60);
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(d.desk_items().isEmpty());
        QVERIFY(!d.act_undo->isEnabled());
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(d.desk_items().size(), 60);
        QVERIFY(!d.act_redo->isEnabled());
        // The history ends with the editor.
        d.accept();
        QCOMPARE(d.undo_stack->count(), 0);
        CHECK_SCRIPT(editor.scripted);
    }

    // Undo during the reveal ends it first, then takes the whole draw back.
    void undo_during_the_reveal()
    {
        Editor editor;
        editor.furnish();
        SeatingCanvasDialog &d = editor.dialog;
        QList<std::function<void()>> pending;
        // Replaces the editor's immediate schedule: the steps are collected and not run, so the
        // reveal stays open after the click and the undo meets it halfway.
        d.schedule = [&pending](int, std::function<void()> step) { pending.append(std::move(step)); };
        const RoomState before = d.room_state();
        d.btn_assign->click();
        QVERIFY(d._assign_in_progress);
        d.undo();
        QVERIFY(!d._assign_in_progress);
        QVERIFY(d.room_state() == before);
        for (const auto &step : pending)
            step(); // steps of the ended reveal do nothing
        QVERIFY(d.room_state() == before);
        // The redo must bring the complete draw although its reveal was never played to the end.
        // Anna has a fixed seat, so 6 - 1 = 5 pupils are drawn.
        d.redo();
        int drawn = 0;
        for (const DeskItem *desk : d.desk_items()) {
            // A fixed seat is not counted even if it carries an assigned name, so only the result
            // of the draw is measured.
            for (const Seat &seat : desk->seats())
                drawn += !seat.assigned_name.isEmpty() && seat.fixed_name.isEmpty();
        }
        QCOMPARE(drawn, 5);
        CHECK_SCRIPT(editor.scripted);
    }

    // Closing with a drawn seating other than the one kept for the class
    // asks first: "Nein" keeps the editor open, "Rückgängig" brings the
    // kept seating back, "Ja" replaces it.
    void closing_over_the_kept_seating_asks()
    {
        TempBase base;
        // Lists the names seat by seat, empty seats included. Two seatings are therefore equal
        // only when each child sits on the same seat, not merely when the same children are
        // seated.
        auto drawn_of = [](const SeatingPlan &plan) {
            QStringList out;
            for (const Desk &desk : plan.desks) {
                for (const Seat &seat : desk.seats)
                    out << seat.assigned_name;
            }
            return out;
        };
        QStringList kept;
        {
            // The three editors use the seeds 1, 2 and 3, so their draws differ from each other
            // but repeat in each test run. This one is closed by its own scope before the kept
            // plan is read from disk.
            Editor first(1);
            first.dialog.keep_plan_for_class();
            // Three double desks have six seats for six pupils: the whole class is seated, which
            // gives the "6 Kinder" in the question below.
            for (int d = 0; d < 3; ++d)
                first.dialog.add_double_desk();
            first.dialog.btn_assign->click();
            kept = drawn_of(first.dialog.current_plan());
            first.dialog.accept(); // nothing kept before: no question
            QCOMPARE(first.dialog.result(), int(QDialog::Accepted));
            CHECK_SCRIPT(first.scripted);
        }
        QCOMPARE(drawn_of(load_class_plan(QStringLiteral("7b")).plan), kept);

        Editor second(2);
        SeatingCanvasDialog &d = second.dialog;
        d.keep_plan_for_class();
        // Keeping the plan for the class also loads what is stored, so the second editor starts
        // with the first one's seating.
        QCOMPARE(drawn_of(d.current_plan()), kept);
        // Moving desks keeps the seating: no question.
        d.desk_items()[0]->moveBy(10, 0);
        int finished = 0;
        connect(&d, &QDialog::finished, [&] { ++finished; });
        d.btn_assign->click();
        // The question depends on a real difference, so the draw with seed 2 must not happen to
        // equal the kept one.
        QVERIFY(drawn_of(d.current_plan()) != kept);
        second.scripted.queue_button(QMessageBox::No);
        d.btn_close->click();
        QCOMPARE(finished, 0);
        QCOMPARE(second.scripted.described(),
                 QStringList{QStringLiteral(
                     "question|Sitzordnung ersetzen|Beim Schließen wird die neue Sitzordnung für die Klasse „7b“ "
                     "gespeichert. Die bisher gespeicherte Sitzordnung (6 Kinder) geht dabei verloren.\n\nTrotzdem "
                     "schließen?\n\nMit „Nein“ bleibt der Editor offen; „Rückgängig“ holt die bisherige Sitzordnung "
                     "zurück.")});
        QCOMPARE(second.scripted.messages[0].default_button, QMessageBox::No);

        // The draw is a single step, so one undo is enough to return to the kept seating. Closing
        // then has nothing to replace and must not ask.
        d.act_undo->trigger();
        QCOMPARE(drawn_of(d.current_plan()), kept);
        d.btn_close->click();
        QCOMPARE(finished, 1);
        // Still the one message from the refused closing: the second attempt went through without
        // a question.
        QCOMPARE(second.scripted.messages.size(), 1);

        Editor third(3);
        third.dialog.keep_plan_for_class();
        third.dialog.btn_assign->click();
        const QStringList fresh = drawn_of(third.dialog.current_plan());
        third.scripted.queue_button(QMessageBox::Yes);
        // Leaving through reject() asks and saves as well. The result stays Rejected, yet after
        // "Ja" the new seating is the one on disk.
        third.dialog.reject();
        QCOMPARE(third.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(drawn_of(load_class_plan(QStringLiteral("7b")).plan), fresh);
        CHECK_SCRIPT(second.scripted);
        CHECK_SCRIPT(third.scripted);
    }
};

QTEST_MAIN(TestSeatingUndo)
#include "test_seating_undo.moc"
