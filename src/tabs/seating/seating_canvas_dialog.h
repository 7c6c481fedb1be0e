#pragma once

#include "logic/file_manager.h"
#include "tabs/seating/desk_editor.h"
#include "tabs/seating/pupil_names.h"
#include "tabs/seating/room_drawing.h"
#include "tabs/seating/seat_assignment.h"
#include "tabs/seating/seating_plan.h"
#include "ui/absence_dialog.h"
#include "tabs/seating/seating_reveal.h"

#include <QDialog>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <optional>

class BlockedSeatsDialog;
class DeskItem;
class QAction;
class QCheckBox;
class QGraphicsScene;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QUndoStack;
class QVBoxLayout;
class RoomView;
class SeatRulesBox;

// The editor's size on a small screen (projectors, whiteboards): at most
// 95 % of the available width and 90 % of its height, centred in it. The
// maximum stays for the life of the editor.
struct ScreenFit
{
    QSize size;
    QSize minimum;
    QSize maximum;
    QPoint top_left;
};
ScreenFit fit_dialog_to_screen(const QSize &current, const QSize &minimum, const QRect &available);

inline constexpr const char *SEATING_LEGEND_TEXT =
    "<b>Legende:</b><br>"
    "• <span style='color:#0056D2;'>Blauer Tisch/Bereich</span>: fester Platz<br>"
    "• <span style='color:#b58800;'>Gelber Tisch/Bereich</span>: zufällig zugewiesener Platz<br>"
    "• <span style='color:#9c27b0;'>Lila Rahmen</span>: 2er-Tisch mit „Nebenplatz freilassen“<br>"
    "• <span style='color:#757575;'>Schraffierte Tischhälfte</span>: Platz bleibt dauerhaft frei "
    "(Option „[Platz dauerhaft frei lassen]“ im Doppelklick-Dialog)<br>"
    "• Balken „Tafel“: die Vorderseite des Raums<br>"
    "• <span style='color:#35524a;'>Grüner Strich über dem Tisch</span>: Vorne-Tisch<br>"
    "• Ein zu langer Name wird mit „…“ gekürzt; ganz steht er im Tooltip des Tisches.<br>"
    "• Regeln verhindern, dass zwei bestimmte Kinder nebeneinander sitzen.";

// The room as plain data, as one step of the undo history holds it: the
// desks in desk order with the editor's id for each, and the rules. Drawn
// names are those a running reveal will end with.
struct RoomState
{
    QList<int> ids;
    QList<Desk> desks;
    ForbiddenPairs rules;
    FrontPupils front;
    bool operator==(const RoomState &other) const = default;
};

// The names of the last draw as the room shows them: desk id and seat ->
// name; seats that are fixed or permanently free do not count.
using DrawnSeating = std::map<std::pair<int, int>, QString>;
DrawnSeating drawn_seating(const RoomState &state);

// What a step would lose, one line each ("14 Tische", "2 feste Plätze",
// "die gezogene Sitzordnung (25 Kinder)", "3 Regeln für
// Sitznachbarschaften", "1 Regel für Vorne-Plätze"); rules only when
// `with_rules`.
QStringList room_content_lines(const SeatingPlan &plan, bool with_rules);

// The visual seating-plan editor for one class: desks on a fixed room,
// fixed and free seats on the desks, forbidden neighbours in the rule box.
// The desks are the DeskItems of `scene`; their order is the scene's
// descending stacking order, i.e. the desk added last comes first.
class SeatingCanvasDialog : public QDialog, public DeskEditor
{
    Q_OBJECT
public:
    SeatingCanvasDialog(const QString &class_name, const StudentList &students, StudentFormatter formatter,
                        QWidget *parent = nullptr);

    QString class_name;
    StudentList students;
    StudentFormatter format_student;
    // Display name -> pupil; of two pupils with one name the later wins.
    QMap<QString, Student> name_to_student;
    // The pupils' names now, and every name they went by in another display mode.
    PupilNames pupil_names;

