/*
 * Formats display names and finds the pupil a written name belongs to. PupilNames formats the
 * whole class once at construction and files each pupil, by position in the student list, under
 * the current name and under the names of three fixed modes. Lookups then only read these two
 * indexes, so a later mode change needs a new object.
 */
#include "logic/pupil_names.h"

#include "logic/name_formatter.h"

#include <memory>

StudentFormatter display_name_formatter(const QString &class_name, const StudentList &students)
{
    struct Cache
    {
        ClassMap only_this;
        NameMode mode = NameMode::FirstName;
        std::optional<StudentNameFormatter> format;
    };
    // Copies of the returned function share this cache, and the formatter inside it is given a
    // pointer to `only_this`, so the map needs an address that outlives this call.
    auto cache = std::make_shared<Cache>();
    cache->only_this.insert(class_name, students);
    return [cache, class_name](const Student &student) {
        // The first names are counted once per mode, not once per name.
        const NameMode mode = current_name_mode();
        if (!cache->format || cache->mode != mode) {
            cache->format.emplace(mode, class_name, &cache->only_this);
            cache->mode = mode;
        }
        return (*cache->format)(student);
    };
}

namespace {
// A pupil whose name is the same in two modes is listed once, so a list of size one always means
// one pupil.
void add_once(QHash<QString, QList<int>> &map, const QString &name, int pupil)
{
    QList<int> &pupils = map[name.trimmed()];
    if (!pupils.contains(pupil))
        pupils.append(pupil);
}
} // namespace

PupilNames::PupilNames(const QString &class_name, const StudentList &students, const StudentFormatter &current)
{
    const ClassMap only_this{{class_name, students}};
    const StudentNameFormatter modes[] = {StudentNameFormatter(NameMode::Full, class_name, &only_this),
                                          StudentNameFormatter(NameMode::LastFirst, class_name, &only_this),
                                          StudentNameFormatter(NameMode::FirstName, class_name, &only_this)};
    current_.reserve(students.size());
    for (int i = 0; i < students.size(); ++i) {
        const QString name = current(students[i]);
        current_.append(name);
        add_once(by_current_, name, i);
        add_once(by_any_, name, i);
        for (const StudentNameFormatter &format : modes)
            add_once(by_any_, format(students[i]), i);
    }
}

std::optional<int> PupilNames::pupil_of(const QString &name) const
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // The order matters: a name found among the current ones is decided there, even when two
    // pupils share it, and the wider index is not asked.
    for (const auto *map : {&by_current_, &by_any_}) {
        const auto it = map->constFind(key);
        if (it == map->constEnd())
            continue;
        if (it->size() == 1)
            return it->first();
        return std::nullopt; // several children go by this name
    }
    return std::nullopt;
}

QString PupilNames::current_name(const QString &name) const
{
    const std::optional<int> pupil = pupil_of(name);
    return pupil ? current_[*pupil] : name;
}
