#include "tabs/dienste/duty_rotation.h"

#include "logic/file_errors.h"
#include "logic/random_source.h"
#include "tabs/dienste/dienste_files.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>

namespace {

// The class member that holds everything but the queues. No duty is ever
// named with the empty text, and readers of the plain queues skip it because
// it is an object.
const std::string DETAILS_KEY;

// A round count beyond this cannot come from use; it only keeps sums of
// hostile numbers in range.
constexpr int MAX_ROUND_COUNT = 1000000;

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

QList<int> positions_from_json(const ordered_json &array)
{
    QList<int> positions;
    positions.reserve(qsizetype(array.size()));
    for (const ordered_json &element : array) {
        if (const std::optional<int> position = queue_entry(element))
            positions.append(*position);
    }
    return positions;
}

ordered_json positions_to_json(const QList<int> &positions)
{
    ordered_json array = ordered_json::array();
    auto &items = array.get_ref<ordered_json::array_t &>();
    items.reserve(size_t(positions.size()));
    for (const int position : positions)
        items.emplace_back(position);
    return array;
}

// Appends a member the caller knows to be new, without the look-up that
// operator[] does on every call.
void append_member(ordered_json &object, std::string key, ordered_json value)
{
    static_cast<ordered_json::object_t::Container &>(object.get_ref<ordered_json::object_t &>())
        .emplace_back(std::move(key), std::move(value));
}

// The details member of a class: the pupils, their round and the last run.
// A pupil list with anything but pupils in it cannot say who the positions
// meant; the class then reads like one of an older version.
void read_details(const ordered_json &details, ClassQueues &entry)
{
    const auto pupils = details.find("students");
    if (pupils != details.end() && pupils->is_array()) {
        StudentList students;
        students.reserve(qsizetype(pupils->size()));
        for (const ordered_json &pupil : *pupils) {
            std::optional<Student> student = Student::from_json(pupil);
            if (!student) {
                students.clear();
                break;
            }
            students.append(std::move(*student));
        }
        if (students.size() == qsizetype(pupils->size()))
            entry.pupils = std::move(students);
    }
    const auto round = details.find("round");
    if (entry.pupils && round != details.end() && round->is_array() && round->size() == size_t(entry.pupils->size())) {
        QList<int> counts;
        counts.reserve(entry.pupils->size());
        for (const ordered_json &count : *round) {
            const std::optional<int> value = queue_entry(count);
            if (!value) {
                counts.clear();
                break;
            }
            counts.append(std::clamp(*value, 0, MAX_ROUND_COUNT));
        }
        if (counts.size() == entry.pupils->size())
            entry.round = std::move(counts);
    }
    const auto last = details.find("last_run");
    if (last != details.end() && last->is_array()) {
        for (const ordered_json &row : *last) {
            if (!row.is_object())
                continue;
            const auto duty = row.find("duty");
            const auto drawn = row.find("students");
            if (duty == row.end() || !duty->is_string() || drawn == row.end() || !drawn->is_array())
                continue;
            entry.last_run.push_back({to_qstring(duty->get<std::string>()), positions_from_json(*drawn)});
        }
    }
}

ordered_json details_to_json(const ClassQueues &entry)
{
    ordered_json details = ordered_json::object();
    if (entry.pupils) {
        append_member(details, "students", students_to_json(*entry.pupils));
        if (entry.round.size() == entry.pupils->size())
            append_member(details, "round", positions_to_json(entry.round));
    }
    if (!entry.last_run.empty()) {
        ordered_json rows = ordered_json::array();
        for (const LastAssignment &row : entry.last_run) {
            ordered_json item = ordered_json::object();
            append_member(item, "duty", to_std(row.duty));
            append_member(item, "students", positions_to_json(row.pupils));
            rows.push_back(std::move(item));
        }
        append_member(details, "last_run", std::move(rows));
    }
    return details;
}

// The rotation file's text straight from the state, byte for byte what
// dump_json(rotation_to_json(state), 2) gives, without building the document
// first: a school's rotation is written after every run, and building tens of
// thousands of small JSON values costs more than the writing itself.
class RotationText
{
public:
    explicit RotationText(const RotationState &state)
    {
        if (state.classes.empty()) {
            out_ = "{}";
            return;
        }
        out_.reserve(qsizetype(state.classes.size()) * 1024);
        out_ += '{';
        bool first_class = true;
        for (const ClassQueues &entry : state.classes) {
            member(1, entry.class_name.toUtf8(), first_class);
            const bool details = entry.pupils || !entry.last_run.empty();
            if (entry.duties.empty() && !details) {
                out_ += "{}";
                continue;
            }
            out_ += '{';
            bool first_duty = true;
            for (const auto &[name, queue] : entry.duties) {
                member(2, name.toUtf8(), first_duty);
                positions(queue, 2);
            }
            if (details) {
                member(2, QByteArray(), first_duty);
                write_details(entry);
            }
            newline(1);
            out_ += '}';
        }
        newline(0);
        out_ += '}';
    }

