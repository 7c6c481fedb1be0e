#include "logic/file_manager.h"

#include "logic/code_point.h"
#include "logic/settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------- Student

namespace {
bool is_ascii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// UTF-8 with one exact allocation at most (none for short names).
std::string utf8(QStringView text)
{
    if (is_ascii(text)) {
        std::string out(size_t(text.size()), '\0');
        std::transform(text.begin(), text.end(), out.begin(), [](QChar c) { return char(c.unicode()); });
        return out;
    }
    QVarLengthArray<char, 256> buffer(text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const char *end = encoder.appendToBuffer(buffer.data(), text);
    return std::string(buffer.constData(), size_t(end - buffer.constData()));
}

// Built member by member: an import creates many thousands of these.
ordered_json pupil_object(QStringView firstname, QStringView lastname, QStringView gender)
{
    ordered_json::object_t members;
    members.reserve(3);
    members.emplace_back("firstname", utf8(firstname));
    members.emplace_back("lastname", utf8(lastname));
    members.emplace_back("gender", utf8(gender));
    return ordered_json(std::move(members));
}
} // namespace

Student::Student()
    : Student(QString(), QString(), QString())
{}

Student::Student(const QString &firstname, const QString &lastname, const QString &gender)
    : data_(pupil_object(firstname, lastname, gender))
{}

Student Student::from_fields(QStringView firstname, QStringView lastname, QStringView gender)
{
    return Student(pupil_object(firstname, lastname, gender));
}

std::optional<Student> Student::from_json(const ordered_json &value)
{
    if (!value.is_object())
        return std::nullopt;
    return Student(value);
}

std::optional<Student> Student::from_json(ordered_json &&value)
{
    if (!value.is_object())
        return std::nullopt;
    return Student(std::move(value));
}

QString Student::field(const char *key) const
{
    const auto it = data_.find(key);
    if (it == data_.end())
        return QString();
    if (it->is_string()) {
        const std::string &text = it->get_ref<const std::string &>();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    if (it->is_number())
        return to_qstring(it->dump());
    return QString();
}

namespace {
// The members beyond firstname, lastname and gender, order ignored.
nlohmann::json extra_members(const ordered_json &object)
{
    nlohmann::json out = nlohmann::json::object();
    for (const auto &[key, value] : object.items()) {
        if (key != "firstname" && key != "lastname" && key != "gender")
            out[key] = nlohmann::json::parse(value.dump());
    }
    return out;
}
} // namespace

bool Student::operator==(const Student &other) const
{
    return firstname() == other.firstname() && lastname() == other.lastname() && gender() == other.gender() &&
           extra_members(data_) == extra_members(other.data_);
}

StudentList students_from_json(const ordered_json &array)
{
    StudentList students;
    if (!array.is_array())
        return students;
    students.reserve(qsizetype(array.size()));
    for (const auto &value : array) {
        if (auto student = Student::from_json(value))
            students.append(std::move(*student));
    }
    return students;
}

ordered_json students_to_json(const StudentList &students)
{
    ordered_json array = ordered_json::array();
    for (const Student &student : students)
        array.push_back(student.json());
    return array;
}

// ------------------------------------------------------------ ClassRecord

std::optional<QString> ClassRecord::class_name() const
{
    const auto it = members_.find("class_name");
    if (it == members_.end() || !it->is_string())
        return std::nullopt;
    return to_qstring(it->get<std::string>());
}

QString ClassRecord::display_name() const
{
    return class_name().value_or(QStringLiteral("Unbenannt"));
}

ClassRecord::ClassRecord(ordered_json object)
    : members_(std::move(object))
{
    const auto it = members_.find("students");
    if (it == members_.end() || !it->is_array())
        return;
    students_.reserve(qsizetype(it->size()));
    for (size_t i = 0; i < it->size(); ++i) {
        // Moved, not copied: the pupil leaves a null behind.
        if (auto student = Student::from_json(std::move((*it)[i]))) {
            students_.append(std::move(*student));
            pupil_slots_.push_back(i);
        }
    }
}

const ordered_json &ClassRecord::json() const
{
    if (!whole_) {
        ordered_json whole = members_;
        if (!pupil_slots_.empty()) {
            ordered_json &list = whole["students"];
            for (size_t k = 0; k < pupil_slots_.size(); ++k)
                list[pupil_slots_[k]] = students_.at(qsizetype(k)).json();
        }
        whole_ = std::make_shared<const ordered_json>(std::move(whole));
    }
    return *whole_;
}

// ------------------------------------------------------------ helpers

namespace {

// Offset of the first byte that strict UTF-8 decoding rejects, or -1.
qsizetype first_invalid_utf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        if (data[i + 1] < low || data[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (data[i + k] < 0x80 || data[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

// Line (from 1) and character within that line (from 1) of the byte at
// `offset`, as a teacher counts them in an editor. Everything before the
// offset is valid UTF-8, so it decodes into whole characters.
std::pair<int, int> line_and_column_at(const QByteArray &bytes, qsizetype offset)
{
    int line = 1;
    qsizetype line_start = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        const bool line_end = bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'));
        if (line_end) {
            ++line;
            line_start = i + 1;
        }
    }
    const QString before = QString::fromUtf8(bytes.mid(line_start, offset - line_start));
    return {line, int(before.toUcs4().size()) + 1};
}

// Views into `text`, which must outlive them.
QList<QStringView> split_lines(const QString &text)
{
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    const qsizetype size = all.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = all[i];
        if (c == u'\n' || c == u'\r') {
            lines.append(all.sliced(start, i - start));
            if (c == u'\r' && i + 1 < size && all[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < size)
        lines.append(all.sliced(start));
    return lines;
}

// The import's sort keys, computed once per pupil and kept back to back: the
// lower-cased last name in UTF-8, whose byte order is the order of the code
// points, so two keys compare with one memcmp.
class SortKeys
{
public:
    void reserve(qsizetype count)
    {
        spans_.reserve(size_t(count));
        bytes_.reserve(size_t(count) * 8);
    }

    void append(QStringView last_name)
    {
        const size_t start = bytes_.size();
        if (is_ascii(last_name)) {
            // ASCII letters lower-case alone; nothing else changes.
            bytes_.resize(start + size_t(last_name.size()));
            std::transform(last_name.begin(), last_name.end(), bytes_.begin() + qsizetype(start), [](QChar c) {
                const char unit = char(c.unicode());
                return unit >= 'A' && unit <= 'Z' ? char(unit + ('a' - 'A')) : unit;
            });
        } else {
            bytes_.append(last_name.toString().toLower().toStdString());
        }
        spans_.emplace_back(start, bytes_.size() - start);
    }

    // Indices of the keys in ascending order; equal keys keep their order.
    std::vector<qsizetype> stable_order() const
    {
        struct Entry
        {
            std::string_view key;
            qsizetype index;
        };
        std::vector<Entry> entries;
        entries.reserve(spans_.size());
        for (size_t i = 0; i < spans_.size(); ++i)
            entries.push_back({std::string_view(bytes_).substr(spans_[i].first, spans_[i].second), qsizetype(i)});
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
        std::vector<qsizetype> order;
        order.reserve(entries.size());
        for (const Entry &entry : entries)
            order.push_back(entry.index);
        return order;
    }

private:
    std::string bytes_;
    std::vector<std::pair<size_t, size_t>> spans_; // start and length in bytes_
};

// The first line of an import names its columns when it holds both words.
bool is_heading_line(const QString &line)
{
    const QString lower = line.toLower();
    return lower.contains(u"name") && lower.contains(u"vorname");
}

QString csv_too_large_text()
{
    return QStringLiteral("Die Datei ist größer als %1 MB und damit zu groß für eine Klassenliste.")
        .arg(CSV_MAX_BYTES / (1024 * 1024));
}

// Refuses what is no class list before any text is built from it: NUL bytes
// (binary files, UTF-16 saved without byte-order mark) and absurd line counts.
QString csv_content_problem(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return QStringLiteral("Die Datei enthält Nullbytes und ist deshalb keine Textdatei im Format UTF-8 "
                              "(vielleicht wurde sie als „Unicode-Text“ gespeichert). Bitte die Liste in der "
                              "Tabellenkalkulation als „CSV UTF-8“ speichern und erneut importieren.");
    qsizetype lines = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= size || bytes[i + 1] != '\n')))
            ++lines;
    }
    if (size > 0 && bytes[size - 1] != '\n' && bytes[size - 1] != '\r')
        ++lines;
    // A heading line does not count: a list of 100,000 pupils is importable.
    qsizetype first_end = 0;
    while (first_end < size && bytes[first_end] != '\n' && bytes[first_end] != '\r')
        ++first_end;
    if (lines > 0 && is_heading_line(QString::fromUtf8(bytes.first(first_end)).trimmed()))
        --lines;
    if (lines > CSV_MAX_LINES)
        return QStringLiteral("Die Datei hat mehr als %1 Zeilen und ist damit zu groß für eine Klassenliste.")
            .arg(QLocale(QLocale::German).toString(CSV_MAX_LINES));
    return QString();
}

QString class_file_error_line(const QString &path, const QString &error)
{
    return QStringLiteral("Fehler beim Laden von %1: %2").arg(path, error);
}

} // namespace

QString class_name_problem(const QString &class_name)
{
    if (class_name.isEmpty())
        return QStringLiteral("Der Klassenname ist leer.");
    if (class_name.contains(u'/') || class_name.contains(u'\\'))
        return QStringLiteral("Der Klassenname darf keinen Schrägstrich („/“ oder „\\“) enthalten.");
    if (class_name == u"." || class_name == u"..")
        return QStringLiteral("Der Klassenname darf nicht nur aus „.“ oder „..“ bestehen.");
    for (const QChar c : class_name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral(
                "Der Klassenname darf keine Steuerzeichen (etwa Tabulatoren oder Zeilenumbrüche) enthalten.");
    }
    if (!class_name.isValidUtf16())
        return QStringLiteral("Der Klassenname enthält ungültige Zeichen.");
    // Most file systems take at most 255 bytes per file name.
    if ((class_name + QStringLiteral(".json")).toUtf8().size() > 255)
        return QStringLiteral("Der Klassenname ist zu lang für einen Dateinamen.");
    return QString();
}

bool load_csv(const QString &path, StudentList &students, QString *error)
{
    QByteArray bytes;
    bool too_large = false;
    if (!read_file_bounded(path, CSV_MAX_BYTES, bytes, error, &too_large)) {
        if (too_large && error)
            *error = csv_too_large_text();
        return false;
    }
    const QString content_problem = csv_content_problem(bytes);
    if (!content_problem.isEmpty()) {
        if (error)
            *error = content_problem;
        return false;
    }
    const qsizetype bad = first_invalid_utf8(bytes);
    if (bad >= 0) {
        if (error) {
            const auto [line, column] = line_and_column_at(bytes, bad);
            *error = QStringLiteral("Die Datei ist nicht im Format UTF-8 gespeichert: ungültiges Zeichen in "
                                    "Zeile %1, Zeichen %2. Bitte die Liste in der Tabellenkalkulation "
                                    "als „CSV UTF-8“ speichern und erneut importieren.")
                         .arg(line)
                         .arg(column);
        }
        return false;
    }

    const QString text = QString::fromUtf8(bytes);
    const QList<QStringView> lines = split_lines(text);
    StudentList result;
    result.reserve(lines.size());
    SortKeys keys;
    keys.reserve(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView line = lines[index].trimmed();
        if (line.isEmpty())
            continue;
        if (index == 0 && is_heading_line(line.toString()))
            continue;
        // The first three fields between semicolons; further ones are ignored.
        QStringView fields[3];
        qsizetype count = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size() && count < 3; ++i) {
            if (i == line.size() || line[i] == u';') {
                fields[count++] = line.sliced(start, i - start).trimmed();
                start = i + 1;
            }
        }
        if (count < 2)
            continue;
        result.append(Student::from_fields(fields[1], fields[0], count >= 3 ? fields[2] : QStringView()));
        keys.append(fields[0]);
    }
    StudentList sorted;
    sorted.reserve(result.size());
    for (const qsizetype i : keys.stable_order())
        sorted.append(std::move(result[i]));
    students = std::move(sorted);
    return true;
}

QString get_class_file_path(const QString &class_name)
{
    return classes_dir() + u'/' + class_name + QStringLiteral(".json");
}

bool save_class(const QString &class_name, const StudentList &students, QString *error)
{
    const QString problem = class_name_problem(class_name);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    const QString path = get_class_file_path(class_name);
    ordered_json record = ordered_json::object();
    record["class_name"] = to_std(class_name);
    record["students"] = students_to_json(students);
    // Saving an updated list again keeps the teacher's participant presets.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const auto old = read_json_file(path);
        if (old && old->is_object()) {
            if (old->contains("presets"))
                record["presets"] = (*old)["presets"];
        } else if (!move_aside_unreadable(path, nullptr, error)) {
            // A file that could not be read is never overwritten unread.
            return false;
        }
    }
    return write_json_file(path, record, 4, error);
}

// Below this many class files one thread reads them faster than several.
constexpr qsizetype PARALLEL_READ_FROM = 64;

QList<ClassRecord> load_saved_classes()
{
    QList<ClassRecord> records;
    const QDir dir(classes_dir());
    if (!dir.exists())
        return records;
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.removeIf([](const QString &name) { return !name.endsWith(QStringLiteral(".json")); });
    std::sort(names.begin(), names.end(), code_point_less);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(dir.filePath(name));

    // Every file is read on its own, so a whole school's classes are read on
    // all cores; the results keep the files' order.
    struct Read
    {
        std::optional<ClassRecord> record;
        QString error;
        bool failed = false;
    };
    std::vector<Read> reads(size_t(paths.size()));
    const auto read_every = [&paths, &reads](qsizetype first, qsizetype step) {
        for (qsizetype i = first; i < paths.size(); i += step) {
            Read &read = reads[size_t(i)];
            auto json = read_json_file(paths[i], &read.error);
            read.failed = !json;
            if (json && json->is_object())
                read.record.emplace(std::move(*json));
        }
    };
    const qsizetype helpers =
        paths.size() < PARALLEL_READ_FROM
            ? 0
            : std::clamp(qsizetype(std::thread::hardware_concurrency()), qsizetype(1), qsizetype(4)) - 1;
    std::vector<std::thread> threads;
    for (qsizetype h = 1; h <= helpers; ++h)
        threads.emplace_back(read_every, h, helpers + 1);
    read_every(0, helpers + 1);
    for (std::thread &thread : threads)
        thread.join();

    records.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Read &read = reads[size_t(i)];
        if (read.failed)
            print_line(class_file_error_line(paths[i], read.error));
        else if (read.record)
            records.append(std::move(*read.record));
    }
    return records;
}

