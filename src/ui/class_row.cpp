/*
 * Supplies the row for choosing a class and the helpers that fill it from class records.
 * make_class_row() builds the widgets, fill_classes() loads map and combo box from the same
 * records, and class_count_text() words the pupil count.
 */
#include "ui/class_row.h"

#include "ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

// The widgets belong to `parent`, but the layout has no owner yet; the caller must add it to a
// layout or widget.
ClassRow make_class_row(QWidget *parent)
{
    ClassRow row;
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(8);
    row.layout->addWidget(make_styled_label(QStringLiteral("Klasse:"), QStringLiteral("font-weight: 500;"), parent));
    row.combo = new QComboBox(parent);
    make_combo_cheap_to_size(row.combo);
    row.layout->addWidget(row.combo, 1);
    row.reload_button = new QPushButton(QStringLiteral("Klassen neu laden"), parent);
    row.layout->addWidget(row.reload_button);
    row.info_label = make_styled_label(QString(), QStringLiteral("color: #555;"), parent);
    row.info_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.layout->addWidget(row.info_label, 1);
    return row;
}

void make_combo_cheap_to_size(QComboBox *combo)
{
    // The size hint follows from a fixed 16 characters instead of measuring the entries, so long
    // class names do not widen the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
}

ClassMap class_map_from(const QList<ClassRecord> &records)
{
    ClassMap classes;
    for (const ClassRecord &record : records)
        classes.insert(record.display_name(), record.students());
    return classes;
}

QStringList class_names_of(const QList<ClassRecord> &records)
{
    QStringList names;
    names.reserve(records.size());
    for (const ClassRecord &record : records)
        names.append(record.display_name());
    return names;
}

void fill_classes(const QList<ClassRecord> &records, ClassMap &classes, QComboBox *combo)
{
    // No selection signal reaches the caller, which must update whatever depends on the chosen
    // class itself.
    const QSignalBlocker blocker(combo);
    classes = class_map_from(records);
    combo->clear();
    combo->addItems(class_names_of(records));
}

// With a count of 24, 2 absent and the note "x" the result ends in "24 (x, 2 abwesend)"; without
// notes or absences the brackets are left out.
QString class_count_text(int count, int absent, const QStringList &notes)
{
    QStringList details = notes;
    if (absent > 0)
        details.append(QStringLiteral("%1 abwesend").arg(absent));
    const QString text = QStringLiteral("Schüler in dieser Klasse: %1").arg(count);
    return details.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", ")));
}
