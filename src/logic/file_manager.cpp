#include "logic/file_manager.h"

#include "logic/settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------- Student

Student::Student() : Student(QString(), QString(), QString()) {}

Student::Student(const QString &firstname, const QString &lastname, const QString &gender)
{
    data_ = ordered_json::object();
    data_["firstname"] = to_std(firstname);
    data_["lastname"] = to_std(lastname);
    data_["gender"] = to_std(gender);
}

std::optional<Student> Student::from_json(const ordered_json &value)
{
    if (!value.is_object())
        return std::nullopt;
    Student student;
    student.data_ = value;
    return student;
}

QString Student::field(const char *key) const
{
    const auto it = data_.find(key);
    if (it == data_.end())
        return QString();
    if (it->is_string())
        return to_qstring(it->get<std::string>());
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
    return firstname() == other.firstname() && lastname() == other.lastname() && gender() == other.gender()
           && extra_members(data_) == extra_members(other.data_);
}

StudentList students_from_json(const ordered_json &array)
{
    StudentList students;
    if (!array.is_array())
        return students;
    for (const auto &value : array) {
        if (auto student = Student::from_json(value))
            students.append(*student);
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
    const auto it = data_.find("class_name");
    if (it == data_.end() || !it->is_string())
        return std::nullopt;
    return to_qstring(it->get<std::string>());
}

QString ClassRecord::display_name() const { return class_name().value_or(QStringLiteral("Unbenannt")); }

StudentList ClassRecord::students() const
{
    const auto it = data_.find("students");
    return it == data_.end() ? StudentList() : students_from_json(*it);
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

QStringList split_lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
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
            return QStringLiteral("Der Klassenname darf keine Steuerzeichen (etwa Tabulatoren oder Zeilenumbrüche) enthalten.");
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

    StudentList result;
    const QStringList lines = split_lines(QString::fromUtf8(bytes));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        if (line.isEmpty())
            continue;
        if (index == 0) {
            const QString lower = line.toLower();
            if (lower.contains(u"name") && lower.contains(u"vorname"))
                continue;
        }
        QStringList fields = line.split(u';');
        if (fields.size() < 2)
            continue;
        for (QString &field : fields)
            field = field.trimmed();
        result.append(Student(fields[1], fields[0], fields.size() >= 3 ? fields[2] : QString()));
    }
    std::stable_sort(result.begin(), result.end(), [](const Student &a, const Student &b) {
        return a.lastname().toLower().toUcs4() < b.lastname().toLower().toUcs4();
    });
    students = result;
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

QList<ClassRecord> load_saved_classes()
{
    QList<ClassRecord> records;
    const QDir dir(classes_dir());
    if (!dir.exists())
        return records;
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.removeIf([](const QString &name) { return !name.endsWith(QStringLiteral(".json")); });
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        QString error;
        const auto json = read_json_file(path, &error);
        if (!json) {
            print_line(class_file_error_line(path, error));
            continue;
        }
        if (json->is_object())
            records.append(ClassRecord(*json));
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

void save_presets_for_class(const QString &class_name, const PresetMap &presets)
{
    const QString path = get_class_file_path(class_name);
    if (!class_name_problem(class_name).isEmpty() || !QFileInfo::exists(path)) {
        print_line(QStringLiteral("Klasse %1 nicht gefunden, kann Presets nicht speichern.").arg(class_name));
        return;
    }
    QString error;
    auto json = read_json_file(path, &error);
    if (!json || !json->is_object()) {
        if (json)
            error = QStringLiteral("Die Datei enthält kein JSON-Objekt.");
        print_line(class_file_error_line(path, error));
        return;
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
    if (!write_json_file(path, *json, 4, &error))
        print_line(QStringLiteral("Fehler beim Schreiben von %1: %2").arg(path, error));
}
