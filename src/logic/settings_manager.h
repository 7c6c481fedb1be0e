#pragma once

#include "logic/json_file.h"

#include <QString>
#include <string>

// Where the program's files live. BASE_DIR holds assets/ (read-only) and
// data/ (everything the program writes).
QString base_dir();
QString data_dir();
QString settings_file();
QString classes_dir();

// Tests point the program at a temporary folder; this also drops the
// settings cache so the next read comes from the new folder.
void set_base_dir(const QString &path);

// The process-wide settings map, read from disk on first use.
ordered_json &load_settings();
// Writes the map to the settings file; failures are ignored. A settings file
// that could not be read at start is first moved aside (settings.json.defekt),
// never written over.
void save_settings(const ordered_json &settings);
// The stored value, or `fallback` when the key is missing.
ordered_json get_setting(const std::string &key, const ordered_json &fallback = nullptr);
// Stores the value in the cache and writes the whole map through.
void set_setting(const std::string &key, const ordered_json &value);

// Typed readers: a stored value of another type counts as missing.
QString setting_text(const std::string &key, const QString &fallback = QString());

// A read-only resource under BASE_DIR, e.g. resource_path({"assets", "splash.png"}).
// The file need not exist.
QString resource_path(std::initializer_list<QString> parts);
