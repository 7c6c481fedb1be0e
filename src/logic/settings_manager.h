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
// Writes the map to the settings file; failures are ignored.
void save_settings(const ordered_json &settings);
// The stored value, or `fallback` when the key is missing.
ordered_json get_setting(const std::string &key, const ordered_json &fallback = nullptr);
// Stores the value in the cache and writes the whole map through (inside a
// SettingsBatch: when the batch ends).
void set_setting(const std::string &key, const ordered_json &value);

// While one lives, set_setting only updates the cache; the last one to end
// writes the file once if any value changed. Saving several keys together
// (the window state on close) then costs one synced write, not one per key,
// and none when nothing changed.
class SettingsBatch
{
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch &) = delete;
    SettingsBatch &operator=(const SettingsBatch &) = delete;
};

// Typed readers: a stored value of another type counts as missing.
QString setting_text(const std::string &key, const QString &fallback = QString());

// A read-only resource under BASE_DIR, e.g. resource_path({"assets", "splash.png"}).
// The file need not exist.
QString resource_path(std::initializer_list<QString> parts);
