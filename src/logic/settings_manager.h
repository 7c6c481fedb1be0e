#pragma once

#include "logic/json_file.h"

#include <QString>
#include <string>

#include <functional>
#include <initializer_list>
#include <utility>

// Where the program's files live. BASE_DIR holds assets/ (read-only); the data
// folder holds everything the program writes.
QString base_dir();
QString data_dir();
QString settings_file();
QString classes_dir();

// Portable: the program runs from its source tree or from a folder holding
// assets/ beside it, and keeps its data in data/ there. Installed: assets
// come from the install's share/ folder and data goes to the user's own
// data folder, never next to the program.
enum class StorageMode { Portable, Installed };

struct AppLocations
{
    StorageMode mode = StorageMode::Portable;
    QString base_dir; // holds assets/
    QString data_dir;
};

// What the decision looks at; all paths absolute and clean.
struct LocationFacts
{
    QString app_dir;       // folder of the running program; empty without one
    QString build_dir;     // the build tree this program was built in
    QString source_dir;    // the source tree it was built from
    QString share_dir;     // where an install keeps assets/, seen from app_dir
    QString user_data_dir; // the user's data folder for this program
};

// Chooses the folders; has_assets(folder) tells whether folder/assets exists.
AppLocations decide_locations(const LocationFacts &facts, const std::function<bool(const QString &)> &has_assets);

// The folders of this run, decided once on first use (after the application
// object has its names).
AppLocations app_locations();

// Tests point the program at a temporary folder, as a portable program with
// data/ inside it; this also drops the settings cache so the next read comes
// from the new folder. An empty path returns to the folders of this run.
void set_base_dir(const QString &path);

// The process-wide settings map, read from disk on first use.
ordered_json &load_settings();
// Writes the map to the settings file. A settings file that could not be
// read at start is first moved aside (settings.json.defekt), never written
// over. False with a German description in *error when the file was not
// written; most callers go on regardless, the cache keeps the values.
bool save_settings(const ordered_json &settings, QString *error = nullptr);
// The stored value, or `fallback` when the key is missing.
ordered_json get_setting(const std::string &key, const ordered_json &fallback = nullptr);
// Stores the value in the cache and writes the whole map through (inside a
// SettingsBatch: when the batch ends). A failed write is not reported; the
// value stays in use for this run.
void set_setting(const std::string &key, const ordered_json &value);
// Stores several values and writes the whole map once, whether or not they
// changed. False with a German description in *error when the file could not
// be written; the values stay in the cache for this run all the same. Inside
// a SettingsBatch the write waits for the batch and this reports success.
bool set_settings(std::initializer_list<std::pair<std::string, ordered_json>> values, QString *error = nullptr);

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
