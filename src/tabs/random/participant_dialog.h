#pragma once

#include "logic/file_manager.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QListWidget;
class QPushButton;

// Lets the teacher tick the pupils who take part in the draw and keep named
// selections ("Favoriten") in the class file. Saving or deleting a preset is
// written at once, so it survives "Abbrechen".
class ParticipantDialog : public QDialog
{
    Q_OBJECT
public:
    ParticipantDialog(const QString &class_name, const StudentList &students,
                      const std::optional<StudentList> &preselected, const PresetMap &presets, const ClassMap &classes,
                      QWidget *parent = nullptr);

    // The pupils of all ticked rows, in list order.
    StudentList get_selected_students() const;

    QString class_name;
    StudentList students;
    std::optional<StudentList> preselected; // absent: every pupil takes part, every row ticked
    PresetMap presets;
    ClassMap classes;

    QComboBox *preset_combo = nullptr;
    QListWidget *list = nullptr;
    QPushButton *btn_apply_preset = nullptr;
    QPushButton *btn_save_preset = nullptr;
    QPushButton *btn_delete_preset = nullptr;
    QPushButton *btn_select_all = nullptr;
    QPushButton *btn_select_none = nullptr;
    QPushButton *btn_cancel = nullptr;
    QPushButton *btn_accept = nullptr;

public slots:
    void select_all();
    void select_none();
    void apply_preset();
    void save_preset();
    void delete_preset();

private:
    void _populate_students();
    void _rebuild_preset_combo();
    // Writes the changed presets to the class file and keeps them; when the
    // file cannot be written, warns with the text, the file's path and the
    // reason, and keeps the presets the file still holds.
    void _store_presets(PresetMap changed, const QString &failure_title, const QString &failure_text);
    void _set_all_checked(bool checked);
    // The preset behind the chooser's current entry, or -1 for the
    // placeholder entry.
    int _current_preset_index() const;
};
