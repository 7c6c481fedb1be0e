#include "tabs/dienste/tab_dienste.h"

#include <QVBoxLayout>

TabDienste::TabDienste(QWidget *parent) : ClassTab(QStringLiteral("Klassendienste"), parent)
{
    main_layout->addStretch(1);
    load_classes();
}