    const QByteArray &bytes() const { return out_; }

private:
    // The details object at depth 3: what details_to_json holds.
    void write_details(const ClassQueues &entry)
    {
        out_ += '{';
        bool first = true;
        if (entry.pupils) {
            member(3, "students", first);
            if (entry.pupils->isEmpty()) {
                out_ += "[]";
            } else {
                out_ += '[';
                for (qsizetype i = 0; i < entry.pupils->size(); ++i) {
                    if (i > 0)
                        out_ += ',';
                    newline(4);
                    value(entry.pupils->at(i).json(), 4);
                }
                newline(3);
                out_ += ']';
            }
            if (entry.round.size() == entry.pupils->size()) {
                member(3, "round", first);
                positions(entry.round, 3);
            }
        }
        if (!entry.last_run.empty()) {
            member(3, "last_run", first);
            out_ += '[';
            for (size_t i = 0; i < entry.last_run.size(); ++i) {
                if (i > 0)
                    out_ += ',';
                newline(4);
                out_ += '{';
                bool first_member = true;
                member(5, "duty", first_member);
                text(entry.last_run[i].duty.toUtf8());
                member(5, "students", first_member);
                positions(entry.last_run[i].pupils, 5);
                newline(4);
                out_ += '}';
            }
            newline(3);
            out_ += ']';
        }
        newline(2);
        out_ += '}';
    }

    void newline(int depth)
    {
        out_ += '\n';
        out_.append(qsizetype(depth) * 2, ' ');
    }

    void member(int depth, QByteArrayView key, bool &first)
    {
        if (!first)
            out_ += ',';
        first = false;
        newline(depth);
        text(key);
        out_ += ": ";
    }

    // Plain ASCII as it is; anything that may need escaping the way the
    // JSON writer does it.
    void text(QByteArrayView utf8)
    {
        const bool plain = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
        });
        if (plain) {
            out_ += '"';
            out_ += utf8;
            out_ += '"';
        } else {
            out_ += ordered_json(utf8.toByteArray().toStdString())
                        .dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        }
    }

    void number(int n)
    {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        out_.append(digits, end - digits);
    }

    void positions(const QList<int> &list, int depth)
    {
        if (list.isEmpty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out_ += ',';
            newline(depth + 1);
            number(list[i]);
        }
        newline(depth);
        out_ += ']';
    }

    // A pupil's members: texts directly, anything else through the JSON
    // writer, indented as if it stood at `depth` (its own line breaks are all
    // structural, since the writer escapes those in texts).
    void value(const ordered_json &json, int depth)
    {
        if (json.is_string()) {
            const std::string &utf8 = json.get_ref<const std::string &>();
            text(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
        } else if (json.is_object() && !json.empty()) {
            out_ += '{';
            bool first = true;
            for (const auto &[key, member_value] : json.items()) {
                member(depth + 1, QByteArrayView(key.data(), qsizetype(key.size())), first);
                value(member_value, depth + 1);
            }
            newline(depth);
            out_ += '}';
        } else {
            const std::string own = json.dump(2, ' ', false, ordered_json::error_handler_t::replace);
            for (const char c : own) {
                out_ += c;
                if (c == '\n')
                    out_.append(qsizetype(depth) * 2, ' ');
            }
        }
    }

    QByteArray out_;
};

// Lowers every count by the smallest, so that the round starts again once
// everybody has had a duty.
void level_round(QList<int> &round)
{
    if (round.isEmpty())
        return;
    const int lowest = *std::min_element(round.cbegin(), round.cend());
    if (lowest > 0) {
        for (int &count : round)
            count -= lowest;
    }
}

