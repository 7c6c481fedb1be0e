/*
 * Drives the seating editor through whole draws: it clicks the assign button, moves a fake clock
 * and checks which names, blink stages, glows and message boxes have appeared by then. Editor ties
 * the dialog to that clock, to a seeded random generator and to scripted answers for the boxes. A
 * test sets up desks and rules, queues the answers it will need, clicks, and then advances the
 * time, in that order. Two tests near the end use real timers instead, to cover deleting the
 * dialog mid-reveal and an ordinary run.
 */
#include "logic/absence_store.h"
#include "scripted_dialogs.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/seating_plan_file.h"
#include "test_clock.h"
#include "test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

namespace {

// Pupils get a first name only, which is also the name the editors in these tests display, so the
// expected texts can use it directly.
StudentList pupils(std::initializer_list<const char *> names)
{
    StudentList out;
    for (const char *name : names)
        out << Student(QString::fromUtf8(name), QString());
    return out;
}

// One dialog with everything it depends on replaced. The lambda set in the constructor holds the
// address of this object, so an Editor has to stay where it was built.
struct Editor
{
    explicit Editor(const StudentList &students, quint64 seed = 1)
        : dialog(QStringLiteral("7b"), students, [](const Student &s) { return s.firstname(); })
    {
        // The generator is requested once per draw, which makes draws a count of the draws that
        // really started. With the default seed 1 the first draw uses 2 and the second 3, so draws
        // differ from each other but repeat from run to run.
        dialog.make_generator = [this, seed] {
            ++draws;
            return SeatingRng(seed + draws);
        };
        // From here on the steps of a reveal wait in the test clock and run only when a test
        // advances it.
        dialog.schedule = clock.schedule();
    }
    // This only warns, since a destructor cannot fail the test properly; tests that care use
    // CHECK_SCRIPT before they end.
    ~Editor()
    {
        const QString problems = scripted.problems();
        if (!problems.isEmpty())
            qWarning("dialog script problems: %s", qPrintable(problems));
    }

    // Adds a double desk, its seats fixed to the given names or left open when these are empty.
    // The position is derived from the number of desks so far, so each new desk gets the next
    // default place.
    DeskItem *twin(const QString &left = {}, const QString &right = {})
    {
        Desk desk = make_double_desk();
        desk.seats[0].fixed_name = left;
        desk.seats[1].fixed_name = right;
        desk.pos = default_desk_position(int(dialog.desk_items().size()));
        return dialog.add_desk(desk);
    }

    // Every name the desks show, in desk order.
    QStringList labels() const
    {
        QStringList out;
        for (const DeskItem *desk : dialog.desk_items())
            out << desk->label();
        return out;
    }

    // Counts names that came from a draw. Fixed pupils are kept in another field and are not
    // included.
    int drawn_names() const
    {
        int count = 0;
        for (const DeskItem *desk : dialog.desk_items()) {
            for (const Seat &seat : desk->seats())
                count += !seat.assigned_name.isEmpty();
        }
        return count;
    }

    // The blink stage of each desk, in desk order; 0 means that the desk is not blinking.
    QList<int> stages() const
    {
        QList<int> out;
        for (const DeskItem *desk : dialog.desk_items())
            out << desk->blink_stage();
        return out;
    }

    // Counts desks, not seats: a double desk with two new names is one.
    int glowing() const
    {
        const QList<DeskItem *> desks = dialog.desk_items();
        return int(std::count_if(desks.begin(), desks.end(), [](const DeskItem *d) { return d->glow_active(); }));
    }

    // The order of these members matters: the scripted boxes are in place before the dialog is
    // built and are destroyed after it.
    ScriptedDialogs scripted;
    SeatingCanvasDialog dialog;
    TestClock clock;
    int draws = 0;
};

// A macro rather than a function, because QVERIFY2 returns from the function it stands in and has
// to end the test itself.
#define CHECK_SCRIPT(scripted) QVERIFY2((scripted).problems().isEmpty(), qPrintable((scripted).problems()))

} // namespace

