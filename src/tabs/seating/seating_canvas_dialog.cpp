/*
 * Runs the window in which a teacher sets up a class's room: desks are placed and turned, seats
 * fixed or left free, pupils drawn at random, and the plan saved, loaded or printed. Most edits
 * pass through record_change(), which compares the room before and after and pushes a RoomStep;
 * undo and redo bring a whole room back through apply_room_state(). A draw is worked out in full
 * by draw_seating() and then only shown step by step, with _assign_in_progress, _assign_step_index
 * and reveal_ holding how far the showing has come. room_state() counts a running reveal as
 * finished, while current_plan() reads the desks as they stand. Closing leads to done(), which
 * ends a reveal, may ask, and stores the plan if keep_plan_for_class() has set store_on_close.
 */
#include "tabs/seating/seating_canvas_dialog.h"

#include "logic/absence_store.h"
#include "tabs/seating/blocked_seats_dialog.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/room_view.h"
#include "tabs/seating/seat_rules.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_plan_file.h"
#include "tabs/seating/seating_plan_pdf.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

// Caps size and minimum at 95 % of the free width and 90 % of the free height, then centres the
// result. On a free area of 1280 x 720 the caps are 1216 x 648, so a 900 x 700 window becomes 900
// x 648 and sits 190 from the left and 36 from the top of that area. The minimum is capped as
// well, or it would push the window past the maximum again.
ScreenFit fit_dialog_to_screen(const QSize &current, const QSize &minimum, const QRect &available)
{
    const int max_width = int(available.width() * 0.95);
    const int max_height = int(available.height() * 0.90);
    ScreenFit fit;
    fit.size = QSize(std::min(current.width(), max_width), std::min(current.height(), max_height));
    fit.minimum = QSize(std::min(minimum.width(), max_width), std::min(minimum.height(), max_height));
    fit.maximum = QSize(max_width, max_height);
    fit.top_left = QPoint(available.left() + (available.width() - fit.size.width()) / 2,
                          available.top() + (available.height() - fit.size.height()) / 2);
    return fit;
}

// Keeps only the names a draw has put down: blocked seats, fixed seats and empty ones are left
// out. The key is the desk's id with the seat number, so moving or turning a desk leaves the
// result equal, while removing a desk with drawn names changes it. _may_close() relies on this.
// state.ids and state.desks must run in parallel.
DrawnSeating drawn_seating(const RoomState &state)
{
    DrawnSeating drawn;
    for (qsizetype d = 0; d < state.desks.size(); ++d) {
        const Desk &desk = state.desks[d];
        for (int seat = 0; seat < desk.seat_count(); ++seat) {
            const Seat &s = desk.seats[seat];
            if (!s.blocked && s.fixed_name.isEmpty() && !s.assigned_name.isEmpty())
                drawn[{state.ids.value(d), seat}] = s.assigned_name;
        }
    }
    return drawn;
}

// Lists what would be lost when the room is replaced or thrown away, one line per kind of content.
// Kinds with a count of zero give no line, so an empty list means there is nothing to lose, and
// callers skip their question then. Rules are counted only with with_rules, for callers whose
// action drops the rules too.
QStringList room_content_lines(const SeatingPlan &plan, bool with_rules)
{
    int desks = int(plan.desks.size()), fixed = 0, free = 0, drawn = 0;
    for (const Desk &desk : plan.desks) {
        for (const Seat &seat : desk.seats) {
            // Each seat counts at most once, and blocked is asked first: a blocked seat that also
            // carries a name counts as free, not as fixed or drawn.
            if (seat.blocked)
                ++free;
            else if (!seat.fixed_name.isEmpty())
                ++fixed;
            else if (!seat.assigned_name.isEmpty())
                ++drawn;
        }
    }
    QStringList lines;
    // Zero adds nothing, one takes the singular text, more take the plural with the number put in:
    // 0 desks give no line, 1 gives "1 Tisch", 3 give "3 Tische".
    auto counted = [&lines](int n, const char *one, const char *many) {
        if (n == 1)
            lines << QString::fromUtf8(one);
        else if (n > 1)
            lines << QString::fromUtf8(many).arg(n);
    };
    counted(desks, "1 Tisch", "%1 Tische");
    counted(fixed, "1 fester Platz", "%1 feste Plätze");
    counted(free, "1 dauerhaft freier Platz", "%1 dauerhaft freie Plätze");
    if (drawn > 0)
        lines << QStringLiteral("die gezogene Sitzordnung (%1)").arg(children_text(drawn));
    if (with_rules) {
        counted(int(plan.forbidden_pairs.size()), "1 Regel für Sitznachbarschaften",
                "%1 Regeln für Sitznachbarschaften");
        counted(int(plan.front_pupils.size()), "1 Regel für Vorne-Plätze", "%1 Regeln für Vorne-Plätze");
    }
    return lines;
}

namespace {

// One step of the undo history: the room before and after it.
class RoomStep : public QUndoCommand
{
public:
    // Two whole snapshots are held instead of a difference, so undo and redo work alike for every
    // kind of change and need not know what was done.
    RoomStep(SeatingCanvasDialog *editor, const QString &text, RoomState before, RoomState after)
        : QUndoCommand(text)
        , editor_(editor)
        , before_(std::move(before))
        , after_(std::move(after))
    {}

    void undo() override { editor_->apply_room_state(before_); }
    void redo() override
    {
        // The change has been made already when the step is recorded.
        if (done_) {
            done_ = false;
            return;
        }
        editor_->apply_room_state(after_);
    }

private:
    // Not owned. The stack that holds the steps is a child of the editor, so the steps do not
    // outlive it.
    SeatingCanvasDialog *editor_;
    RoomState before_, after_;
    // QUndoStack::push() calls redo() at once. This flag swallows that first call, and only later
    // calls put after_ back; without it each change would be applied a second time while it is
    // being recorded.
    bool done_ = true;
};

QString bullet_list(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out << QStringLiteral("• ") + line;
    return out.join(u'\n');
}

} // namespace

