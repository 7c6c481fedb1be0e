/*
 * Drives the seating editor dialog through its widgets and public methods, then checks what the
 * desks, rules, plan and view hold afterwards. Most tests build an Editor, which joins a real
 * SeatingCanvasDialog to a script of prepared answers, so questions are answered without a person.
 * Answers are queued before the action that asks for them, and the recorded requests and messages
 * are compared after it. Two table-driven tests check the plain functions for desk placement and
 * screen fitting without any dialog. Tests that depend on zoom, layout or the mouse show the
 * window and process events before measuring.
 */
#include "scripted_dialogs.h"
#include "tabs/seating/blocked_seats_dialog.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/room_view.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <optional>

namespace {
// Decodes as UTF-8, so names such as "Ärne" arrive as single letters instead of separate bytes.
// The last name may be left out because the tests display first names only.
Student pupil(const char *first, const char *last = "")
{
    return Student(QString::fromUtf8(first), QString::fromUtf8(last));
}

// The display name is the first name: tests choose names directly.
QString first_name(const Student &student)
{
    return student.firstname();
}

// Deliberately unsorted, so that a sorted chooser can be told from one that keeps class order.
// "Ärne" sorts after "Zoe" by code point: Ä is 196, Z is 90. Tests rely on there being five pupils
// with these exact names.
StudentList class_7b()
{
    return {pupil("Ben"), pupil("Anna"), pupil("Cem"), pupil("Ärne"), pupil("Zoe")};
}

// Test fixture that owns the dialog and its script. Members are built in declaration order and
// destroyed in reverse, so the script exists before the dialog and outlives it. The runner
// installed in the constructor captures this, so an Editor has to stay where it was built.
struct Editor
{
    explicit Editor(const StudentList &students = class_7b(), const QString &name = QStringLiteral("7b"))
        : dialog(name, students, first_name)
    {
        // A legend nobody asked for aborts the run at once instead of waiting for a click. The
        // legend test replaces this runner with its own.
        dialog.legend_runner = [](QDialog &) { qFatal("legend opened unexpectedly"); };
        // Looks up on_blocked when the dialog opens, not when the runner is installed. A test can
        // therefore set the handler later and swap it between two openings, as free_seat_dialog
        // does.
        dialog.blocked_seats_runner = [this](BlockedSeatsDialog &d) {
            if (!on_blocked)
                qFatal("free-seat dialog opened unexpectedly");
            return on_blocked(d);
        };
    }
    // Reports script problems as a warning only, which does not fail the test. A test that needs a
    // failure has to use CHECK_SCRIPT while the Editor is still alive.
    ~Editor()
    {
        const QString problems = scripted.problems();
        if (!problems.isEmpty())
            qWarning("dialog script problems: %s", qPrintable(problems));
    }

    // Reads the visible list from top to bottom, so a comparison with it checks wording and sort
    // order together.
    QStringList rules() const
    {
        QStringList lines;
        for (int row = 0; row < dialog.rules_box->list_rules->count(); ++row)
            lines << dialog.rules_box->list_rules->item(row)->text();
        return lines;
    }

    // Picks both names and clicks the real button, so the dialog's own checks and messages take
    // part. In a chooser that is not editable, setCurrentText does nothing when the text is
    // missing; a misspelt name would silently use the previous selection.
    void add_rule(const QString &a, const QString &b)
    {
        dialog.rules_box->combo_child_a->setCurrentText(a);
        dialog.rules_box->combo_child_b->setCurrentText(b);
        dialog.rules_box->btn_add_rule->click();
    }

    // Has to stay above dialog: the order of these declarations decides which is built first and
    // destroyed last.
    ScriptedDialogs scripted;
    SeatingCanvasDialog dialog;
    // Plays the user in the free-seat dialog and returns that dialog's result. While it is empty,
    // opening the dialog ends the run.
    std::function<int(BlockedSeatsDialog &)> on_blocked;
};

QStringList texts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Separators have an empty text and are kept, so an expected list shows "" wherever the menu is
// divided.
QStringList action_texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *action : actions)
        out << action->text();
    return out;
}

// Follows the order of desk_items(), which starts with the newest desk, so the expected lists read
// from last added to first added.
QStringList labels(const QList<DeskItem *> &desks)
{
    QStringList out;
    for (const DeskItem *desk : desks)
        out << desk->label();
    return out;
}

// A macro, not a function, because QVERIFY2 returns from the function it stands in. Here that ends
// the test itself and reports the test's own line. It names its argument twice, so pass a plain
// object without side effects.
#define CHECK_SCRIPT(scripted) QVERIFY2((scripted).problems().isEmpty(), qPrintable((scripted).problems()))
} // namespace