// The same pupils in the same order. Lists read from the same files hold
// the same members in the same order, which is quick to see; Student's own
// comparison (any member order) decides the rest.
bool same_pupils(const StudentList &a, const StudentList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].json() != b[i].json() && a[i] != b[i])
            return false;
    }
    return true;
}

// Keeps only positions inside a class of n.
void drop_outside(QList<int> &positions, int n)
{
    positions.removeIf([n](int position) { return position < 0 || position >= n; });
}

// A pupil by every field, as Student's own comparison sees them: the three
// names as text, further members in any order.
std::string identity(const Student &student)
{
    nlohmann::json extra = nlohmann::json::object();
    for (const auto &[key, value] : student.json().items()) {
        if (key != "firstname" && key != "lastname" && key != "gender")
            extra[key] = nlohmann::json::parse(value.dump());
    }
    std::string key = to_std(student.firstname());
    for (const QString &part : {student.lastname(), student.gender()})
        key += '\0' + to_std(part);
    return key + '\0' + extra.dump();
}

// The bookkeeping of one run: who is free today and how many duties each
// pupil has had in the current round.
class RunRound
{
public:
    RunRound(QList<int> &round, int n, const QSet<int> &skip)
        : round_(round), free_(size_t(n), true)
    {
        if (round_.size() != n)
            round_ = QList<int>(n, 0);
        for (const int position : skip) {
            if (position >= 0 && position < n)
                free_[size_t(position)] = false;
        }
        find_fewest();
    }

    bool is_free(int position) const { return position >= 0 && position < n() && free_[size_t(position)]; }
    // Free, and no more duties in this round than any pupil still free
    // today. A pupil back from an absence is behind and comes first; once
    // he has had today's duty, the others go on by their own counts, so his
    // return leaves no place empty.
    bool may_take(int position) const { return is_free(position) && round_[position] == fewest_; }
    bool anyone_may_take() const { return may_take_count_ > 0; }

    // Only for a pupil who may take a place.
    void take(int position)
    {
        free_[size_t(position)] = false;
        ++round_[position];
        if (--may_take_count_ == 0) {
            // Everybody at the lowest count here has had a duty; once the
            // absent have too, the next round begins.
            level_round(round_);
            find_fewest();
        }
    }

private:
    int n() const { return int(free_.size()); }

    void find_fewest()
    {
        fewest_ = std::numeric_limits<int>::max();
        for (int p = 0; p < n(); ++p) {
            if (free_[size_t(p)])
                fewest_ = std::min(fewest_, round_[p]);
        }
        may_take_count_ = 0;
        for (int p = 0; p < n(); ++p) {
            if (free_[size_t(p)] && round_[p] == fewest_)
                ++may_take_count_;
        }
    }

    QList<int> &round_;
    std::vector<bool> free_; // neither absent nor given a duty today
    int fewest_ = 0;         // fewest duties in the round among those free
    int may_take_count_ = 0; // free pupils with that many
};

// Whether the queue already holds the next cycle after the rest of the
// current one, which shows as a pupil standing in it twice.
bool holds_two_cycles(const DutyQueue &queue, int n)
{
    std::vector<bool> seen(size_t(n), false);
    for (const int position : queue) {
        if (position < 0 || position >= n)
            continue;
        if (seen[size_t(position)])
            return true;
        seen[size_t(position)] = true;
    }
    return false;
}

