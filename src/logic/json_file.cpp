/*
 * Reads, parses, writes and sets aside JSON files, with bounds on size and nesting in both
 * directions. Reading collects the bytes up to the size bound, then feeds them to a builder that
 * assembles the value from parser events and stops at the depth bound. Writing checks depth,
 * serialises, checks size and only then touches the disk, through a temporary file that replaces
 * the old one at the end. Failures come back as a false or empty result with a German text, which
 * callers may decline by passing a null pointer.
 */
#include "logic/json_file.h"

#include "logic/file_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString megabytes(qint64 bytes)
{
    // Three significant digits without trailing zeros: 4194304 bytes give "4", 1572864 bytes give
    // "1.5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3);
}

// Builds an ordered_json from parser events. nlohmann's own builder looks up
// every key of an object linearly, which makes big objects quadratic; here a
// hash per open object does it, and nesting stops at the depth bound before
// anything deeper is built.
class BoundedJsonBuilder
{
public:
    using number_integer_t = ordered_json::number_integer_t;
    using number_unsigned_t = ordered_json::number_unsigned_t;
    using number_float_t = ordered_json::number_float_t;
    using string_t = ordered_json::string_t;
    using binary_t = ordered_json::binary_t;

    explicit BoundedJsonBuilder(int max_depth)
        : max_depth_(max_depth)
    {}

    // The parser calls these handlers in the order of the text and goes on as long as they return
    // true. Single values all end up in put(), which never stops the parser.
    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(number_integer_t value) { return put(value); }
    bool number_unsigned(number_unsigned_t value) { return put(value); }
    bool number_float(number_float_t value, const string_t &) { return put(value); }
    bool string(string_t &value) { return put(std::move(value)); }
    bool binary(binary_t &value) { return put(ordered_json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        // open() has to succeed first: it places the empty object and pushes its level, and the
        // reserve below works on that placed object, not on the temporary passed in.
        if (!open(ordered_json::object()))
            return false;
        // Room for a pupil's members: an object's keys are const, so each
        // growth of its vector copies every key.
        static_cast<ordered_json::object_t::Container &>(levels_.back().container->get_ref<ordered_json::object_t &>())
            .reserve(4);
        return true;
    }
    bool start_array(std::size_t) { return open(ordered_json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Finds or adds the member for this name and leaves slot_ pointing at its value, which the
    // next event fills. A name seen before yields its old index, so {"a":1,"b":2,"a":3} ends as
    // a=3, b=2 in that order.
    bool key(string_t &name)
    {
        Level &level = levels_.back();
        auto &members =
            static_cast<ordered_json::object_t::Container &>(level.container->get_ref<ordered_json::object_t &>());
        // Small objects (a pupil has three members) are searched directly; the
        // hash is built only once an object grows, so big ones stay linear.
        std::size_t index = members.size();
        // An object's first 16 members are added by direct search. At the next key the hash is
        // filled with those 16 and is used from then on, since it is no longer empty.
        if (level.keys.empty() && members.size() < HASHED_FROM) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    index = i;
                    break;
                }
            }
        } else {
            if (level.keys.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i)
                    level.keys.emplace(members[i].first, i);
            }
            // A new name gets the index its member is about to take; a known one keeps its own.
            // The hash copies the name here, before it is moved into the member below.
            index = level.keys.try_emplace(name, members.size()).first->second;
        }
        if (index == members.size())
            members.emplace_back(std::move(name), nullptr);
        slot_ = &members[index].second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &)
    {
        // Called for malformed text only. When a handler stops the parser itself, as at the depth
        // bound, this is not reached and the position stays 0.
        error_position_ = position;
        return false;
    }

    ordered_json root;
    bool too_deep = false;
    std::size_t error_position_ = 0;

