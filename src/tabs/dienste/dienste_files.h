#pragma once

#include "logic/json_file.h"

#include <QString>
#include <optional>

// The two files of the duties tool inside DATA_DIR.
QString services_config_file(); // the duty list
QString rotation_file();        // the remembered rotation queues

// Reads one of these files. Nothing when it is missing or cannot be read as
// JSON; an unreadable regular file is first moved aside with
// move_aside_unreadable, so that the next write cannot destroy what a teacher
// might still rescue by hand.
std::optional<ordered_json> read_duty_file(const QString &path);
