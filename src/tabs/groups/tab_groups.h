#pragma once

#include "ui/class_tab.h"

// "Gruppen bilden": divides a class into random groups.
class TabGroups : public ClassTab
{
    Q_OBJECT
public:
    explicit TabGroups(QWidget *parent = nullptr);
};
