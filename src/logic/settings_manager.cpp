#include "logic/settings_manager.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

QString find_base_dir()
{
    // An installed program keeps assets/ beside its executable; a program run
    // from its build tree uses the source folder, so data/ survives rebuilds.
    if (QCoreApplication::instance()) {
        const QString app_dir = QCoreApplication::applicationDirPath();
        if (QFileInfo(app_dir + QStringLiteral("/assets")).isDir())
            return app_dir;
    }
    const QString configured = QString::fromUtf8(DEFAULT_BASE_DIR);
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return QDir::cleanPath(configured);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

} // namespace

QString base_dir()
{
    if (!base_dir_override().isEmpty())
        return base_dir_override();
    static const QString found = find_base_dir();
    return found;
}

QString data_dir() { return base_dir() + QStringLiteral("/data"); }
QString settings_file() { return data_dir() + QStringLiteral("/settings.json"); }
QString classes_dir() { return data_dir() + QStringLiteral("/classes"); }

void set_base_dir(const QString &path)
{
    base_dir_override() = QDir::cleanPath(path);
    settings_cache().reset();
    settings_file_unreadable() = false;
}

ordered_json &load_settings()
{
    auto &cache = settings_cache();
    if (cache)
        return *cache;
    ordered_json settings = default_settings();
    const QFileInfo file(settings_file());
    if (file.exists() || file.isSymLink()) {
        auto read = read_json_file(settings_file());
        if (read && read->is_object()) {
            // The file's members win over the defaults; all others are
            // appended as they come, so loading stays linear in the file.
            auto &members =
                static_cast<ordered_json::object_t::Container &>(settings.get_ref<ordered_json::object_t &>());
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
    cache = std::move(settings);
    return *cache;
}

void save_settings(const ordered_json &settings)
{
    if (settings_file_unreadable()) {
        if (!move_aside_unreadable(settings_file()))
            return; // the cache keeps the value, the unread file stays whole
        settings_file_unreadable() = false;
    }
    write_json_file(settings_file(), settings, 2);
}

ordered_json get_setting(const std::string &key, const ordered_json &fallback)
{
    const ordered_json &settings = load_settings();
    const auto it = settings.find(key);
    return it == settings.end() ? fallback : *it;
}

void set_setting(const std::string &key, const ordered_json &value)
{
    ordered_json &settings = load_settings();
    settings[key] = value;
    save_settings(settings);
}

QString setting_text(const std::string &key, const QString &fallback)
{
    const ordered_json value = get_setting(key);
    return value.is_string() ? to_qstring(value.get<std::string>()) : fallback;
}

QString resource_path(std::initializer_list<QString> parts)
{
    QString path = base_dir();
    for (const QString &part : parts)
        path += u'/' + part;
    return path;
}
