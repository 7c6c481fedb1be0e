// The draw's reveal timeline: the one place its timing lives. The dialog and
// the presentation only follow its signals.

#include "logic/random_source.h"
#include "tabs/random/draw_reveal.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestDrawReveal : public QObject
{
    Q_OBJECT

private slots:
    void init() { reseed_random(7); }

    // Step by step: 18 fast names, 6 slow ones, then the chosen name. The
    // chosen name is left out of the pool here, so an early reveal would show.
    void timeline_fast_slow_reveal()
    {
        const QStringList pool{QStringLiteral("Anna"), QStringLiteral("Ben"), QStringLiteral("Cem"),
                               QStringLiteral("Dana"), QStringLiteral("Emil")};
        DrawReveal reveal(pool, QStringLiteral("Zoë"));
        QSignalSpy flickered(&reveal, &DrawReveal::flickered);
        QSignalSpy revealed(&reveal, &DrawReveal::revealed);
        reveal.start();
        QVERIFY(reveal.is_running());
        QCOMPARE(reveal.timer()->interval(), 80);
        QVERIFY(reveal.current_name().isEmpty());

        QSet<QString> shown;
        for (int step = 1; step <= 24; ++step) {
            reveal.tick();
            QCOMPARE(flickered.size(), step);
            const QString name = flickered.last().at(0).toString();
            QVERIFY2(pool.contains(name), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(name)));
            QCOMPARE(reveal.current_name(), name);
            shown.insert(name);
            QVERIFY(reveal.is_running());
            QCOMPARE(reveal.timer()->interval(), step < 18 ? 80 : 180);
            QVERIFY(!reveal.is_revealed());
            QVERIFY(revealed.isEmpty());
        }
        // Each step picks anew, not one fixed or cycling name.
        QVERIFY(shown.size() > 1);

        reveal.tick(); // 25: the chosen name
        QVERIFY(!reveal.is_running());
        QVERIFY(reveal.is_revealed());
        QCOMPARE(revealed.size(), 1);
        QCOMPARE(revealed.first().at(0).toString(), QStringLiteral("Zoë"));
        QCOMPARE(reveal.current_name(), QStringLiteral("Zoë"));
        QCOMPARE(flickered.size(), 24);

        // Nothing follows the reveal, and it cannot be started again.
        reveal.tick();
        reveal.start();
        QVERIFY(!reveal.is_running());
        QCOMPARE(flickered.size(), 24);
        QCOMPARE(revealed.size(), 1);
    }

    void single_or_empty_pool_flickers_only_that_name_data()
    {
        QTest::addColumn<QStringList>("pool");
        QTest::newRow("pool of one") << QStringList{QStringLiteral("Jörg")};
        QTest::newRow("empty pool") << QStringList{};
    }
    void single_or_empty_pool_flickers_only_that_name()
    {
        QFETCH(QStringList, pool);
        DrawReveal reveal(pool, QStringLiteral("Jörg"));
        QSignalSpy flickered(&reveal, &DrawReveal::flickered);
        for (int step = 1; step <= 25; ++step)
            reveal.tick();
        QCOMPARE(flickered.size(), 24);
        for (const QList<QVariant> &args : flickered)
            QCOMPARE(args.at(0).toString(), QStringLiteral("Jörg"));
        QVERIFY(reveal.is_revealed());
    }

    // On the real clock: the chosen name about 2.7 s after the start (a
    // timer may fire a few per cent early).
    void reveal_comes_after_about_two_point_seven_seconds()
    {
        DrawReveal reveal({QStringLiteral("Anna"), QStringLiteral("Ben")}, QStringLiteral("Ben"));
        QSignalSpy revealed(&reveal, &DrawReveal::revealed);
        QElapsedTimer clock;
        clock.start();
        reveal.start();
        QVERIFY(revealed.wait(6000));
        // 18 x 80 ms + 7 x 180 ms = 2.7 s.
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(reveal.step(), 25);
    }

    void stopped_timeline_emits_nothing_more()
    {
        DrawReveal reveal({QStringLiteral("Anna"), QStringLiteral("Ben")}, QStringLiteral("Ben"));
        QSignalSpy flickered(&reveal, &DrawReveal::flickered);
        reveal.start();
        QVERIFY(flickered.wait(2000));
        reveal.stop();
        const qsizetype seen = flickered.size();
        QTest::qWait(300);
        QCOMPARE(flickered.size(), seen);
        QVERIFY(!reveal.is_revealed());
    }
};

QTEST_GUILESS_MAIN(TestDrawReveal)
#include "test_draw_reveal.moc"
