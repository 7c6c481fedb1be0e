#pragma once

#include "ui/class_tab.h"

// "Klassendienste": hands class duties to the pupils in a fair rotation.
class TabDienste : public ClassTab
{
    Q_OBJECT
public:
    explicit TabDienste(QWidget *parent = nullptr);
};
