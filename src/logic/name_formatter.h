#pragma once

#include "logic/file_manager.h"

#include <optional>

enum class NameMode { Full, LastFirst, FirstName };

// Which display mode a stored `name_display_mode` value selects.
NameMode name_mode_from_setting(const QString &stored);

// The pupil's name as every part of the program shows it, in the display
// mode currently stored in the settings.
QString format_student_name(const Student &student, const std::optional<QString> &current_class,
                            const ClassMap *classes);