// Times given to advance_to are points on the clock, not durations, so a later draw in the same
// test needs larger numbers than the one before.
class TestSeatingCanvasAssign : public QObject
{
    Q_OBJECT

private slots:
    void reveal_timeline()
    {
        // Five drawn seats: names at 360, 440, 520, 600, 680 ms, glow from
        // 760 to 1080 ms.
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora", "Emil"}));
        // Three double desks have six seats for five pupils, so one seat stays empty and nobody is
        // left out.
        for (int d = 0; d < 3; ++d)
            editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        d.btn_assign->click();
        QVERIFY(d._assign_in_progress);
        QCOMPARE(editor.stages(), (QList<int>{1, 1, 1}));
        // Three blink stages of 120 ms each. The list checks the last millisecond of a stage and
        // the first of the next: stage 1 until 119, 2 from 120, 3 from 240, and none from 360,
        // when the first name appears.
        const QList<std::pair<int, QList<int>>> blink{{119, {1, 1, 1}}, {120, {2, 2, 2}}, {239, {2, 2, 2}},
                                                      {240, {3, 3, 3}}, {359, {3, 3, 3}}, {360, {0, 0, 0}}};
        for (const auto &[time, stages] : blink) {
            editor.clock.advance_to(time);
            QCOMPARE(editor.stages(), stages);
        }
        // Name number n is due at 360 + 80 * (n - 1) ms, so the fifth comes at 360 + 320 = 680.
        const QList<std::pair<int, int>> names{{360, 1}, {439, 1}, {440, 2}, {520, 3}, {600, 4}, {679, 4}, {680, 5}};
        for (const auto &[time, count] : names) {
            editor.clock.advance_to(time);
            QCOMPARE(editor.drawn_names(), count);
        }
        // The glow starts one step of 80 ms after the last name, 680 + 80 = 760, and lasts 320 ms.
        editor.clock.advance_to(759);
        QCOMPARE(editor.glowing(), 0);
        QVERIFY(d._assign_in_progress);
        editor.clock.advance_to(760);
        QCOMPARE(editor.glowing(), 3);
        // The draw counts as finished when the glow begins, not when it ends.
        QVERIFY(!d._assign_in_progress);
        editor.clock.advance_to(1079);
        QCOMPARE(editor.glowing(), 3);
        editor.clock.advance_to(1080);
        QCOMPARE(editor.glowing(), 0);
        // Nothing may be left waiting in the clock once the glow is off.
        QCOMPARE(editor.clock.pending(), 0);
        QVERIFY(editor.scripted.messages.isEmpty());
        CHECK_SCRIPT(editor.scripted);
    }

