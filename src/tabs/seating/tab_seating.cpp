#include "tabs/seating/tab_seating.h"

#include "ui/class_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

std::optional<QString> seating_record_name(const ordered_json &record)
{
    for (const char *key : {"class_name", "klasse", "name", "class"}) {
        const auto it = record.find(key);
        if (it == record.end())
            continue;
        if (it->is_string() && !it->get<std::string>().empty())
            return to_qstring(it->get<std::string>());
        if (it->is_number() && *it != 0)
            return to_qstring(it->dump());
    }
    return std::nullopt;
}

StudentList seating_record_students(const ordered_json &record)
{
    for (const char *key : {"students", "schueler", "liste", "children"}) {
        const auto it = record.find(key);
        if (it != record.end() && it->is_array() && !it->empty())
            return students_from_json(*it);
    }
    return StudentList();
}

StudentList seating_record_students(const ClassRecord &record)
{
    // members() holds everything but the pupils of `students`, which the
    // record keeps as students().
    const auto it = record.members().find("students");
    if (it != record.members().end() && it->is_array() && !it->empty())
        return record.students();
    return seating_record_students(record.members());
}

SeatingTab::SeatingTab(QWidget *parent)
    : SeatingTab(load_saved_classes(), parent)
{}

SeatingTab::SeatingTab(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Klasse:"), this));
    class_combo = new QComboBox(this);
    make_combo_cheap_to_size(class_combo);
    row->addWidget(class_combo, 1);
    auto *reload = new QPushButton(QStringLiteral("Aktualisieren"), this);
    row->addWidget(reload);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(reload, &QPushButton::clicked, this, &SeatingTab::_reload_classes);
    load_classes_from(saved_classes);
}

void SeatingTab::_reload_classes()
{
    load_classes_from(load_saved_classes());
}

void SeatingTab::load_classes_from(const QList<ClassRecord> &records)
{
    ClassMap map;
    for (const ClassRecord &record : records) {
        if (const auto name = seating_record_name(record.members()))
            map.insert(*name, seating_record_students(record));
    }
    classes = map;
    const QSignalBlocker blocker(class_combo);
    class_combo->clear();
    if (classes.isEmpty()) {
        class_combo->addItem(QStringLiteral("Keine Klassen gefunden"));
        class_combo->setEnabled(false);
        return;
    }
    QStringList names = classes.keys();
    std::sort(names.begin(), names.end(), code_point_less);
    class_combo->addItems(names);
    class_combo->setEnabled(true);
    class_combo->setCurrentIndex(0);
}