// The next place of one duty, taken out of its queue; nothing when it stays
// empty.
std::optional<int> draw_next(DutyQueue &queue, RunRound &round, int n, const Shuffle &shuffle)
{
    const auto first_taker = [&queue, &round] {
        return std::find_if(queue.cbegin(), queue.cend(), [&round](int position) { return round.may_take(position); });
    };
    auto next = first_taker();
    if (next == queue.cend()) {
        const bool anyone_waiting_free =
            std::any_of(queue.cbegin(), queue.cend(), [&round](int position) { return round.is_free(position); });
        // The free pupils waiting have all had a duty in this round: the
        // round comes first, so the next cycle opens early, once.
        if (!anyone_waiting_free || !round.anyone_may_take() || holds_two_cycles(queue, n))
            return std::nullopt;
        queue += shuffled_positions(n, shuffle);
        next = first_taker();
        if (next == queue.cend())
            return std::nullopt;
    }
    const int position = *next;
    // The first occurrence is the one just found: the turn owed longest.
    queue.removeAt(next - queue.cbegin());
    round.take(position);
    return position;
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
    classes.push_back({class_name, {}, std::nullopt, {}, {}});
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
        ClassQueues entry{to_qstring(class_key), {}, std::nullopt, {}, {}};
        bool has_details = false;
        for (const auto &[duty_key, duty_value] : class_value.items()) {
            if (duty_key == DETAILS_KEY) {
                // A queue under the empty name belongs to no duty.
                if (duty_value.is_object()) {
                    read_details(duty_value, entry);
                    has_details = true;
                }
                continue;
            }
            if (duty_value.is_array())
                entry.duties.emplace_back(to_qstring(duty_key), positions_from_json(duty_value));
        }
        if (!entry.duties.empty() || (has_details && (entry.pupils || !entry.last_run.empty())))
            state.classes.push_back(std::move(entry));
    }
    return state;
}

ordered_json rotation_to_json(const RotationState &state)
{
    ordered_json root = ordered_json::object();
    static_cast<ordered_json::object_t::Container &>(root.get_ref<ordered_json::object_t &>())
        .reserve(state.classes.size());
    for (const ClassQueues &entry : state.classes) {
        ordered_json duties = ordered_json::object();
        for (const auto &[name, queue] : entry.duties)
            append_member(duties, to_std(name), positions_to_json(queue));
        if (entry.pupils || !entry.last_run.empty())
            append_member(duties, DETAILS_KEY, details_to_json(entry));
        append_member(root, to_std(entry.class_name), std::move(duties));
    }
    return root;
}

RotationState load_rotation_state()
{
    const QString path = rotation_file();
    const std::optional<ordered_json> value = read_duty_file(path, ROTATION_JSON_LIMITS);
    if (!value)
        return RotationState();
    RotationState state = rotation_from_json(*value);
    // Valid JSON with nothing of a rotation in it: kept aside before the
    // next run writes the file anew. An empty object is an empty rotation.
    if (state.classes.empty() && !(value->is_object() && value->empty()))
        set_aside_unusable(path);
    return state;
}

QByteArray rotation_to_bytes(const RotationState &state)
{
    return RotationText(state).bytes();
}

bool save_rotation_state(const RotationState &state, QString *error)
{
    return write_duty_file(rotation_file(), rotation_to_bytes(state), ROTATION_JSON_LIMITS, error);
}

namespace {

void remove_earlier_asides(const QDate &today)
{
    const QString kept = rotation_aside_file(today);
    for (const QString &path : rotation_aside_files()) {
        if (path != kept)
            QFile::remove(path);
    }
}

} // namespace

bool set_rotation_aside(const QDate &today, QString *error)
{
    remove_earlier_asides(today);
    const QString path = rotation_file();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    const QString aside = rotation_aside_file(today);
    QFile::remove(aside);
    QFile file(path);
    errno = 0;
    if (file.rename(aside))
        return true;
    if (error)
        *error = describe_write_failure(aside, errno, file.errorString());
    return false;
}

bool restore_rotation_set_aside(const QDate &today)
{
    remove_earlier_asides(today);
    const QString aside = rotation_aside_file(today);
    if (!QFileInfo::exists(aside) || QFileInfo::exists(rotation_file()))
        return false;
    return QFile::rename(aside, rotation_file());
}