    QGraphicsScene *scene = nullptr;
    RoomView *view = nullptr;
    QLabel *info_label = nullptr;
    QPushButton *btn_legend = nullptr;
    // The rules area: the choosers, the rule list, and the rules themselves.
    SeatRulesBox *rules_box = nullptr;
    QLabel *hint_label = nullptr;
    // Holds the view and the rule box; scrolls only on short screens.
    QScrollArea *middle_area = nullptr;
    QPushButton *btn_add_single = nullptr;
    QPushButton *btn_add_double = nullptr;
    QPushButton *btn_rotate_left = nullptr;
    QPushButton *btn_rotate_right = nullptr;
    QPushButton *btn_assign = nullptr;
    // "Neue Nachbarn": the draw keeps apart who sat side by side in the
    // seating this class kept from its last draw. Remembered per class.
    QCheckBox *chk_new_neighbours = nullptr;
    // "Vollbild" (F11): the room for the class, on the projector.
    QPushButton *btn_fullscreen = nullptr;
    QPushButton *btn_close = nullptr;
    QPushButton *btn_more = nullptr;
    QMenu *more_menu = nullptr;
    QAction *act_delete_selected = nullptr;
    QAction *act_clear_all = nullptr;
    QAction *act_save = nullptr;
    QAction *act_load = nullptr;
    QAction *act_print = nullptr;
    // "Abwesend …": the same dialog as on the other tabs.
    QAction *act_absent = nullptr;
    // "Rückgängig" (Ctrl+Z) and "Wiederholen" (Ctrl+Shift+Z) over the steps of
    // this opening; the history ends with the editor.
    QAction *act_undo = nullptr;
    QAction *act_redo = nullptr;
    QUndoStack *undo_stack = nullptr;
    static constexpr int UNDO_STEPS = 100;

    // How the editor's own modal dialogs run; tests replace these so that
    // no nested event loop is needed. The free-seat runner returns the
    // dialog result.
    std::function<void(QDialog &)> legend_runner;
    std::function<int(BlockedSeatsDialog &)> blocked_seats_runner;
    AbsenceDialogRunner absence_dialog_runner = run_absence_dialog;

    // Where the random seating gets its generator: a new one per draw,
    // seeded from the operating system. Tests give a fixed seed.
    std::function<SeatingRng()> make_generator;
    // How the reveal waits: runs `step` after `delay_ms` unless the editor
    // is gone by then. Tests drive a clock of their own.
    std::function<void(int delay_ms, std::function<void()> step)> schedule;

    // True from the click on "Zufällig zuweisen" until the reveal has ended
    // and its report is closed; further clicks are ignored meanwhile.
    bool _assign_in_progress = false;
    // The next name of the reveal.
    int _assign_step_index = 0;

    // The reveal of the last draw; its timeline holds the times.
    SeatingReveal *reveal_timeline = nullptr;

    // How the room looks now, for a presentation of it: the blink stage and
    // the glow of a running reveal (0 and off otherwise).
    int shown_blink_stage() const;
    bool shown_glow() const;

    // The desks in desk order (the desk added last first).
    QList<DeskItem *> desk_items() const;
    // Desks (in desk order, with position and rotation) and rules as plain data.
    SeatingPlan current_plan() const;
    // Puts a desk made from plain data into the room, at its own position.
    DeskItem *add_desk(const Desk &desk);

    // The room as the undo history holds it.
    RoomState room_state() const;
    // Makes the room what `state` holds: desks kept, changed, brought back
    // or removed by their ids, in the state's order; names in the current
    // display mode. Not a step of its own.
    void apply_room_state(const RoomState &state);
    // Runs `change` as one step of the undo history, named `step`; a change
    // that changed nothing is no step.
    void record_change(const QString &step, const std::function<void()> &change) override;
    // "Tisch entfernen" from a desk's menu.
    void remove_desk(int desk_id);
    void remove_desk_later(int desk_id) override;

    // Follows a change of the display mode: every name in the room, in the
    // rules and in the choosers becomes the pupil's name in the new mode.
    // Runs when the editor becomes active and before anything uses names.
    void refresh_display_names();

