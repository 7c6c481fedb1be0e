#pragma once

#include "logic/file_manager.h"
#include "logic/json_file.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Pupils are named by their position in the class list as loaded (counted
// from 0). A queue holds the pupils still waiting for one duty in its current
// cycle, next in line first. When the next cycle had to be opened before the
// current one was through, it follows the rest of the current one, so a
// pupil can stand in a queue twice: once for each turn still owed.
using DutyQueue = QList<int>;

// Puts positions into an order. The program shuffles uniformly with the
// process-wide generator; tests pass fixed orders.
using Shuffle = std::function<void(QList<int> &)>;
void random_shuffle(QList<int> &positions);

// The one bound of the rotation file, for reading and for writing alike, so
// that the program never writes a rotation it would refuse to read back.
// A whole school's rotation with every pupil named stays far below it.
inline constexpr JsonLimits ROTATION_JSON_LIMITS{16 * 1024 * 1024, 32};

// One table row of a class's last assignment run: the duty and the pupils it
// got, in the order drawn.
struct LastAssignment
{
    QString duty;
    QList<int> pupils;

    bool operator==(const LastAssignment &other) const = default;
};

// One class's rotation.
struct ClassQueues
{
    QString class_name;
    // The queues by duty name, in the order they first appeared.
    std::vector<std::pair<QString, DutyQueue>> duties;
    // The class list the positions refer to, so that a changed list can be
    // followed pupil by pupil. Files of older versions do not have it; their
    // positions are taken to mean the list as it is loaded.
    std::optional<StudentList> pupils;
    // How many duties each pupil (by position) has had in the current round,
    // which ends when everybody has had one. Empty, or of another length than
    // the class: nobody has had one yet.
    QList<int> round;
    // The rows of the last run, shown again after a restart.
    std::vector<LastAssignment> last_run;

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

// The rotation file's content: per class an object of queues by duty name.
// What a queue's positions mean, the round and the last run stand in each
// class under the empty key, which no duty can have (names are never empty)
// and which readers of the plain queues skip because it is no list.
// Members of the wrong kind are dropped: a class that is no object, a duty
// that is no array, queue entries that are no whole number; a class left
// with nothing is dropped too.
RotationState rotation_from_json(const ordered_json &value);
// Linear in the state: every class and duty name is unique in it, so the
// members are appended without looking them up.
ordered_json rotation_to_json(const RotationState &state);
// The file's text: exactly dump_json(rotation_to_json(state), 2), written
// straight from the state in one pass.
QByteArray rotation_to_bytes(const RotationState &state);

// Reads DATA_DIR/dienste_rotation.json; empty when it is missing or unusable.
// A file that could not be used (unreadable, or holding nothing that is a
// rotation) is moved aside first, and never written over unmoved.
RotationState load_rotation_state();
// Writes the whole state in one step. False with a German description in
// *error when that failed, also when the written form would exceed the
// file's bound.
bool save_rotation_state(const RotationState &state, QString *error = nullptr);

// "Rotation merken" switched off on `today`: the rotation file is moved to
// rotation_aside_file(today), replacing one set aside earlier that day, and
// those of earlier days go. True when nothing is left in the rotation
// file's place; false with a German description in *error otherwise.
bool set_rotation_aside(const QDate &today, QString *error = nullptr);
// Switched on again: the rotation set aside on `today` becomes the rotation
// file again (true) unless a rotation file has come meanwhile; those of
// earlier days are removed, they are not brought back.
bool restore_rotation_set_aside(const QDate &today);

// Makes a class's rotation refer to `pupils`. A pupil is the same pupil when
// every field is equal, so queues, round and last run follow each pupil to
// their new position; pupils who left drop out, new pupils join at the end
// of every running queue (an empty queue takes them at its refill) with no
// duty in the current round. Positions outside the list are dropped.
void follow_class_list(ClassQueues &entry, const StudentList &pupils);

// After the classes are loaded: classes that are gone or have no pupils
// lose their rotation, the others follow their list (follow_class_list).
// With no class loaded at all nothing changes.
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

// One assignment run over the rows, top to bottom. Per row the picked
// positions in drawn order (empty: the cell is emptied), or nothing for a row
// to leave alone. No pupil gets two duties in one run, and pupils in `skip`
// get none and keep their places.
//
// With `state` null (rotation not remembered) every duty draws from a fresh
// shuffle and nothing is kept. Otherwise each place goes to the first pupil
// in the duty's queue who is still free and has had the fewest duties in the
// current round of those still free, so nobody gets a second duty in a round
// while someone present has had none, and each duty goes round its own
// queue. An absent pupil falls behind only by the turns he misses and, back,
// comes before everybody who has had more. Drawn
// pupils leave the queue; passed-over ones keep their place. When the
// queue's free pupils have all had a duty in this round already, the duty's
// next cycle is opened early and the place goes to the first pupil in it who
// may take it; the older cycle's pupils stay at the front. A queue holds at
// most the rest of one cycle and the next, so at no duty is a pupil more
// than two turns ahead of another. A place stays empty when the queue has
// no free pupil or both of its cycles are waiting on the round; a used-up
// queue is not refilled in the middle of a duty's draw. The run is kept as
// the class's last run.
std::vector<std::optional<QList<int>>> assign_duties(RotationState *state, const QString &class_name,
                                                     const StudentList &pupils, const QList<DutyRow> &rows,
                                                     const Shuffle &shuffle, const QSet<int> &skip = {});