PresetMap load_presets_for_class(const QString &class_name)
{
    PresetMap presets;
    if (!class_name_problem(class_name).isEmpty())
        return presets;
    const QString path = get_class_file_path(class_name);
    if (!QFileInfo::exists(path))
        return presets;
    QString error;
    const auto json = read_json_file(path, &error);
    if (!json) {
        print_line(class_file_error_line(path, error));
        return presets;
    }
    if (!json->is_object())
        return presets;
    const auto it = json->find("presets");
    if (it == json->end() || !it->is_object())
        return presets;
    for (const auto &[name, pupils] : it->items()) {
        if (is_offered_preset(name, pupils))
            presets.emplace_back(to_qstring(name), students_from_json(pupils));
    }
    return presets;
}

bool is_offered_preset(const std::string &name, const ordered_json &pupils)
{
    return !to_qstring(name).trimmed().isEmpty() && pupils.is_array();
}

bool save_presets_for_class(const QString &class_name, const PresetMap &presets, QString *failure)
{
    const QString path = get_class_file_path(class_name);
    if (!class_name_problem(class_name).isEmpty() || !QFileInfo::exists(path)) {
        print_line(QStringLiteral("Klasse %1 nicht gefunden, kann Presets nicht speichern.").arg(class_name));
        if (failure)
            *failure = QStringLiteral("Die Klassendatei gibt es nicht mehr.");
        return false;
    }
    QString error;
    auto json = read_json_file(path, &error);
    if (!json || !json->is_object()) {
        if (json)
            error = QStringLiteral("Die Datei enthält kein JSON-Objekt.");
        print_line(class_file_error_line(path, error));
        if (failure)
            *failure = QStringLiteral("Die Klassendatei konnte nicht gelesen werden: %1").arg(error);
        return false;
    }
    // Presets the teacher was not offered (hand-edited, blank names) keep
    // their place; offered ones are replaced, dropped when deleted, and new
    // names go last. Hashes keep this linear for any number of presets.
    std::unordered_map<std::string, const StudentList *> given;
    for (const auto &[name, pupils] : presets)
        given.emplace(to_std(name), &pupils);
    ordered_json map = ordered_json::object();
    auto &members = static_cast<ordered_json::object_t::Container &>(map.get_ref<ordered_json::object_t &>());
    std::unordered_set<std::string> written;
    const auto stored = json->find("presets");
    if (stored != json->end() && stored->is_object()) {
        for (const auto &[name, pupils] : stored->items()) {
            const auto it = given.find(name);
            if (it != given.end()) {
                if (written.insert(name).second)
                    members.emplace_back(name, students_to_json(*it->second));
            } else if (!is_offered_preset(name, pupils) && written.insert(name).second) {
                members.emplace_back(name, pupils);
            }
        }
    }
    for (const auto &[name, pupils] : presets) {
        if (written.insert(to_std(name)).second)
            members.emplace_back(to_std(name), students_to_json(pupils));
    }
    (*json)["presets"] = map;
    if (!write_json_file(path, *json, 4, &error)) {
        print_line(QStringLiteral("Fehler beim Schreiben von %1: %2").arg(path, error));
        if (failure)
            *failure = error;
        return false;
    }
    return true;
}
