#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using ordered_json = nlohmann::ordered_json;

// Bounds of a JSON file. Far above real use: the program's own files need
// four levels of nesting and a few kilobytes. A file beyond a bound is
// treated as unreadable, like a file that is not valid JSON.
struct JsonLimits
{
    qint64 max_bytes;
    int max_depth; // the outermost object or array is level 1
};

// Each kind of file has one bound, used by its reader and its writer alike:
// the program never writes a file it would refuse to read back, and what it
// has read it can always write back.
// The program's own data files: settings, classes, duty list, rotation.
inline constexpr JsonLimits STORED_JSON_LIMITS{4 * 1024 * 1024, 32};
// Seating plans: the plan each class keeps and the plan files the teacher
// saves and opens.
inline constexpr JsonLimits PLAN_JSON_LIMITS{10 * 1024 * 1024, 32};

// Reads a whole regular file of at most max_bytes. False with a German
// description in *error otherwise; *too_large tells the size bound apart from
// other failures. Devices, pipes and folders are refused, never read.
bool read_file_bounded(const QString &path, qint64 max_bytes, QByteArray &bytes, QString *error = nullptr,
                       bool *too_large = nullptr);

// Parses JSON text in one linear pass: keys are looked up through a hash, a
// duplicate key keeps its first place and takes the last value. Nesting
// deeper than max_depth, invalid UTF-8, numbers out of range and trailing
// text are errors, described in German in *error.
std::optional<ordered_json> parse_json_bounded(const QByteArray &bytes, int max_depth, QString *error = nullptr);

// read_file_bounded + parse_json_bounded: every stored or chosen JSON file
// is read through here.
std::optional<ordered_json> read_json_file(const QString &path, QString *error = nullptr,
                                           const JsonLimits &limits = STORED_JSON_LIMITS);

// Serialises a JSON value the way every stored file looks: UTF-8 without BOM,
// non-ASCII written as itself, the given indent, no newline at the end.
QByteArray dump_json(const ordered_json &value, int indent);

// Writes bytes to a file atomically: a crash or a full disk leaves the old
// file whole. Every write is checked before the new file takes the old one's
// place, so a failure that only shows when data reaches the disk cancels the
// save. Creates missing parent folders first. False with a German
// description in *error.
bool write_file_atomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// dump_json + write_file_atomically, within the bounds its reader uses. Data
// beyond them (too large, nested too deep) is not written at all: false with
// a German description in *error, reported like any failed write, and the
// old file stays as it was.
bool write_json_file(const QString &path, const ordered_json &value, int indent, QString *error = nullptr,
                     const JsonLimits &limits = STORED_JSON_LIMITS);

// A stored file that could not be read is never overwritten unread: this
// renames it to <path>.defekt, or .defekt.1, .defekt.2, … so that an earlier
// one is never replaced, and prints one line saying so. True when the file
// was moved or holds nothing to keep (gone, empty, a folder); false with a
// German description in *error, in which case the caller must not write over it.
bool move_aside_unreadable(const QString &path, QString *moved_to = nullptr, QString *error = nullptr);

// One line to standard output: the program's printed failure notes.
void print_line(const QString &line);

// JSON text <-> QString helpers.
inline QString to_qstring(const std::string &s) { return QString::fromStdString(s); }
inline std::string to_std(const QString &s) { return s.toStdString(); }

// A JSON value read as a whole number the way a lenient reader would: whole
// numbers as they are, fractions cut, true/false as 1/0, text holding a
// whole number (blanks and a sign allowed). Nothing for anything else or for
// a number outside the int range.
std::optional<int> json_as_int(const ordered_json &value);
