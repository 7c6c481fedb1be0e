#include "tabs/dienste/duty_rotation.h"

#include "logic/random_source.h"
#include "tabs/dienste/dienste_files.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

QList<int> shuffled_positions(int n, const Shuffle &shuffle)
{
    QList<int> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    shuffle(positions);
    return positions;
}

// A queue entry: whole JSON numbers only. Numbers beyond the int range lie
// far outside any class either way, so they are kept at the range's edge,
// where tidying and drawing treat them alike.
std::optional<int> queue_entry(const ordered_json &value)
{
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    return std::nullopt;
}

} // namespace

void random_shuffle(QList<int> &positions)
{
    std::shuffle(positions.begin(), positions.end(), random_engine());
}

DutyQueue *ClassQueues::find(const QString &duty)
{
    for (auto &[name, queue] : duties) {
        if (name == duty)
            return &queue;
    }
    return nullptr;
}

ClassQueues *RotationState::find(const QString &class_name)
{
    for (ClassQueues &entry : classes) {
        if (entry.class_name == class_name)
            return &entry;
    }
    return nullptr;
}

ClassQueues &RotationState::find_or_add(const QString &class_name)
{
    if (ClassQueues *found = find(class_name))
        return *found;
    classes.push_back({class_name, {}});
    return classes.back();
}

void RotationState::remove(const QString &class_name)
{
    std::erase_if(classes, [&class_name](const ClassQueues &entry) { return entry.class_name == class_name; });
}

RotationState rotation_from_json(const ordered_json &value)
{
    RotationState state;
    if (!value.is_object())
        return state;
    // Object members are unique after parsing, so no look-up is needed.
    for (const auto &[class_key, class_value] : value.items()) {
        if (!class_value.is_object())
            continue;
        ClassQueues entry{to_qstring(class_key), {}};
        for (const auto &[duty_key, duty_value] : class_value.items()) {
            if (!duty_value.is_array())
                continue;
            DutyQueue queue;
            for (const ordered_json &element : duty_value) {
                if (const std::optional<int> position = queue_entry(element))
                    queue.append(*position);
            }
            entry.duties.emplace_back(to_qstring(duty_key), std::move(queue));
        }
        if (!entry.duties.empty())
            state.classes.push_back(std::move(entry));
    }
    return state;
}

ordered_json rotation_to_json(const RotationState &state)
{
    ordered_json root = ordered_json::object();
    for (const ClassQueues &entry : state.classes) {
        ordered_json duties = ordered_json::object();
        for (const auto &[name, queue] : entry.duties) {
            ordered_json positions = ordered_json::array();
            for (const int position : queue)
                positions.push_back(position);
            duties[to_std(name)] = std::move(positions);
        }
        root[to_std(entry.class_name)] = std::move(duties);
    }
    return root;
}

RotationState load_rotation_state()
{
    const std::optional<ordered_json> value = read_duty_file(rotation_file());
    return value ? rotation_from_json(*value) : RotationState();
}

bool save_rotation_state(const RotationState &state)
{
    return write_json_file(rotation_file(), rotation_to_json(state), 2);
}

void cleanup_rotation_state(RotationState &state, const ClassMap &classes)
{
    if (classes.isEmpty())
        return;
    RotationState tidy;
    for (ClassQueues &entry : state.classes) {
        const auto found = classes.constFind(entry.class_name);
        if (found == classes.constEnd() || found->isEmpty())
            continue;
        const int n = int(found->size());
        for (auto &[name, queue] : entry.duties)
            queue.removeIf([n](int position) { return position < 0 || position >= n; });
        tidy.classes.push_back(std::move(entry));
    }
    state = std::move(tidy);
}

DutyQueue &get_or_init_queue(RotationState &state, const QString &class_name, const QString &duty, int n_students,
                             const Shuffle &shuffle)
{
    ClassQueues &entry = state.find_or_add(class_name);
    DutyQueue *queue = entry.find(duty);
    if (!queue) {
        entry.duties.emplace_back(duty, DutyQueue());
        queue = &entry.duties.back().second;
    }
    const bool beyond_class =
        std::any_of(queue->cbegin(), queue->cend(), [n_students](int position) { return position >= n_students; });
    if (queue->isEmpty() || beyond_class)
        *queue = shuffled_positions(n_students, shuffle);
    return *queue;
}

std::vector<std::optional<QList<int>>> assign_duties(RotationState *state, const QString &class_name, int n_students,
                                                     const QList<DutyRow> &rows, const Shuffle &shuffle)
{
    std::vector<std::optional<QList<int>>> result;
    result.reserve(size_t(rows.size()));
    QSet<int> used_in_this_run;
    for (const DutyRow &row : rows) {
        if (!row.has_name_cell) {
            result.emplace_back(std::nullopt);
            continue;
        }
        QList<int> picks;
        if (row.name.isEmpty() || !row.active || row.target <= 0) {
            result.emplace_back(picks);
            continue;
        }
        DutyQueue scratch;
        DutyQueue &queue = state ? get_or_init_queue(*state, class_name, row.name, n_students, shuffle)
                                 : (scratch = shuffled_positions(n_students, shuffle));
        while (picks.size() < row.target && !queue.isEmpty()) {
            const auto next = std::find_if(queue.cbegin(), queue.cend(), [&](int position) {
                return position >= 0 && position < n_students && !used_in_this_run.contains(position);
            });
            if (next == queue.cend())
                break;
            const int position = *next;
            // Only a remembered queue loses the drawn pupil; the first
            // occurrence is the one just found.
            if (state)
                queue.removeAt(next - queue.cbegin());
            used_in_this_run.insert(position);
            picks.append(position);
        }
        result.emplace_back(picks);
    }
    return result;
}