SeatingCanvasDialog::SeatingCanvasDialog(const QString &class_name_in, const StudentList &students_in,
                                         StudentFormatter formatter, QWidget *parent)
    : QDialog(parent)
    , class_name(class_name_in)
    , students(students_in)
    , format_student(std::move(formatter))
{
    // The names come before the widgets because the rule box and the name lookup are filled from
    // them. pupil_names.current() runs parallel to students: entry i is the shown name of
    // students[i], which other methods rely on as well.
    pupil_names = PupilNames(class_name, students, format_student);
    for (int i = 0; i < students.size(); ++i)
        name_to_student.insert(pupil_names.current()[i], students[i]);

    setWindowTitle(QStringLiteral("Sitzplan – visueller Editor (%1)").arg(class_name));
    // Modal to the main window only: the room's presentation on the
    // projector still takes its keys and its "Schließen".
    setWindowModality(Qt::WindowModal);
    // Only a first size. _adjust_size_to_screen() cuts both this and the minimum down to the
    // screen once the event loop runs.
    resize(900, 700);
    setMinimumSize(800, 550);

    auto *layout = new QVBoxLayout(this);

    auto *info_row = new QHBoxLayout;
    info_label = make_styled_label(QString(), QStringLiteral("font-weight: 500;"), this);
    // The class name is free text; as plain text, characters such as < show as typed instead of
    // being read as markup.
    info_label->setTextFormat(Qt::PlainText);
    _refresh_info_label();
    info_row->addWidget(info_label);
    // The pointer to the manual beside the legend, where it costs the room
    // no height; it wraps where the editor is narrow.
    hint_label = make_styled_label(
        QStringLiteral("Eine ausführlichere Schritt-für-Schritt-Erklärung findest du im PDF-Handbuch\n"
                       "im Kapitel „Sitzplan / visueller Editor“ des Tafelmond Zufallsgenerators."),
        QStringLiteral("color: #555; font-size: 9pt;"), this);
    hint_label->setWordWrap(true);
    hint_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    info_row->addSpacing(12);
    info_row->addWidget(hint_label, 1);
    btn_legend = new QPushButton(QStringLiteral("Legende …"), this);
    btn_legend->setToolTip(QStringLiteral("Erklärung der Farben und Symbole im Sitzplan"));
    info_row->addWidget(btn_legend);
    layout->addLayout(info_row);

    scene = new QGraphicsScene(this);
    // A fixed scene rectangle keeps the zoom independent of the desks. Without it the scene would
    // grow with its items, and _fit_view() would fit a different area after each change.
    scene->setSceneRect(0.0, 0.0, ROOM_WIDTH, ROOM_HEIGHT);
    view = new RoomView(scene, this);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setDragMode(QGraphicsView::RubberBandDrag);
    view->setMinimumHeight(380);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // On a short screen (projectors) the view and the rule box do not fit
    // above the hint and the buttons; they scroll then instead of
    // overlapping. With room enough no scroll bar shows.
    auto *middle = new QWidget;
    auto *middle_layout = new QVBoxLayout(middle);
    middle_layout->setContentsMargins(0, 0, 0, 0);
    middle_layout->addWidget(view, 1);
    // Created without a parent: adding it to the layout below hands it to `middle`, which in turn
    // belongs to middle_area.
    rules_box = new SeatRulesBox;
    // Rules change in steps the editor can undo.
    rules_box->record = [this](const QString &step, const std::function<void()> &change) {
        record_change(step, change);
    };
    middle_layout->addWidget(rules_box);
    middle_area = new QScrollArea(this);
    middle_area->setWidgetResizable(true);
    middle_area->setFrameShape(QFrame::NoFrame);
    middle_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    middle_area->setWidget(middle);
    layout->addWidget(middle_area, 1);


    auto *button_row = new QHBoxLayout;
    btn_add_single = new QPushButton(QStringLiteral("Einzeltisch"), this);
    btn_add_double = new QPushButton(QStringLiteral("2er-Tisch"), this);
    btn_rotate_left = new QPushButton(QStringLiteral("↺ 45°"), this);
    btn_rotate_right = new QPushButton(QStringLiteral("45° ↻"), this);
    for (QPushButton *button : {btn_add_single, btn_add_double, btn_rotate_left, btn_rotate_right})
        button_row->addWidget(button);
    button_row->addStretch(1);
    btn_assign = new QPushButton(QStringLiteral("Zufällig zuweisen"), this);
    chk_new_neighbours = new QCheckBox(QStringLiteral("Neue Nachbarn"), this);
    chk_new_neighbours->setToolTip(
        QStringLiteral("Kinder, die in der zuletzt gezogenen Sitzordnung dieser Klasse nebeneinander saßen, werden "
                       "nicht wieder nebeneinander gesetzt, solange trotzdem alle einen Platz bekommen."));
    // Set before the toggled signal is connected further down, so showing the stored choice does
    // not write it straight back.
    chk_new_neighbours->setChecked(new_neighbours_chosen(class_name));
    btn_fullscreen = make_fullscreen_button(this);
    btn_close = new QPushButton(QStringLiteral("Schließen"), this);
    btn_more = new QPushButton(QStringLiteral("Weitere Aktionen …"), this);
    more_menu = new QMenu(btn_more);
    act_delete_selected = more_menu->addAction(QStringLiteral("Ausgewählte Tische löschen"));
    act_clear_all = more_menu->addAction(QStringLiteral("Alle Tische entfernen"));
    act_save = more_menu->addAction(QStringLiteral("Sitzplan speichern…"));
    act_load = more_menu->addAction(QStringLiteral("Sitzplan laden…"));
    act_print = more_menu->addAction(QStringLiteral("Sitzplan als PDF speichern…"));
    more_menu->addSeparator();
    act_absent = more_menu->addAction(QString::fromUtf8(ABSENT_BUTTON_TEXT));
    act_absent->setToolTip(QStringLiteral("Wer heute fehlt; „Zufällig zuweisen“ fragt dann, ob diese Kinder "
                                          "trotzdem einen Platz bekommen."));
    more_menu->addSeparator();
    undo_stack = new QUndoStack(this);
    // Qt accepts a limit only while the stack is empty, so it is set before the first step can
    // arrive.
    undo_stack->setUndoLimit(UNDO_STEPS);
    act_undo = more_menu->addAction(QStringLiteral("Rückgängig"));
    act_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    act_redo = more_menu->addAction(QStringLiteral("Wiederholen"));
    act_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {act_undo, act_redo}) {
        // The history starts empty, and canUndoChanged and canRedoChanged report changes only, so
        // the starting state has to be set by hand.
        action->setEnabled(false);
        // The shortcuts work in the whole editor, not only in the open menu.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    more_menu->setToolTipsVisible(true);
    btn_more->setMenu(more_menu);
    // Two rows, so that every button shows whole on an 800 px wide editor:
    // the desks and the menu above; the draw, Vollbild and Schließen below.
    button_row->addWidget(btn_more);
    layout->addLayout(button_row);
    auto *action_row = new QHBoxLayout;
    action_row->addWidget(chk_new_neighbours);
    action_row->addWidget(btn_assign);
    action_row->addStretch(1);
    for (QPushButton *button : {btn_fullscreen, btn_close})
        action_row->addWidget(button);
    layout->addLayout(action_row);

    // Enter in a chooser must not close the editor by way of a default button.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    connect(btn_legend, &QPushButton::clicked, this, &SeatingCanvasDialog::show_legend_dialog);
    connect(btn_add_single, &QPushButton::clicked, this, &SeatingCanvasDialog::add_single_desk);
    connect(btn_add_double, &QPushButton::clicked, this, &SeatingCanvasDialog::add_double_desk);
    connect(btn_rotate_left, &QPushButton::clicked, this, &SeatingCanvasDialog::rotate_left);
    connect(btn_rotate_right, &QPushButton::clicked, this, &SeatingCanvasDialog::rotate_right);
    // accept() ends in done(), as does leaving the dialog with Escape. The questions and the
    // storing therefore sit in done() and not in this button's handler.
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(act_delete_selected, &QAction::triggered, this, &SeatingCanvasDialog::delete_selected_desks);
    connect(act_clear_all, &QAction::triggered, this, &SeatingCanvasDialog::_clear_all_desks);
    connect(btn_assign, &QPushButton::clicked, this, &SeatingCanvasDialog::assign_random);
    connect(chk_new_neighbours, &QCheckBox::toggled, this, [this](bool on) { choose_new_neighbours(class_name, on); });
    connect(act_save, &QAction::triggered, this, &SeatingCanvasDialog::save_plan);
    connect(act_load, &QAction::triggered, this, &SeatingCanvasDialog::load_plan);
    connect(act_print, &QAction::triggered, this, &SeatingCanvasDialog::print_plan);
    connect(act_absent, &QAction::triggered, this, &SeatingCanvasDialog::edit_absent);
    // Marked on another tab meanwhile: the count follows at once.
    connect(&AbsenceStore::instance(), &AbsenceStore::changed, this, [this](const QString &changed) {
        // The signal comes for marks in other classes too; those do not alter this label.
        if (changed == class_name)
            _refresh_info_label();
    });
    connect(act_undo, &QAction::triggered, this, &SeatingCanvasDialog::undo);
    connect(act_redo, &QAction::triggered, this, &SeatingCanvasDialog::redo);
    connect(undo_stack, &QUndoStack::canUndoChanged, act_undo, &QAction::setEnabled);
    connect(undo_stack, &QUndoStack::canRedoChanged, act_redo, &QAction::setEnabled);
    connect(undo_stack, &QUndoStack::undoTextChanged, act_undo,
            [this](const QString &step) { act_undo->setToolTip(QStringLiteral("Rückgängig: ") + step); });
    connect(undo_stack, &QUndoStack::redoTextChanged, act_redo,
            [this](const QString &step) { act_redo->setToolTip(QStringLiteral("Wiederholen: ") + step); });
    // A drag spreads over many mouse events, so record_change() cannot wrap it. The room is held
    // at the start and compared at the end instead. Since room_state() counts a running reveal as
    // finished, names that appear during the drag do not look like a change.
    connect(view, &RoomView::drag_started, this, [this] { drag_start_ = room_state(); });
    connect(view, &RoomView::drag_finished, this, [this] {
        if (!drag_start_)
            return;
        // Copied before the reset, which destroys the held room. The reset also makes a second
        // drag_finished without a new start do nothing.
        const RoomState before = *drag_start_;
        drag_start_.reset();
        RoomState after = room_state();
        // A press and release that moved nothing leaves no empty step in the history.
        if (after == before)
            return;
        // Counts the desks whose position differs, to pick the singular or plural step title. The
        // two lists can be compared index by index because a drag neither adds nor removes desks.
        int moved = 0;
        for (qsizetype i = 0; i < after.desks.size() && i < before.desks.size(); ++i)
            moved += after.desks[i].pos != before.desks[i].pos;
        undo_stack->push(
            new RoomStep(this, moved == 1 ? QStringLiteral("Tisch verschieben") : QStringLiteral("Tische verschieben"),
                         before, std::move(after)));
    });
    connect(view, &RoomView::delete_requested, this, &SeatingCanvasDialog::delete_selected_desks);
    // Every visible change of the room, a reveal's steps included.
    connect(scene, &QGraphicsScene::changed, this, &SeatingCanvasDialog::room_shown_changed);
    // The zoom depends on the view's size only; refitting on every resize
    // keeps the whole room in sight when the rule list appears or the
    // window changes size (there are no scroll bars).
    connect(view, &RoomView::resized, this, &SeatingCanvasDialog::_fit_view);

    // These members hold how a dialog is run, where the random numbers come from and how a delay
    // is waited for. The methods below go through them, so another function can take their place
    // without touching the methods.
    legend_runner = [](QDialog &dialog) { dialog.exec(); };
    blocked_seats_runner = [](BlockedSeatsDialog &dialog) { return dialog.exec(); };
    make_generator = [] { return new_seating_generator(); };
    // Timers belong to the editor, so they die with it.
    schedule = [this](int delay_ms, std::function<void()> step) {
        QTimer::singleShot(delay_ms, this, std::move(step));
    };

    rules_box->set_names(pupil_names.current());

    QTimer::singleShot(0, this, &SeatingCanvasDialog::_fit_view);
    // Put off until the event loop runs, when the layout has been worked out. The resize it makes
    // reaches _fit_view() again through RoomView::resized, so the fit requested just before need
    // not be final.
    QTimer::singleShot(0, this, &SeatingCanvasDialog::_adjust_size_to_screen);
}

