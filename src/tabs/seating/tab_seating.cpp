#include "tabs/seating/tab_seating.h"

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

SeatingTab::SeatingTab(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Klasse:"), this));
    class_combo = new QComboBox(this);
    row->addWidget(class_combo, 1);
    auto *reload = new QPushButton(QStringLiteral("Aktualisieren"), this);
    row->addWidget(reload);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(reload, &QPushButton::clicked, this, &SeatingTab::_reload_classes);
    _reload_classes();
}

void SeatingTab::_reload_classes()
{
    ClassMap map;
    for (const ClassRecord &record : load_saved_classes()) {
        if (const auto name = seating_record_name(record.json()))
            map.insert(*name, seating_record_students(record.json()));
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
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    class_combo->addItems(names);
    class_combo->setEnabled(true);
    class_combo->setCurrentIndex(0);
}

void SeatingTab::refresh_classes(const ClassMap &)
{
    // This tab reads class files by its own, wider rule (other member names),
    // so it reloads them itself rather than take the shared map.
    const QString chosen = class_combo->isEnabled() ? class_combo->currentText() : QString();
    const std::optional<StudentList> pupils =
        classes.contains(chosen) ? std::optional<StudentList>(classes.value(chosen)) : std::nullopt;
    _reload_classes();
    if (!pupils || !classes.contains(chosen) || classes.value(chosen) != *pupils)
        return;
    const QSignalBlocker blocker(class_combo);
    class_combo->setCurrentIndex(class_combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