private:
    static constexpr std::size_t HASHED_FROM = 16;

    struct Level
    {
        // Points into root's tree, which owns the container.
        ordered_json *container;
        std::unordered_map<std::string, std::size_t> keys; // objects only
    };

    // Only the innermost container grows, so pointers to the outer ones stay valid.
    ordered_json *place(ordered_json &&value)
    {
        // No open container means this is the outermost value, be it an object, an array or a
        // single value.
        if (levels_.empty()) {
            root = std::move(value);
            return &root;
        }
        ordered_json &top = *levels_.back().container;
        // Array items are appended; an object's value goes to the slot that key() has just
        // prepared. The returned address is where the value now lives, which open() needs to fill
        // a container in place.
        if (top.is_array()) {
            auto &items = top.get_ref<ordered_json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool put(ordered_json &&value)
    {
        place(std::move(value));
        return true;
    }

    bool open(ordered_json &&container)
    {
        // levels_ holds the containers already open. With a bound of 2, "[[1]]" passes, while the
        // third bracket of "[[[" finds two open and is refused before it is placed.
        if (int(levels_.size()) >= max_depth_) {
            too_deep = true;
            return false;
        }
        ordered_json *where = place(std::move(container));
        levels_.push_back({where, {}});
        return true;
    }

    bool close()
    {
        // The container already sits in its parent, so closing it only makes the parent the
        // innermost level again.
        levels_.pop_back();
        return true;
    }

    int max_depth_;
    std::vector<Level> levels_;
    // Valid from key() until that member's value is placed. A nested object moves it to its own
    // members, which does no harm because the outer object's next value is preceded by a key() of
    // its own.
    ordered_json *slot_ = nullptr;
};

// Whether objects and arrays nest deeper than the reader takes them (the
// outermost is level 1). Walks with its own stack, so any depth is safe.
bool nested_deeper_than(const ordered_json &value, int max_depth)
{
    if (!value.is_structured())
        return false;
    // Each entry pairs a container with its level. Single values are never pushed, so they add no
    // depth: with a bound of 2, [[1]] passes and [[[]]] is too deep.
    std::vector<std::pair<const ordered_json *, int>> open{{&value, 1}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        if (depth > max_depth)
            return true;
        for (const ordered_json &child : *node) {
            if (child.is_structured())
                open.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

// Where a missing folder cannot be made, says why in words a teacher knows.
QString folder_problem(const QString &folder)
{
    // Climbs to the nearest ancestor that exists, because that one decides whether a folder can be
    // made. For /a/b/c with only /a present it stops at /a. The root is its own parent, which ends
    // the climb.
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(existing).isDir())
        return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden: „%2“ ist eine Datei, kein Ordner.")
            .arg(shown, QDir::toNativeSeparators(existing));
    if (!QFileInfo(existing).isWritable())
        return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden: Keine Berechtigung, im Ordner „%2“ "
                              "zu speichern.")
            .arg(shown, QDir::toNativeSeparators(existing));
    return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(shown);
}

} // namespace

bool read_file_bounded(const QString &path, qint64 max_bytes, QByteArray &bytes, QString *error, bool *too_large)
{
    if (too_large)
        *too_large = false;
    const QFileInfo info(path);
    // Checked before opening, because opening a pipe can block. Folders pass this test and fail at
    // open() instead, where the system's error gives the wording.
    if (info.exists() && !info.isDir() && !info.isFile()) {
        set_error(error, QStringLiteral("„%1“ ist keine gewöhnliche Datei.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        set_error(error, describe_read_failure(path, errno, file.errorString()));
        return false;
    }
    const QString too_large_text =
        QStringLiteral("Die Datei ist größer als erlaubt (höchstens %1 MB).").arg(megabytes(max_bytes));
    if (file.size() > max_bytes) {
        set_error(error, too_large_text);
        if (too_large)
            *too_large = true;
        return false;
    }
    // Read in pieces up to one byte past the bound: the file may have grown
    // since its size was asked, and a buffer of the full bound is not needed.
    QByteArray read;
    // The extra byte leaves room for the one that proves the file too large.
    read.reserve(qsizetype(qMin(file.size(), max_bytes)) + 1);
    char piece[64 * 1024];
    for (;;) {
        errno = 0;
        // With exactly max_bytes read, one more byte is asked for: getting it means the file is
        // too large, getting none means it ended right at the bound.
        const qint64 count = file.read(piece, qMin<qint64>(sizeof piece, max_bytes + 1 - read.size()));
        if (count < 0 || file.error() != QFileDevice::NoError) {
            set_error(error, describe_read_failure(path, errno, file.errorString()));
            return false;
        }
        if (count == 0)
            break;
        read.append(piece, qsizetype(count));
        if (read.size() > max_bytes) {
            set_error(error, too_large_text);
            if (too_large)
                *too_large = true;
            return false;
        }
    }
    // The caller's buffer is only touched here, so after a failure it holds what it held before.
    bytes = std::move(read);
    return true;
}

std::optional<ordered_json> parse_json_bounded(const QByteArray &bytes, int max_depth, QString *error)
{
    BoundedJsonBuilder builder(max_depth);
    bool ok = false;
    try {
        ok = ordered_json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
    } catch (const std::exception &) {
        // Only memory exhaustion can get here; it counts as unreadable like the rest.
        ok = false;
    }
    if (ok)
        return std::move(builder.root);
    // The depth bound is asked about first, since a stop there leaves no error position to report.
    if (builder.too_deep) {
        set_error(
            error,
            QStringLiteral("Die Datei ist tiefer verschachtelt als erlaubt (höchstens %1 Ebenen).").arg(max_depth));
    } else {
        set_error(error, QStringLiteral("Die Datei enthält kein gültiges JSON (Fehler an Byte-Position %1).")
                             .arg(qulonglong(builder.error_position_)));
    }
    return std::nullopt;
}

std::optional<ordered_json> read_json_file(const QString &path, QString *error, const JsonLimits &limits)
{
    QByteArray bytes;
    if (!read_file_bounded(path, limits.max_bytes, bytes, error))
        return std::nullopt;
    return parse_json_bounded(bytes, limits.max_depth, error);
}

QByteArray dump_json(const ordered_json &value, int indent)
{
    // Broken UTF-8 inside a string is written as the replacement character; the library's default
    // would be to throw.
    const std::string text = value.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

bool write_file_atomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Succeeds as well when the folder is already there.
    if (!QDir().mkpath(folder)) {
        set_error(error, folder_problem(folder));
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: every byte reaches the system inside write(), so a full disk
    // is seen here and not only when commit() flushes and renames regardless.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        set_error(error, describe_write_failure(path, errno, file.errorString()));
        return false;
    }
    errno = 0;
    const qint64 written = file.write(bytes);
    // Kept at once, because flush() and the calls after it may change errno before the message is
    // put together.
    const int write_errno = errno;
    if (written != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        set_error(error, describe_write_failure(path, write_errno, file.errorString()));
        // Drops the temporary file; the file at path has not been touched up to here.
        file.cancelWriting();
        return false;
    }
    errno = 0;
    // The rename happens here. Leaving the function without it would discard the new file.
    if (!file.commit()) {
        set_error(error, describe_write_failure(path, errno, file.errorString()));
        return false;
    }
    return true;
}

bool write_json_file(const QString &path, const ordered_json &value, int indent, QString *error,
                     const JsonLimits &limits)
{
    // Comes before dump_json(), because the library serialises by recursion and very deep data
    // could exhaust the call stack, while this check uses none.
    if (nested_deeper_than(value, limits.max_depth)) {
        set_error(error, QStringLiteral("Die Daten sind tiefer verschachtelt als erlaubt (höchstens %1 Ebenen).")
                             .arg(limits.max_depth));
        return false;
    }
    const QByteArray bytes = dump_json(value, indent);
    if (bytes.size() > limits.max_bytes) {
        set_error(error, QStringLiteral("Die Daten sind zu umfangreich für eine Datei (höchstens %1 MB).")
                             .arg(megabytes(limits.max_bytes)));
        return false;
    }
    return write_file_atomically(path, bytes, error);
}

bool move_aside_unreadable(const QString &path, QString *moved_to, QString *error)
{
    constexpr int MAX_KEPT = 1000;
    // The names tried are .defekt, then .defekt.1 up to .defekt.999. The file itself is looked at
    // again in each round, as it may vanish in between.
    for (int n = 0; n < MAX_KEPT; ++n) {
        const QFileInfo info(path);
        // Gone, empty or a folder: there is nothing to keep, and the writer
        // reports a folder in the file's place itself.
        if ((!info.exists() && !info.isSymLink()) || info.isDir() || (info.isFile() && info.size() == 0))
            return true;
        QString target = path + QStringLiteral(".defekt");
        if (n > 0)
            target += u'.' + QString::number(n);
        // Most file systems take at most 255 bytes per name.
        if (QFileInfo(target).fileName().toUtf8().size() > 255) {
            set_error(error, QStringLiteral("Die unlesbare Datei %1 konnte nicht beiseitegelegt werden: %2")
                                 .arg(QDir::toNativeSeparators(path), file_error_text(ENAMETOOLONG)));
            return false;
        }
        const QFileInfo target_info(target);
        // exists() follows links and is false for one whose target is gone, yet such a link still
        // occupies the name; hence the second test.
        if (target_info.exists() || target_info.isSymLink())
            continue;
        QFile file(path);
        errno = 0;
        // QFile::rename never replaces an existing target.
        if (file.rename(target)) {
            if (moved_to)
                *moved_to = target;
            print_line(QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach %2 "
                                      "verschoben.")
                           .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target)));
            return true;
        }
        // Another process took the name between the check and the rename, so the next number is
        // tried.
        if (QFileInfo::exists(target))
            continue; // appeared meanwhile
        set_error(error,
                  QStringLiteral("Die unlesbare Datei %1 konnte nicht beiseitegelegt werden: %2")
                      .arg(QDir::toNativeSeparators(path), describe_write_failure(target, errno, file.errorString())));
        return false;
    }
    set_error(error, QStringLiteral("Die unlesbare Datei %1 konnte nicht beiseitegelegt werden: Es gibt schon %2 "
                                    "beiseitegelegte Fassungen.")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(MAX_KEPT));
    return false;
}

void print_line(const QString &line)
{
    // Line and newline go out in one write and are flushed at once, so the note shows even if the
    // program ends abruptly afterwards.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

std::optional<int> json_as_int(const ordered_json &value)
{
    double number = 0;
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    } else if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed number
        // would become -1 and slip through the range check.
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
        // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. Cutting before the range check lets
        // 2147483647.9 pass as 2147483647.
        number = std::trunc(value.get<double>());
    } else if (value.is_string()) {
        bool ok = false;
        // " +7 " gives 7; "7.5", "7a" and blank text give nothing.
        const int v = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        return v;
    } else {
        return std::nullopt;
    }
    // Only fractions arrive here, the other kinds having returned above. The check must precede
    // the cast, which is undefined for values an int cannot hold.
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}