void SeatingCanvasDialog::edit_fixed_seats_for_desk(DeskItem *desk)
{
    edit_fixed_for_desk(desk);
}

void SeatingCanvasDialog::edit_fixed_for_desk(DeskItem *desk)
{
    if (!desk)
        return;
    // The names on the desk and the names offered must be of the same display mode, or the
    // preselection would not find the seat's present pupil. `desk` stays valid across this call: a
    // refresh brings back every desk by its id and updates it in place.
    refresh_display_names();
    const QStringList choices = fixed_seat_choices(name_to_student.keys());
    const int count = desk->seat_count();
    // All seats of the desk are asked within one change, so one undo takes back the whole
    // sequence. If the first question is cancelled, nothing differs and no step is recorded.
    record_change(QStringLiteral("Feste Plätze ändern"), [&] {
        for (int seat = 0; seat < count; ++seat) {
            const std::optional<QString> choice =
                dialogs::get_item(this, QStringLiteral("Fester Platz"), fixed_seat_prompt(count, seat), choices,
                                  fixed_seat_preselection(desk->seats().at(seat), choices));
            // A cancel ends the sequence; earlier seats keep their answers.
            if (!choice)
                break;
            desk->set_seat(seat, seat_after_fixed_choice(desk->seats().at(seat), *choice));
        }
        desk->_refresh_label();
    });
}

// The dialog works on a copy of the flags, and the desk changes only after it was accepted. A null
// desk is ignored.
void SeatingCanvasDialog::edit_blocked_seats_for_desk(DeskItem *desk)
{
    if (!desk)
        return;
    QList<bool> blocked;
    for (const Seat &seat : desk->seats())
        blocked.append(seat.blocked);
    BlockedSeatsDialog dialog(blocked, this);
    if (blocked_seats_runner(dialog) != QDialog::Accepted)
        return;
    const QList<bool> chosen = dialog.blocked();
    record_change(QStringLiteral("Plätze frei lassen"), [&] {
        // Bounded by both lengths, so a list of answers shorter than the desk leaves the remaining
        // seats as they are.
        for (int seat = 0; seat < desk->seat_count() && seat < chosen.size(); ++seat)
            desk->set_seat(seat, seat_with_blocked(desk->seats().at(seat), chosen[seat]));
        desk->_refresh_label();
    });
}

// Lists the desks from the topmost down. Among items of equal height the one added last lies on
// top, so the newest desk comes first. Code that must reproduce a given order therefore adds the
// desks from last to first. Other items in the scene are dropped by the cast.
QList<DeskItem *> SeatingCanvasDialog::desk_items() const
{
    QList<DeskItem *> desks;
    const QList<QGraphicsItem *> items = scene->items(Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *desk = qgraphicsitem_cast<DeskItem *>(item))
            desks.append(desk);
    }
    return desks;
}

// Reads the desks as they show at this moment. Names a running reveal has yet to show are missing
// here, unlike in room_state(); done() therefore ends the reveal before it stores this plan.
SeatingPlan SeatingCanvasDialog::current_plan() const
{
    SeatingPlan plan;
    for (const DeskItem *desk : desk_items())
        plan.desks.append(desk->desk());
    plan.forbidden_pairs = rules_box->forbidden_pairs;
    plan.front_pupils = rules_box->front_pupils;
    return plan;
}

// Gives the desk a fresh id and records nothing. Callers that want an undo step wrap it in
// record_change().
DeskItem *SeatingCanvasDialog::add_desk(const Desk &desk)
{
    return _add_desk_item(desk, next_desk_id_++);
}

// Takes the id from the caller so that undo can bring a removed desk back under its old one. The
// scene owns the item once it is added.
DeskItem *SeatingCanvasDialog::_add_desk_item(const Desk &desk, int desk_id)
{
    auto *item = new DeskItem(this, desk);
    item->id = desk_id;

    // Keeps the next id above every id in use: with 4 as the next, bringing back desk 2 leaves it
    // at 4, while desk 7 raises it to 8. The number only grows, so an id in an old step does not
    // come to mean another desk.
    next_desk_id_ = std::max(next_desk_id_, desk_id + 1);
    scene->addItem(item);
    return item;
}

