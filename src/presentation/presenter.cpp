/*
 * Opens one presentation at a time and keeps it fed by the tool whose button was pressed. A click
 * leads to toggle(), which closes what is open and calls the tool's builder. The builder creates
 * the window, fills it once and connects its refresh to the tool's change signal, with the window
 * or a timer it owns as receiver, so the updates end with the window. window_ and button_ hold
 * what is open and are cleared when closed() arrives.
 */
#include "presentation/presenter.h"

#include "presentation/draw_presentation.h"
#include "presentation/duties_presentation.h"
#include "presentation/groups_presentation.h"
#include "presentation/seating_presentation.h"
#include "tabs/dienste/tab_dienste.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/random/tab_random.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/tab_seating.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

QString presentation_heading(const QString &tool, const std::optional<QString> &class_name)
{
    // "Gruppen" with class "5b" gives "Gruppen · 5b"; a missing or empty class leaves no dangling
    // separator.
    if (!class_name || class_name->isEmpty())
        return tool;
    return tool + QStringLiteral(" · ") + *class_name;
}

Presenter::Presenter(QWidget *main_window)
    : QObject(main_window)
    , main_window_(main_window)
{}

PresentationWindow *Presenter::window() const { return window_; }

void Presenter::close_presentation()
{
    // The closed() handler set up in toggle() runs inside this call, so window_ is already null
    // when it returns.
    if (window_)
        window_->close();
}

void Presenter::toggle(QPushButton *button, const std::function<PresentationWindow *()> &make)
{
    // Has to be read before closing, which clears both window_ and button_. Without it a second
    // press would open the presentation again.
    const bool same = window_ && button_ == button;
    close_presentation();
    if (same)
        return;
    // The builders create the window without a parent; it deletes itself on closing, which is why
    // window_ is a QPointer.
    PresentationWindow *window = make();
    window_ = window;
    button_ = button;
    if (button) {
        // setChecked() would emit toggled(); blocking it keeps this a mere change of the button's
        // look.
        const QSignalBlocker quiet(button);
        button->setChecked(true);
    }
    connect(window, &PresentationWindow::closed, this, [this, window, button] {
        if (button) {
            const QSignalBlocker quiet(button);
            button->setChecked(false);
        }
        // A window that has since been replaced must not wipe the entry of its successor.
        if (window_ == window) {
            window_ = nullptr;
            button_ = nullptr;
        }
    });
    // Comes after the connection above, because present() closes the window at once if there is no
    // screen, and the button must then be released too.
    window->present(main_window_);
}

void Presenter::attach(TabRandom *tab)
{
    connect(tab->btn_fullscreen, &QPushButton::clicked, this, [this, tab] {
        toggle(tab->btn_fullscreen, [tab] {
            auto *window = new DrawPresentation;
            const auto refresh = [window, tab] {
                window->set_heading(presentation_heading(QStringLiteral("Zufallsauswahl"), tab->current_class));
                const DrawShown shown = tab->shown_draw();
                window->show_draw(shown.name, shown.counter);
            };
            // The signal below reports later changes only, so the first content is fetched by
            // hand.
            refresh();
            connect(tab, &TabRandom::shown_draw_changed, window, refresh);
            connect(tab, &TabRandom::reveal_started, window, &DrawPresentation::follow);
            connect(window, &PresentationWindow::advance_requested, tab, &TabRandom::next_from_presentation);
            // Over the main window the presentation is the reveal; beside it
            // the dialog on the teacher's screen runs as ever.
            tab->reveal_shown_elsewhere = [shown = QPointer<DrawPresentation>(window)] {
                // The tab keeps this callback after the window is gone; the QPointer is null by
                // then and the answer becomes false.
                return shown && shown->isVisible() && shown->shares_screen_with_main_window();
            };
            return window;
        });
    });
}

void Presenter::attach(TabGroups *tab)
{
    connect(tab->btn_fullscreen, &QPushButton::clicked, this, [this, tab] {
        toggle(tab->btn_fullscreen, [tab] {
            auto *window = new GroupsPresentation;
            // Rebuilds the whole list from the tab on every change, in the tab's order, so the
            // window needs no knowledge of what changed.
            const auto refresh = [window, tab] {
                window->set_heading(presentation_heading(QStringLiteral("Gruppen"), tab->current_class));
                QList<BoardGroup> groups;
                for (const NamedGroup &group : tab->shown_groups)
                    groups.append({group.header, group.members});
                window->show_groups(groups);
            };
            refresh();
            connect(tab, &TabGroups::shown_groups_changed, window, refresh);
            // Space or Enter: new groups, as "Gruppen bilden" (once the key is handled).
            connect(window, &PresentationWindow::advance_requested, tab, &TabGroups::build_groups,
                    Qt::QueuedConnection);
            return window;
        });
    });
}

void Presenter::attach(TabDienste *tab)
{
    connect(tab->btn_fullscreen, &QPushButton::clicked, this, [this, tab] {
        toggle(tab->btn_fullscreen, [tab] {
            auto *window = new DutiesPresentation;
            const auto refresh = [window, tab] {
                window->set_heading(presentation_heading(QStringLiteral("Klassendienste"), tab->current_class));
                // Only what the class has to do: duties that have pupils.
                QList<BoardDuty> duties;
                for (const auto &[duty, pupils] : tab->get_current_dienstplan()) {
                    if (!duty.isEmpty() && !pupils.isEmpty())
                        duties.append({duty, pupils});
                }
                window->show_duties(duties);
            };
            refresh();
            // A run changes many cells at once: the board follows once they are done.
            auto *pending = new QTimer(window);
            // With an interval of 0 the timer fires when control is back in the event loop, and
            // each start() before that merely restarts it. Thirty cells changed in one go thus
            // cause one refresh, not thirty.
            pending->setSingleShot(true);
            pending->setInterval(0);
            connect(pending, &QTimer::timeout, window, refresh);
            // start() also exists with an interval as argument; qOverload<>() picks the one
            // without.
            connect(tab, &TabDienste::duty_plan_changed, pending, qOverload<>(&QTimer::start));
            return window;
        });
    });
}

void Presenter::attach(SeatingTab *tab)
{
    // The button belongs to the editor, not to the tab, so it is connected anew for each editor
    // that opens.
    connect(tab, &SeatingTab::editor_opened, this, [this](SeatingCanvasDialog *editor) {
        connect(editor->btn_fullscreen, &QPushButton::clicked, this, [this, editor] {
            toggle(editor->btn_fullscreen, [editor] {
                auto *window = new SeatingPresentation;
                window->set_heading(presentation_heading(QStringLiteral("Sitzplan"), editor->class_name));
                const auto refresh = [window, editor] {
                    // The first list holds the desks to draw, the second the desks whose names set
                    // the text size.
                    window->show_room(editor->current_plan().desks, editor->room_state().desks,
                                      editor->shown_blink_stage(), editor->shown_glow());
                };
                refresh();
                connect(editor, &SeatingCanvasDialog::room_shown_changed, window, refresh);
                // Space or Enter: "Zufällig zuweisen"; the editor undoes it as any step.
                connect(window, &PresentationWindow::advance_requested, editor, &SeatingCanvasDialog::assign_random,
                        Qt::QueuedConnection);
                // Without its editor there is no room to show.
                connect(editor, &QDialog::finished, window, &QWidget::close);
                connect(editor, &QObject::destroyed, window, &QWidget::close);
                return window;
            });
        });
    });
}
