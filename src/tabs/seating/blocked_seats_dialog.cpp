/*
 * Asks for each seat whether it may be used or stays free and returns the answers as a list of
 * flags. A position stands for the same seat in the list passed in, in seat_combos and in the
 * result.
 */
#include "tabs/seating/blocked_seats_dialog.h"

#include "tabs/seating/seat_rules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BlockedSeatsDialog::BlockedSeatsDialog(const QList<bool> &blocked, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Plätze dauerhaft frei lassen"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    for (int seat = 0; seat < blocked.size(); ++seat) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Platz %1:").arg(seat + 1), this));
        auto *combo = new QComboBox(this);
        combo->addItems({QString::fromUtf8(CHOICE_USE_SEAT), QString::fromUtf8(CHOICE_SEAT_STAYS_FREE)});
        // Index 1 is the "stays free" choice, so the order in addItems, this line and blocked must
        // change together.
        combo->setCurrentIndex(blocked[seat] ? 1 : 0);
        row->addWidget(combo, 1);
        layout->addLayout(row);
        seat_combos.append(combo);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_ok = new QPushButton(QStringLiteral("OK"), this);
    btn_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btn_ok->setDefault(true);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    layout->addLayout(buttons);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds a new list from the current choices, with as many flags as seats passed in; no seats give
// an empty list.
QList<bool> BlockedSeatsDialog::blocked() const
{
    QList<bool> out;
    for (const QComboBox *combo : seat_combos)
        out.append(combo->currentIndex() == 1);
    return out;
}
