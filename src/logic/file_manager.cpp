/*
 * Converts between class files and the Student and ClassRecord values the program works with. A
 * class file is a JSON object with class_name, students and optional presets. Reading keeps
 * entries it does not understand, so that ClassRecord::json can give back the whole object. The
 * saving functions check the class name before they use the path built from it, and read an
 * existing file before replacing it, so presets are carried along.
 */
#include "logic/file_manager.h"

#include "logic/code_point.h"
#include "logic/settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>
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
    // An ASCII character is the same single byte in UTF-8, so each unit can simply be narrowed.
    if (is_ascii(text)) {
        std::string out(size_t(text.size()), '\0');
        std::transform(text.begin(), text.end(), out.begin(), [](QChar c) { return char(c.unicode()); });
        return out;
    }
    // One UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair needs four for its two
    // units), and appendToBuffer does not check the space itself. Up to 85 units (255 bytes) fit
    // into the buffer's own storage; longer text takes memory from the heap.
    QVarLengthArray<char, 256> buffer(text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const char *end = encoder.appendToBuffer(buffer.data(), text);
    return std::string(buffer.constData(), size_t(end - buffer.constData()));
}

// Built member by member: an import creates many thousands of these.
ordered_json pupil_object(QStringView firstname, QStringView lastname, QStringView gender)
{
    // The object type of ordered_json is a vector of pairs: one reserve covers all three members,
    // and they are written in this order. emplace_back skips the search for an equal key, which is
    // fine as the three keys differ.
    ordered_json::object_t members;
    members.reserve(3);
    members.emplace_back("firstname", utf8(firstname));
    members.emplace_back("lastname", utf8(lastname));
    members.emplace_back("gender", utf8(gender));
    return ordered_json(std::move(members));
}
} // namespace

// A default pupil still has all three members, each as empty text.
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

// The value is moved only if it is an object. Anything else stays untouched with the caller, which
// the ClassRecord constructor relies on.
std::optional<Student> Student::from_json(ordered_json &&value)
{
    if (!value.is_object())
        return std::nullopt;
    return Student(std::move(value));
}

// Numbers are accepted because files may be edited by hand: a lastname of 7 reads as "7". A
// missing member, null, true or a list gives empty text.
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
    // nlohmann::json keeps its keys sorted, so members in a different order compare equal. The way
    // through dump and parse sorts nested objects too.
    nlohmann::json out = nlohmann::json::object();
    for (const auto &[key, value] : object.items()) {
        if (key != "firstname" && key != "lastname" && key != "gender")
            out[key] = nlohmann::json::parse(value.dump());
    }
    return out;
}
} // namespace

// The cheap text comparisons come first, so the extra members are converted only for pupils whose
// names and gender agree.
bool Student::operator==(const Student &other) const
{
    return firstname() == other.firstname() && lastname() == other.lastname() && gender() == other.gender() &&
           extra_members(data_) == extra_members(other.data_);
}

// Entries that are not objects are skipped, so the list can be shorter than the array and
// positions need not match.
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
    // Stands in only when class_name is missing or not text; an empty name is returned as it is.
    return class_name().value_or(QStringLiteral("Unbenannt"));
}