    void names_appear_in_desk_order()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora"}));
        editor.twin();
        editor.twin();
        editor.dialog.btn_assign->click();
        QList<DeskItem *> desks = editor.dialog.desk_items();
        // Each entry is a time and the desk and seat due then: left before right, and the first
        // desk complete before the second begins.
        const QList<std::pair<int, SeatRef>> order{{360, {0, 0}}, {440, {0, 1}}, {520, {1, 0}}, {600, {1, 1}}};
        for (const auto &[time, seat] : order) {
            editor.clock.advance_to(time);
            QVERIFY(!desks[seat.desk]->assigned_name(seat.seat).isEmpty());
            // When the left seat has just been filled the right one must still be empty, which
            // shows that the names come singly and not desk by desk.
            if (seat.seat == 0)
                QVERIFY(desks[seat.desk]->assigned_name(1).isEmpty());
        }
    }

    void clicks_during_the_reveal_are_ignored()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem"}));
        editor.twin();
        editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        d.btn_assign->click();
        // With three pupils the last name comes at 520 and the draw ends at 600. The clicks
        // therefore fall into the blinking (50, 200), between names (400) and into the last
        // millisecond of the draw (599).
        for (const int time : {50, 200, 400, 599}) {
            editor.clock.advance_to(time);
            d.btn_assign->click();
        }
        editor.clock.advance_to(2000);
        // A click that is ignored must not even ask for a generator, so the count stays at 1 until
        // the click after the end.
        QCOMPARE(editor.draws, 1);
        QCOMPARE(editor.drawn_names(), 3);
        QVERIFY(!d._assign_in_progress);
        d.btn_assign->click();
        QCOMPARE(editor.draws, 2);
    }

    void report_of_pupils_left_out()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora", "Emil"}));
        editor.twin();
        editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        bool running_while_shown = false;
        // Records the flag at the moment the box opens, because it has already changed again by
        // the time the test can look.
        editor.scripted.on_message = [&](const dialogs::Message &) { running_while_shown = d._assign_in_progress; };
        d.btn_assign->click();
        editor.clock.advance_to(679);
        QVERIFY(editor.scripted.messages.isEmpty());
        // Four seats are filled at 360 to 600 ms, so the end of the draw, and with it the report,
        // falls on 680.
        editor.clock.advance_to(680);
        QCOMPARE(editor.scripted.messages.size(), 1);
        const dialogs::Message &m = editor.scripted.messages.first();
        QCOMPARE(ScriptedDialogs::describe(m),
                 QStringLiteral("information|Nicht alle Kinder konnten gesetzt werden|Aufgrund der eingestellten "
                                "Regeln, blockierten Plätze oder begrenzter Sitze konnten 1 Kind nicht im "
                                "Sitzplan platziert werden."));
        QCOMPARE(m.parent, &d);
        QVERIFY(m.informative.startsWith(QStringLiteral("Nicht gesetzt: ")));
        QVERIFY(m.informative.endsWith(QStringLiteral("Es gibt nur 4 freie Plätze für 5 Kinder ohne festen Platz.")));
        // The draw still counts as running while the box is open, so a click in the meantime
        // cannot start another one; the flag falls only after the box is closed.
        QVERIFY(running_while_shown);
        QVERIFY(!d._assign_in_progress);
        // The glow still goes off.
        editor.clock.advance_to(1000);
        QCOMPARE(editor.glowing(), 0);
        CHECK_SCRIPT(editor.scripted);
    }

    // Five children need a front seat, the two front desks hold four: the
    // report says so, and seats everybody else.
    void report_of_too_few_front_seats()
    {
        // Four double desks offer eight seats for seven pupils, so space as such is not the
        // problem. Two front desks hold four of the five with a front rule, and with Finn and Gina
        // that makes six seated.
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora", "Emil", "Finn", "Gina"}));
        SeatingCanvasDialog &d = editor.dialog;
        editor.twin();
        editor.twin();
        editor.twin()->set_front(true);
        editor.twin()->set_front(true);
        // The rules are entered through the widgets of the rules box, the way a user would do it.
        for (const char *name : {"Anna", "Ben", "Cem", "Dora", "Emil"}) {
            d.rules_box->combo_front_child->setCurrentText(QString::fromUtf8(name));
            d.rules_box->btn_add_front_rule->click();
        }
        d.btn_assign->click();
        editor.clock.advance_to(5000);
        QCOMPARE(editor.drawn_names(), 6);
        QCOMPARE(editor.scripted.messages.size(), 1);
        const dialogs::Message &m = editor.scripted.messages.first();
        QCOMPARE(m.title, QStringLiteral("Nicht alle Kinder konnten gesetzt werden"));
        // Which of the five is left out depends on the draw, so the name is read from the report.
        // "Nicht gesetzt: " has 15 characters, and chopped(1) removes the full stop.
        const QString out = m.informative.section(u'\n', 0, 0).mid(15).chopped(1);
        QVERIFY2(QStringList({"Anna", "Ben", "Cem", "Dora", "Emil"}).contains(out), qPrintable(m.informative));
        QCOMPARE(m.informative, QStringLiteral("Nicht gesetzt: %1.\n"
                                               "Es gibt nur 4 Vorne-Plätze, aber 5 Kinder brauchen einen.\n"
                                               "Auch eine andere Verteilung bringt nicht mehr Kinder unter.")
                                    .arg(out));
        // Everybody with a front rule who has a seat sits at a front desk.
        for (const DeskItem *desk : d.desk_items()) {
            for (const Seat &seat : desk->seats()) {
                // An empty seat has an empty name, which is not among the front pupils, so it is
                // passed over.
                if (d.rules_box->front_pupils.count(seat.assigned_name))
                    QVERIFY(desk->front());
            }
        }
        CHECK_SCRIPT(editor.scripted);
    }

    // "Neue Nachbarn" avoids who sat side by side in the seating the class
    // kept; where that cannot be, the report names the pair. The box is
    // remembered per class.
    void new_neighbours_are_remembered_and_reported()
    {
        TempBase base;
        // Two pupils and a single double desk leave no choice: they must sit side by side again,
        // which is the case the report is for.
        const StudentList two = pupils({"Lea", "Ben"});
        SeatingPlan last;
        last.desks << make_double_desk();
        last.desks[0].seats[0].assigned_name = QStringLiteral("Ben");
        last.desks[0].seats[1].assigned_name = QStringLiteral("Lea");
        QString error;
        // The plan has to be stored before the editor is created, as it is the source of both the
        // old neighbours and the desk.
        QVERIFY2(store_class_plan(QStringLiteral("7b"), two, last, &error), qPrintable(error));
        {
            Editor editor(two);
            SeatingCanvasDialog &d = editor.dialog;
            // No desk is added by hand in this test; the one that the draw fills comes from the
            // stored plan.
            d.keep_plan_for_class();
            QVERIFY(!d.chk_new_neighbours->isChecked());
            // The plan has Ben on the left and Lea on the right, and the pair is kept in
            // normalised order.
            QCOMPARE(d.previous_neighbours, (ForbiddenPairs{{"Ben", "Lea"}}));
            // Without the box nothing is said about old neighbours.
            d.btn_assign->click();
            editor.clock.advance_to(2000);
            QVERIFY(editor.scripted.messages.isEmpty());

            d.chk_new_neighbours->setChecked(true);
            d.btn_assign->click();
            editor.clock.advance_to(4000);
            QCOMPARE(editor.drawn_names(), 2);
            // The list covers both draws, so a single entry also confirms that the first one said
            // nothing.
            QCOMPARE(editor.scripted.described(),
                     QStringList{"information|Nicht alle Nachbarn sind neu|Ben und Lea sitzen wieder nebeneinander, "
                                 "weil es nicht anders ging."});
            QCOMPARE(editor.scripted.messages[0].parent, &d);
            CHECK_SCRIPT(editor.scripted);
        }
        // The first editor is gone by now, so the tick must come from what was stored for 7b.
        // Class 7c has its own setting and starts without it.
        Editor same(two);
        QVERIFY(same.dialog.chk_new_neighbours->isChecked());
        SeatingCanvasDialog elsewhere(QStringLiteral("7c"), two, [](const Student &s) { return s.firstname(); });
        QVERIFY(!elsewhere.chk_new_neighbours->isChecked());
        same.dialog.chk_new_neighbours->setChecked(false);
        // The previous dialog is still open here, so unticking the box has to be stored at once
        // and not when the dialog closes.
        SeatingCanvasDialog later(QStringLiteral("7b"), two, [](const Student &s) { return s.firstname(); });
        QVERIFY(!later.chk_new_neighbours->isChecked());
    }

    // With pupils absent today "Zufällig zuweisen" asks once: Ja seats
    // everybody, Nein leaves them out, Abbrechen draws nothing. An absent
    // pupil with a fixed seat keeps it either way. The editor's entry
    // "Abwesend …" marks them, and its info line counts them.
    void absent_pupils_and_the_question_data()
    {
        QTest::addColumn<QStringList>("absent"); // first names; Ben has the fixed seat
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        // Only names from the draw are listed, so Ben, who sits on his fixed seat, is missing from
        // every row, whatever the answer.
        QTest::addColumn<QStringList>("drawn"); // sorted; empty: nothing drawn
        const QString two = QStringLiteral("2 Kinder sind heute abwesend (Ben, Dora). Sollen sie trotzdem einen Platz "
                                           "bekommen?");
        QTest::newRow("two, Ja") << QStringList{"Ben", "Dora"} << int(QMessageBox::Yes) << two
                                 << QStringList{"Anna", "Cem", "Dora", "Emil"};
        QTest::newRow("two, Nein") << QStringList{"Ben", "Dora"} << int(QMessageBox::No) << two
                                   << QStringList{"Anna", "Cem", "Emil"};
        QTest::newRow("two, Abbrechen") << QStringList{"Ben", "Dora"} << int(QMessageBox::Cancel) << two
                                        << QStringList{};
        QTest::newRow("one, Nein") << QStringList{"Emil"} << int(QMessageBox::No)
                                   << QStringLiteral("1 Kind ist heute abwesend (Emil). Soll es trotzdem einen "
                                                     "Platz bekommen?")
                                   << QStringList{"Anna", "Cem", "Dora"};
        // The question comes even when the only absent pupil has a fixed seat; after Nein the
        // other four are drawn as usual.
        QTest::newRow("the fixed one only, Nein")
            << QStringList{"Ben"} << int(QMessageBox::No)
            << QStringLiteral("1 Kind ist heute abwesend (Ben). Soll es trotzdem einen Platz bekommen?")
            << QStringList{"Anna", "Cem", "Dora", "Emil"};
    }
    void absent_pupils_and_the_question()
    {
        QFETCH(QStringList, absent);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, drawn);
        TempBase base;
        // The store is one shared instance for all rows, so whatever an earlier row left in its
        // cache has to go before this one starts.
        AbsenceStore::instance().forget_cache();
        const StudentList klass = pupils({"Anna", "Ben", "Cem", "Dora", "Emil"});
        Editor editor(klass);
        SeatingCanvasDialog &d = editor.dialog;
        // Ben takes one of six seats, which leaves five for the four others, so no report about
        // missing seats can interfere.
        editor.twin(QStringLiteral("Ben"));
        editor.twin();
        editor.twin();
        QCOMPARE(d.act_absent->text(), QStringLiteral("Abwesend …"));
        QVERIFY(d.more_menu->actions().contains(d.act_absent));
        StudentList marked;
        for (const Student &pupil : klass) {
            if (absent.contains(pupil.firstname()))
                marked.append(pupil);
        }
        // Takes the place of the real absence dialog: it checks what it is given and returns the
        // marked pupils as the answer.
        d.absence_dialog_runner = [&](QWidget *parent, const QString &class_name, const StudentList &students,
                                      const StudentList &before, const ClassMap &) {
            // QCOMPARE leaves its function with a plain return on failure, which is not possible
            // in a lambda that returns an optional. The inner lambda returns void and is called on
            // the spot.
            [&] {
                QCOMPARE(parent, &d);
                QCOMPARE(class_name, QStringLiteral("7b"));
                QCOMPARE(students, klass);
                QVERIFY(before.isEmpty());
            }();
            return std::optional<StudentList>(marked);
        };
        d.act_absent->trigger();
        QCOMPARE(d.info_label->text(), QStringLiteral("Klasse: 7b – 5 Schüler:innen (%1 abwesend)").arg(absent.size()));

        // The answer must be queued before the click, because the question opens while the click
        // is being handled.
        editor.scripted.queue_button(QMessageBox::StandardButton(answer));
        d.btn_assign->click();
        QCOMPARE(editor.scripted.described(), QStringList{QStringLiteral("question|Heute abwesend|") + question});
        const dialogs::Message &asked = editor.scripted.messages.first();
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(asked.default_button, QMessageBox::No);
        QCOMPARE(asked.parent, &d);
        editor.clock.advance_to(5000);
        QStringList seated;
        for (const DeskItem *desk : d.desk_items()) {
            for (const Seat &seat : desk->seats()) {
                if (!seat.assigned_name.isEmpty())
                    seated << seat.assigned_name;
            }
        }
        seated.sort();
        QCOMPARE(seated, drawn);
        // Abbrechen ends the matter before a generator is requested, so the count stays at 0.
        QCOMPARE(editor.draws, drawn.isEmpty() ? 0 : 1);
        // Ben's desk was added first but is found last, so desk_items() does not follow the order
        // of adding.
        QCOMPARE(d.desk_items().last()->seats()[0].fixed_name, QStringLiteral("Ben"));
        // Everybody seated who takes part: no report.
        QCOMPARE(editor.scripted.messages.size(), 1);
        CHECK_SCRIPT(editor.scripted);

        // Back: no question.
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), {}));
        QCOMPARE(d.info_label->text(), QStringLiteral("Klasse: 7b – 5 Schüler:innen"));
        d.btn_assign->click();
        editor.clock.advance_to(10000);
        QCOMPARE(editor.scripted.messages.size(), 1);
        // This draw runs in each row, including the one that was cancelled before, and always
        // seats the four pupils without a fixed seat.
        QCOMPARE(editor.drawn_names(), 4);
    }

    // All absent and left out: nobody to seat, said as such; without desks
    // the usual refusal comes without a question.
    void everybody_absent()
    {
        TempBase base;
        AbsenceStore::instance().forget_cache();
        const StudentList klass = pupils({"Anna", "Ben"});
        Editor editor(klass);
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), klass));
        // Everybody is absent already, yet the warning about missing desks comes alone: desks are
        // checked before the question is asked.
        editor.dialog.btn_assign->click();
        QCOMPARE(editor.scripted.described(),
                 QStringList{QStringLiteral("warning|Keine Tische|Es sind noch keine Tische angelegt.\n"
                                            "Bitte zuerst Tische hinzufügen.")});
        editor.twin();
        const int draws = editor.draws;
        editor.scripted.queue_button(QMessageBox::No);
        editor.dialog.btn_assign->click();
        // Skips the warning from the first click. What remains is the question, followed by the
        // notice that nobody is left to seat.
        QCOMPARE(editor.scripted.described().mid(1),
                 (QStringList{QStringLiteral("question|Heute abwesend|2 Kinder sind heute abwesend (Anna, Ben). "
                                             "Sollen sie trotzdem einen Platz bekommen?"),
                              QStringLiteral("information|Keine freien Schüler|Alle Kinder dieser Klasse sind heute "
                                             "als abwesend markiert.")}));
        QCOMPARE(editor.draws, draws);
        QVERIFY(!editor.dialog._assign_in_progress);
        CHECK_SCRIPT(editor.scripted);
    }

    void refusals_data()
    {
        // The number selects the desks that refusals() builds. names_stay tells whether a name
        // from an earlier draw survives the refused click; it is checked only in the rows with a
        // double desk.
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("names_stay");
        QTest::newRow("no desks") << 0
                                  << "warning|Keine Tische|Es sind noch keine Tische angelegt.\nBitte zuerst Tische "
                                     "hinzufügen."
                                  << true;
        QTest::newRow("no seats") << 1 << "warning|Keine Sitzplätze|Es konnten keine Sitzplätze ermittelt werden."
                                  << true;
        QTest::newRow("all fixed") << 2
                                   << "information|Keine freien Schüler|Alle Schüler sind bereits als feste Plätze "
                                      "zugewiesen."
                                   << false;
        QTest::newRow("no free seats")
            << 3
            << "information|Keine freien Plätze|Es sind keine freien Plätze für Zufallszuweisungen vorhanden.\n"
               "Eventuell sind alle Plätze fest, blockiert oder durch „Nebenplatz freilassen“ belegt."
            << true;
    }
    void refusals()
    {
        QFETCH(int, setup);
        QFETCH(QString, message);
        QFETCH(bool, names_stay);
        Editor editor(pupils({"Anna", "Ben"}));
        SeatingCanvasDialog &d = editor.dialog;
        DeskItem *desk = nullptr;
        // A desk with zero seats: there is a desk, so the first refusal does not apply, but there
        // is no place to sit.
        if (setup == 1)
            desk = d.add_desk(make_desk(QStringLiteral("desk"), 0));
        if (setup == 2)
            desk = editor.twin(QStringLiteral("Anna"), QStringLiteral("Ben"));
        // Anna is fixed and the other seat is blocked, so Ben would need a seat and none is free.
        if (setup == 3) {
            desk = editor.twin(QStringLiteral("Anna"));
            desk->set_blocked(1, true);
        }
        if (desk && desk->seat_count() == 2)
            desk->set_assigned_name(1, QStringLiteral("Zoe")); // from an earlier draw
        d.btn_assign->click();
        QCOMPARE(editor.scripted.described(), QStringList{message});
        QVERIFY(!d._assign_in_progress);
        // A refusal must not leave any step of a reveal behind in the clock.
        QCOMPARE(editor.clock.pending(), 0);
        // When all pupils have fixed seats the old drawn name is cleared; when there is merely no
        // free seat it stays.
        if (desk && desk->seat_count() == 2)
            QCOMPARE(desk->assigned_name(1), names_stay ? QStringLiteral("Zoe") : QString());
        CHECK_SCRIPT(editor.scripted);
    }

    void a_second_draw_replaces_the_drawn_names()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora", "Emil", "Finn", "Gül", "Hans"}));
        DeskItem *fixed = editor.twin(QStringLiteral("Anna"));
        // Five double desks have ten seats. Without Anna's there are nine for the other seven
        // pupils, so each draw seats them all.
        for (int d = 0; d < 4; ++d)
            editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        QSet<QString> seatings;
        for (int round = 0; round < 4; ++round) {
            d.btn_assign->click();
            // Right after the click the old names are gone.
            QCOMPARE(editor.drawn_names(), 0);
            // Each round gets five seconds of its own, far more than a reveal with seven names
            // takes.
            editor.clock.advance_to(5000 * (round + 1));
            QCOMPARE(editor.drawn_names(), 7);
            QCOMPARE(fixed->fixed_name(0), QStringLiteral("Anna"));
            seatings.insert(editor.labels().join(u';'));
        }
        // The seeds are fixed, so this cannot fail by chance: at least two of the four seatings
        // have to differ.
        QVERIFY(seatings.size() > 1);
    }

    void seats_changed_during_the_reveal_are_honoured()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora"}));
        editor.twin();
        editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        d.btn_assign->click();
        // Only the first name is out at 360. The seats of the second desk are due at 520 and 600,
        // so both changes come in time.
        editor.clock.advance_to(360);
        const QList<DeskItem *> desks = d.desk_items();
        // The teacher fixes a seat and frees another before their names come.
        desks[1]->set_fixed_name(0, QStringLiteral("Zoe"));
        desks[1]->set_blocked(1, true);
        editor.clock.advance_to(2000);
        QVERIFY(!desks[0]->assigned_name(0).isEmpty());
        QVERIFY(!desks[0]->assigned_name(1).isEmpty());
        // Each step looks at its seat when it is due and passes over one that has been fixed or
        // blocked since the click.
        QVERIFY(desks[1]->assigned_name(0).isEmpty());
        QVERIFY(desks[1]->assigned_name(1).isEmpty());
    }

    void desks_removed_during_the_reveal()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora", "Emil", "Finn"}));
        for (int d = 0; d < 3; ++d)
            editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        d.btn_assign->click();
        editor.clock.advance_to(200);
        // Deleted while blinking ...
        d.desk_items().last()->setSelected(true);
        d.delete_selected_desks();
        // At 440 both names of the first desk are out. Deleting it takes them away and leaves the
        // middle desk, whose names are still to come.
        editor.clock.advance_to(440);
        // ... and while the names come.
        d.desk_items().first()->setSelected(true);
        d.delete_selected_desks();
        editor.clock.advance_to(5000);
        QCOMPARE(d.desk_items().size(), 1);
        // The remaining desk moved from index 1 to 0 and still gets its two names, so the steps
        // have to follow the desk and not its index at the time of the click.
        QCOMPARE(editor.drawn_names(), 2);
        QCOMPARE(editor.stages(), QList<int>{0});
        QVERIFY(!d._assign_in_progress);

        // Removing every desk mid-reveal: nothing is touched, the report of
        // the four pupils the one desk could not take still comes.
        d.btn_assign->click();
        // The second draw began at 5000, so this is 100 ms into its blinking.
        editor.clock.advance_to(5100);
        // Clearing all desks asks for confirmation, so the Yes has to be waiting before the call.
        editor.scripted.queue_button(QMessageBox::Yes);
        d._clear_all_desks();
        editor.clock.advance_to(9000);
        QVERIFY(!d._assign_in_progress);
        QCOMPARE(editor.scripted.messages.size(), 2);
        QCOMPARE(editor.scripted.messages[0].title, QStringLiteral("Alle Tische entfernen"));
        QVERIFY(editor.scripted.messages[1].text.contains(QStringLiteral(" 4 Kinder ")));
        CHECK_SCRIPT(editor.scripted);
    }

    void closing_during_the_reveal_shows_the_whole_draw()
    {
        Editor editor(pupils({"Anna", "Ben", "Cem", "Dora"}));
        editor.twin();
        editor.twin();
        SeatingCanvasDialog &d = editor.dialog;
        int finished = 0;
        connect(&d, &QDialog::finished, [&] { ++finished; });
        d.btn_assign->click();
        // Still blinking, with no name shown yet, so the four names below can only come from
        // closing the dialog.
        editor.clock.advance_to(150);
        d.reject();
        // Closing completes the draw at once and still announces the end exactly once.
        QCOMPARE(finished, 1);
        QVERIFY(!d._assign_in_progress);
        QCOMPARE(editor.drawn_names(), 4);
        QCOMPARE(editor.stages(), (QList<int>{0, 0}));
        // Steps still pending do nothing any more.
        const QStringList shown = editor.labels();
        editor.clock.advance_to(3000);
        QCOMPARE(editor.labels(), shown);
        QCOMPARE(editor.glowing(), 0);
    }

    void timers_die_with_the_editor()
    {
        // Real timers: the editor goes away in the middle of its reveal.
        ScriptedDialogs scripted;
        // Built directly and not through Editor, whose clock would replace the real timers, and on
        // the heap so that the test can delete it.
        auto *dialog = new SeatingCanvasDialog(QStringLiteral("7b"), pupils({"Anna", "Ben", "Cem"}),
                                               [](const Student &s) { return s.firstname(); });
        for (int d = 0; d < 2; ++d)
            dialog->add_desk(make_double_desk());
        dialog->btn_assign->click();
        QVERIFY(dialog->_assign_in_progress);
        // After about 400 ms the first name is out and more steps are pending, both names and the
        // glow.
        QTest::qWait(400);
        QPointer<SeatingCanvasDialog> watch(dialog);
        delete dialog;
        // Waits beyond the time at which the whole reveal including its glow would have ended. A
        // timer that outlived the dialog would fire in this period and reach a deleted object.
        QTest::qWait(900);
        QVERIFY(watch.isNull());
        QVERIFY(scripted.messages.isEmpty());
    }

    void real_timers_run_the_whole_reveal()
    {
        ScriptedDialogs scripted;
        SeatingCanvasDialog dialog(QStringLiteral("7b"), pupils({"Anna", "Ben", "Cem"}),
                                   [](const Student &s) { return s.firstname(); });
        dialog.add_desk(make_double_desk());
        dialog.add_desk(make_double_desk());
        dialog.btn_assign->click();
        // Real timers are not exact, so this polls until the draw ends; about 600 ms are expected
        // and five seconds allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog._assign_in_progress, 5000);
        int names = 0;
        for (const DeskItem *desk : dialog.desk_items()) {
            for (const Seat &seat : desk->seats())
                names += !seat.assigned_name.isEmpty();
        }
        QCOMPARE(names, 3);
    }
};

// QTEST_MAIN creates the application object before the first test, which the dialogs need as they
// are widgets.
QTEST_MAIN(TestSeatingCanvasAssign)
#include "test_seating_canvas_assign.moc"
