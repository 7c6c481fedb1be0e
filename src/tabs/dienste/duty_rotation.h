#pragma once

#include "logic/file_manager.h"
#include "logic/json_file.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Pupils are named by their position in the class list as loaded (counted
// from 0). A queue holds the pupils still waiting for one duty in its current
// cycle, next in line first.
using DutyQueue = QList<int>;

// Puts positions into an order. The program shuffles uniformly with the
// process-wide generator; tests pass fixed orders.
using Shuffle = std::function<void(QList<int> &)>;
void random_shuffle(QList<int> &positions);

// One class's queues, by duty name, in the order they first appeared.
struct ClassQueues
{
    QString class_name;
    std::vector<std::pair<QString, DutyQueue>> duties;

    DutyQueue *find(const QString &duty);
    bool operator==(const ClassQueues &other) const = default;
};

// The remembered rotation of every class, in the order the classes first
// appeared (in the file, then by use).
struct RotationState
{
    std::vector<ClassQueues> classes;

    ClassQueues *find(const QString &class_name);
    ClassQueues &find_or_add(const QString &class_name);
    void remove(const QString &class_name);
    bool operator==(const RotationState &other) const = default;
};

// The rotation file's content. Members of the wrong kind are dropped: a class
// that is no object, a duty that is no array, queue entries that are no whole
// number; a class left without duties is dropped too.
RotationState rotation_from_json(const ordered_json &value);
ordered_json rotation_to_json(const RotationState &state);

// Reads DATA_DIR/dienste_rotation.json; empty when it is missing or unusable.
RotationState load_rotation_state();
// Writes the whole state in one step; false when that failed (the callers
// stay silent and write again after the next run).
bool save_rotation_state(const RotationState &state);

// After the classes are loaded: classes that are gone or have no pupils
// lose their queues, the others keep only positions inside the class, in
// order. With no class loaded at all nothing changes.
void cleanup_rotation_state(RotationState &state, const ClassMap &classes);

// The queue one duty draws from while the rotation is remembered: the stored
// one, or a new shuffled cycle of 0..n-1 when there is none, it is used up,
// or it points beyond the class.
DutyQueue &get_or_init_queue(RotationState &state, const QString &class_name, const QString &duty, int n_students,
                             const Shuffle &shuffle);

// One row of the duty table as the assignment run reads it.
struct DutyRow
{
    bool has_name_cell = true; // a row without one is left alone
    QString name;              // trimmed; empty rows are emptied
    bool active = true;
    int target = 0; // pupils wanted
};

// One assignment run over the rows, top to bottom: no pupil gets two duties,
// drawn pupils leave their queue and passed-over ones keep their place; a
// queue is not refilled in the middle of a duty's draw. With `state` null
// (rotation not remembered) every duty draws from a fresh shuffle and nothing
// is kept. Per row the picked positions in drawn order (empty: the cell is
// emptied), or nothing for a row to leave alone.
std::vector<std::optional<QList<int>>> assign_duties(RotationState *state, const QString &class_name, int n_students,
                                                     const QList<DutyRow> &rows, const Shuffle &shuffle);