ClassRecord::ClassRecord(ordered_json object)
    : members_(std::move(object))
{
    const auto it = members_.find("students");
    if (it == members_.end() || !it->is_array())
        return;
    students_.reserve(qsizetype(it->size()));
    // pupil_slots_ runs parallel to students_ and remembers where each pupil stood. From [pupil,
    // 5, pupil] come two students and the slots 0 and 2, while the 5 stays in members_. After this
    // loop members_ holds nulls at the pupils' places and is complete only through json().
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
    // Built at the first call and kept: later calls return the same object, so a change to
    // students_ or members_ after that would not show unless whole_ were reset.
    if (!whole_) {
        ordered_json whole = members_;
        if (!pupil_slots_.empty()) {
            // Slots exist only if the constructor found a students array, so this lookup never
            // adds a member. Each pupil goes back to its old place, over the null left there.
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

QString class_file_error_line(const QString &path, const QString &error)
{
    return QStringLiteral("Fehler beim Laden von %1: %2").arg(path, error);
}

} // namespace

// Returns the first problem found, or empty text when the name can serve as a file name. The
// ".json" ending takes 5 of the 255 bytes, which leaves 250 for the name: 250 plain letters, but
// only 125 times "ä".
QString class_name_problem(const QString &class_name)
{
    if (class_name.isEmpty())
        return QStringLiteral("Der Klassenname ist leer.");
    // A slash would make the path lead out of the classes folder or into a subfolder.
    if (class_name.contains(u'/') || class_name.contains(u'\\'))
        return QStringLiteral("Der Klassenname darf keinen Schrägstrich („/“ oder „\\“) enthalten.");
    if (class_name == u"." || class_name == u"..")
        return QStringLiteral("Der Klassenname darf nicht nur aus „.“ oder „..“ bestehen.");
    for (const QChar c : class_name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral(
                "Der Klassenname darf keine Steuerzeichen (etwa Tabulatoren oder Zeilenumbrüche) enthalten.");
    }
    // Checked before toUtf8, which cannot represent half a surrogate pair and would replace it.
    if (!class_name.isValidUtf16())
        return QStringLiteral("Der Klassenname enthält ungültige Zeichen.");
    // Most file systems take at most 255 bytes per file name.
    if ((class_name + QStringLiteral(".json")).toUtf8().size() > 255)
        return QStringLiteral("Der Klassenname ist zu lang für einen Dateinamen.");
    return QString();
}

// Does not check the name; callers have to run class_name_problem before they use the path.
QString get_class_file_path(const QString &class_name)
{
    return classes_dir() + u'/' + class_name + QStringLiteral(".json");
}

// Writes a new record from the name, the pupils and the old file's presets; other members of the
// old file are not carried over.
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
        // exists() follows links and is false for a broken one, so the condition asks isSymLink
        // too. A file that cannot be read, or holds no object, is moved aside first.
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

// Reads the class files in three steps: list and sort the names, read the files on one or more
// threads, then collect the results on the calling thread. A file that fails is reported and left
// out, and the others still load.
QList<ClassRecord> load_saved_classes()
{
    QList<ClassRecord> records;
    const QDir dir(classes_dir());
    if (!dir.exists())
        return records;
    // System is needed to list broken links as well, and NoSort because the names are sorted
    // below.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.removeIf([](const QString &name) { return !name.endsWith(QStringLiteral(".json")); });
    // Code point order does not depend on the locale, so the classes come in the same order on
    // every computer.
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
        // Separate from `record` because there is a third outcome: valid JSON that is not an
        // object has no record and no failure, and is passed over without a message.
        bool failed = false;
    };
    // Gets its full size before any thread starts and must not grow while they run. Each thread
    // writes only its own elements, so no lock is needed.
    std::vector<Read> reads(size_t(paths.size()));
    // Each thread takes every step-th file from its own start: with four threads, the second reads
    // files 1, 5, 9 and so on. No index is visited twice.
    const auto read_every = [&paths, &reads](qsizetype first, qsizetype step) {
        for (qsizetype i = first; i < paths.size(); i += step) {
            Read &read = reads[size_t(i)];
            auto json = read_json_file(paths[i], &read.error);
            read.failed = !json;
            if (json && json->is_object())
                read.record.emplace(std::move(*json));
        }
    };
    // Counts the threads besides the calling one. 63 files give 0; 64 files on eight cores give 4
    // - 1 = 3. hardware_concurrency may return 0 when it does not know, which the clamp turns into
    // 1 and so into no helpers.
    const qsizetype helpers =
        paths.size() < PARALLEL_READ_FROM
            ? 0
            : std::clamp(qsizetype(std::thread::hardware_concurrency()), qsizetype(1), qsizetype(4)) - 1;
    std::vector<std::thread> threads;
    for (qsizetype h = 1; h <= helpers; ++h)
        threads.emplace_back(read_every, h, helpers + 1);
    // The calling thread does share 0; without helpers the step is 1 and it reads everything.
    read_every(0, helpers + 1);
    // All threads must be done before `reads` is looked at, and a std::thread destroyed unjoined
    // would end the program.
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

// Returns the presets in the file's order. An unusable name or a missing file gives an empty
// result silently; a file that cannot be read is also reported.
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

// Loading and saving must share this rule: a preset hidden from the teacher but counted as offered
// would look deleted at the next save and be dropped.
bool is_offered_preset(const std::string &name, const ordered_json &pupils)
{
    return !to_qstring(name).trimmed().isEmpty() && pupils.is_array();
}

// Changes the presets inside an existing class file and never creates one. All other members are
// written back as they were read.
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
        // Here the JSON was read without an error, so the text has to be supplied.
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
    // Holds pointers into `presets`, which outlives the map. If a name comes twice, emplace keeps
    // the first.
    for (const auto &[name, pupils] : presets)
        given.emplace(to_std(name), &pupils);
    ordered_json map = ordered_json::object();
    // Appending to the underlying vector avoids the key search ordered_json makes for each
    // insertion, but also its protection against duplicates; `written` takes over that part.
    auto &members = static_cast<ordered_json::object_t::Container &>(map.get_ref<ordered_json::object_t &>());
    std::unordered_set<std::string> written;
    const auto stored = json->find("presets");
    if (stored != json->end() && stored->is_object()) {
        // With A, B and a blank name stored, and B and C given, this loop drops A, writes the new
        // B and keeps the blank one; the loop after it adds C.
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
    // Only names not placed above are added, in the order given.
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
