// The seating's reveal timeline: the one place its timing lives. The editor
// and the presentation only follow its signals.

#include "tabs/seating/seating_reveal.h"
#include "test_clock.h"

#include <QList>
#include <QtTest>
#include <algorithm>

namespace {

// What the timeline says, with the time it says it: "120 blink 2".
struct Recorder
{
    // Entries stay in the order the signals arrive, so signals sent at the same millisecond are
    // told apart by their place in the list.
    QStringList log;

    // The connections have no context object and last as long as the reveal. They capture `this`,
    // so a recorder must stay where it was built for as long as the reveal may still speak.
    Recorder(SeatingReveal &reveal, const TestClock &clock)
    {
        const auto say = [this, &clock](const QString &what) {
            log.append(QStringLiteral("%1 %2").arg(clock.now()).arg(what));
        };
        QObject::connect(&reveal, &SeatingReveal::blink_stage_changed,
                         [say](int stage) { say(QStringLiteral("blink %1").arg(stage)); });
        QObject::connect(&reveal, &SeatingReveal::names_started, [say] { say(QStringLiteral("names")); });
        QObject::connect(&reveal, &SeatingReveal::step_due,
                         [say](int step) { say(QStringLiteral("step %1").arg(step)); });
        QObject::connect(&reveal, &SeatingReveal::glow_changed,
                         [say](bool on) { say(on ? QStringLiteral("glow on") : QStringLiteral("glow off")); });
        QObject::connect(&reveal, &SeatingReveal::names_done, [say] { say(QStringLiteral("done")); });
    }
};

} // namespace

class TestSeatingReveal : public QObject
{
    Q_OBJECT

private slots:
    // The rows follow from four spans: blink stages 120 ms apart, names from 360, one step each 80
    // ms, glow for 320 ms. Five names end at 360 + 5 * 80 = 760 and the glow at 1080; without
    // names the glow starts at 360 and ends at 680.
    void timeline_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("expected");
        const QStringList blink{"0 blink 1", "120 blink 2", "240 blink 3", "360 blink 0", "360 names"};
        QTest::newRow("five names") << 5
                                    << blink + QStringList{"360 step 0", "440 step 1", "520 step 2", "600 step 3",
                                                           "680 step 4", "760 glow on", "760 done",
                                                           "1080 glow off"};
        QTest::newRow("one name") << 1 << blink + QStringList{"360 step 0", "440 glow on", "440 done", "760 glow off"};
        QTest::newRow("no name to show") << 0 << blink + QStringList{"360 glow on", "360 done", "680 glow off"};
    }
    // The clock is built before the reveal that schedules on it and so outlives it. Time moves
    // only through advance_to(), which keeps the expected times exact.
    void timeline()
    {
        QFETCH(int, steps);
        QFETCH(QStringList, expected);
        TestClock clock;
        SeatingReveal reveal(steps, clock.schedule());
        const Recorder recorder(reveal, clock);
        QVERIFY(!reveal.is_running());
        reveal.start();
        QVERIFY(reveal.is_running());
        QCOMPARE(reveal.blink_stage(), 1);
        // Before the names begin there is no next step, told by -1; afterwards the value ends at
        // the number of steps, which is 0 for the row without names.
        QCOMPARE(reveal.next_step(), -1);
        // One millisecond before the blinking ends: stage 3, begun at 240, must still hold.
        clock.advance_to(359);
        QCOMPARE(reveal.blink_stage(), 3);
        clock.advance_to(5000);
        QCOMPARE(recorder.log, expected);
        QCOMPARE(clock.pending(), 0);
        QVERIFY(!reveal.is_running());
        QCOMPARE(reveal.next_step(), steps);
        QCOMPARE(reveal.blink_stage(), 0);
        QVERIFY(!reveal.glowing());
        // A second start does nothing.
        reveal.start();
        QCOMPARE(clock.pending(), 0);
    }

    // Stopped, the timeline says nothing more, whenever its steps were due.
    void stopped_timeline_is_silent_data()
    {
        QTest::addColumn<int>("stop_at");
        QTest::addColumn<int>("entries");
        // The entries are those due up to and including the stop. At 440 that is five from the
        // blinking plus steps 0 and 1, so 7; at 800 only the "glow off" of 1080 is missing from
        // the full 13.
        QTest::newRow("while blinking") << 150 << 2;
        QTest::newRow("after two names") << 440 << 7;
        QTest::newRow("while glowing") << 800 << 12;
    }
    void stopped_timeline_is_silent()
    {
        QFETCH(int, stop_at);
        QFETCH(int, entries);
        TestClock clock;
        SeatingReveal reveal(5, clock.schedule());
        const Recorder recorder(reveal, clock);
        reveal.start();
        clock.advance_to(stop_at);
        reveal.stop();
        QVERIFY(!reveal.is_running());
        clock.advance_to(5000);
        QCOMPARE(recorder.log.size(), entries);
    }

    // Steps still pending when the timeline is gone do nothing.
    void deleted_timeline_leaves_nothing_behind()
    {
        // The clock outlives the reveal here, so it still runs what start() had scheduled after
        // the object is deleted.
        TestClock clock;
        auto *reveal = new SeatingReveal(3, clock.schedule());
        int heard = 0;
        QObject::connect(reveal, &SeatingReveal::step_due, [&heard] { ++heard; });
        reveal->start();
        delete reveal;
        clock.advance_to(5000);
        QCOMPARE(heard, 0);
    }
};

QTEST_GUILESS_MAIN(TestSeatingReveal)
#include "test_seating_reveal.moc"
