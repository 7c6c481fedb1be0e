#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using ordered_json = nlohmann::ordered_json;

// Reads and parses a JSON file as UTF-8. On failure returns nothing and puts
// a description into *error.
std::optional<ordered_json> read_json_file(const QString &path, QString *error = nullptr);

// Serialises a JSON value the way every stored file looks: UTF-8 without BOM,
// non-ASCII written as itself, the given indent, no newline at the end.
QByteArray dump_json(const ordered_json &value, int indent);

// Writes bytes to a file atomically: a crash or a full disk leaves the old
// file whole. Creates missing parent folders first.
bool write_file_atomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// dump_json + write_file_atomically.
bool write_json_file(const QString &path, const ordered_json &value, int indent, QString *error = nullptr);

// JSON text <-> QString helpers.
inline QString to_qstring(const std::string &s) { return QString::fromStdString(s); }
inline std::string to_std(const QString &s) { return s.toStdString(); }

// A JSON value read as a whole number the way a lenient reader would: whole
// numbers as they are, fractions cut, true/false as 1/0, text holding a
// whole number (blanks and a sign allowed). Nothing for anything else or for
// a number outside the int range.
std::optional<int> json_as_int(const ordered_json &value);
