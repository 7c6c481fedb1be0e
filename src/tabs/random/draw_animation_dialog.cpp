#include "tabs/random/draw_animation_dialog.h"

#include "logic/random_source.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

DrawAnimationDialog::DrawAnimationDialog(QWidget *parent, const QStringList &candidates_in, const QString &chosen_in)
    : QDialog(parent)
    , candidates(candidates_in.isEmpty() ? QStringList{chosen_in} : candidates_in)
    , chosen(chosen_in)
{
    setWindowTitle(QStringLiteral("Zufallsauswahl"));
    setModal(true);
    resize(480, 260);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->setSpacing(16);

    // One rule for every QWidget: the labels and buttons inside inherit the
    // white card look beneath their own styles.
    auto *card = new QWidget(this);
    card->setStyleSheet(
        QStringLiteral("QWidget { background-color: #ffffff; border-radius: 12px; border: 1px solid #E5E7EB; }"));
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(24, 24, 24, 24);
    card_layout->setSpacing(12);

    auto *heading = make_styled_label(QStringLiteral("Und gezogen wird …"),
                                      QStringLiteral("font-size: 16px; font-weight: 600; color: #374151;"), card);
    heading->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(heading);

    name_label = make_styled_label(
        QString(), QStringLiteral("font-size: 28px; font-weight: 700; color: #0056D2; margin-top: 6px;"), card);
    name_label->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(name_label);

    auto *sparkles =
        make_styled_label(QStringLiteral("✨ ✨ ✨"), QStringLiteral("font-size: 22px; margin-top: 4px;"), card);
    sparkles->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(sparkles);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    btn_stop = new QPushButton(QStringLiteral("Fertig"), card);
    btn_stop->setStyleSheet(QStringLiteral("padding: 6px 18px; font-weight: 500; background-color: #E5E7EB; "
                                           "color: #111827; border-radius: 6px;"));
    btn_next = new QPushButton(QStringLiteral("Noch ein Kind"), card);
    btn_next->setStyleSheet(QStringLiteral("padding: 6px 18px; font-weight: 500; background-color: #0056D2; "
                                           "color: white; border-radius: 6px;"));
    btn_next->setEnabled(false);
    buttons->addWidget(btn_stop);
    buttons->addWidget(btn_next);
    card_layout->addLayout(buttons);

    // The card fills the space inside the margins, so it stays centred and
    // does not jump in size while names of different lengths flicker past.
    outer->addWidget(card);

    connect(btn_stop, &QPushButton::clicked, this, &DrawAnimationDialog::_on_stop_clicked);
    connect(btn_next, &QPushButton::clicked, this, &DrawAnimationDialog::_on_next_clicked);

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &DrawAnimationDialog::_on_tick);
    timer->start(FAST_INTERVAL_MS);
}

void DrawAnimationDialog::_on_tick()
{
    ++_step;
    if (_step == _steps_fast)
        timer->start(SLOW_INTERVAL_MS);
    if (_step <= _steps_fast + _steps_slow) {
        name_label->setText(candidates.at(random_index(int(candidates.size()))));
        return;
    }
    timer->stop();
    name_label->setText(chosen);
    btn_next->setEnabled(true);
}

void DrawAnimationDialog::done(int result)
{
    timer->stop();
    QDialog::done(result);
}

void DrawAnimationDialog::_on_stop_clicked()
{
    result_action = QStringLiteral("stop");
    reject();
}

void DrawAnimationDialog::_on_next_clicked()
{
    result_action = QStringLiteral("next");
    accept();
}
