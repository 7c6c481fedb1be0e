#pragma once

#include "logic/json_file.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// One pupil. The JSON object is kept whole so that members this program does
// not know are written back unchanged.
class Student
{
public:
    Student();
    Student(const QString &firstname, const QString &lastname, const QString &gender = QString());
    // The same from parts of a longer text, without copying them first.
    static Student from_fields(QStringView firstname, QStringView lastname, QStringView gender);
    // Nothing when the value is not a JSON object.
    static std::optional<Student> from_json(const ordered_json &value);
    static std::optional<Student> from_json(ordered_json &&value);

    QString firstname() const { return field("firstname"); }
    QString lastname() const { return field("lastname"); }
    QString gender() const { return field("gender"); }
    // A member as text: missing, null or of an odd type reads as empty.
    QString field(const char *key) const;
    const ordered_json &json() const { return data_; }

    // Same pupil: firstname, lastname and gender equal (missing counts as
    // empty) and any further members equal.
    bool operator==(const Student &other) const;
    bool operator!=(const Student &other) const { return !(*this == other); }

private:
    explicit Student(ordered_json object)
        : data_(std::move(object))
    {}

    ordered_json data_;
};

using StudentList = QList<Student>;
// Class name -> that class's pupils.
using ClassMap = QMap<QString, StudentList>;
// Preset name -> its pupils, in stored order.
using PresetMap = std::vector<std::pair<QString, StudentList>>;

// The content of one class file. The pupils are taken out of the parsed
// file once, here, and held only as students(): every copy of the record and
// every list handed out shares them.
class ClassRecord
{
public:
    explicit ClassRecord(ordered_json object = ordered_json::object());

    // The `class_name` member, or nothing when it is missing or not text.
    std::optional<QString> class_name() const;
    // class_name(), or "Unbenannt".
    QString display_name() const;
    // The pupils; a missing or malformed `students` gives an empty list and
    // entries that are not objects are skipped.
    StudentList students() const { return students_; }
    // The file's members with the pupils taken out: where `students` is a
    // list, its pupils stand there as null. Cheap; enough for every member
    // but `students`.
    const ordered_json &members() const { return members_; }
    // The whole content as read, put together again on first use.
    const ordered_json &json() const;

private:
    ordered_json members_;
    StudentList students_;
    std::vector<size_t> pupil_slots_; // where in `students` the pupils stood
    mutable std::shared_ptr<const ordered_json> whole_;
};

StudentList students_from_json(const ordered_json &array);
ordered_json students_to_json(const StudentList &students);

// Empty when the class name can be used as a file name inside the classes
// folder; otherwise a German sentence naming the problem.
QString class_name_problem(const QString &class_name);

// Writes DATA_DIR/classes/<class_name>.json. Presets already stored in that
// file are kept. On failure returns false with a description in *error.
bool save_class(const QString &class_name, const StudentList &students, QString *error);

// All readable class files, sorted by file name.
QList<ClassRecord> load_saved_classes();

QString get_class_file_path(const QString &class_name);

// Presets offered to the teacher: a name that is not blank and a list of
// pupils. Others stay in the file untouched when presets are saved.
bool is_offered_preset(const std::string &name, const ordered_json &pupils);
PresetMap load_presets_for_class(const QString &class_name);
// Replaces the presets in the class file. Every failure is printed as one
// line and returns false with a German description in *error; the class
// file then stays as it was.
bool save_presets_for_class(const QString &class_name, const PresetMap &presets, QString *error = nullptr);
