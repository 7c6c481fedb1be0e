#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QPushButton;

// "Plätze dauerhaft frei lassen": one chooser per seat of a desk.
class BlockedSeatsDialog : public QDialog
{
    Q_OBJECT
public:
    // `blocked` holds one entry per seat: whether it stays free now.
    explicit BlockedSeatsDialog(const QList<bool> &blocked, QWidget *parent = nullptr);

    // Per seat: whether its chooser says "Platz dauerhaft frei lassen".
    QList<bool> blocked() const;

    QList<QComboBox *> seat_combos;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_cancel = nullptr;
};