// Takes the snapshot that undo steps are made of. ids and desks run in parallel, in the order of
// desk_items(). While a reveal runs, the steps still to be shown are filled in, so the snapshot
// taken right after a draw has started already holds the whole draw.
RoomState SeatingCanvasDialog::room_state() const
{
    RoomState state;
    const QList<DeskItem *> desks = desk_items();
    for (const DeskItem *desk : desks) {
        state.ids.append(desk->id);
        state.desks.append(desk->desk());
    }
    state.rules = rules_box->forbidden_pairs;
    state.front = rules_box->front_pupils;
    if (!_assign_in_progress)
        return state;
    // A running reveal is held as it will end: names not yet shown count.
    if (_assign_step_index < 0) {
        // Before the first name is shown, whatever names the desks carry are not part of the new
        // draw, so they are cleared and all steps are filled in from the beginning.
        for (Desk &desk : state.desks) {
            for (Seat &seat : desk.seats)
                seat.assigned_name.clear();
        }
    }
    // The index says how many steps are already on the desks. With 5 steps and an index of 2,
    // steps 0 and 1 are read from the desks and 2 to 4 are added here; an index of -1 starts at 0.
    for (qsizetype i = std::max<qsizetype>(_assign_step_index, 0); i < reveal_.steps.size(); ++i) {
        const RevealStep &step = reveal_.steps[i];
        // A step counts desks as they stood when the draw was made, so its number is turned into
        // the desk itself and then into the desk's place in today's list. A desk removed since is
        // null in reveal_.desks, is not found, and its step is skipped.
        const qsizetype at = desks.indexOf(reveal_.desks.value(step.seat.desk));
        if (at < 0 || !state.desks[at].has_seat(step.seat.seat))
            continue;
        Seat &seat = state.desks[at].seats[step.seat.seat];
        // The same test as in _show_assign_step() and _complete_reveal_now(). The three must
        // agree, or a recorded step would hold names the reveal never puts down.
        if (seat.fixed_name.isEmpty() && !seat.blocked)
            seat.assigned_name = step.name;
    }
    return state;
}

// Makes the room equal to a snapshot. Desks are matched by id: those the snapshot lacks are
// removed, those in both are updated in place, and missing ones are made anew under their old id.
// Nothing is recorded here, because the undo steps themselves run this; a reveal should be ended
// first, as undo() and redo() do.
void SeatingCanvasDialog::apply_room_state(const RoomState &state)
{
    // Steps hold the names of their time; the room shows today's.
    SeatingPlan plan;
    plan.desks = state.desks;
    plan.forbidden_pairs = state.rules;
    plan.front_pupils = state.front;
    plan = with_current_names(plan, pupil_names);

    // Built from the desks that stay, so the loop below can tell an update from a desk that has to
    // be made again.
    QHash<int, DeskItem *> by_id;
    for (DeskItem *desk : desk_items()) {
        if (state.ids.contains(desk->id))
            by_id.insert(desk->id, desk);
        else
            _remove_desk(desk);
    }
    QList<DeskItem *> order;
    for (qsizetype i = 0; i < plan.desks.size(); ++i) {
        const int desk_id = state.ids.value(i);
        DeskItem *desk = by_id.value(desk_id);
        if (desk)
            desk->set_desk(plan.desks[i]);
        else
            desk = _add_desk_item(plan.desks[i], desk_id);
        order.append(desk);
    }
    // Desk order is the order of adding; a desk brought back takes its
    // old place again.
    if (desk_items() != order) {
        // removeItem() hands each desk to the caller without deleting it, and the scene takes it
        // back in the next loop. The backward order is needed because desk_items() lists the last
        // added first: order[0] has to be added last.
        for (DeskItem *desk : order)
            scene->removeItem(desk);
        for (qsizetype i = order.size() - 1; i >= 0; --i)
            scene->addItem(order[i]);
    }
    rules_box->forbidden_pairs = plan.forbidden_pairs;
    rules_box->front_pupils = plan.front_pupils;
    // The two lists were set directly, so the box has to be told to show them.
    rules_box->refresh();
}

// Runs the change at once and pushes a step only if the room differs afterwards, so a cancelled or
// empty action leaves no trace in the history. Calls must not be nested: the inner one would push
// its own step and the outer one a second step over the same change. Inside a change, use helpers
// that record nothing, such as add_desk() and _remove_desk().
void SeatingCanvasDialog::record_change(const QString &step, const std::function<void()> &change)
{
    RoomState before = room_state();
    change();
    RoomState after = room_state();
    if (after == before)
        return;
    undo_stack->push(new RoomStep(this, step, std::move(before), std::move(after)));
}

void SeatingCanvasDialog::undo()
{
    // A running reveal ends first, with every name in place.
    _complete_reveal_now();
    // With the reveal stopped beforehand, no later reveal step can write names into the room this
    // brings back.
    undo_stack->undo();
}

// The reveal is ended for the same reason as in undo(). Redoing a draw puts all its names down at
// once, without a new reveal.
void SeatingCanvasDialog::redo()
{
    _complete_reveal_now();
    undo_stack->redo();
}

// Waits for the event loop, so a desk may ask for its own removal without being deleted while its
// handler still runs. The id is passed instead of a pointer because the desk may already be gone
// when the timer fires.
void SeatingCanvasDialog::remove_desk_later(int desk_id)
{
    QTimer::singleShot(0, this, [this, desk_id] { remove_desk(desk_id); });
}

// An id that no desk has does nothing, which covers a desk removed between the request and the
// timer.
void SeatingCanvasDialog::remove_desk(int desk_id)
{
    for (DeskItem *desk : desk_items()) {
        if (desk->id == desk_id) {
            record_change(QStringLiteral("Tisch entfernen"), [&] { _remove_desk(desk); });
            // The desk is deleted by now, so the loop must not go on to touch it.
            return;
        }
    }
}

// Brings every name the editor holds up to date when the way pupils are shown has changed. Both
// name lists are built from the same pupils in the same order, so the place of an old name gives
// the new one. With unchanged names it returns early, which makes it cheap enough to call before
// each action that depends on names. It records no undo step; older steps are translated when they
// are applied.
void SeatingCanvasDialog::refresh_display_names()
{
    PupilNames fresh(class_name, students, format_student);
    if (fresh.current() == pupil_names.current())
        return;
    // The steps of a running reveal carry the old names, so they have to be on the desks before
    // those are renamed.
    _complete_reveal_now();
    // A copy is kept because the renaming needs both lists: the old one to find the pupil, the new
    // one for the name.
    const PupilNames before = pupil_names;
    pupil_names = fresh;
    name_to_student.clear();
    for (int i = 0; i < students.size(); ++i)
        name_to_student.insert(pupil_names.current()[i], students[i]);
    // A name the editor showed a moment ago leads to its pupil for sure;
    // anything else is recognised as any plan name is.
    auto rename = [&](const QString &name) {
        const std::optional<int> pupil = before.pupil_of(name);
        return pupil ? pupil_names.current()[*pupil] : pupil_names.current_name(name);
    };
    RoomState state = room_state();
    for (Desk &desk : state.desks) {
        for (Seat &seat : desk.seats) {
            if (!seat.fixed_name.isEmpty())
                seat.fixed_name = rename(seat.fixed_name);
            if (!seat.assigned_name.isEmpty())
                seat.assigned_name = rename(seat.assigned_name);
        }
    }
    ForbiddenPairs rules;
    for (const SeatPair &pair : state.rules) {
        // The pair is normalised again since it now holds other names than those it was put in
        // order by.
        const SeatPair renamed = normalize_pair(rename(pair.first), rename(pair.second));
        // Two old names can lead to the same pupil; such a rule would forbid a pupil to sit beside
        // themselves and is dropped.
        if (renamed.first != renamed.second)
            rules.insert(renamed);
    }
    state.rules = rules;
    FrontPupils front;
    // Trimmed because names in rules are compared without surrounding white space.
    for (const QString &name : state.front)
        front.insert(rename(name).trimmed());
    state.front = front;
    apply_room_state(state);
    // What the editor kept for this class is compared by pupils, not names.
    for (auto &entry : kept_seating)
        entry.second = rename(entry.second);
    // The pairs that "Neue Nachbarn" avoids must follow as well. Left under old names they would
    // match no pupil in the next draw, and kept_seating under old names would make _may_close()
    // report a changed seating.
    ForbiddenPairs previous;
    for (const SeatPair &pair : previous_neighbours)
        previous.insert(normalize_pair(rename(pair.first), rename(pair.second)));
    previous_neighbours = previous;
    rules_box->set_names(pupil_names.current(), rename);
}

