/*
 * Offers the pupils of a class as rows with tick boxes and lets a stored selection be applied,
 * saved or deleted. The constructor builds the widgets, then fills the chooser and the list from
 * the dialog's own copies of the data. Pupil rows and preset entries carry an index, so a choice
 * leads back to its record without going through the displayed name. Saving and deleting both edit
 * a copy of the presets and hand it to _store_presets, which writes it and rebuilds the chooser.
 */
#include "tabs/random/participant_dialog.h"

#include "logic/name_formatter.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Rows and chooser entries carry an index into students / presets.
constexpr int INDEX_ROLE = Qt::UserRole;
} // namespace

// The arguments are copied into members, so ticking boxes and editing presets leave the caller's
// data alone.
ParticipantDialog::ParticipantDialog(const QString &class_name_in, const StudentList &students_in,
                                     const std::optional<StudentList> &preselected_in, const PresetMap &presets_in,
                                     const ClassMap &classes_in, QWidget *parent)
    : QDialog(parent)
    , class_name(class_name_in)
    , students(students_in)
    , preselected(preselected_in)
    , presets(presets_in)
    , classes(classes_in)
{
    setWindowTitle(QStringLiteral("Teilnehmer auswählen"));
    setModal(true);
    resize(400, 500);

    auto *layout = new QVBoxLayout(this);

    auto *preset_row = new QHBoxLayout;
    preset_combo = new QComboBox(this);
    btn_apply_preset = new QPushButton(QStringLiteral("Favorit anwenden"), this);
    btn_save_preset = new QPushButton(QStringLiteral("Favorit speichern"), this);
    btn_delete_preset = new QPushButton(QStringLiteral("Favorit löschen"), this);
    preset_row->addWidget(preset_combo, 1);
    preset_row->addWidget(btn_apply_preset);
    preset_row->addWidget(btn_save_preset);
    preset_row->addWidget(btn_delete_preset);
    layout->addLayout(preset_row);

    list = new QListWidget(this);
    // Only the tick boxes change; rows show no selection highlight.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(list);

    auto *button_row = new QHBoxLayout;
    btn_select_all = new QPushButton(QStringLiteral("Alle auswählen"), this);
    btn_select_none = new QPushButton(QStringLiteral("Keine auswählen"), this);
    btn_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btn_accept = new QPushButton(QStringLiteral("Übernehmen"), this);
    button_row->addWidget(btn_select_all);
    button_row->addWidget(btn_select_none);
    button_row->addStretch(1);
    button_row->addWidget(btn_cancel);
    button_row->addWidget(btn_accept);
    layout->addLayout(button_row);
    // Enter confirms the selection; otherwise Qt would make the first button
    // ("Favorit anwenden") the default.
    btn_accept->setDefault(true);

    connect(btn_apply_preset, &QPushButton::clicked, this, &ParticipantDialog::apply_preset);
    connect(btn_save_preset, &QPushButton::clicked, this, &ParticipantDialog::save_preset);
    connect(btn_delete_preset, &QPushButton::clicked, this, &ParticipantDialog::delete_preset);
    connect(btn_select_all, &QPushButton::clicked, this, &ParticipantDialog::select_all);
    connect(btn_select_none, &QPushButton::clicked, this, &ParticipantDialog::select_none);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_accept, &QPushButton::clicked, this, &QDialog::accept);

    // Both calls need the widgets from above: preset_combo and list are null until they are
    // created.
    _rebuild_preset_combo();
    _populate_students();
}

