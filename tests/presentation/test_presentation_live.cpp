// The presentations in the program, with a laptop screen and a projector:
// "Vollbild" on the tool tabs opens the tool's presentation, which follows
// every new draw, group build and duty run as it happens, shows a calm hint
// while there is no result, takes Space and Enter for the next pupil, and
// closes with the main window.

#include "logic/file_manager.h"
#include "main_window/main_window.h"
#include "offscreen_screens.h"
#include "presentation/draw_presentation.h"
#include "presentation/duties_presentation.h"
#include "presentation/groups_presentation.h"
#include "presentation/presenter.h"
#include "presentation/seating_presentation.h"
#include "scripted_dialogs.h"
#include "tabs/dienste/tab_dienste.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/tab_random.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/tab_seating.h"
#include "test_clock.h"
#include "test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

MainWindowOptions offline()
{
    MainWindowOptions options;
    options.check_for_updates = false;
    return options;
}

const StudentList CLASS_4B{Student("Mia", "Fuchs"), Student("Ben", "Adler"), Student("Zeynep", "Öztürk"),
                           Student("Paul", "Meier"), Student("Lina", "Kurz"), Student("Noah", "Wolf")};

// A main window on the saved classes "4b" and "5a", shown.
struct Program
{
    TempBase base;
    ScriptedDialogs dialogs;
    std::optional<MainWindow> window;

    Program()
    {
        save_class(QStringLiteral("4b"), CLASS_4B, nullptr);
        save_class(QStringLiteral("5a"), {Student("Ida", "Berg"), Student("Tom", "Abel")}, nullptr);
        window.emplace(QStringLiteral("1.7.0"), offline());
        window->show();
        if (!QTest::qWaitForWindowExposed(&*window))
            qFatal("main window not shown");
    }
    ~Program()
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T> T *presentation() const { return qobject_cast<T *>(window->presenter->window()); }
};

QStringList column(const QTableWidget *table, int col)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, col) ? table->item(row, col)->text() : QString());
    return texts;
}

} // namespace

class TestPresentationLive : public QObject
{
    Q_OBJECT

private slots:
    // The draw: the hint, then the flicker in step with the dialog, the
    // drawn name and the counter; a new draw without reopening.
    void draw_follows_the_reveal_and_the_result()
    {
        Program program;
        TabRandom *tab = program.window->tab_random;
        QCOMPARE(tab->btn_fullscreen->text(), QStringLiteral("Vollbild"));
        QCOMPARE(tab->btn_fullscreen->shortcut(), QKeySequence(Qt::Key_F11));
        tab->btn_fullscreen->click();
        auto *shown = program.presentation<DrawPresentation>();
        QVERIFY(shown);
        QVERIFY(tab->btn_fullscreen->isChecked());
        QCOMPARE(shown->heading(), QStringLiteral("Zufallsauswahl · 4b"));
        QVERIFY(shown->shown_name().isEmpty()); // "Noch kein Kind gezogen."
        QCOMPARE(shown->counter(), QStringLiteral("Heute gezogen: 0 Kinder"));

        int steps_seen = 0;
        tab->animation_runner = [&](DrawAnimationDialog &dialog) {
            for (int step = 1; step <= 25; ++step) {
                dialog.reveal->tick();
                QCOMPARE(shown->shown_name(), dialog.name_label->text());
                QCOMPARE(shown->is_flickering(), step < 25);
                ++steps_seen;
            }
        };
        tab->draw_student();
        QCOMPARE(steps_seen, 25);
        const QString drawn = tab->history_list->item(0)->text();
        QCOMPARE(shown->shown_name(), drawn);
        QVERIFY(!shown->is_flickering());
        QCOMPARE(shown->counter(), QStringLiteral("Heute gezogen: 1 Kind"));

        tab->draw_student();
        QCOMPARE(shown->counter(), QStringLiteral("Heute gezogen: 2 Kinder"));
        QCOMPARE(shown->shown_name(), tab->history_list->item(1)->text());

        // Another class: no draw yet, and the heading follows.
        tab->class_combo->setCurrentText(QStringLiteral("5a"));
        QVERIFY(shown->shown_name().isEmpty());
        QCOMPARE(shown->counter(), QStringLiteral("Heute gezogen: 0 Kinder"));
        QCOMPARE(shown->heading(), QStringLiteral("Zufallsauswahl · 5a"));

        // The same button closes it again.
        QPointer<DrawPresentation> open = shown;
        tab->btn_fullscreen->click();
        QTRY_VERIFY(open.isNull());
        QVERIFY(!tab->btn_fullscreen->isChecked());
        QVERIFY(program.dialogs.problems().isEmpty());
    }

