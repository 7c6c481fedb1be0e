/*
 * Decides where the program finds its resources and keeps its data, and holds the settings in
 * memory over a JSON file. The locations are worked out once per run, unless set_base_dir puts
 * another folder in their place. Settings are read on first use into one shared cache; setters
 * change that cache first and then write the whole file. While a SettingsBatch exists, writing
 * waits until the outermost one ends. A settings file that could not be read is moved aside before
 * the first write.
 */
#include "logic/settings_manager.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace {

QString &base_dir_override()
{
    static QString path;
    return path;
}

std::optional<ordered_json> &settings_cache()
{
    static std::optional<ordered_json> cache;
    return cache;
}

// Set when the settings file existed but could not be used: it is moved
// aside before the first write, so nothing read from disk is lost unread.
bool &settings_file_unreadable()
{
    static bool unreadable = false;
    return unreadable;
}

ordered_json default_settings()
{
    ordered_json defaults = ordered_json::object();
    defaults["name_display_mode"] = "first_initial";
    return defaults;
}

bool has_assets_folder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/assets")).isDir();
}

// The slash is added before comparing, so "/a/build2" does not count as inside "/a/build".
bool is_inside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + u'/'));
}

// Resolves symbolic links so that a build tree reached through a link still
// counts as the build tree.
QString canonical_or_clean(const QString &path)
{
    if (path.isEmpty())
        return path;
    // canonicalFilePath() is empty for a path that does not exist; the cleaned path is used then,
    // so the value can still be compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

AppLocations find_locations()
{
    LocationFacts facts;
    // Without an application object the program folder stays empty, and decide_locations falls
    // back to the source tree.
    if (QCoreApplication::instance()) {
        facts.app_dir = canonical_or_clean(QCoreApplication::applicationDirPath());
        facts.share_dir = QDir::cleanPath(facts.app_dir + u'/' + QString::fromUtf8(SHARE_DIR_FROM_BIN_DIR));
        facts.user_data_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    facts.build_dir = canonical_or_clean(QString::fromUtf8(DEFAULT_BUILD_DIR));
    facts.source_dir = canonical_or_clean(QString::fromUtf8(DEFAULT_BASE_DIR));
    return decide_locations(facts, has_assets_folder);
}

} // namespace

// The first match wins: assets beside the program, then in the share folder, then in the source
// tree for a program run from its build tree. The folder test is passed in, so the decision itself
// does not touch the disk except for the current directory as a last resort.
AppLocations decide_locations(const LocationFacts &facts, const std::function<bool(const QString &)> &has_assets)
{
    const auto portable = [](const QString &folder) {
        return AppLocations{StorageMode::Portable, folder, folder + QStringLiteral("/data")};
    };
    // Without a program folder (tests without an application object) only the
    // source tree is known.
    if (facts.app_dir.isEmpty())
        return portable(facts.source_dir.isEmpty() ? QDir::currentPath() : facts.source_dir);
    if (has_assets(facts.app_dir))
        return portable(facts.app_dir);
    if (has_assets(facts.share_dir))
        return AppLocations{StorageMode::Installed, facts.share_dir, facts.user_data_dir};
    if (is_inside(facts.app_dir, facts.build_dir) && has_assets(facts.source_dir))
        return portable(facts.source_dir);
    // An installed program whose share/ folder is missing still keeps its data
    // in the user's folder; it runs without splash and manual.
    return AppLocations{StorageMode::Installed, facts.share_dir, facts.user_data_dir};
}

AppLocations app_locations()
{
    // Worked out on the first call and kept, so the application object has to exist before
    // anything asks for a location.
    static const AppLocations found = find_locations();
    return found;
}

QString base_dir()
{
    if (!base_dir_override().isEmpty())
        return base_dir_override();
    return app_locations().base_dir;
}

QString data_dir()
{
    if (!base_dir_override().isEmpty())
        return base_dir_override() + QStringLiteral("/data");
    return app_locations().data_dir;
}

QString settings_file() { return data_dir() + QStringLiteral("/settings.json"); }
QString classes_dir() { return data_dir() + QStringLiteral("/classes"); }

// The cached settings belong to the old folder, so they are dropped without being written and the
// next access reads from the new one. An empty path stays empty after cleaning and brings the
// normal locations back.
void set_base_dir(const QString &path)
{
    base_dir_override() = QDir::cleanPath(path);
    settings_cache().reset();
    settings_file_unreadable() = false;
}

// Returns the cache itself, so changes through the reference are seen by later readers at once but
// reach the disk only through a save. The reference is valid until set_base_dir clears the cache.
ordered_json &load_settings()
{
    auto &cache = settings_cache();
    if (cache)
        return *cache;
    ordered_json settings = default_settings();
    const QFileInfo file(settings_file());
    // exists() is false for a link whose target is missing, so links are asked about separately
    // and not mistaken for a first start.
    if (file.exists() || file.isSymLink()) {
        auto read = read_json_file(settings_file(), nullptr, STORED_JSON_LIMITS);
        if (read && read->is_object()) {
            // The file's members win over the defaults; all others are
            // appended as they come, so loading stays linear in the file.
            auto &members =
                static_cast<ordered_json::object_t::Container &>(settings.get_ref<ordered_json::object_t &>());
            // Taken before anything is appended, so the search below compares with the defaults
            // only. With one default, a file member "name_display_mode" replaces slot 0 and other
            // members go behind it.
            const qsizetype default_count = qsizetype(members.size());
            for (auto &[key, value] : read->get_ref<ordered_json::object_t &>()) {
                qsizetype at = 0;
                while (at < default_count && members[size_t(at)].first != key)
                    ++at;
                if (at < default_count)
                    members[size_t(at)].second = std::move(value);
                else
                    members.emplace_back(key, std::move(value));
            }
        } else {
            settings_file_unreadable() = true;
        }
    }
    // Stored after a failed read too; the program then runs on the defaults and does not try the
    // file again.
    cache = std::move(settings);
    return *cache;
}

bool save_settings(const ordered_json &settings, QString *error)
{
    // The flag is cleared only after the move has worked, so a failed move is tried again at the
    // next save and the file is not overwritten.
    if (settings_file_unreadable()) {
        if (!move_aside_unreadable(settings_file(), nullptr, error))
            return false; // the cache keeps the value, the unread file stays whole
        settings_file_unreadable() = false;
    }
    return write_json_file(settings_file(), settings, 2, error, STORED_JSON_LIMITS);
}

ordered_json get_setting(const std::string &key, const ordered_json &fallback)
{
    const ordered_json &settings = load_settings();
    const auto it = settings.find(key);
    return it == settings.end() ? fallback : *it;
}

namespace {
// The depth counts nested batches; `changed` records whether a write is due when the last one
// ends.
struct BatchState
{
    int depth = 0;
    bool changed = false;
};

BatchState &batch_state()
{
    static BatchState state;
    return state;
}
} // namespace

void set_setting(const std::string &key, const ordered_json &value)
{
    ordered_json &settings = load_settings();
    if (batch_state().depth > 0) {
        // Inside a batch, setting a value that is already stored leaves `changed` alone, so a
        // batch without real changes writes nothing.
        const auto it = settings.find(key);
        if (it == settings.end() || *it != value) {
            settings[key] = value;
            batch_state().changed = true;
        }
        return;
    }
    settings[key] = value;
    save_settings(settings);
}

bool set_settings(std::initializer_list<std::pair<std::string, ordered_json>> values, QString *error)
{
    ordered_json &settings = load_settings();
    // All values are in the cache before the single write, so the file never holds only some of
    // them. If the write fails, the cache keeps the new values.
    for (const auto &[key, value] : values)
        settings[key] = value;
    if (batch_state().depth > 0) {
        // True here means only that the values were taken over; the write follows when the batch
        // ends.
        batch_state().changed = true;
        return true;
    }
    return save_settings(settings, error);
}

SettingsBatch::SettingsBatch()
{
    ++batch_state().depth;
}

SettingsBatch::~SettingsBatch()
{
    BatchState &state = batch_state();
    // With two nested batches the inner end takes the depth from 2 to 1 and writes nothing; the
    // outer one reaches 0 and writes once.
    if (--state.depth == 0 && state.changed) {
        state.changed = false;
        save_settings(load_settings());
    }
}

QString setting_text(const std::string &key, const QString &fallback)
{
    // A number or another type in the file gives the fallback instead of an exception from get().
    const ordered_json value = get_setting(key);
    return value.is_string() ? to_qstring(value.get<std::string>()) : fallback;
}

QString resource_path(std::initializer_list<QString> parts)
{
    // Each part gets a slash in front, so parts are passed without one; the path is not checked
    // for existence.
    QString path = base_dir();
    for (const QString &part : parts)
        path += u'/' + part;
    return path;
}