// Adds one row per pupil in the order of students, which is also the order get_selected_students
// returns. An absent preselected ticks every row, while a present but empty one would tick none.
void ParticipantDialog::_populate_students()
{
    list->clear();
    const StudentNameFormatter format(class_name, &classes);
    for (int i = 0; i < students.size(); ++i) {
        auto *item = new QListWidgetItem(format(students[i]), list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The index tells two pupils apart even when their displayed names are the same.
        item->setData(INDEX_ROLE, i);
        // Everyone taking part shows as every box ticked.
        const bool ticked = !preselected || preselected->contains(students[i]);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void ParticipantDialog::_rebuild_preset_combo()
{
    preset_combo->clear();
    // The placeholder gets no data, and by that _current_preset_index recognises it.
    preset_combo->addItem(QStringLiteral("– Favorit wählen –"));
    for (int i = 0; i < int(presets.size()); ++i)
        preset_combo->addItem(presets[i].first, i);
    // After a save or delete the chooser is back on the placeholder, so a second click on delete
    // cannot hit the next preset.
    preset_combo->setCurrentIndex(0);
}

void ParticipantDialog::_set_all_checked(bool checked)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ParticipantDialog::select_all()
{
    _set_all_checked(true);
}

void ParticipantDialog::select_none()
{
    _set_all_checked(false);
}

// Looks each ticked row up by its stored index: with rows 0 and 2 of three ticked, the result is
// students 0 and 2. No ticks give an empty list, which save_preset refuses.
StudentList ParticipantDialog::get_selected_students() const
{
    StudentList selected;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (item->checkState() == Qt::Checked)
            selected.append(students.at(item->data(INDEX_ROLE).toInt()));
    }
    return selected;
}

// Chooser row 1 carries preset index 0, row 2 carries index 1 and so on. The validity check must
// come before toInt, because an invalid QVariant converts to 0 and the placeholder would then pass
// for the first preset.
int ParticipantDialog::_current_preset_index() const
{
    const QVariant data = preset_combo->currentData();
    if (!data.isValid())
        return -1;
    const int index = data.toInt();
    return index >= 0 && index < int(presets.size()) ? index : -1;
}

void ParticipantDialog::apply_preset()
{
    const int index = _current_preset_index();
    if (index < 0)
        return;
    // The preset replaces the current ticks instead of adding to them.
    _set_all_checked(false);
    // Whole records are compared; a pupil who has left the class since the
    // preset was saved is passed over.
    for (const Student &wanted : presets[index].second) {
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            if (students.at(item->data(INDEX_ROLE).toInt()) == wanted) {
                item->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

// Stores the ticked pupils under a name; no answer, a blank name or an empty selection ends it
// before anything is written.
void ParticipantDialog::save_preset()
{
    const std::optional<QString> answer =
        dialogs::get_text(this, QStringLiteral("Favorit speichern"), QStringLiteral("Name des Favoriten:"));
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    const StudentList selected = get_selected_students();
    if (selected.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Auswahl"), QStringLiteral("Es sind keine Schüler ausgewählt."));
        return;
    }
    // An existing name keeps its place in the order; a new one goes last.
    PresetMap changed = presets;
    auto it = std::find_if(changed.begin(), changed.end(), [&](const auto &entry) { return entry.first == name; });
    if (it != changed.end())
        it->second = selected;
    else
        changed.emplace_back(name, selected);
    _store_presets(std::move(changed), QStringLiteral("Favorit nicht gespeichert"),
                   QStringLiteral("Der Favorit „%1“ konnte nicht in der Klassendatei gespeichert werden:").arg(name));
}

// The member presets is replaced only after the write succeeded, so memory and class file stay in
// step. The single arg call with three strings fills all places at once; a "%2" inside a preset
// name is therefore left as it is.
void ParticipantDialog::_store_presets(PresetMap changed, const QString &failure_title, const QString &failure_text)
{
    QString error;
    if (save_presets_for_class(class_name, changed, &error)) {
        presets = std::move(changed);
    } else {
        // The chooser keeps showing what the class file holds.
        dialogs::warning(this, failure_title,
                         QStringLiteral("%1\n%2\n\n%3")
                             .arg(failure_text, QDir::toNativeSeparators(get_class_file_path(class_name)), error));
    }
    _rebuild_preset_combo();
}

void ParticipantDialog::delete_preset()
{
    const int index = _current_preset_index();
    if (index < 0)
        return;
    const QString name = preset_combo->currentText();
    // Entries starting with the dash look like the placeholder and are never
    // deleted from here.
    if (name.isEmpty() || name.startsWith(u'–'))
        return;
    // No is the default button, so a hasty Enter keeps the preset.
    const auto answer = dialogs::question(this, QStringLiteral("Favorit löschen"),
                                          QStringLiteral("Soll der Favorit „%1“ wirklich gelöscht werden?").arg(name),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Erasing in a copy leaves presets whole if the write fails. Deleting index 1 of three moves
    // the old index 2 down to 1, which the rebuilt chooser then reflects.
    PresetMap changed = presets;
    changed.erase(changed.begin() + index);
    _store_presets(std::move(changed), QStringLiteral("Favorit nicht gelöscht"),
                   QStringLiteral("Der Favorit „%1“ konnte nicht aus der Klassendatei gelöscht werden:").arg(name));
}
