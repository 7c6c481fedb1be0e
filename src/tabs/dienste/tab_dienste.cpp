#include "tabs/dienste/tab_dienste.h"

#include <QVBoxLayout>

TabDienste::TabDienste(QWidget *parent)
    : TabDienste(load_saved_classes(), parent)
{}

TabDienste::TabDienste(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : ClassTab(QStringLiteral("Klassendienste"), parent)
{
    main_layout->addStretch(1);
    load_classes_from(saved_classes);
}