// Qt Test runs each private slot as a test of its own, while a slot ending in _data supplies the
// rows for the slot it is named after. State is not shared between tests, as each one creates the
// objects it needs.
class TestSeatingCanvasDialog : public QObject
{
    Q_OBJECT

private slots:
    // Checks the dialog as it is before anyone touches it: texts, sizes, view settings, and which
    // actions can be used. It is never shown here, so the sizes are those set on construction,
    // without fitting to a screen.
    void window_and_controls()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        QCOMPARE(d.windowTitle(), QStringLiteral("Sitzplan – visueller Editor (7b)"));
        QCOMPARE(d.size(), QSize(900, 700));
        QCOMPARE(d.minimumSize(), QSize(800, 550));
        QCOMPARE(d.info_label->text(), QStringLiteral("Klasse: 7b – 5 Schüler:innen"));
        QCOMPARE(d.info_label->textFormat(), Qt::PlainText);
        QCOMPARE(d.btn_legend->text(), QStringLiteral("Legende …"));
        QCOMPARE(d.btn_legend->toolTip(), QStringLiteral("Erklärung der Farben und Symbole im Sitzplan"));
        QCOMPARE(d.scene->sceneRect(), QRectF(0, 0, 800, 450));
        QVERIFY(d.scene->items().isEmpty());
        QCOMPARE(d.view->scene(), d.scene);
        QCOMPARE(d.view->dragMode(), QGraphicsView::RubberBandDrag);
        QVERIFY(d.view->renderHints().testFlag(QPainter::Antialiasing));
        QCOMPARE(d.view->minimumHeight(), 380);
        QCOMPARE(d.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(d.view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(d.hint_label->text(),
                 QStringLiteral("Eine ausführlichere Schritt-für-Schritt-Erklärung findest du im PDF-Handbuch\n"
                                "im Kapitel „Sitzplan / visueller Editor“ des Tafelmond Zufallsgenerators."));
        QVERIFY(d.hint_label->wordWrap());

        QStringList buttons;
        for (QPushButton *b : {d.btn_add_single, d.btn_add_double, d.btn_rotate_left, d.btn_rotate_right, d.btn_assign,
                               d.btn_close, d.btn_more})
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"Einzeltisch", "2er-Tisch", "↺ 45°", "45° ↻", "Zufällig zuweisen", "Schließen",
                                       "Weitere Aktionen …"}));
        QCOMPARE(d.btn_more->menu(), d.more_menu);
        // The two empty entries are the menu's dividing lines. They count as actions too, so
        // adding or moving one shifts the positions that follow.
        QCOMPARE(action_texts(d.more_menu->actions()),
                 (QStringList{"Ausgewählte Tische löschen", "Alle Tische entfernen", "Sitzplan speichern…",
                              "Sitzplan laden…", "Sitzplan als PDF speichern…", "", "Abwesend …", "", "Rückgängig",
                              "Wiederholen"}));
        QVERIFY(d.btn_assign->isEnabled());
        // Covers the five entries before the first divider, which can be used even in an empty
        // room.
        for (QAction *action : d.more_menu->actions().mid(0, 5))
            QVERIFY(action->isEnabled());
        // Nothing to take back yet.
        QVERIFY(!d.act_undo->isEnabled());
        QVERIFY(!d.act_redo->isEnabled());
        QCOMPARE(d.act_undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(d.act_redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));

        // The rule box: choosers by code point, no rule list yet.
        QCOMPARE(texts(d.rules_box->combo_child_a), (QStringList{"Anna", "Ben", "Cem", "Zoe", "Ärne"}));
        // Both choosers offer the same names in the same order; the pair is only checked when a
        // rule is added.
        QCOMPARE(texts(d.rules_box->combo_child_b), texts(d.rules_box->combo_child_a));
        QVERIFY(!d.rules_box->combo_child_a->isEditable());
        // Asks isHidden rather than isVisible, because in a window that was never shown every
        // child counts as not visible. Only isHidden tells that the list itself was hidden.
        QVERIFY(d.rules_box->list_rules->isHidden());
        QCOMPARE(d.rules_box->list_rules->maximumHeight(), 90);
        QCOMPARE(d.rules_box->btn_add_rule->text(), QStringLiteral("Regel hinzufügen"));
        QCOMPARE(d.rules_box->btn_remove_rule->text(), QStringLiteral("Ausgewählte Regel entfernen"));

        // A fresh QDialog already has the result Rejected, so finding Accepted proves that the
        // button closes through the accepting path.
        d.btn_close->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        CHECK_SCRIPT(editor.scripted);
    }

    // Class and pupil names are user text. A QLabel left on automatic format would take
    // "<i>7b</i>" for markup and show it in italics, so the format has to be plain and the tags
    // have to appear as typed.
    void class_text_is_plain()
    {
        Editor editor({pupil("<b>Ben</b>")}, QStringLiteral("<i>7b</i>"));
        QCOMPARE(editor.dialog.info_label->text(), QStringLiteral("Klasse: <i>7b</i> – 1 Schüler:innen"));
        QCOMPARE(editor.dialog.info_label->textFormat(), Qt::PlainText);
        QCOMPARE(texts(editor.dialog.rules_box->combo_child_a), QStringList{"<b>Ben</b>"});
    }

    // Places desks one after another and follows their positions. Each new desk moves 30 units
    // right and 30 down from the one before, starting at (20, 20), until the diagonal would leave
    // the room.
    void new_desks_cascade_inside_the_room()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.btn_add_single->click();
        d.btn_add_double->click();
        d.btn_add_single->click();
        const QList<DeskItem *> desks = d.desk_items(); // the desk added last first
        QCOMPARE(desks.size(), 3);
        // Indexes run against the order of adding: desks[2] is the first desk, desks[0] the third.
        QCOMPARE(desks[2]->pos(), QPointF(20, 20));
        QCOMPARE(desks[1]->pos(), QPointF(50, 50));
        QCOMPARE(desks[0]->pos(), QPointF(80, 80));
        QCOMPARE(desks[2]->kind(), QStringLiteral("single"));
        QCOMPARE(desks[2]->seat_count(), 1);
        QCOMPARE(desks[2]->rect(), QRectF(0, 0, 70, 40));
        QCOMPARE(desks[1]->kind(), QStringLiteral("double"));
        QCOMPARE(desks[1]->seat_count(), 2);
        QCOMPARE(desks[1]->rect(), QRectF(0, 0, 100, 40));
        for (const DeskItem *desk : desks) {
            QCOMPARE(desk->rotation(), 0.0);
            QVERIFY(!desk->isSelected());
            QCOMPARE(desk->canvas, &d);
        }

        // The first fourteen follow the diagonal; the fifteenth and every
        // later one stay wholly inside the room.
        const QRectF room(0, 0, 800, 450);
        // n is the number of desks already in the room, three at the start. The next one therefore
        // goes to 20 + 30 * 3 = 110 in both directions.
        for (int n = 3; n < 300; ++n) {
            d.add_double_desk();
            const DeskItem *desk = d.desk_items().first();
            // Desk fourteen has n = 13 and sits at 410; with its height of 40 it ends exactly at
            // the room's lower edge, 450. One more step would put it at 440 and end at 480, so the
            // plain formula stops here.
            if (n < 14)
                QCOMPARE(desk->pos(), QPointF(20 + 30 * n, 20 + 30 * n));
            // The rectangle is shrunk by two units on each side, because an item's bounding
            // rectangle can be a little larger than the desk. Desk fourteen touches the edge at
            // 450 and would fail on any such margin.
            QVERIFY2(room.contains(desk->sceneBoundingRect().adjusted(2, 2, -2, -2)),
                     qPrintable(QStringLiteral("desk %1 leaves the room").arg(n + 1)));
        }
        QCOMPARE(d.desk_items().size(), 300);
    }

    // The rows fit fourteen places to a diagonal, each diagonal starting 140 units further right.
    // With 29 desks present, 29 = 2 * 14 + 1 gives the third diagonal, second place: x = 20 + 280
    // + 30 = 330, y = 20 + 30 = 50.
    void default_positions_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("first") << 0 << QPointF(20, 20);
        QTest::newRow("second") << 1 << QPointF(50, 50);
        QTest::newRow("third") << 2 << QPointF(80, 80);
        QTest::newRow("fourteenth") << 13 << QPointF(410, 410);
        QTest::newRow("fifteenth: a new diagonal") << 14 << QPointF(160, 20);
        QTest::newRow("thirtieth") << 29 << QPointF(330, 50);
    }
    // Calls the placement function directly with the number of existing desks, so the wrap from
    // one diagonal to the next is pinned down without a window.
    void default_positions()
    {
        QFETCH(int, existing);
        QFETCH(QPointF, position);
        QCOMPARE(default_desk_position(existing), position);
    }

    // The place of a new desk depends on how many desks remain, not on how many were ever added or
    // on which places are free. After deleting two of three, one is left, so the next desk takes
    // the second place, (50, 50), even though the remaining desk is there.
    void deleting_adds_by_the_new_count()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        for (int i = 0; i < 3; ++i)
            d.add_double_desk();
        QList<DeskItem *> desks = d.desk_items();
        desks[0]->setSelected(true); // at (80, 80)
        desks[2]->setSelected(true); // at (20, 20)
        d.act_delete_selected->trigger();
        QCOMPARE(d.desk_items().size(), 1);
        QCOMPARE(d.desk_items()[0]->pos(), QPointF(50, 50));
        d.add_single_desk(); // lands on the remaining desk
        QCOMPARE(d.desk_items()[0]->pos(), QPointF(50, 50));
        // Nothing selected: nothing deleted.
        d.delete_selected_desks();
        // One desk survived and one was added. Neither is selected, so the delete call above has
        // to leave both.
        QCOMPARE(d.desk_items().size(), 2);
        // Only desks are scene items.
        QCOMPARE(d.scene->items().size(), 2);
        CHECK_SCRIPT(editor.scripted);
    }

    // Sends the key to the view, which has to pass it on to the same deletion as the menu. The
    // selected desk is the newest, at (50, 50), so the one at (20, 20) remains.
    void delete_key_removes_the_selected_desks()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.add_double_desk();
        d.add_double_desk();
        d.desk_items()[0]->setSelected(true);
        QTest::keyClick(d.view, Qt::Key_Delete);
        QCOMPARE(d.desk_items().size(), 1);
        QCOMPARE(d.desk_items()[0]->pos(), QPointF(20, 20));
        QTest::keyClick(d.view, Qt::Key_Delete); // nothing selected
        QCOMPARE(d.desk_items().size(), 1);
    }

    // Each turn changes the selected desks by 45 degrees, negative to the left. The angle adds up
    // and is not brought back into a full circle: from 0, nine turns right give 9 * 45 = 405, not
    // 45.
    void turning_selected_desks()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.add_double_desk();
        d.add_single_desk();
        // Index 1 is the desk added first, the double one. Only this desk gets selected, and the
        // other serves to show that unselected desks keep their angle.
        DeskItem *turned = d.desk_items()[1];
        DeskItem *still = d.desk_items()[0];
        d.rotate_left(); // nothing selected
        QCOMPARE(turned->rotation(), 0.0);
        turned->setSelected(true);
        d.btn_rotate_left->click();
        d.btn_rotate_left->click();
        QCOMPARE(turned->rotation(), -90.0);
        QCOMPARE(turned->pos(), QPointF(20, 20)); // about its top-left corner
        d.btn_rotate_right->click();
        d.btn_rotate_right->click();
        QCOMPARE(turned->rotation(), 0.0);
        for (int i = 0; i < 9; ++i)
            d.rotate_right();
        QCOMPARE(turned->rotation(), 405.0);
        QCOMPARE(still->rotation(), 0.0);
        // The plan lists the desks in the same order as desk_items() here, so index 1 is again the
        // turned desk, and the angle is stored unreduced.
        QCOMPARE(d.current_plan().desks[1].rotation, 405.0);
    }

    // "Alle Tische entfernen" asks first, naming what goes; "Nein" changes
    // nothing, "Ja" empties the room and keeps the rules.
    void clearing_all_desks_asks_and_keeps_the_rules()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.act_clear_all->trigger(); // empty room: nothing, no message
        QVERIFY(editor.scripted.messages.isEmpty());
        editor.add_rule(QStringLiteral("Ben"), QStringLiteral("Anna"));
        for (int i = 0; i < 4; ++i)
            d.add_double_desk();
        // Gives each kind of loss its own desk, so that every line of the question has a known
        // count: one fixed name, one free seat, and two drawn names on one desk. The fourth desk
        // stays empty and counts only as a desk.
        d.desk_items()[0]->set_fixed_name(0, QStringLiteral("Cem"));
        d.desk_items()[1]->set_blocked(1, true);
        d.desk_items()[2]->set_assigned_name(0, QStringLiteral("Anna"));
        d.desk_items()[2]->set_assigned_name(1, QStringLiteral("Zoe"));
        // Kept to show that answering "Nein" leaves positions and seats exactly as they were.
        const SeatingPlan before = d.current_plan();
        const QString question = QStringLiteral(
            "question|Alle Tische entfernen|Alle Tische aus dem Raum entfernen?\n\nDas geht dabei verloren:\n"
            "• 4 Tische\n• 1 fester Platz\n• 1 dauerhaft freier Platz\n• die gezogene Sitzordnung (2 Kinder)\n\n"
            "Die Regeln für Sitznachbarschaften bleiben erhalten.");

        editor.scripted.queue_button(QMessageBox::No);
        d.act_clear_all->trigger();
        QCOMPARE(editor.scripted.described(), QStringList{question});
        // "Nein" is the default button, so pressing Enter without reading does not empty the room.
        QCOMPARE(editor.scripted.messages[0].default_button, QMessageBox::No);
        QCOMPARE(d.current_plan().desks, before.desks);

        editor.scripted.queue_button(QMessageBox::Yes);
        d.act_clear_all->trigger();
        QVERIFY(d.desk_items().isEmpty());
        QVERIFY(d.scene->items().isEmpty());
        // The rule survives in the visible list and in the plan; both are checked because they are
        // separate copies of the same information.
        QCOMPARE(editor.rules(), QStringList{"Anna ≠ Ben"});
        QCOMPARE(d.current_plan().forbidden_pairs.size(), size_t(1));
        // Two questions in all, one for each answer. The first call, in the empty room, added
        // none.
        QCOMPARE(editor.scripted.messages.size(), 2);
        CHECK_SCRIPT(editor.scripted);
    }

    // A rule has no direction: Ben with Anna is stored and shown as "Anna ≠ Ben". Entering the
    // pair the other way round therefore counts as a duplicate. Both refused entries, the
    // duplicate and the pupil paired with himself, show a message and leave the list unchanged.
    void rule_box_messages_and_order()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        editor.add_rule(QStringLiteral("Ben"), QStringLiteral("Anna"));
        QCOMPARE(editor.rules(), QStringList{"Anna ≠ Ben"});
        QVERIFY(!d.rules_box->list_rules->isHidden());
        // The choosers keep their selection.
        QCOMPARE(d.rules_box->combo_child_a->currentText(), QStringLiteral("Ben"));
        QCOMPARE(d.rules_box->combo_child_b->currentText(), QStringLiteral("Anna"));

        editor.add_rule(QStringLiteral("Anna"), QStringLiteral("Ben"));
        editor.add_rule(QStringLiteral("Cem"), QStringLiteral("Cem"));
        QCOMPARE(editor.scripted.described(),
                 (QStringList{"information|Regel bereits vorhanden|Diese Regel ist bereits eingetragen.",
                              "warning|Ungültige Regel|Ein Kind kann nicht verbieten, neben sich selbst zu sitzen."}));
        // Messages belong to the editor window, not to the rule box inside it.
        QCOMPARE(editor.scripted.messages[0].parent, &d);
        QCOMPARE(editor.rules(), QStringList{"Anna ≠ Ben"});

        editor.add_rule(QStringLiteral("Zoe"), QStringLiteral("Ärne"));
        editor.add_rule(QStringLiteral("Cem"), QStringLiteral("Anna"));
        editor.add_rule(QStringLiteral("Zoe"), QStringLiteral("Ben"));
        // Sorted by the first name and then the second, by code point, whatever the order of
        // entry. That is why "Zoe" stands before "Ärne" both inside the last rule and in the
        // choosers.
        QCOMPARE(editor.rules(), (QStringList{"Anna ≠ Ben", "Anna ≠ Cem", "Ben ≠ Zoe", "Zoe ≠ Ärne"}));

        // Removing needs a current line.
        d.rules_box->list_rules->setCurrentRow(-1);
        d.rules_box->btn_remove_rule->click();
        QCOMPARE(editor.rules().size(), 4);
        // Row 1 is "Anna ≠ Cem", a line from the middle, so removing the wrong end of the list
        // would show.
        d.rules_box->list_rules->setCurrentRow(1);
        d.rules_box->btn_remove_rule->click();
        QCOMPARE(editor.rules(), (QStringList{"Anna ≠ Ben", "Ben ≠ Zoe", "Zoe ≠ Ärne"}));
        // After each removal the next rule moves up to row 0. The row is set again every time, so
        // the loop does not depend on which line the list makes current after a removal.
        for (int i = 0; i < 3; ++i) {
            d.rules_box->list_rules->setCurrentRow(0);
            d.rules_box->_remove_rule();
        }
        QVERIFY(editor.rules().isEmpty());
        QVERIFY(d.rules_box->forbidden_pairs.empty());
        // With the last rule gone the list hides again, as it was before the first one.
        QVERIFY(d.rules_box->list_rules->isHidden());
        QCOMPARE(editor.scripted.messages.size(), 2);
    }

    // With no pupils both choosers return an empty text. The two are equal, yet the click has to
    // end quietly: no rule with empty names and no warning about a pupil sitting beside himself.
    void rule_box_without_pupils()
    {
        Editor editor(StudentList{});
        QCOMPARE(editor.dialog.rules_box->combo_child_a->count(), 0);
        editor.dialog.rules_box->btn_add_rule->click();
        QVERIFY(editor.dialog.rules_box->forbidden_pairs.empty());
        QVERIFY(editor.scripted.messages.isEmpty());
        QCOMPARE(editor.dialog.info_label->text(), QStringLiteral("Klasse: 7b – 0 Schüler:innen"));
    }

    // The questions go seat by seat, and each answer counts by itself. Cancelling at the right
    // seat keeps "Anna", already given for the left one, and leaves "Zoe" on the right as she was.
    void fixed_seat_sequence_with_cancel_on_the_right_seat()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.add_double_desk();
        DeskItem *desk = d.desk_items()[0];
        desk->set_fixed_name(1, QStringLiteral("Zoe"));
        editor.scripted.queue_item(QStringLiteral("Anna"));
        // An empty optional stands for pressing Cancel.
        editor.scripted.queue_item(std::nullopt);
        // Through the desk's context menu, as the teacher does it.
        QMenu menu;
        // The desk only fills a menu owned by the test. Nothing is popped up, so the test can
        // trigger an entry without a menu loop waiting for input.
        desk->fill_context_menu(&menu);
        menu.actions()[0]->trigger();

        QCOMPARE(editor.scripted.item_requests.size(), 2);
        const QStringList choices{
            "[Kein fester Platz]", "[Platz dauerhaft frei lassen]", "Anna", "Ben", "Cem", "Zoe", "Ärne"};
        const dialogs::ItemRequest &left = editor.scripted.item_requests[0];
        QCOMPARE(left.parent, &d);
        QCOMPARE(left.title, QStringLiteral("Fester Platz"));
        QCOMPARE(left.label, QStringLiteral("Linker Platz (Sitz 1) – welches Kind soll hier sitzen?"));
        QCOMPARE(left.items, choices);
        QCOMPARE(left.current, 0);
        const dialogs::ItemRequest &right = editor.scripted.item_requests[1];
        QCOMPARE(right.label, QStringLiteral("Rechter Platz (Sitz 2) – welches Kind soll hier sitzen?"));
        // The two special entries take indexes 0 and 1 and the pupils follow in sorted order: Anna
        // 2, Ben 3, Cem 4, Zoe 5. The question opens on the name the seat already has.
        QCOMPARE(right.current, 5); // Zoe

        QCOMPARE(desk->fixed_name(0), QStringLiteral("Anna"));
        QCOMPARE(desk->fixed_name(1), QStringLiteral("Zoe"));
        QCOMPARE(desk->label(), QStringLiteral("Anna | Zoe"));
        CHECK_SCRIPT(editor.scripted);
    }

    // Walks seats through their states: fixed to free, free to ordinary, ordinary to fixed. A seat
    // is either free or fixed; choosing to leave it free removes the fixed name, and choosing no
    // fixed seat lifts the block.
    void fixed_seat_choices_change_seats()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.add_double_desk();
        d.add_single_desk();
        DeskItem *pair = d.desk_items()[1];
        DeskItem *single = d.desk_items()[0];
        pair->set_fixed_name(0, QStringLiteral("Ben"));
        pair->set_blocked(1, true);
        // A drawn name is put on a seat that is blocked, to see later whether it was merely
        // covered or lost.
        pair->set_assigned_name(1, QStringLiteral("Cem"));
        editor.scripted.queue_item(QStringLiteral("[Platz dauerhaft frei lassen]"));
        editor.scripted.queue_item(QStringLiteral("[Kein fester Platz]"));
        d.edit_fixed_seats_for_desk(pair);
        QCOMPARE(editor.scripted.item_requests[0].current, 3); // Ben
        // A free seat opens its question on entry 1, the one for leaving it free, not on a pupil.
        QCOMPARE(editor.scripted.item_requests[1].current, 1); // free seat
        QVERIFY(pair->is_blocked(0));
        QCOMPARE(pair->fixed_name(0), QString());
        QVERIFY(!pair->is_blocked(1));
        // The drawn name from an earlier seating stays and shows again.
        QCOMPARE(pair->label(), QStringLiteral("| Cem"));

        // One seat, one question; the same pupil may be fixed twice.
        editor.scripted.queue_item(QStringLiteral("Ärne"));
        d.edit_fixed_for_desk(single);
        QCOMPARE(editor.scripted.item_requests[2].label, QStringLiteral("Platz – welches Kind soll hier sitzen?"));
        // Lifts the block on the left seat and fixes Ärne on the right, where her name takes
        // precedence over the drawn "Cem" in the label.
        editor.scripted.queue_item(QStringLiteral("[Kein fester Platz]"));
        editor.scripted.queue_item(QStringLiteral("Ärne"));
        d.edit_fixed_for_desk(pair);
        QCOMPARE(labels(d.desk_items()), (QStringList{"Ärne", "| Ärne"}));
        // Two questions for the pair, one for the single desk, two more for the pair.
        QCOMPARE(editor.scripted.item_requests.size(), 5);
        CHECK_SCRIPT(editor.scripted);
    }

    // A plan can carry a fixed name that the present class does not have. The question cannot
    // preselect it and opens on entry 0, but cancelling must not turn that preselection into an
    // answer, so the name stays.
    void fixed_name_from_another_class_stays_on_its_seat()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        Desk desk = make_double_desk();
        desk.seats[0].fixed_name = QStringLiteral("Fremd");
        d.add_desk(desk);
        editor.scripted.queue_item(std::nullopt);
        d.edit_fixed_for_desk(d.desk_items()[0]);
        QCOMPARE(editor.scripted.item_requests[0].current, 0);
        QCOMPARE(d.desk_items()[0]->fixed_name(0), QStringLiteral("Fremd"));
        QCOMPARE(d.desk_items()[0]->label(), QStringLiteral("Fremd |"));
        CHECK_SCRIPT(editor.scripted);
    }

    // Opens the free-seat dialog three times: once cancelled, once blocking both seats, and once
    // giving one seat back. It shows that choices reach the desk only through OK.
    void free_seat_dialog()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.add_double_desk();
        DeskItem *desk = d.desk_items()[0];
        desk->set_fixed_name(0, QStringLiteral("Anna"));
        desk->set_fixed_name(1, QStringLiteral("Ben"));
        desk->set_blocked(1, true);
        // Naming a seat that is already blocked does not unblock it: the dialog below still opens
        // with seat 2 on "leave free", and the label shows nothing on the right.
        desk->set_fixed_name(1, QStringLiteral("Ben"));

        QStringList seen;
        // Records everything the dialog shows before changing it. Each chooser becomes its entries
        // joined by "/" with the current index after "@", so one comparison covers texts and
        // preselection.
        editor.on_blocked = [&](BlockedSeatsDialog &dialog) {
            seen << dialog.windowTitle();
            for (QLabel *label : dialog.findChildren<QLabel *>())
                seen << label->text();
            for (QComboBox *combo : dialog.seat_combos)
                seen << texts(combo).join(u'/') + u'@' + QString::number(combo->currentIndex());
            seen << dialog.btn_ok->text() + u'/' + dialog.btn_cancel->text();
            // Swaps both choices before cancelling; without a real change, a Cancel that still
            // applied the choices would go unnoticed.
            dialog.seat_combos[0]->setCurrentIndex(1);
            dialog.seat_combos[1]->setCurrentIndex(0);
            dialog.btn_cancel->click();
            return dialog.result();
        };
        // Cancel changes nothing.
        QMenu menu;
        desk->fill_context_menu(&menu);
        // Entry 2 of the desk's menu opens this dialog; entry 0 leads to the fixed-seat questions.
        menu.actions()[2]->trigger();
        QCOMPARE(seen, (QStringList{"Plätze dauerhaft frei lassen",
                                    "Platz 1:", "Platz 2:", "Sitzplatz nutzen/Platz dauerhaft frei lassen@0",
                                    "Sitzplatz nutzen/Platz dauerhaft frei lassen@1", "OK/Abbrechen"}));
        QCOMPARE(desk->label(), QStringLiteral("Anna |"));

        editor.on_blocked = [](BlockedSeatsDialog &dialog) {
            dialog.seat_combos[0]->setCurrentIndex(1);
            dialog.seat_combos[1]->setCurrentIndex(1);
            dialog.btn_ok->click();
            return dialog.result();
        };
        d.edit_blocked_seats_for_desk(desk);
        // Blocking a seat also takes away its fixed name, so Anna is gone and only the divider is
        // left in the label.
        QVERIFY(desk->is_blocked(0) && desk->is_blocked(1));
        QCOMPARE(desk->fixed_name(0), QString());
        QCOMPARE(desk->fixed_name(1), QString());
        QCOMPARE(desk->label(), QStringLiteral("|"));

        // Touches the second chooser only. The first stays blocked because the dialog opens with
        // the desk's present state, so OK writes that state back unchanged.
        editor.on_blocked = [](BlockedSeatsDialog &dialog) {
            dialog.seat_combos[1]->setCurrentIndex(0);
            dialog.btn_ok->click();
            return dialog.result();
        };
        d.edit_blocked_seats_for_desk(desk);
        QVERIFY(desk->is_blocked(0));
        QVERIFY(!desk->is_blocked(1));
        CHECK_SCRIPT(editor.scripted);
    }

    void legend_dialog()
    {
        Editor editor;
        QStringList seen;
        // Starts at a value that is no dialog result here. If the runner is never called, or a
        // failed check leaves it early, the last comparison fails as well.
        int result = -1;
        // The checks inside this function return only from it, not from the test. A failure is
        // still recorded, and the test goes on to the comparisons below.
        editor.dialog.legend_runner = [&](QDialog &dialog) {
            seen << dialog.windowTitle();
            QCOMPARE(dialog.size(), QSize(420, 220));
            QCOMPARE(dialog.parentWidget(), &editor.dialog);
            const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels[0]->textFormat(), Qt::RichText);
            QVERIFY(labels[0]->wordWrap());
            seen << labels[0]->text();
            const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
            QCOMPARE(buttons.size(), 1);
            seen << buttons[0]->text();
            buttons[0]->click();
            result = dialog.result();
        };
        editor.dialog.btn_legend->click();
        QCOMPARE(seen,
                 (QStringList{"Legende – Sitzplan",
                              "<b>Legende:</b><br>• <span style='color:#0056D2;'>Blauer Tisch/Bereich</span>: fester "
                              "Platz<br>• <span style='color:#b58800;'>Gelber Tisch/Bereich</span>: zufällig "
                              "zugewiesener Platz<br>• <span style='color:#9c27b0;'>Lila Rahmen</span>: 2er-Tisch mit "
                              "„Nebenplatz freilassen“<br>• <span style='color:#757575;'>Schraffierte "
                              "Tischhälfte</span>: Platz bleibt dauerhaft frei (Option „[Platz dauerhaft frei lassen]“ "
                              "im Doppelklick-Dialog)<br>• Balken „Tafel“: die Vorderseite des Raums<br>• <span "
                              "style='color:#35524a;'>Grüner Strich über dem Tisch</span>: Vorne-Tisch<br>• Ein zu langer "
                              "Name wird mit „…“ gekürzt; ganz steht er im Tooltip des Tisches.<br>• Regeln verhindern, "
                              "dass zwei bestimmte Kinder nebeneinander sitzen.",
                              "Schließen"}));
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // The expected numbers follow one pattern: the largest size is 95 percent of the available
    // width and 90 percent of its height, fractions dropped. The wanted and the minimum size are
    // both cut to that, and the window is centred in the available area.
    void screen_fit_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QPoint>("top_left");
        // 960 * 0.95 = 912 leaves the width of 900 alone, while 600 * 0.9 = 540 cuts the height
        // from 700 and the minimum from 550. Centred: (960 - 900) / 2 = 30 and (600 - 540) / 2 =
        // 30.
        QTest::newRow("projector 960 x 600")
            << QRect(0, 0, 960, 600) << QSize(900, 540) << QSize(800, 540) << QSize(912, 540) << QPoint(30, 30);
        // The area does not start at zero, so its corner has to be added to the centring: (1024 -
        // 900) / 2 = 62 across and (728 - 655) / 2 = 36 down, the half dropped.
        QTest::newRow("second screen with a task bar")
            << QRect(1920, 40, 1024, 728) << QSize(900, 655) << QSize(800, 550) << QSize(972, 655)
            << QPoint(1920 + 62, 40 + 36);
        // Room to spare: the wanted size and minimum stay untouched, and only the position, (1920
        // - 900) / 2 = 510 and (1080 - 700) / 2 = 190, depends on the screen.
        QTest::newRow("large screen") << QRect(0, 0, 1920, 1080) << QSize(900, 700) << QSize(800, 550)
                                      << QSize(1824, 972) << QPoint(510, 190);
        // Even the minimum is larger than the screen allows, so all three sizes fall to 608 x 432.
        // A minimum left at 800 x 550 would push the window past the edges.
        QTest::newRow("tiny screen") << QRect(0, 0, 640, 480) << QSize(608, 432) << QSize(608, 432) << QSize(608, 432)
                                     << QPoint(16, 24);
    }
    void screen_fit()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QPoint, top_left);
        const ScreenFit fit = fit_dialog_to_screen(QSize(900, 700), QSize(800, 550), available);
        QCOMPARE(fit.size, size);
        QCOMPARE(fit.minimum, minimum);
        QCOMPARE(fit.maximum, maximum);
        QCOMPARE(fit.top_left, top_left);
    }

    // Shows the dialog on the real test screen and checks layout and zoom together. Expected sizes
    // are computed from that screen's available area, so the test does not depend on one
    // resolution.
    void opening_fits_view_and_dialog()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCoreApplication::processEvents(); // the two zero-delay timers
        const ScreenFit fit = fit_dialog_to_screen(QSize(900, 700), QSize(800, 550), d.screen()->availableGeometry());
        QCOMPARE(d.maximumSize(), fit.maximum);
        QCOMPARE(d.size(), fit.size);
        // The test screen is short (like a projector): nothing overlaps,
        // the view keeps its height and the rule box scrolls instead.
        auto below = [&d](QWidget *upper, QWidget *lower) {
            // Brings both widgets into the dialog's coordinates first, since they may have
            // different parents. QRect::bottom() is the last row inside, top + height - 1, so
            // widgets that touch without a gap still pass.
            const QRect a(upper->mapTo(&d, QPoint()), upper->size()), b(lower->mapTo(&d, QPoint()), lower->size());
            return a.bottom() < b.top();
        };
        QVERIFY(below(d.info_label, d.middle_area));
        QVERIFY(below(d.hint_label, d.middle_area));
        QVERIFY(below(d.middle_area, d.btn_close));
        QVERIFY(d.btn_close->mapTo(&d, QPoint(0, d.btn_close->height())).y() <= d.height());
        QVERIFY(d.view->height() >= 380);
        // At the narrowest the editor may get, every button shows whole.
        d.resize(d.minimumSize());
        QCoreApplication::processEvents();
        const QRect inside = d.rect();
        for (QAbstractButton *button : d.findChildren<QAbstractButton *>()) {
            // Leaves out buttons that are hidden in the dialog and those placed directly on the
            // view's viewport, as neither take part in the dialog's layout.
            if (!button->isVisibleTo(&d) || button->parentWidget() == d.view->viewport())
                continue;
            const QRect shown(button->mapTo(&d, QPoint()), button->size());
            // Two conditions: the button lies inside the window, and the layout has not squeezed
            // it below the width its text needs.
            QVERIFY2(inside.contains(shown) && button->width() >= button->minimumSizeHint().width(),
                     qPrintable(button->text()));
        }
        // Goes back to the fitted size, because the zoom checks below are meant for the dialog as
        // it opens.
        d.resize(fit.size);
        QCoreApplication::processEvents();

        // The whole room is in sight and fills the view in one direction.
        auto room_in_view = [&d] { return d.view->mapFromScene(d.scene->sceneRect()).boundingRect(); };
        // Checks that the room is wholly in sight and as large as it can be. It runs again after
        // the rule list appears, which takes height from the layout.
        auto check_fitted = [&] {
            // mapFromScene rounds to whole pixels, so the room may stick out by one pixel on each
            // side without being cut off in any real sense.
            const QRect room = room_in_view(), port = d.view->viewport()->rect();
            QVERIFY2(port.adjusted(-1, -1, 1, 1).contains(room), qPrintable(QStringLiteral("room %1,%2 %3x%4")
                                                                                .arg(room.x())
                                                                                .arg(room.y())
                                                                                .arg(room.width())
                                                                                .arg(room.height())));
            // The room keeps its proportions and usually fills only one direction, so either one
            // is enough; eight pixels are allowed for a margin.
            QVERIFY(room.width() >= port.width() - 8 || room.height() >= port.height() - 8);
        };
        check_fitted();
        // Desks do not change the zoom; the rule list appearing does not
        // push the room out of sight.
        const QTransform before = d.view->transform();
        // Compares the whole transform before and after, so any zooming or scrolling caused by a
        // new desk would show.
        d.add_double_desk();
        QCOMPARE(d.view->transform(), before);
        editor.add_rule(QStringLiteral("Anna"), QStringLiteral("Ben"));
        QCoreApplication::processEvents();
        check_fitted();
        d.reject();
    }

    // On screen every name of the room has one size, never below 8 pt at
    // the zoom the room is shown at, also after the window got smaller.
    void names_on_screen_at_least_eight_points()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i)
            d.add_double_desk();
        const QList<DeskItem *> desks = d.desk_items();
        // Names of very different length, one with a hyphen and one with a space to break at.
        // Sizing each desk for itself would give different letter sizes, which the check below
        // rejects.
        desks[0]->set_fixed_name(0, QStringLiteral("Ben"));
        desks[1]->set_assigned_name(1, QStringLiteral("Kunigunde-Walburga"));
        desks[2]->set_assigned_name(0, QStringLiteral("Maximiliansmutter Zoe"));
        auto check = [&] {
            QCoreApplication::processEvents(); // the sizes are worked out once the change is done
            // m11 is the zoom in pixels per scene unit, and 72 points make an inch. At zoom 1 and
            // 96 dots per inch one unit is 0.75 points, so 8 points would need letters of about
            // 10.7 units.
            const qreal points_per_unit = d.view->transform().m11() * 72.0 / d.view->logicalDpiY();
            QSet<qreal> sizes;
            for (const DeskItem *desk : d.desk_items()) {
                for (const SeatLabel &label : desk->seat_labels()) {
                    // Seats without a name have no lines and no letters to read, so their size
                    // must not count.
                    if (!label.lines.isEmpty())
                        sizes.insert(label.pixel_size);
                }
            }
            // Also guards the next line: with no size collected, the comparison returns before the
            // set's first element is read.
            QCOMPARE(sizes.size(), 1);
            const qreal points = *sizes.begin() * points_per_unit;
            // The tiny allowance is for rounding in floating point, where exactly 8 points may
            // come out slightly below.
            QVERIFY2(points >= 8.0 - 1e-9, qPrintable(QString::number(points)));
        };
        check();
        // Lowers the minimum first; otherwise Qt would hold the window at its minimum and the
        // smaller size would never be tried.
        d.setMinimumSize(200, 200);
        d.resize(640, 480);
        QCoreApplication::processEvents();
        check();
        d.reject();
    }

    // Uses real mouse events on the viewport, so selection, dragging and double-click pass through
    // the same handling as at the screen. Each step builds on the one before: the desk that is
    // clicked is then dragged, and is double-clicked at its new place.
    void mouse_selects_moves_and_double_click_edits()
    {
        Editor editor;
        SeatingCanvasDialog &d = editor.dialog;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCoreApplication::processEvents();
        d.add_double_desk();
        d.add_double_desk();
        // Index 1 is the desk added first, at (20, 20); the second lies at (50, 50) and overlaps
        // its corner.
        DeskItem *first = d.desk_items()[1];
        QWidget *port = d.view->viewport();
        // Converts at the moment of each call, so the points are right for the current zoom. The
        // tests can give positions in room units while the events need pixels.
        auto at = [&](QPointF scene_point) { return d.view->mapFromScene(scene_point); };

        // Rubber band over both desks from empty space.
        QTest::mousePress(port, Qt::LeftButton, {}, at({5, 5}));
        QTest::mouseMove(port, at({200, 120}));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at({200, 120}));
        QCOMPARE(d.scene->selectedItems().size(), 2);

        // A click selects one desk; dragging moves it.
        QTest::mouseClick(port, Qt::LeftButton, {}, at({40, 30}));
        QCOMPARE(d.scene->selectedItems(), QList<QGraphicsItem *>{first});
        const QPointF start = first->pos();
        QTest::mousePress(port, Qt::LeftButton, {}, at({40, 30}));
        QTest::mouseMove(port, at({140, 230}));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at({140, 230}));
        // The drag is 100 right and 200 down in room units, but the mouse moves in whole pixels.
        // Converting back gives small differences, hence the tolerance of less than 4 units in
        // both directions together.
        QVERIFY((first->pos() - (start + QPointF(100, 200))).manhattanLength() < 4);

        // A double-click opens the fixed-seat questions for that desk.
        editor.scripted.queue_item(QStringLiteral("Cem"));
        editor.scripted.queue_item(QStringLiteral("Ben"));
        // The questions come once the button is up again.
        const QPoint on_desk = at(first->pos() + QPointF(30, 20));
        QTest::mouseDClick(port, Qt::LeftButton, {}, on_desk);
        QVERIFY(editor.scripted.item_requests.isEmpty());
        QTest::mouseRelease(port, Qt::LeftButton, {}, on_desk);
        QCOMPARE(editor.scripted.item_requests.size(), 2);
        QCOMPARE(first->label(), QStringLiteral("Cem | Ben"));
        CHECK_SCRIPT(editor.scripted);
        d.reject();
    }

    // A large class with awkward names: every tenth of the sixty pupils is "Lena", six in all, and
    // one more has a name of eighty letters. Equal names share one entry in the choosers and the
    // name table, while the class label still counts all 61 pupils.
    void class_sized_inputs()
    {
        // 60 pupils with duplicate display names, long names, umlauts and emoji.
        StudentList many;
        // The converted text lives only until the end of the statement; pupil() makes its own
        // string from it before then.
        for (int i = 0; i < 60; ++i)
            many << pupil(i % 10 == 0 ? "Lena" : qPrintable(QStringLiteral("Kind %1 ✨").arg(i, 2, 10, QChar(u'0'))));
        many << Student(QString(80, u'Ö'), QString());
        Editor editor(many);
        SeatingCanvasDialog &d = editor.dialog;
        QCOMPARE(d.rules_box->combo_child_a->count(), 56); // 54 + one Lena + the long name
        QCOMPARE(d.name_to_student.size(), 56);
        QCOMPARE(d.info_label->text(), QStringLiteral("Klasse: 7b – 61 Schüler:innen"));
        d.add_single_desk();
        editor.scripted.queue_item(QString(80, u'Ö'));
        d.edit_fixed_for_desk(d.desk_items()[0]);
        // Far too long for the desk: shortened at the smallest size.
        QCOMPARE(d.desk_items()[0]->seat_labels()[0].pixel_size, LABEL_MIN_PIXELS);
        // The full name stays the seat's fixed name, and only its drawing is cut, which this flag
        // reports.
        QVERIFY(d.desk_items()[0]->seat_labels()[0].shortened);
        // The 56 different names plus the two special entries at the top.
        QCOMPARE(editor.scripted.item_requests[0].items.size(), 58);
        CHECK_SCRIPT(editor.scripted);
    }

    // The table from name to pupil has one place per displayed name, and a later pupil replaces an
    // earlier one. The two differ in their last name, so the comparison shows which one was kept,
    // and the chooser lists "Lena" once.
    void later_pupil_wins_an_equal_name()
    {
        const Student first("Lena", "Meier", "w");
        const Student second("Lena", "Schulz", "w");
        Editor editor({first, pupil("Ben"), second});
        QCOMPARE(editor.dialog.name_to_student.value(QStringLiteral("Lena")), second);
        QCOMPARE(texts(editor.dialog.rules_box->combo_child_a), (QStringList{"Ben", "Lena"}));
    }
};

// Supplies main with a QApplication, which widgets need before any of them is created. The include
// below brings in the code moc generates for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestSeatingCanvasDialog)
#include "test_seating_canvas_dialog.moc"
