#include "tabs/groups/tab_groups.h"

#include <QVBoxLayout>

TabGroups::TabGroups(QWidget *parent) : ClassTab(QStringLiteral("Gruppen zufällig bilden"), parent)
{
    main_layout->addStretch(1);
    load_classes();
}
