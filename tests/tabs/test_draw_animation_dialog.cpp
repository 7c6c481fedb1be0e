#include "logic/random_source.h"
#include "tabs/random/draw_animation_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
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

    // Seen on screen: the card alone is white and framed, the labels inside
    // carry no frame, and "Noch ein Kind" looks inactive until the reveal.
    void card_frame_and_inactive_button_look()
    {
        DrawAnimationDialog dialog(nullptr, {QStringLiteral("Anna")}, QStringLiteral("Anna"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto pixel = [&dialog](QWidget *widget, QPoint at) {
            return dialog.grab().toImage().pixelColor(widget->mapTo(&dialog, at)).name();
        };
        QWidget *card = dialog.name_label->parentWidget();
        QCOMPARE(pixel(card, QPoint(0, card->height() / 2)), QStringLiteral("#e5e7eb"));
        const QList<QLabel *> labels = card->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 3);
        for (QLabel *label : labels) {
            QCOMPARE(pixel(label, QPoint(0, label->height() / 2)), QStringLiteral("#ffffff"));
            QCOMPARE(pixel(label, QPoint(label->width() - 1, label->height() / 2)), QStringLiteral("#ffffff"));
        }
        const QPoint inside(4, dialog.btn_next->height() / 2);
        QCOMPARE(pixel(dialog.btn_next, inside), QStringLiteral("#a9bcda"));
        for (int tick = 1; tick <= 25; ++tick)
            dialog._on_tick();
        QCOMPARE(pixel(dialog.btn_next, inside), QStringLiteral("#0056d2"));
    }

    // One size from the first name to the reveal, room for the longest
    // name, centred over the main window.
    void one_size_for_the_longest_name()
    {
        QWidget main_window;
        main_window.setGeometry(60, 40, 700, 500);
        auto *tab = new QWidget(&main_window);
        main_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main_window));
        const QStringList candidates{QStringLiteral("Ida"), QStringLiteral("Müller-Lüdenscheidt, Max-Alexander"),
                                     QStringLiteral("Öz, Ayşe")};
        DrawAnimationDialog dialog(tab, candidates, QStringLiteral("Ida"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect first = dialog.geometry();
        QVERIFY(first.width() >= 480 && first.height() >= 260);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - main_window.frameGeometry().center().x()) <= 2);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - main_window.frameGeometry().center().y()) <= 2);
        for (int tick = 1; tick <= 25; ++tick) {
            dialog._on_tick();
            QCoreApplication::processEvents();
            QCOMPARE(dialog.geometry(), first);
            const QString name = dialog.name_label->text();
            QVERIFY2(dialog.name_label->contentsRect().width() >=
                         dialog.name_label->fontMetrics().horizontalAdvance(name),
                     qPrintable(name));
        }
    }

    // A name wider than the screen allows: smaller type, then wrapping, and
    // the dialog stays on the screen.
    void name_wider_than_the_screen()
    {
        const QString endless = QStringLiteral("Maximilian-Alexander ").repeated(12).trimmed();
        DrawAnimationDialog dialog(nullptr, {endless, QStringLiteral("Ida")}, QStringLiteral("Ida"));
        const int screen_width = QGuiApplication::primaryScreen()->availableGeometry().width();
        QVERIFY(dialog.width() <= screen_width);
        QVERIFY(dialog.name_label->wordWrap());
        dialog.name_label->ensurePolished();
        QVERIFY(dialog.name_label->font().pixelSize() < 28);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }
};

QTEST_MAIN(TestDrawAnimationDialog)
#include "test_draw_animation_dialog.moc"
