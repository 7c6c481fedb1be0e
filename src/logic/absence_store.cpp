/*
 * Keeps the absence marks in memory for one file path and one day, and writes them back as a
 * whole. Reading and marking both go through _load_if_needed first, which loads or empties the
 * marks when the path or the day has changed. set_absent then changes the map, tells the listeners
 * and writes the file. The free functions at the end keep no state.
 */
#include "logic/absence_store.h"

#include "logic/settings_manager.h"

#include <QFile>
#include <algorithm>

namespace {

const char *DATE_KEY = "date";
const char *CLASSES_KEY = "classes";

QString today_text(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

QString absence_file()
{
    return data_dir() + QStringLiteral("/abwesend.json");
}

AbsenceStore &AbsenceStore::instance()
{
    static AbsenceStore store;
    return store;
}

// Clearing loaded_ is enough to force a fresh read: same_file is then false as well, so the next
// load also resets unreadable_.
void AbsenceStore::forget_cache()
{
    loaded_ = false;
    marked_.clear();
}

void AbsenceStore::_load_if_needed()
{
    const QString path = absence_file();
    const QDate today = QDate::currentDate();
    if (loaded_ && path == loaded_path_ && today == loaded_day_)
        return;
    // Must be worked out before the three loaded_ members are overwritten below.
    const bool same_file = loaded_ && path == loaded_path_;
    loaded_ = true;
    loaded_path_ = path;
    loaded_day_ = today;
    marked_.clear();
    if (same_file)
        return; // past midnight: yesterday's marks no longer count
    // Not reached on a mere change of day, so a file found damaged yesterday is still moved aside
    // before today's first write.
    unreadable_ = false;
    if (!QFile::exists(path))
        return;
    QString error;
    const auto document = read_json_file(path, &error);
    if (!document || !document->is_object()) {
        print_line(QStringLiteral("Fehler beim Laden von %1: %2")
                       .arg(path, error.isEmpty() ? QStringLiteral("kein JSON-Objekt") : error));
        unreadable_ = true;
        return;
    }
    const auto date = document->find(DATE_KEY);
    if (date == document->end() || !date->is_string() || to_qstring(date->get<std::string>()) != today_text(today))
        return;
    const auto classes = document->find(CLASSES_KEY);
    if (classes == document->end() || !classes->is_object())
        return;
    for (const auto &[name, pupils] : classes->items()) {
        if (pupils.is_array())
            marked_[to_qstring(name)] = students_from_json(pupils);
    }
}

// Walks `students` rather than the marks, which gives the class's order. Pupils are matched with
// Student's own comparison, so a changed name no longer matches.
StudentList AbsenceStore::absent(const QString &class_name, const StudentList &students)
{
    _load_if_needed();
    const auto found = marked_.find(class_name);
    if (found == marked_.end() || found->second.isEmpty())
        return {};
    StudentList result;
    for (const Student &student : students) {
        if (found->second.contains(student))
            result.append(student);
    }
    return result;
}

bool AbsenceStore::set_absent(const QString &class_name, const StudentList &absent, QString *error)
{
    _load_if_needed();
    if (absent.isEmpty())
        marked_.erase(class_name);
    else
        marked_[class_name] = absent;
    // Sent before the write, because the new marks count for this run even if writing fails.
    emit changed(class_name);

    const QString path = absence_file();
    // When moving the file fails, the flag stays set and the next call tries again.
    if (unreadable_) {
        if (!move_aside_unreadable(path, nullptr, error))
            return false;
        unreadable_ = false;
    }
    ordered_json document = ordered_json::object();
    // Uses the day the marks belong to, not a new look at the clock, so midnight passing during
    // this call cannot put old marks under a new date.
    document[DATE_KEY] = to_std(today_text(loaded_day_));
    ordered_json classes = ordered_json::object();
    for (const auto &[name, pupils] : marked_)
        classes[to_std(name)] = students_to_json(pupils);
    document[CLASSES_KEY] = std::move(classes);
    return write_json_file(path, document, 2, error);
}

StudentList without_absent(const StudentList &students, const StudentList &absent)
{
    if (absent.isEmpty())
        return students;
    StudentList present;
    present.reserve(students.size());
    for (const Student &student : students) {
        if (!absent.contains(student))
            present.append(student);
    }
    return present;
}

// One name with a comma switches the whole list: "Muster, Ben" and "Lea K." become "Muster, Ben;
// Lea K.".
QString joined_names(const QStringList &names)
{
    // "Nachname, Vorname" names carry a comma of their own.
    const bool commas = std::any_of(names.begin(), names.end(), [](const QString &name) { return name.contains(u','); });
    return names.join(commas ? QStringLiteral("; ") : QStringLiteral(", "));
}

QString absent_line(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    return QStringLiteral("Abwesend: %1").arg(joined_names(names));
}
