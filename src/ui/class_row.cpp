#include "ui/class_row.h"

#include "ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

ClassRow make_class_row(QWidget *parent)
{
    ClassRow row;
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(8);
    row.layout->addWidget(make_styled_label(QStringLiteral("Klasse:"), QStringLiteral("font-weight: 500;"), parent));
    row.combo = new QComboBox(parent);
    row.layout->addWidget(row.combo, 1);
    row.reload_button = new QPushButton(QStringLiteral("Klassen neu laden"), parent);
    row.layout->addWidget(row.reload_button);
    row.info_label = make_styled_label(QString(), QStringLiteral("color: #555;"), parent);
    row.info_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.layout->addWidget(row.info_label, 1);
    return row;
}

bool fill_classes(ClassMap &classes, QComboBox *combo)
{
    const QSignalBlocker blocker(combo);
    classes.clear();
    combo->clear();
    const QList<ClassRecord> records = load_saved_classes();
    for (const ClassRecord &record : records) {
        const QString name = record.display_name();
        classes.insert(name, record.students());
        combo->addItem(name);
    }
    return !records.isEmpty();
}

ClassMap class_map_from(const QList<ClassRecord> &records)
{
    ClassMap classes;
    for (const ClassRecord &record : records)
        classes.insert(record.display_name(), record.students());
    return classes;
}

ClassMap read_saved_class_map()
{
    return class_map_from(load_saved_classes());
}

QStringList class_names_in_store_order(const ClassMap &classes)
{
    QStringList names = classes.keys();
    auto file_name = [](const QString &name) { return (name + QStringLiteral(".json")).toUcs4(); };
    std::sort(names.begin(), names.end(),
              [&file_name](const QString &a, const QString &b) { return file_name(a) < file_name(b); });
    return names;
}

QString class_count_text(int count) { return QStringLiteral("Schüler in dieser Klasse: %1").arg(count); }
