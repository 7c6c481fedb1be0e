#pragma once

#include "ui/class_tab.h"

// "Gruppen bilden": divides a class into random groups.
class TabGroups : public ClassTab
{
    Q_OBJECT
public:
    // Reads the saved classes itself.
    explicit TabGroups(QWidget *parent = nullptr);
    // Takes the classes read once at start.
    explicit TabGroups(const QList<ClassRecord> &saved_classes, QWidget *parent = nullptr);
};
