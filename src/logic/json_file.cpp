#include "logic/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <limits>

std::optional<ordered_json> read_json_file(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    try {
        return ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QByteArray dump_json(const ordered_json &value, int indent)
{
    const std::string text = value.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

bool write_file_atomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool write_json_file(const QString &path, const ordered_json &value, int indent, QString *error)
{
    return write_file_atomically(path, dump_json(value, indent), error);
}

std::optional<int> json_as_int(const ordered_json &value)
{
    double number = 0;
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    } else if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<int>::max()))
                return std::nullopt;
            return int(v);
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    } else if (value.is_number_float()) {
        number = std::trunc(value.get<double>());
    } else if (value.is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        return v;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}