// The window is also activated when one of the editor's own dialogs closes, so this runs often and
// depends on the early return in refresh_display_names().
bool SeatingCanvasDialog::event(QEvent *event)
{
    // Whatever was changed elsewhere, such as the display mode, shows once
    // the teacher is back in the editor.
    if (event->type() == QEvent::WindowActivate)
        refresh_display_names();
    return QDialog::event(event);
}

QPointF SeatingCanvasDialog::_default_pos() const
{
    return default_desk_position(int(desk_items().size()));
}

void SeatingCanvasDialog::_add_new_desk(Desk desk)
{
    // The place is worked out before the desk is added, so it depends on the desks already there:
    // in a room with three desks the new one gets the position for number 3, counted from zero.
    desk.pos = _default_pos();
    record_change(QStringLiteral("Tisch hinzufügen"), [&] { add_desk(desk); });
    _fit_view();
}

void SeatingCanvasDialog::add_single_desk()
{
    _add_new_desk(make_single_desk());
}

void SeatingCanvasDialog::add_double_desk()
{
    _add_new_desk(make_double_desk());
}

// Turns each selected desk by itself, not the group around a common centre. With nothing selected
// the room stays equal and record_change() drops the step.
void SeatingCanvasDialog::_rotate_selected(qreal degrees)
{
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    record_change(selected.size() == 1 ? QStringLiteral("Tisch drehen") : QStringLiteral("Tische drehen"), [&] {
        for (DeskItem *desk : desk_items()) {
            if (desk->isSelected())
                desk->setRotation(desk->rotation() + degrees);
        }
    });
}

void SeatingCanvasDialog::rotate_left()
{
    _rotate_selected(-45.0);
}

void SeatingCanvasDialog::rotate_right()
{
    _rotate_selected(45.0);
}

// Removes and deletes a desk without asking or recording; the pointer is dead afterwards. Entries
// in reveal_.desks are set to null instead of being taken out, because reveal steps find desks by
// their place in that list and all later places would shift.
void SeatingCanvasDialog::_remove_desk(DeskItem *desk)
{
    // A running reveal must never touch a removed desk.
    std::replace(reveal_.desks.begin(), reveal_.desks.end(), desk, static_cast<DeskItem *>(nullptr));
    scene->removeItem(desk);
    delete desk;
}

void SeatingCanvasDialog::delete_selected_desks()
{
    // The selection is counted before the change, since the step's title is needed while the desks
    // still exist.
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    record_change(selected.size() == 1 ? QStringLiteral("Tisch entfernen") : QStringLiteral("Tische entfernen"), [&] {
        for (DeskItem *desk : desk_items()) {
            if (desk->isSelected())
                _remove_desk(desk);
        }
    });
}

void SeatingCanvasDialog::_clear_all_desks()
{
    const QList<DeskItem *> desks = desk_items();
    if (desks.isEmpty())
        return;
    SeatingPlan plan = current_plan();
    // Rules are left out of the list because this action keeps them.
    const QString text = QStringLiteral("Alle Tische aus dem Raum entfernen?\n\nDas geht dabei verloren:\n%1\n\n"
                                        "Die Regeln für Sitznachbarschaften bleiben erhalten.")
                             .arg(bullet_list(room_content_lines(plan, false)));
    if (dialogs::question(this, QStringLiteral("Alle Tische entfernen"), text, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No) != QMessageBox::Yes)
        return;
    record_change(QStringLiteral("Alle Tische entfernen"), [&] {
        // The list is fetched anew instead of reusing `desks`, which was taken before the question
        // was open.
        for (DeskItem *desk : desk_items())
            _remove_desk(desk);
    });
}

void SeatingCanvasDialog::show_legend_dialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Legende – Sitzplan"));
    dialog.resize(420, 220);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QString::fromUtf8(SEATING_LEGEND_TEXT), &dialog);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Schließen"), &dialog);
    row->addWidget(close);
    layout->addLayout(row);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The dialog lives on the stack, so whatever runs it must have finished with it on return.
    legend_runner(dialog);
}

void SeatingCanvasDialog::_fit_view()
{
    if (scene->sceneRect().isNull())
        return;
    // The aspect ratio is kept, so the horizontal scale read below holds for both directions.
    view->fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
    // Names never below 8 pt on the screen; the zoom is known once the
    // view is shown.
    if (!view->isVisible())
        return;
    // m11() is the zoom in screen pixels per scene unit, and 72 divided by the screen's dpi turns
    // pixels into points. A zoom of 0.8 at 96 dpi gives 0.6 points per unit, so 8 pt take about
    // 13.3 units. A smaller zoom asks for larger labels.
    const qreal points_per_unit = view->transform().m11() * 72.0 / view->logicalDpiY();
    label_minimum_ = label_minimum_pixels(points_per_unit);
    refit_labels();
}

// Gathers many label changes into one refit. refit_pending_ lets only the first of them start a
// timer, and refitting_ ignores changes that refit_labels() causes itself, which would otherwise
// ask for a refit again and again.
void SeatingCanvasDialog::_labels_changed()
{
    if (refitting_ || refit_pending_)
        return;
    // Many desks change at once (loading, undo): the sizes are worked out
    // once afterwards.
    refit_pending_ = true;
    // _fit_view() may refit directly before the timer fires. That clears the flag, and the work is
    // not done twice.
    QTimer::singleShot(0, this, [this] {
        if (refit_pending_)
            refit_labels();
    });
}

// Finds one label size for the whole room and gives it to every desk as both lower and upper
// limit, so names are equally large everywhere instead of each desk choosing its own size.
void SeatingCanvasDialog::refit_labels()
{
    refit_pending_ = false;
    const QList<DeskItem *> desks = desk_items();
    QList<Desk> plain;
    for (const DeskItem *desk : desks)
        plain.append(desk->desk());
    const qreal size = room_label_size(plain, QFont(), label_minimum_);
    refitting_ = true;
    for (DeskItem *desk : desks)
        desk->set_label_range(size, size);
    refitting_ = false;
}

void SeatingCanvasDialog::_adjust_size_to_screen()
{
    const QScreen *on = screen();
    if (!on)
        return;
    const ScreenFit fit = fit_dialog_to_screen(size(), minimumSize(), on->availableGeometry());
    // Minimum and maximum go first, because Qt holds a resize within them. With a free area of
    // 1024 x 576 the height is cut to 518; against the old minimum of 550 that resize would not
    // get through.
    setMinimumSize(fit.minimum);
    setMaximumSize(fit.maximum);
    resize(fit.size);
    move(fit.top_left);
}

// ---------------------------------------------------------------- random seating

