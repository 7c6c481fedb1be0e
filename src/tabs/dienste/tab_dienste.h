#pragma once

#include "ui/class_tab.h"

// "Klassendienste": hands class duties to the pupils in a fair rotation.
class TabDienste : public ClassTab
{
    Q_OBJECT
public:
    // Reads the saved classes itself.
    explicit TabDienste(QWidget *parent = nullptr);
    // Takes the classes read once at start.
    explicit TabDienste(const QList<ClassRecord> &saved_classes, QWidget *parent = nullptr);
};
