#include "tabs/dienste/dienste_files.h"

#include "logic/file_manager.h"
#include "logic/settings_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Duty files that could not be used and could not be moved aside either.
QSet<QString> &kept_unread()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

QString services_config_file()
{
    return data_dir() + QStringLiteral("/dienste_config.json");
}

QString rotation_file()
{
    return data_dir() + QStringLiteral("/dienste_rotation.json");
}

QString rotation_aside_file(const QDate &day)
{
    return data_dir() + QStringLiteral("/dienste_rotation.ausgeschaltet-%1.json").arg(day.toString(Qt::ISODate));
}

QStringList rotation_aside_files()
{
    QStringList paths;
    const QDir folder(data_dir());
    for (const QString &name : folder.entryList({QStringLiteral("dienste_rotation.ausgeschaltet-*.json")},
                                                QDir::Files | QDir::System | QDir::Hidden))
        paths.append(folder.filePath(name));
    return paths;
}

std::optional<ordered_json> read_duty_file(const QString &path, const JsonLimits &limits)
{
    // A file kept from an earlier reading in this run is still the same
    // unusable file, unless it was moved aside or replaced meanwhile.
    kept_unread().remove(path);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    std::optional<ordered_json> value = read_json_file(path, nullptr, limits);
    // Only a damaged file is worth keeping; a folder or device in its place
    // stays, and the writer reports it.
    if (!value && QFileInfo(path).isFile())
        set_aside_unusable(path);
    return value;
}

void set_aside_unusable(const QString &path)
{
    QString error;
    if (move_aside_unreadable(path, nullptr, &error)) {
        kept_unread().remove(path);
        return;
    }
    print_line(error);
    kept_unread().insert(path);
}

namespace {

// Whether a duty file may be written: not while it holds a file that could
// not be used and cannot be moved aside.
bool free_to_write(const QString &path, QString *error)
{
    if (!kept_unread().contains(path))
        return true;
    if (!move_aside_unreadable(path, nullptr, error))
        return false;
    kept_unread().remove(path);
    return true;
}

} // namespace

bool write_duty_file(const QString &path, const ordered_json &value, const JsonLimits &limits, QString *error)
{
    return free_to_write(path, error) && write_json_file(path, value, 2, error, limits);
}

bool write_duty_file(const QString &path, const QByteArray &bytes, const JsonLimits &limits, QString *error)
{
    if (bytes.size() > limits.max_bytes) {
        // In the words write_json_file uses for the same refusal.
        if (error)
            *error = QStringLiteral("Die Daten sind zu umfangreich für eine Datei (höchstens %1 MB).")
                         .arg(QString::number(double(limits.max_bytes) / (1024.0 * 1024.0), 'g', 3));
        return false;
    }
    return free_to_write(path, error) && write_file_atomically(path, bytes, error);
}