namespace {

QString unseated_text(int count)
{
    return QStringLiteral("Aufgrund der eingestellten Regeln, blockierten Plätze oder begrenzter Sitze konnten %1 "
                          "nicht im Sitzplan platziert werden.")
        .arg(children_text(count));
}

// Written as UTF-8 and flushed at once, so the line is out before the callers open their error
// dialog.
void print_error(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

const QString PLAN_FILE_FILTER = QStringLiteral("Sitzplan-Dateien (*.json);;Alle Dateien (*.*)");

} // namespace

void SeatingCanvasDialog::_refresh_info_label()
{
    QString text = QStringLiteral("Klasse: %1 – %2 Schüler:innen").arg(class_name).arg(students.size());
    const qsizetype absent = AbsenceStore::instance().absent(class_name, students).size();
    if (absent > 0)
        text += QStringLiteral(" (%1 abwesend)").arg(absent);
    info_label->setText(text);
}

void SeatingCanvasDialog::edit_absent()
{
    // The store tells the editor (and every tab) when the marks change.
    edit_absences(this, class_name, students, ClassMap{{class_name, students}}, absence_dialog_runner);
}

// Decides whom the draw seats. Yes gives all pupils, No only those present, and an empty optional
// means the draw is to be dropped. An absent pupil's fixed seat is not touched by any of the
// answers.
std::optional<QStringList> SeatingCanvasDialog::_pupils_to_seat(const QList<Desk> &desks)
{
    const QStringList all = pupil_names.current();
    const StudentList absent = AbsenceStore::instance().absent(class_name, students);
    // Without absent pupils, or without a seat to draw (the draw says why),
    // there is nothing to ask.
    if (absent.isEmpty() || free_seats(desks).isEmpty())
        return all;
    QStringList absent_names;
    QStringList present;
    for (int i = 0; i < students.size(); ++i) {
        // students and `all` run in parallel, so the mark is looked up by pupil and the name taken
        // by the same index.
        if (absent.contains(students[i]))
            absent_names.append(all[i]);
        else
            present.append(all[i]);
    }
    const int n = int(absent_names.size());
    const QString question =
        n == 1 ? QStringLiteral("1 Kind ist heute abwesend (%1). Soll es trotzdem einen Platz bekommen?")
                     .arg(joined_names(absent_names))
               : QStringLiteral("%1 Kinder sind heute abwesend (%2). Sollen sie trotzdem einen Platz bekommen?")
                     .arg(n)
                     .arg(joined_names(absent_names));
    const auto answer = dialogs::question(this, QStringLiteral("Heute abwesend"), question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return all; // a plan for the weeks ahead
    // Covers Cancel and any other way of leaving the question: neither answer was given, so
    // nothing is drawn.
    if (answer != QMessageBox::No)
        return std::nullopt;
    // With nobody left to seat the draw is dropped here, with a message that names the reason.
    if (present.isEmpty()) {
        dialogs::information(this, QStringLiteral("Keine freien Schüler"),
                             QStringLiteral("Alle Kinder dieser Klasse sind heute als abwesend markiert."));
        return std::nullopt;
    }
    return present; // a plan for today; a fixed seat stays its pupil's
}

// Goes from the question about absent pupils over the draw to the reveal. draw_seating() works on
// plain copies of the desks, so the room is unchanged until its outcome is known; only AllFixed
// and Drawn then alter it. A click during a running reveal is ignored.
void SeatingCanvasDialog::assign_random()
{
    if (_assign_in_progress)
        return;
    // Fixed seats and rules must name the pupils as the draw does.
    refresh_display_names();
    const QList<DeskItem *> desks = desk_items();
    // Runs parallel to `desks`: the draw names a desk by its index here, and the reveal uses that
    // index to find the item.
    QList<Desk> plain;
    for (const DeskItem *desk : desks)
        plain.append(desk->desk());
    const std::optional<QStringList> seated = _pupils_to_seat(plain);
    if (!seated)
        return;
    const QStringList &pupils = *seated;
    SeatingRng rng = make_generator();
    DrawRules rules;
    rules.forbidden = rules_box->forbidden_pairs;
    rules.front = rules_box->front_pupils;
    // Without the tick the set stays empty and the draw has no previous neighbours to keep apart.
    // keep_plan_for_class() fills previous_neighbours from the stored plan.
    if (chk_new_neighbours->isChecked())
        rules.previous_neighbours = previous_neighbours;
    const SeatingDraw draw = draw_seating(plain, rules, pupils, rng);
    switch (draw.outcome) {
    case DrawOutcome::NoDesks:
        dialogs::warning(this, QStringLiteral("Keine Tische"),
                         QStringLiteral("Es sind noch keine Tische angelegt.\nBitte zuerst Tische hinzufügen."));
        return;
    case DrawOutcome::NoSeats:
        dialogs::warning(this, QStringLiteral("Keine Sitzplätze"),
                         QStringLiteral("Es konnten keine Sitzplätze ermittelt werden."));
        return;
    case DrawOutcome::AllFixed:
        // Names left from an earlier draw are cleared even though nobody is drawn, as one step
        // that can be undone. The message comes after the recording is complete.
        record_change(QStringLiteral("Zufällig zuweisen"), [&] {
            for (DeskItem *desk : desks)
                desk->clear_assigned();
        });
        dialogs::information(this, QStringLiteral("Keine freien Schüler"),
                             QStringLiteral("Alle Schüler sind bereits als feste Plätze zugewiesen."));
        return;
    case DrawOutcome::NoFreeSeats:
        dialogs::information(this, QStringLiteral("Keine freien Plätze"),
                             QStringLiteral("Es sind keine freien Plätze für Zufallszuweisungen vorhanden.\n"
                                            "Eventuell sind alle Plätze fest, blockiert oder durch "
                                            "„Nebenplatz freilassen“ belegt."));
        return;
    case DrawOutcome::Drawn:
        break;
    }
    // The step holds the whole draw; the reveal only shows it.
    record_change(QStringLiteral("Zufällig zuweisen"), [&] {
        for (DeskItem *desk : desks)
            desk->clear_assigned();
        // Has to start inside the recorded change. It sets _assign_in_progress, and only with that
        // set does the snapshot taken afterwards include the names still to be shown; started
        // later, the step would record a room without drawn names.
        _start_assign_animation(desks, draw);
    });
}

void SeatingCanvasDialog::_start_assign_animation(const QList<DeskItem *> &desks, const SeatingDraw &draw)
{
    _assign_in_progress = true;
    // An earlier timeline can still be at work here, since its glow goes on after the names are
    // done. It is stopped so it cannot switch the glow of the new reveal.
    if (reveal_timeline) {
        reveal_timeline->stop();
        reveal_timeline->deleteLater();
    }
    reveal_ = Reveal{desks, draw.steps, draw.unseated, draw.unseated_details, draw.neighbours_details};
    // Below zero means that no name of this draw is on the desks yet; from zero on, the value is
    // the number of steps dealt with. room_state() and _complete_reveal_now() go by this.
    _assign_step_index = -1; // names not started
    for (DeskItem *desk : reveal_.desks)
        desk->set_glow(false);
    // The timeline keeps the time; the desks show what it says.
    reveal_timeline = new SeatingReveal(int(reveal_.steps.size()), schedule, this);
    connect(reveal_timeline, &SeatingReveal::blink_stage_changed, this, [this](int stage) {
        for (DeskItem *desk : reveal_.desks) {
            // Desks removed during the reveal are null in the list, here and in the handlers
            // below.
            if (desk)
                desk->set_blink_stage(stage);
        }
    });
    connect(reveal_timeline, &SeatingReveal::names_started, this, [this] {
        for (DeskItem *desk : reveal_.desks) {
            if (desk)
                desk->clear_assigned();
        }
        // From here on room_state() takes the names on the desks as part of the draw, so they must
        // have been cleared just before.
        _assign_step_index = 0;
    });
    connect(reveal_timeline, &SeatingReveal::step_due, this, &SeatingCanvasDialog::_show_assign_step);
    connect(reveal_timeline, &SeatingReveal::glow_changed, this, [this](bool on) {
        for (DeskItem *desk : reveal_.desks) {
            if (desk)
                desk->set_glow(on);
        }
    });
    connect(reveal_timeline, &SeatingReveal::names_done, this, &SeatingCanvasDialog::_finish_assignment);
    // Sent before the start, so a listener can connect to the timeline and miss none of its
    // signals.
    emit reveal_started(reveal_timeline);
    reveal_timeline->start();
}

// Shows one drawn name. A seat that was removed, fixed or blocked since the draw is passed over
// without a word, and no other seat is sought for that pupil.
void SeatingCanvasDialog::_show_assign_step(int index)
{
    const RevealStep &step = reveal_.steps[index];
    DeskItem *desk = reveal_.desks.value(step.seat.desk);
    // Seats may have become fixed or free while the reveal ran.
    if (desk && desk->fixed_name(step.seat.seat).isEmpty() && !desk->is_blocked(step.seat.seat))
        desk->set_assigned_name(step.seat.seat, step.name);
    // Moves on even if the name was skipped, so the step counts as dealt with and is not tried
    // again.
    _assign_step_index = index + 1;
}

void SeatingCanvasDialog::_finish_assignment()
{
    // The glow is on and goes off by itself, also while the report is open.
    if (!reveal_.unseated.isEmpty()) {
        // If pupils are left over and neighbours repeat as well, both go into one report, with the
        // neighbours added to its details. Repeated neighbours alone get a message of their own.
        QString details = reveal_.details;
        if (!reveal_.neighbours.isEmpty())
            details += u'\n' + reveal_.neighbours;
        dialogs::information(this, QStringLiteral("Nicht alle Kinder konnten gesetzt werden"),
                             unseated_text(int(reveal_.unseated.size())), QMessageBox::Ok, details);
    } else if (!reveal_.neighbours.isEmpty()) {
        dialogs::information(this, QStringLiteral("Nicht alle Nachbarn sind neu"), reveal_.neighbours);
    }
    // Cleared only after the report, so a new draw cannot replace reveal_ while its texts are
    // still being shown.
    _assign_in_progress = false;
}

// Answers from the first desk in desk_items(), as the reveal sets its desks alike. An empty room
// gives 0.
int SeatingCanvasDialog::shown_blink_stage() const
{
    for (const DeskItem *desk : desk_items())
        return desk->blink_stage();
    return 0;
}

bool SeatingCanvasDialog::shown_glow() const
{
    for (const DeskItem *desk : desk_items())
        return desk->glow_active();
    return false;
}

// Ends a running reveal at once in the state it was heading for: blinking and glow off, all
// remaining names in place. It does not go through _finish_assignment(), so no report opens.
// Without a running reveal it does nothing, and callers need not check first.
void SeatingCanvasDialog::_complete_reveal_now()
{
    if (!_assign_in_progress)
        return;
    if (reveal_timeline)
        reveal_timeline->stop();
    for (DeskItem *desk : reveal_.desks) {
        if (!desk)
            continue;
        desk->set_blink_stage(0);
        desk->set_glow(false);
        // The blinking had not ended, so the desks may still show names that are not part of this
        // draw.
        if (_assign_step_index < 0)
            desk->clear_assigned();
    }
    // With 20 steps and an index of 7, steps 7 to 19 are put down here; an index of -1 starts at
    // 0. Removed, fixed and blocked seats are skipped as in the reveal itself.
    for (int i = std::max(_assign_step_index, 0); i < reveal_.steps.size(); ++i) {
        const RevealStep &step = reveal_.steps[i];
        DeskItem *desk = reveal_.desks.value(step.seat.desk);
        if (desk && desk->fixed_name(step.seat.seat).isEmpty() && !desk->is_blocked(step.seat.seat))
            desk->set_assigned_name(step.seat.seat, step.name);
    }
    _assign_step_index = int(reveal_.steps.size());
    _assign_in_progress = false;
}

// ---------------------------------------------------------------- plan files

ordered_json SeatingCanvasDialog::_export_layout_to_dict() const
{
    return plan_document(class_name, students, current_plan());
}

// Replaces desks and rules without asking or recording; _load_plan_impl() does both around it. The
// new desks get fresh ids, so undoing the load removes them and makes the former ones again under
// their own ids.
void SeatingCanvasDialog::_load_layout_from_data(const SeatingPlan &plan_in)
{
    // The plan may come from a time with another display mode.
    const SeatingPlan plan = with_current_names(plan_in, pupil_names);
    // _remove_desk() also takes each desk out of a running reveal, whose remaining steps then find
    // no desk and do nothing.
    for (DeskItem *desk : desk_items())
        _remove_desk(desk);
    for (const Desk &desk : plan.desks)
        add_desk(desk);
    rules_box->forbidden_pairs = plan.forbidden_pairs;
    rules_box->front_pupils = plan.front_pupils;
    rules_box->refresh();
    _fit_view();
}

// False means the writing failed and error tells why. Cancelling the file chooser returns true, so
// save_plan() shows no error for it.
bool SeatingCanvasDialog::_save_plan_impl(QString *error)
{
    refresh_display_names();
    const QString path =
        dialogs::get_save_file_name(this, QStringLiteral("Sitzplan speichern"), QString(), PLAN_FILE_FILTER);
    if (path.isEmpty())
        return true;
    if (!write_plan_file(path, _export_layout_to_dict(), error))
        return false;
    dialogs::information(this, QStringLiteral("Sitzplan gespeichert"),
                         QStringLiteral("Der Sitzplan wurde gespeichert:\n%1\n\nMit „Sitzplan laden…“ holst du "
                                        "ihn wieder in den Editor.")
                             .arg(QDir::toNativeSeparators(path)));
    return true;
}

void SeatingCanvasDialog::save_plan()
{
    QString error;
    if (_save_plan_impl(&error))
        return;
    print_error(error);
    dialogs::critical(this, QStringLiteral("Fehler beim Speichern"),
                      QStringLiteral("Der Sitzplan konnte nicht gespeichert werden.\n\nDetails:\n%1").arg(error));
}

// False means only that the file could not be read. Cancelling the chooser and declining the
// question both return true and leave the room as it is.
bool SeatingCanvasDialog::_load_plan_impl(QString *error)
{
    const QString path =
        dialogs::get_open_file_name(this, QStringLiteral("Sitzplan laden"), QString(), PLAN_FILE_FILTER);
    if (path.isEmpty())
        return true;
    // The whole file is checked before the editor changes.
    const std::optional<SeatingPlan> plan = read_plan_file(path, error);
    if (!plan)
        return false;
    // Rules are counted here because loading replaces them too. In an empty room without rules the
    // list is empty, and the plan loads without a question.
    const QStringList lost = room_content_lines(current_plan(), true);
    if (!lost.isEmpty()) {
        // Both values go into one arg() call, which fills them in a single pass. Chained calls
        // would also replace a "%2" that happens to stand in the file name.
        const QString text = QStringLiteral("Der Sitzplan aus „%1“ ersetzt alles, was jetzt im Raum steht.\n\n"
                                            "Das geht dabei verloren:\n%2\n\nTrotzdem laden?")
                                 .arg(QFileInfo(path).fileName(), bullet_list(lost));
        if (dialogs::question(this, QStringLiteral("Sitzplan laden"), text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
            return true;
    }
    record_change(QStringLiteral("Sitzplan laden"), [&] { _load_layout_from_data(*plan); });
    return true;
}

void SeatingCanvasDialog::load_plan()
{
    QString error;
    if (_load_plan_impl(&error))
        return;
    print_error(error);
    dialogs::critical(this, QStringLiteral("Fehler beim Laden"),
                      QStringLiteral("Der Sitzplan konnte nicht geladen werden.\n\nDetails:\n%1").arg(error));
}

void SeatingCanvasDialog::print_plan()
{
    // Class 7b is offered "Sitzplan_7b.pdf"; without a class name the underscore is dropped as
    // well.
    const QString proposed =
        class_name.isEmpty() ? QStringLiteral("Sitzplan.pdf") : QStringLiteral("Sitzplan_%1.pdf").arg(class_name);
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Sitzplan als PDF speichern"), proposed,
                                                     QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;
    QString error;
    // The scene is printed as it stands, so the names on the desks are brought up to date first.
    refresh_display_names();
    if (!write_seating_pdf(*scene, plan_page_header(class_name), path, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim PDF-Export"),
                          QStringLiteral("Beim Erstellen der PDF-Datei ist ein Fehler aufgetreten:\n%1").arg(error));
        return;
    }
    dialogs::information(this, QStringLiteral("PDF gespeichert"),
                         QStringLiteral("Der Sitzplan wurde als PDF gespeichert:\n%1\n\nDu kannst die Datei in "
                                        "deinem PDF-Programm öffnen und von dort aus drucken.")
                             .arg(path));
}

// ---------------------------------------------------------------- the class's own plan

void SeatingCanvasDialog::keep_plan_for_class()
{
    // Loads the class's stored plan and settles what happens at closing. It ends in one of two
    // ways: store_on_close is set and done() writes the plan, or unkept_reason is filled and
    // _may_close() warns of the loss. A class name that cannot be a file name takes the second way
    // before anything is read.
    const QString problem = class_name_problem(class_name);
    if (!problem.isEmpty()) {
        print_line(QStringLiteral("Der Sitzplan der Klasse %1 wird nicht gespeichert: %2").arg(class_name, problem));
        unkept_reason = QStringLiteral("Der Name der Klasse taugt nicht als Dateiname. %1").arg(problem);
        const QString text =
            QStringLiteral("Der Sitzplan der Klasse „%1“ kann nicht automatisch gespeichert werden: Der Name der "
                           "Klasse taugt nicht als Dateiname.\n%2\n\nBeim Schließen des Editors ist der Sitzplan "
                           "dann weg. Sichere ihn vorher mit „Sitzplan speichern…“ als Datei, oder gib der Klasse "
                           "unter „Listen verwalten“ einen anderen Namen.")
                .arg(class_name, problem);
        // Shown once the editor is on screen.
        QTimer::singleShot(
            0, this, [this, text] { dialogs::warning(this, QStringLiteral("Sitzplan wird nicht gespeichert"), text); });
        return;
    }
    const StoredPlan stored = load_class_plan(class_name);
    switch (stored.state) {
    case StoredPlan::State::None:
        break;
    case StoredPlan::State::Loaded: {
        // Stored under the display mode of its time.
        const SeatingPlan plan = with_current_names(stored.plan, pupil_names);
        // Nothing here is recorded, so undo cannot go back past the stored plan to an empty room.
        for (DeskItem *desk : desk_items())
            _remove_desk(desk);
        // Added from the last desk to the first, so the order stays.
        for (qsizetype i = plan.desks.size() - 1; i >= 0; --i)
            add_desk(plan.desks[i]);
        rules_box->forbidden_pairs = plan.forbidden_pairs;
        rules_box->front_pupils = plan.front_pupils;
        rules_box->refresh();
        _fit_view();
        // Taken from the room after the desks were added, because the keys are the ids the desks
        // have just received. _may_close() compares against this to see whether the stored seating
        // would be replaced.
        kept_seating = drawn_seating(room_state());
        // The neighbours of the stored seating are those the next draw avoids while "Neue
        // Nachbarn" is ticked.
        previous_neighbours = neighbours_in(plan.desks);
        break;
    }
    case StoredPlan::State::Damaged: {
        QString text = QStringLiteral("Der gespeicherte Sitzplan der Klasse „%1“ konnte nicht gelesen werden. "
                                      "Der Editor beginnt mit einem leeren Raum.\n\n")
                           .arg(class_name);
        if (stored.kept_as.isEmpty()) {
            // It could not be moved aside: leave it alone for this opening.
            text += QStringLiteral("Damit die Datei erhalten bleibt, wird der Sitzplan diesmal nicht automatisch "
                                   "gespeichert.\n\nDatei:\n%1")
                        .arg(QDir::toNativeSeparators(stored_plan_path(class_name)));
        } else {
            text += QStringLiteral("Die Datei wurde aufbewahrt als:\n%1").arg(QDir::toNativeSeparators(stored.kept_as));
        }
        text += QStringLiteral("\n\nDetails:\n%1").arg(stored.details);
        // Shown once the editor is on screen.
        QTimer::singleShot(0, this, [this, text] {
            dialogs::warning(this, QStringLiteral("Gespeicherter Sitzplan nicht lesbar"), text);
        });
        // Returning here skips store_on_close, so closing does not write over the file that could
        // not be read. Where the file was moved aside, its place is free and the plan is stored as
        // usual.
        if (stored.kept_as.isEmpty()) {
            unkept_reason = QStringLiteral("Der gespeicherte Sitzplan konnte nicht gelesen werden und bleibt "
                                           "unverändert liegen.");
            return;
        }
        break;
    }
    }
    store_on_close = true;
}

// Asks before something is lost and returns whether the editor may close. A stored plan prompts
// only if it held drawn names and these now differ; moved desks or changed rules alone do not.
// done() ends the reveal beforehand, so the room compared is the final one.
bool SeatingCanvasDialog::_may_close()
{
    const RoomState state = room_state();
    if (store_on_close && !kept_seating.empty() && drawn_seating(state) != kept_seating) {
        const QString text =
            QStringLiteral("Beim Schließen wird die neue Sitzordnung für die Klasse „%1“ gespeichert. Die bisher "
                           "gespeicherte Sitzordnung (%2) geht dabei verloren.\n\nTrotzdem schließen?\n\nMit "
                           "„Nein“ bleibt der Editor offen; „Rückgängig“ holt die bisherige Sitzordnung zurück.")
                .arg(class_name, children_text(int(kept_seating.size())));
        // No is the preset answer in both questions, so a hasty Enter keeps the editor open.
        return dialogs::question(this, QStringLiteral("Sitzordnung ersetzen"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
    }
    if (!unkept_reason.isEmpty()) {
        SeatingPlan plan;
        plan.desks = state.desks;
        plan.forbidden_pairs = state.rules;
        plan.front_pupils = state.front;
        // Nothing will be stored, so the rules count as lost too. An empty room without rules
        // closes without a question.
        const QStringList lost = room_content_lines(plan, true);
        if (lost.isEmpty())
            return true;
        const QString text =
            QStringLiteral("Der Sitzplan der Klasse „%1“ wird nicht automatisch gespeichert.\n%2\n\nDas geht beim "
                           "Schließen verloren:\n%3\n\nTrotzdem schließen?\n\nMit „Nein“ bleibt der Editor offen, "
                           "und du kannst den Sitzplan mit „Sitzplan speichern…“ als Datei sichern.")
                .arg(class_name, unkept_reason, bullet_list(lost));
        return dialogs::question(this, QStringLiteral("Sitzplan geht verloren"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
    return true;
}

// Returning before QDialog::done() is what keeps the editor open. The order matters: the reveal
// ends first so that current_plan() holds every drawn name, then the teacher may refuse, and only
// then is the file written.
void SeatingCanvasDialog::done(int result)
{
    // Closing during the reveal keeps the whole draw.
    _complete_reveal_now();
    if (!_may_close())
        return;
    if (store_on_close) {
        QString error;
        // A failed write does not close the editor by itself. Unless the answer is Yes it stays
        // open with its history intact, so the plan can still be saved elsewhere.
        if (!store_class_plan(class_name, students, current_plan(), &error)) {
            print_error(error);
            const auto answer = dialogs::question(
                this, QStringLiteral("Sitzplan nicht gespeichert"),
                QStringLiteral("Der Sitzplan der Klasse „%1“ konnte nicht gespeichert werden:\n%2\n\n"
                               "Trotzdem schließen? Der Sitzplan ist dann beim nächsten Öffnen nicht mehr da.")
                    .arg(class_name, error),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    // The history belongs to this opening only.
    undo_stack->clear();
    QDialog::done(result);
}