    // Space or Enter on the presentation: a draw when none runs; "Noch ein
    // Kind" on the running dialog once its name shows, nothing before. The
    // dialog runs for real, so a dialog that blocked the presentation's keys
    // would let nothing through.
    void space_and_enter_draw_the_next_pupil()
    {
        Program program;
        TabRandom *tab = program.window->tab_random;
        tab->btn_fullscreen->click();
        auto *shown = program.presentation<DrawPresentation>();
        QVERIFY(shown);

        QStringList actions;
        int runs = 0;
        tab->animation_runner = [&](DrawAnimationDialog &dialog) {
            ++runs;
            QTimer::singleShot(0, &dialog, [&dialog, shown, runs] {
                // Through the window system, as a real key press: a window
                // blocked by a modal dialog would not get it.
                QTest::keyClick(shown->windowHandle(), Qt::Key_Space); // before the reveal: nothing
                for (int step = 1; step <= 25; ++step)
                    dialog.reveal->tick();
                if (runs == 1)
                    QTest::keyClick(shown->windowHandle(), Qt::Key_Return); // "Noch ein Kind"
            });
            // Ends the dialog if the keys did not reach it.
            QTimer::singleShot(3000, &dialog, [&dialog] { dialog.reject(); });
            dialog.exec();
            actions << dialog.result_action;
        };

        QTest::keyClick(shown->windowHandle(), Qt::Key_Space); // no draw runs: a new one
        QTRY_COMPARE(runs, 2);
        QCOMPARE(actions, (QStringList{QStringLiteral("next"), QStringLiteral("stop")}));
        QTRY_COMPARE(tab->draw_count, 2);
        QCOMPARE(shown->counter(), QStringLiteral("Heute gezogen: 2 Kinder"));
        QVERIFY(program.dialogs.problems().isEmpty());
    }

    void groups_follow_each_build()
    {
        Program program;
        TabGroups *tab = program.window->tab_groups;
        program.window->tabs->setCurrentWidget(tab);
        tab->btn_fullscreen->click();
        auto *shown = program.presentation<GroupsPresentation>();
        QVERIFY(shown);
        QCOMPARE(shown->heading(), QStringLiteral("Gruppen · 4b"));
        QVERIFY(shown->groups().isEmpty()); // "Noch keine Gruppen gebildet."

        tab->group_size_combo->setCurrentText(QStringLiteral("2"));
        tab->group_names_input->setText(QStringLiteral("Füchse, Eulen"));
        tab->btn_build->click();
        QCOMPARE(shown->groups().size(), 3);
        QStringList headings, members;
        for (const BoardGroup &group : shown->groups()) {
            headings << group.heading;
            members << group.names;
        }
        QCOMPARE(headings, (QStringList{"Füchse", "Eulen", "Gruppe 3"}));
        QStringList listed; // the result list's members, in order
        for (int row = 0; row < tab->groups_list->count(); ++row) {
            const QString entry = tab->groups_list->item(row)->text();
            if (entry.startsWith(QStringLiteral("  - ")))
                listed << entry.mid(4);
        }
        QCOMPARE(members, listed);
        QCOMPARE(shown->board().cards.size(), 3);

        // Space on the presentation builds anew, as "Gruppen bilden".
        QSignalSpy builds(tab, &TabGroups::shown_groups_changed);
        QTest::keyClick(shown->windowHandle(), Qt::Key_Space);
        QTRY_COMPARE(builds.size(), 1);
        QCOMPARE(shown->groups().size(), 3);

        // A new build replaces the cards; a class change empties them.
        tab->mode_combo->setCurrentIndex(1);
        tab->group_count_combo->setCurrentText(QStringLiteral("2"));
        tab->btn_build->click();
        QCOMPARE(shown->groups().size(), 2);
        tab->class_combo->setCurrentText(QStringLiteral("5a"));
        QVERIFY(shown->groups().isEmpty());
        QCOMPARE(shown->heading(), QStringLiteral("Gruppen · 5a"));
        QVERIFY(program.dialogs.problems().isEmpty());
    }

    void duties_follow_each_run()
    {
        Program program;
        TabDienste *tab = program.window->tab_dienste;
        program.window->tabs->setCurrentWidget(tab);
        tab->btn_fullscreen->click();
        auto *shown = program.presentation<DutiesPresentation>();
        QVERIFY(shown);
        QCOMPARE(shown->heading(), QStringLiteral("Klassendienste · 4b"));
        QVERIFY(shown->duties().isEmpty()); // "Noch keine Dienste verteilt."

        tab->btn_zuweisen->click();
        QTRY_COMPARE(shown->duties().size(), 3); // six pupils: three duties of two
        const QStringList pupils = column(tab->tbl_dienste, TabDienste::COL_PUPILS);
        const QStringList duties = column(tab->tbl_dienste, TabDienste::COL_NAME);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(shown->duties().at(i).duty, duties.at(i));
            QCOMPARE(shown->duties().at(i).pupils, pupils.at(i));
            QVERIFY(shown->duties().at(i).pupils.contains(QStringLiteral(" und ")));
        }

