#include "tabs/dienste/dienste_files.h"

#include "logic/file_manager.h"
#include "logic/settings_manager.h"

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
        move_aside_unreadable(path);
    return value;
}
