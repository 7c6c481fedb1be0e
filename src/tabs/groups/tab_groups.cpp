#include "tabs/groups/tab_groups.h"

#include <QVBoxLayout>

TabGroups::TabGroups(QWidget *parent)
    : TabGroups(load_saved_classes(), parent)
{}

TabGroups::TabGroups(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : ClassTab(QStringLiteral("Gruppen zufällig bilden"), parent)
{
    main_layout->addStretch(1);
    load_classes_from(saved_classes);
}
