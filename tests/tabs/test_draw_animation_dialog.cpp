#include "logic/random_source.h"
#include "tabs/random/draw_animation_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

class TestDrawAnimationDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { reseed_random(7); }

    // The whole timeline, tick by tick. The chosen name is left out of the
    // candidates here, so an early reveal would show.
    void timeline_fast_slow_reveal()
    {
        const QStringList candidates{QStringLiteral("Anna"), QStringLiteral("Ben"), QStringLiteral("Cem"),
                                     QStringLiteral("Dana"), QStringLiteral("Emil")};
        DrawAnimationDialog dialog(nullptr, candidates, QStringLiteral("Zoë"));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Zufallsauswahl"));
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.timer->isActive());
        QCOMPARE(dialog.timer->interval(), 80);
        QVERIFY(dialog.name_label->text().isEmpty());
        QVERIFY(dialog.btn_stop->isEnabled());
        QVERIFY(!dialog.btn_next->isEnabled());

        QSet<QString> shown;
        for (int tick = 1; tick <= 24; ++tick) {
            dialog._on_tick();
            const QString name = dialog.name_label->text();
            QVERIFY2(candidates.contains(name), qPrintable(QStringLiteral("tick %1: %2").arg(tick).arg(name)));
            shown.insert(name);
            QVERIFY(dialog.timer->isActive());
            QCOMPARE(dialog.timer->interval(), tick < 18 ? 80 : 180);
            QVERIFY2(!dialog.btn_next->isEnabled(), qPrintable(QStringLiteral("tick %1").arg(tick)));
            QVERIFY(dialog.btn_stop->isEnabled());
        }
        // Each tick picks anew, not one fixed or cycling name.
        QVERIFY(shown.size() > 1);

        dialog._on_tick(); // 25: reveal
        QVERIFY(!dialog.timer->isActive());
        QCOMPARE(dialog.name_label->text(), QStringLiteral("Zoë"));
        QVERIFY(dialog.btn_next->isEnabled());
        QCOMPARE(dialog.result_action, QStringLiteral("stop"));
    }

    void single_or_empty_pool_shows_only_that_name_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("pool of one") << QStringList{QStringLiteral("Jörg")};
        QTest::newRow("empty pool") << QStringList{};
    }
    void single_or_empty_pool_shows_only_that_name()
    {
        QFETCH(QStringList, candidates);
        DrawAnimationDialog dialog(nullptr, candidates, QStringLiteral("Jörg"));
        for (int tick = 1; tick <= 25; ++tick) {
            dialog._on_tick();
            QCOMPARE(dialog.name_label->text(), QStringLiteral("Jörg"));
        }
        QVERIFY(dialog.btn_next->isEnabled());
    }

    void stop_before_reveal_and_close_keep_stop_data()
    {
        QTest::addColumn<bool>("use_button");
        QTest::newRow("Fertig") << true;
        QTest::newRow("Escape / window closed") << false;
    }
    void stop_before_reveal_and_close_keep_stop()
    {
        QFETCH(bool, use_button);
        DrawAnimationDialog dialog(nullptr, {QStringLiteral("Anna"), QStringLiteral("Ben")}, QStringLiteral("Ben"));
        for (int tick = 1; tick <= 6; ++tick) // about half a second in
            dialog._on_tick();
        QVERIFY(!dialog.btn_next->isEnabled());
        if (use_button)
            dialog.btn_stop->click();
        else
            dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.result_action, QStringLiteral("stop"));
        QVERIFY(!dialog.timer->isActive());
    }

    void next_after_reveal()
    {
        DrawAnimationDialog dialog(nullptr, {QStringLiteral("Anna"), QStringLiteral("Ben")}, QStringLiteral("Ben"));
        dialog.btn_next->click(); // disabled: no effect before the reveal
        QCOMPARE(dialog.result_action, QStringLiteral("stop"));
        for (int tick = 1; tick <= 25; ++tick)
            dialog._on_tick();
        dialog.btn_next->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.result_action, QStringLiteral("next"));
    }
};

QTEST_MAIN(TestDrawAnimationDialog)
#include "test_draw_animation_dialog.moc"