        // A duty renamed in the table shows under its new name at once.
        tab->tbl_dienste->item(0, TabDienste::COL_NAME)->setText(QStringLiteral("Blumen gießen"));
        QTRY_COMPARE(shown->duties().first().duty, QStringLiteral("Blumen gießen"));
        program.dialogs.queue_button(QMessageBox::Yes);
        tab->btn_bereinigen->click();
        QTRY_VERIFY(shown->duties().isEmpty());
        QVERIFY(program.dialogs.problems().isEmpty());
    }

    // The seating: "Vollbild" in the editor shows its room; the reveal of
    // "Zufällig zuweisen" plays there step by step, as in the editor; the
    // presentation closes with the editor.
    void seating_follows_the_editor_and_its_reveal()
    {
        Program program;
        TestClock clock;
        const auto advance_to = [&](int time) {
            clock.advance_to(time);
            QCoreApplication::processEvents(); // the room tells of its change once the event is done
        };
        QPointer<SeatingPresentation> shown;
        program.window->tab_seating->canvas_runner = [&](SeatingCanvasDialog &editor) {
            QCOMPARE(editor.windowModality(), Qt::WindowModal);
            editor.schedule = clock.schedule();
            editor.make_generator = [] { return SeatingRng(7); };
            QCOMPARE(editor.btn_fullscreen->text(), QStringLiteral("Vollbild"));
            editor.btn_fullscreen->click();
            shown = program.presentation<SeatingPresentation>();
            QVERIFY(shown);
            QCOMPARE(shown->heading(), QStringLiteral("Sitzplan · 4b"));
            QVERIFY(shown->desks().isEmpty()); // "Noch keine Tische im Raum."

            for (int i = 0; i < 3; ++i)
                editor.add_double_desk();
            QTRY_COMPARE(shown->desks().size(), 3);
            QCOMPARE(shown->desks(), editor.current_plan().desks);

            editor.assign_random();
            QCoreApplication::processEvents();
            QCOMPARE(shown->blink_stage(), 1);
            for (const auto &[time, stage] : {std::pair{120, 2}, std::pair{240, 3}, std::pair{360, 0}}) {
                advance_to(time);
                QCOMPARE(shown->blink_stage(), stage);
            }
            // Names appear one by one, in step with the editor.
            int names_before = -1;
            for (int time = 360; time <= 360 + 80 * 6; time += 80) {
                advance_to(time);
                QCOMPARE(shown->desks(), editor.current_plan().desks);
                int names = 0;
                for (const Desk &desk : shown->desks())
                    for (const Seat &seat : desk.seats)
                        names += !seat.assigned_name.isEmpty();
                QVERIFY(names > names_before || names == 6);
                names_before = names;
            }
            QCOMPARE(names_before, 6);
            QVERIFY(shown->glow());
            advance_to(5000);
            QVERIFY(!shown->glow());
            QCOMPARE(shown->board().desks.size(), 3);

            // Space on the presentation: "Zufällig zuweisen" again.
            QSignalSpy reveals(&editor, &SeatingCanvasDialog::reveal_started);
            QTest::keyClick(shown->windowHandle(), Qt::Key_Space);
            QTRY_COMPARE(reveals.size(), 1);
            QCOMPARE(shown->blink_stage(), 1);
            advance_to(10000);
            editor.accept();
        };
        program.window->tabs->setCurrentWidget(program.window->tab_seating);
        program.window->tab_seating->btn_open_canvas->click();
        QTRY_VERIFY(shown.isNull());
        QVERIFY2(program.dialogs.problems().isEmpty(), qPrintable(program.dialogs.problems()));
    }

    // One presentation at a time: another tool's button replaces it.
    void another_tool_replaces_the_presentation()
    {
        Program program;
        TabRandom *random = program.window->tab_random;
        TabGroups *groups = program.window->tab_groups;
        random->btn_fullscreen->click();
        QPointer<DrawPresentation> draw = program.presentation<DrawPresentation>();
        QVERIFY(draw);
        program.window->tabs->setCurrentWidget(groups);
        groups->btn_fullscreen->click();
        QTRY_VERIFY(draw.isNull());
        QVERIFY(!random->btn_fullscreen->isChecked());
        QVERIFY(groups->btn_fullscreen->isChecked());
        QVERIFY(program.presentation<GroupsPresentation>());
    }

    // F11 on the tab opens it, F11 on the presentation closes it.
    void f11_opens_and_closes()
    {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(&*program.window));
        QTest::keyClick(&*program.window, Qt::Key_F11);
        QTRY_VERIFY(program.presentation<DrawPresentation>()); // the button's click comes a moment later
        QPointer<DrawPresentation> shown = program.presentation<DrawPresentation>();
        QTest::keyClick(shown, Qt::Key_F11);
        QTRY_VERIFY(shown.isNull());
        QVERIFY(!program.window->tab_random->btn_fullscreen->isChecked());
    }

    // Closing the main window closes the presentation, so the program ends.
    void closing_the_main_window_closes_it()
    {
        Program program;
        program.window->tab_random->btn_fullscreen->click();
        QPointer<DrawPresentation> shown = program.presentation<DrawPresentation>();
        QVERIFY(shown);
        QVERIFY(!shown->testAttribute(Qt::WA_QuitOnClose));
        program.window->close();
        QTRY_VERIFY(shown.isNull());
    }
};

int main(int argc, char **argv)
{
    use_offscreen_screens({{"Laptop", LAPTOP_SCREEN}, {"Beamer", PROJECTOR_SCREEN}});
    QApplication app(argc, argv);
    TestPresentationLive test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_presentation_live.moc"
