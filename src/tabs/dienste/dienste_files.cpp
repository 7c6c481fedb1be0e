#include "tabs/dienste/dienste_files.h"

#include "logic/file_manager.h"
#include "logic/settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString services_config_file()
{
    return data_dir() + QStringLiteral("/dienste_config.json");
}

QString rotation_file()
{
    return data_dir() + QStringLiteral("/dienste_rotation.json");
}

std::optional<ordered_json> read_duty_file(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    std::optional<ordered_json> value = read_json_file(path);
    // Only a damaged file is worth keeping; anything else in its place stays.
    if (!value && QFileInfo(path).isFile())
        set_aside(path);
    return value;
}

void set_aside(const QString &path)
{
    const QString target = path + QStringLiteral(".defekt");
    QFile::remove(target);
    if (QFile::rename(path, target)) {
        print_line(QStringLiteral("Die Datei %1 war nicht lesbar und wurde nach %2 verschoben.")
                       .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target)));
    }
}