    // The plan-file document of the editor (no drawn names).
    ordered_json _export_layout_to_dict() const;
    // Replaces desks and rules by those of a sound plan; the desks are
    // added in the given order, so the last one comes first afterwards.
    void _load_layout_from_data(const SeatingPlan &plan);

    // Brings back the plan this class had when its editor last closed,
    // and from now on stores the plan whenever the editor closes.
    void keep_plan_for_class();
    // Stores the plan at every close (set by keep_plan_for_class).
    bool store_on_close = false;

    // Why the plan of this class is not kept when the editor closes (its
    // name cannot be a file name, or a damaged stored plan could not be set
    // aside); empty when it is kept or the editor keeps nothing.
    QString unkept_reason;
    // The drawn seating as stored for the class when the editor opened.
    DrawnSeating kept_seating;
    // Who sat side by side in that seating: what "Neue Nachbarn" avoids.
    ForbiddenPairs previous_neighbours;

    void done(int result) override;

signals:
    // Anything in the room looks different: desks, names, a reveal's step.
    void room_shown_changed();
    // "Zufällig zuweisen" starts a reveal.
    void reveal_started(SeatingReveal *reveal);

public slots:
    void undo();
    void redo();
    void show_legend_dialog();
    void add_single_desk();
    void add_double_desk();
    void rotate_left();
    void rotate_right();
    void delete_selected_desks();
    void _clear_all_desks();

    // The fixed-seat dialog sequence for one desk, one question per seat.
    void edit_fixed_seats_for_desk(DeskItem *desk) override;
    void edit_fixed_for_desk(DeskItem *desk);
    void edit_blocked_seats_for_desk(DeskItem *desk) override;

    // Fits the room into the view, and the names on the desks to the zoom.
    void _fit_view();
    // Gives every name in the room one size, the largest that the names
    // allow at this zoom. Runs once the current event is handled after any
    // desk's names changed, or at once when called.
    void refit_labels();
    void _labels_changed() override;
    void _adjust_size_to_screen();

    // "Zufällig zuweisen": draws and starts the reveal.
    void assign_random();
    // "Sitzplan speichern…", "Sitzplan laden…", "Sitzplan als PDF speichern…".
    void save_plan();
    void load_plan();
    void print_plan();
    // "Abwesend …": who is absent today in this class.
    void edit_absent();

protected:
    bool event(QEvent *event) override;

private:
    struct Reveal
    {
        QList<DeskItem *> desks; // null once a desk has been removed
        QList<RevealStep> steps;
        QStringList unseated;
        QString details;
        QString neighbours; // previous neighbours side by side again
    };

    bool _save_plan_impl(QString *error);
    bool _load_plan_impl(QString *error);
    void _start_assign_animation(const QList<DeskItem *> &desks, const SeatingDraw &draw);
    void _show_assign_step(int index);
    void _finish_assignment();
    // Shows every name still to come at once and ends the reveal quietly.
    void _complete_reveal_now();
    void _show_restore_warning(const QString &text);
    // "Klasse: 7b – 24 Schüler:innen (2 abwesend)".
    void _refresh_info_label();
    // The display names of the pupils to seat: with absent pupils today,
    // after asking whether they get a place too. Nothing when the teacher
    // cancels.
    std::optional<QStringList> _pupils_to_seat(const QList<Desk> &desks);

    QPointF _default_pos() const;
    void _add_new_desk(Desk desk);
    void _rotate_selected(qreal degrees);
    void _remove_desk(DeskItem *desk);
    DeskItem *_add_desk_item(const Desk &desk, int desk_id);
    // Asks before closing would lose something; false keeps the editor open.
    bool _may_close();

    Reveal reveal_;
    int next_desk_id_ = 1;
    // The smallest name size for the zoom the room is shown at.
    qreal label_minimum_ = LABEL_MIN_PIXELS;
    bool refit_pending_ = false;
    bool refitting_ = false;
    // The room when a mouse drag began, to record the move as one step.
    std::optional<RoomState> drag_start_;
};
