#pragma once

#include "tabs/dienste/duty_rotation.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Hands out fixed orders, one per shuffle, and notes every misuse: a shuffle
// nobody expected or one of the wrong length.
struct ScriptedShuffle
{
    QQueue<QList<int>> orders;
    QStringList problems;

    Shuffle fn()
    {
        return [this](QList<int> &positions) {
            if (orders.isEmpty()) {
                problems << QStringLiteral("unexpected shuffle of %1").arg(positions.size());
                return;
            }
            const QList<int> order = orders.dequeue();
            if (order.size() != positions.size())
                problems << QStringLiteral("shuffle of %1 got an order of %2").arg(positions.size()).arg(order.size());
            positions = order;
        };
    }
};