void follow_class_list(ClassQueues &entry, const StudentList &pupils)
{
    const int n = int(pupils.size());
    if (!entry.pupils || same_pupils(*entry.pupils, pupils)) {
        // Positions mean this list already (or, from an older file, are
        // taken to): only those outside it go.
        for (auto &[name, queue] : entry.duties)
            drop_outside(queue, n);
        for (LastAssignment &row : entry.last_run)
            drop_outside(row.pupils, n);
        if (!entry.pupils || entry.round.size() != n)
            entry.round.clear();
        entry.pupils = pupils;
        return;
    }

    // Old position -> new position, matching the k-th of several equal
    // pupils with the k-th; -1 for a pupil who left.
    const StudentList &before = *entry.pupils;
    std::unordered_map<std::string, QList<int>> new_positions;
    for (int p = n - 1; p >= 0; --p)
        new_positions[identity(pupils.at(p))].append(p);
    QList<int> moved_to(before.size(), -1);
    std::vector<bool> stayed(size_t(n), false);
    for (qsizetype old = 0; old < before.size(); ++old) {
        const auto found = new_positions.find(identity(before.at(old)));
        if (found == new_positions.end() || found->second.isEmpty())
            continue;
        moved_to[old] = found->second.takeLast();
        stayed[size_t(moved_to[old])] = true;
    }
    QList<int> newcomers;
    for (int p = 0; p < n; ++p) {
        if (!stayed[size_t(p)])
            newcomers.append(p);
    }
    const auto follow = [&moved_to](const QList<int> &positions) {
        QList<int> followed;
        followed.reserve(positions.size());
        for (const int old : positions) {
            if (old >= 0 && old < moved_to.size() && moved_to[old] >= 0)
                followed.append(moved_to[old]);
        }
        return followed;
    };

    for (auto &[name, queue] : entry.duties) {
        // A used-up queue takes the newcomers with everybody at its refill.
        const bool running = !queue.isEmpty();
        queue = follow(queue);
        if (running)
            queue += newcomers;
    }
    for (LastAssignment &row : entry.last_run)
        row.pupils = follow(row.pupils);

    QList<int> round;
    if (entry.round.size() == before.size()) {
        // Newcomers have had no duty in this round: they join with the
        // fewest of those who stayed.
        round = QList<int>(n, 0);
        int fewest = std::numeric_limits<int>::max();
        for (qsizetype old = 0; old < before.size(); ++old) {
            if (moved_to[old] >= 0) {
                round[moved_to[old]] = entry.round[old];
                fewest = std::min(fewest, entry.round[old]);
            }
        }
        for (const int p : newcomers)
            round[p] = fewest == std::numeric_limits<int>::max() ? 0 : fewest;
        level_round(round);
    }
    entry.round = std::move(round);
    entry.pupils = pupils;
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
        follow_class_list(entry, *found);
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

std::vector<std::optional<QList<int>>> assign_duties(RotationState *state, const QString &class_name,
                                                     const StudentList &pupils, const QList<DutyRow> &rows,
                                                     const Shuffle &shuffle, const QSet<int> &skip)
{
    const int n = int(pupils.size());
    std::vector<std::optional<QList<int>>> result;
    result.reserve(size_t(rows.size()));
    // Without memory the round lives for this run only.
    QList<int> scratch_round;
    ClassQueues *entry = nullptr;
    if (state)
        entry = &state->find_or_add(class_name);
    if (entry && !entry->pupils) {
        // A class of an older file, not yet followed: its positions mean
        // this list.
        entry->pupils = pupils;
        if (entry->round.size() != n)
            entry->round.clear();
    } else if (entry && !same_pupils(*entry->pupils, pupils)) {
        follow_class_list(*entry, pupils);
    }
    RunRound round(entry ? entry->round : scratch_round, n, skip);
    std::vector<LastAssignment> last_run;
    for (const DutyRow &row : rows) {
        if (!row.has_name_cell) {
            result.emplace_back(std::nullopt);
            continue;
        }
        QList<int> picks;
        if (!row.name.isEmpty() && row.active && row.target > 0) {
            if (state) {
                DutyQueue &queue = get_or_init_queue(*state, class_name, row.name, n, shuffle);
                while (picks.size() < row.target) {
                    const std::optional<int> next = draw_next(queue, round, n, shuffle);
                    if (!next)
                        break;
                    picks.append(*next);
                }
            } else {
                // A fresh shuffle per duty, among the pupils still free.
                for (const int position : shuffled_positions(n, shuffle)) {
                    if (picks.size() >= row.target)
                        break;
                    if (round.is_free(position)) {
                        round.take(position);
                        picks.append(position);
                    }
                }
            }
        }
        if (!row.name.isEmpty())
            last_run.push_back({row.name, picks});
        result.emplace_back(std::move(picks));
    }
    // Queues are only ever added to this class, so `entry` still stands.
    if (entry)
        entry->last_run = std::move(last_run);
    return result;
}
