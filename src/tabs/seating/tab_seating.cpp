/*
 * Lists the saved classes in a combo box and runs the seating editor for the chosen one. Records
 * pass through load_classes_from(), which reads name and pupils under several possible keys,
 * builds the class map and refills the combo box. open_canvas() then looks up the pupils by the
 * text shown there, so map and combo box must be filled together. A refresh rebuilds both and
 * afterwards restores the earlier choice by name.
 */
#include "tabs/seating/tab_seating.h"

#include "logic/name_formatter.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/seating_plan.h"
#include "ui/class_row.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

// An unusable value does not end the search: {"class_name": "", "klasse": 7} skips the empty text
// and yields "7". Zero, null and true or false are passed over as well.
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

// An empty list is skipped like a missing one, so an empty "students" does not hide pupils stored
// under "liste".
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
    btn_reload = new QPushButton(QStringLiteral("Aktualisieren"), this);
    row->addWidget(btn_reload);
    layout->addLayout(row);
    btn_open_canvas = new QPushButton(QStringLiteral("Sitzplan-Editor öffnen…"), this);
    layout->addWidget(btn_open_canvas);
    info_label = new QLabel(QStringLiteral("Erstelle mit dem visuellen Editor Sitzpläne für deine Klasse.\n"
                                           "Die Daten werden klassenspezifisch gespeichert."),
                            this);
    info_label->setWordWrap(true);
    layout->addWidget(info_label);
    layout->addStretch(1);
    connect(btn_reload, &QPushButton::clicked, this, &SeatingTab::_reload_classes);
    connect(btn_open_canvas, &QPushButton::clicked, this, &SeatingTab::open_canvas);
    // exec() returns when the editor closes; open_canvas() keeps the dialog as a local variable
    // and depends on the runner not returning earlier.
    canvas_runner = [](SeatingCanvasDialog &dialog) { dialog.exec(); };
    // Comes last because it fills the combo box and switches the button created above.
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
    classes = std::move(map);
    // Clearing and refilling would otherwise announce selections that exist only halfway through
    // the rebuild.
    const QSignalBlocker blocker(class_combo);
    class_combo->clear();
    const bool any = !classes.isEmpty();
    class_combo->setEnabled(any);
    btn_open_canvas->setEnabled(any);
    if (!any) {
        // The combo box is disabled while it shows this text; refresh_classes() uses that to avoid
        // taking the placeholder for a class name.
        class_combo->addItem(QStringLiteral("Keine Klassen gefunden"));
        return;
    }
    QStringList names = classes.keys();
    std::sort(names.begin(), names.end(), code_point_less);
    class_combo->addItems(names);
    class_combo->setCurrentIndex(0);
}

void SeatingTab::open_canvas()
{
    // The placeholder also has index 0, so the index alone would not show that there is no class.
    if (class_combo->currentIndex() < 0 || classes.isEmpty())
        return;
    const QString name = class_combo->currentText();
    // Set before the pupils are checked, so it changes even when the class turns out empty and no
    // editor opens.
    current_class = name;
    const StudentList students = classes.value(name);
    if (students.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("Für diese Klasse sind noch keine Schüler gespeichert."));
        return;
    }
    // Pupils with one first name are told apart within this class only; the
    // names follow the display mode while the editor is open.
    SeatingCanvasDialog dialog(name, students, display_name_formatter(name, students), this);
    // The class's plan from its last opening, kept again when the editor closes.
    dialog.keep_plan_for_class();
    // Sent before the runner, which blocks until the editor closes. The pointer refers to a local
    // object, so receivers must drop it by then.
    emit editor_opened(&dialog);
    canvas_runner(dialog);
}

void SeatingTab::refresh_classes(const QList<ClassRecord> &records)
{
    // The same records as every tab, read by this tab's own, wider rule; the
    // chosen class stays chosen while it exists.
    const QString chosen = class_combo->isEnabled() ? class_combo->currentText() : QString();
    load_classes_from(records);
    // Loading has already selected the first class, which stays selected when the earlier one is
    // gone. The name alone decides; changed pupils do not reset the choice.
    if (chosen.isEmpty() || !classes.contains(chosen))
        return;
    // The blocker inside load_classes_from() ended with that call, so restoring the index needs
    // one of its own.
    const QSignalBlocker blocker(class_combo);
    // Case matters, since "7a" and "7A" can be two classes.
    class_combo->setCurrentIndex(class_combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
