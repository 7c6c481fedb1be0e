#pragma once

#include "logic/json_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The two files of the duties tool inside DATA_DIR.
QString services_config_file(); // the duty list
QString rotation_file();        // the remembered rotation queues

// Where the rotation file waits after "Rotation merken" was switched off on
// `day`: DATA_DIR/dienste_rotation.ausgeschaltet-<yyyy-MM-dd>.json.
QString rotation_aside_file(const QDate &day);
// Every such file in DATA_DIR, of any day.
QStringList rotation_aside_files();

// Reads one of these files. Nothing when it is missing or cannot be read as
// JSON; an unreadable regular file is first set aside (set_aside_unusable),
// so that the next write cannot destroy what a teacher might still rescue by
// hand.
std::optional<ordered_json> read_duty_file(const QString &path, const JsonLimits &limits = STORED_JSON_LIMITS);

// A duty file the program could not use (unreadable, or valid JSON with
// nothing usable in it) is moved aside unchanged (move_aside_unreadable).
// When that fails, the file is kept from being written over for the rest of
// the run: write_duty_file tries to move it aside again first and refuses
// to write while it cannot.
void set_aside_unusable(const QString &path);

// write_json_file for a duty file, unless it holds a file that could not be
// used and still cannot be moved aside. False with a German description in
// *error.
bool write_duty_file(const QString &path, const ordered_json &value, const JsonLimits &limits,
                     QString *error = nullptr);
// The same for a file's text made elsewhere (as dump_json would), with the
// same bound: text its reader would refuse as too large is not written.
bool write_duty_file(const QString &path, const QByteArray &bytes, const JsonLimits &limits,
                     QString *error = nullptr);
