#pragma once

#include "logic/file_manager.h"

#include <QHash>
#include <optional>

enum class NameMode { Full, LastFirst, FirstName };

// Which display mode a stored `name_display_mode` value selects.
NameMode name_mode_from_setting(const QString &stored);
// The display mode the settings select now.
NameMode current_name_mode();

// The pupil's name as every part of the program shows it, in the display
// mode currently stored in the settings. Looks through the whole class for
// shared first names: to format many pupils use StudentNameFormatter.
QString format_student_name(const Student &student, const std::optional<QString> &current_class,
                            const ClassMap *classes);

// Formats pupils exactly as format_student_name does, for lists: the display
// mode is read and the class's first names are counted once, when it is
// built, so each name then costs the same whatever the size of the class.
// Build a new one after the mode or the class may have changed.
class StudentNameFormatter
{
public:
    StudentNameFormatter(const std::optional<QString> &current_class, const ClassMap *classes);
    // The same in a given mode, whatever the settings say (to recognise a
    // name written in another mode).
    StudentNameFormatter(NameMode mode, const std::optional<QString> &current_class, const ClassMap *classes);
    QString operator()(const Student &student) const;

private:
    // How many pupils of the class share this (trimmed) first name.
    int shared_count(const QString &first) const;

    NameMode mode_;
    bool has_class_ = false;
    QHash<QString, int> count_by_lower_; // lower-cased first names of the class
    // The same counts under the names as they stand in the class, so the
    // class's own pupils need no lower-casing.
    QHash<QString, int> count_by_first_;
};

// Every pupil of `students` formatted, in order.
QStringList format_student_names(const StudentList &students, const std::optional<QString> &current_class,
                                 const ClassMap *classes);
