#include "logic/random_source.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/draw_reveal.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class TestDrawAnimationDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { reseed_random(7); }

    // The dialog shows what its reveal shows: each flickering name, then the
    // chosen one, and "Noch ein Kind" only from the reveal on.
    void follows_its_reveal()
    {
        const QStringList candidates{QStringLiteral("Anna"), QStringLiteral("Ben"), QStringLiteral("Cem")};
        DrawAnimationDialog dialog(nullptr, candidates, QStringLiteral("Zoë"));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Zufallsauswahl"));
        // Modal to the main window, not to the whole program: a presentation
        // window on the projector still takes its keys.
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QVERIFY(dialog.reveal->is_running());
        QCOMPARE(dialog.reveal->candidates(), candidates);
        QVERIFY(dialog.name_label->text().isEmpty());
        QVERIFY(dialog.btn_stop->isEnabled());
        QVERIFY(!dialog.btn_next->isEnabled());

        for (int step = 1; step <= 24; ++step) {
            dialog.reveal->tick();
            QCOMPARE(dialog.name_label->text(), dialog.reveal->current_name());
            QVERIFY(candidates.contains(dialog.name_label->text()));
            QVERIFY2(!dialog.btn_next->isEnabled(), qPrintable(QStringLiteral("step %1").arg(step)));
        }
        dialog.reveal->tick(); // the reveal
        QCOMPARE(dialog.name_label->text(), QStringLiteral("Zoë"));
        QVERIFY(dialog.btn_next->isEnabled());
        QCOMPARE(dialog.result_action, QStringLiteral("stop"));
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
        for (int step = 1; step <= 6; ++step) // about half a second in
            dialog.reveal->tick();
        QVERIFY(!dialog.btn_next->isEnabled());
        if (use_button)
            dialog.btn_stop->click();
        else
            dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.result_action, QStringLiteral("stop"));
        QVERIFY(!dialog.reveal->is_running());
    }

    void next_after_reveal()
    {
        DrawAnimationDialog dialog(nullptr, {QStringLiteral("Anna"), QStringLiteral("Ben")}, QStringLiteral("Ben"));
        dialog.btn_next->click(); // disabled: no effect before the reveal
        dialog._on_next_clicked(); // nor from the presentation's keys
        QCOMPARE(dialog.result_action, QStringLiteral("stop"));
        QCOMPARE(dialog.result(), 0);
        for (int step = 1; step <= 25; ++step)
            dialog.reveal->tick();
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
        for (int step = 1; step <= 25; ++step)
            dialog.reveal->tick();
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
        for (int step = 1; step <= 25; ++step) {
            dialog.reveal->tick();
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
