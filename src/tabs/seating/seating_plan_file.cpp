/*
 * Turns seating plans into JSON and back, and handles a class's stored plan and its new-neighbours
 * setting. Reading runs from read_plan_file through plan_from_document to one DeskReader per desk;
 * the first problem ends it with a German message and no plan. Writing starts with plan_document,
 * whose result is saved by write_plan_file or directly by store_class_plan. Drawn names are
 * included only on request, and loading and storing a class's plan both request them.
 */
#include "tabs/seating/seating_plan_file.h"

#include "logic/pdf_layout.h"
#include "logic/settings_manager.h"
#include "tabs/seating/seat_rules.h"

#include <QFileInfo>
#include <cmath>

namespace {

// Lets a reader report a problem and return in one statement. T appears only in the return type,
// so callers must spell it out. The error pointer may be null, in which case the text is dropped.
template <typename T> std::optional<T> fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// A value as a teacher would recognise it in a message.
QString shown(const ordered_json &value)
{
    // Long texts are cut to 40 UTF-16 units plus an ellipsis, so a huge value from a file cannot
    // flood the message.
    if (value.is_string()) {
        QString text = to_qstring(value.get<std::string>());
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("…");
        return QStringLiteral("„%1“").arg(text);
    }
    if (value.is_array())
        return QStringLiteral("eine Liste");
    if (value.is_object())
        return QStringLiteral("ein Objekt");
    // Numbers, true, false and null appear as their JSON text.
    return to_qstring(value.dump());
}

// A value read as a decimal number the lenient way: numbers, true/false,
// text holding a number.
std::optional<double> json_as_double(const ordered_json &value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        // Surrounding spaces are ignored and the point is the decimal sign, so " 1.5 " gives 1.5
        // while "1,5" gives nothing. Texts such as "nan" do convert, which is why number() checks
        // for finite values afterwards.
        const double number = to_qstring(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Counts code points rather than UTF-16 units, so a character outside the basic plane counts once
// although QString::size() counts it twice.
int name_length(const QString &name)
{
    return int(name.toUcs4().size());
}

// Reads one desk object. It keeps only a reference to the JSON, so the object must outlive the
// reader. Every helper that can fail writes its message itself and returns nullopt, which read()
// merely passes on; the desk number in the message is the one the caller counted.
class DeskReader
{
public:
    DeskReader(const ordered_json &object, int number, QString *error)
        : object_(object)
        , number_(number)
        , error_(error)
    {}

    // Missing members fall back to defaults, while most members of a wrong type or out of range
    // refuse the whole desk. The seat count is settled first because it sizes the seat list that
    // the later loops index. List entries beyond that count are ignored.
    std::optional<Desk> read(bool drawn_names)
    {
        QString kind = QString::fromLatin1(DESK_KIND_OTHER);
        if (const auto *type = member("type")) {
            if (!type->is_string())
                return failed(QStringLiteral("„type“: %1 ist kein Text.").arg(shown(*type)));
            kind = to_qstring(type->get<std::string>());
        }

        int seat_count = 1;
        if (const auto *count = member("seat_count")) {
            const std::optional<int> value = json_as_int(*count);
            // Two different messages: a value that is no number at all is reported as such, while
            // a number that yields no int falls through to the range message and is shown as
            // written in the file.
            if (!value && !count->is_number())
                return failed(QStringLiteral("„seat_count“: %1 ist keine ganze Zahl.").arg(shown(*count)));
            if (!value || *value < 0 || *value > PLAN_MAX_SEATS_PER_DESK)
                return failed(QStringLiteral("„seat_count“: %1 liegt nicht zwischen 0 und %2.")
                                  .arg(value ? QString::number(*value) : shown(*count))
                                  .arg(PLAN_MAX_SEATS_PER_DESK));
            seat_count = *value;
        }

        // The kind decides the size when the file does not give one; an unknown kind gets 80 by
        // 40.
        QSizeF size = kind == QLatin1String(DESK_KIND_SINGLE)   ? QSizeF(SINGLE_DESK_WIDTH, DESK_HEIGHT)
                      : kind == QLatin1String(DESK_KIND_DOUBLE) ? QSizeF(DOUBLE_DESK_WIDTH, DESK_HEIGHT)
                                                                : QSizeF(DEFAULT_DESK_WIDTH, DESK_HEIGHT);
        // Width and height count only as a pair. If one is missing, the other is ignored without
        // being checked and the size of the kind stays.
        if (member("width") && member("height")) {
            const auto width = number("width", PLAN_MIN_DESK_SIZE, PLAN_MAX_DESK_SIZE);
            // Height is read only after a valid width, so the message about the width is not
            // overwritten by a second one.
            const auto height = width ? number("height", PLAN_MIN_DESK_SIZE, PLAN_MAX_DESK_SIZE) : std::nullopt;
            if (!width || !height)
                return std::nullopt;
            size = QSizeF(*width, *height);
        }

        std::optional<double> coordinates[3];
        const char *keys[3] = {"x", "y", "rotation"};
        for (int i = 0; i < 3; ++i) {
            // A missing coordinate or rotation is 0, but a present one must be a number in range.
            // Rotation shares the wide coordinate bounds instead of 0 to 360 because it is never
            // reduced to a full turn.
            coordinates[i] = member(keys[i]) ? number(keys[i], -PLAN_MAX_COORDINATE, PLAN_MAX_COORDINATE) : 0.0;
            if (!coordinates[i])
                return std::nullopt;
        }

        Desk desk = make_desk(kind, seat_count, size.width(), size.height());
        desk.pos = QPointF(*coordinates[0], *coordinates[1]);
        desk.rotation = *coordinates[2];

        const auto blocked = list("blocked_seats");
        // Skipped once the first list has failed, so its message survives.
        const auto fixed = blocked ? list("fixed_names") : std::nullopt;
        if (!blocked || !fixed)
            return std::nullopt;
        for (int seat = 0; seat < seat_count; ++seat) {
            // The list may be shorter than the seat count; seats without an entry stay unblocked.
            if (seat < int(blocked->size()))
                desk.seats[seat].blocked = is_true((*blocked)[seat]);
            // Read even for a blocked seat, so an overlong name refuses the file although the name
            // would not be used.
            const auto name = seat_name(*fixed, seat, "fixed_names");
            if (!name)
                return std::nullopt;
            // A permanently free seat takes no fixed pupil.
            if (!desk.seats[seat].blocked)
                desk.seats[seat].fixed_name = *name;
        }
        if (drawn_names) {
            const auto drawn = list("assigned_names");
            if (!drawn)
                return std::nullopt;
            for (int seat = 0; seat < seat_count; ++seat) {
                const auto name = seat_name(*drawn, seat, "assigned_names");
                if (!name)
                    return std::nullopt;
                // Unlike a fixed name, a drawn name is kept on a blocked seat too; desk_label does
                // not show it there.
                desk.seats[seat].assigned_name = *name;
            }
        }
        if (const auto *flag = member("only_one_seat"))
            desk.only_one_seat = is_true(*flag);
        // Anything but true is no front desk.
        if (const auto *flag = member("front"))
            desk.front = is_true(*flag);
        return desk;
    }

private:
    // Returns null for a missing key. The pointer leads into the document itself, so nothing is
    // copied.
    const ordered_json *member(const char *key) const
    {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    // Returns nullopt_t rather than an optional, so the same call fits methods returning optionals
    // of different types.
    std::nullopt_t failed(const QString &text) const
    {
        if (error_)
            *error_ = QStringLiteral("Tisch %1, %2").arg(number_).arg(text);
        return std::nullopt;
    }

    // Precondition: the key exists, since the member is dereferenced without a check. Callers ask
    // member() first. Both bounds are inclusive.
    std::optional<double> number(const char *key, double low, double high) const
    {
        const ordered_json &value = *member(key);
        const std::optional<double> number = json_as_double(value);
        if (!number || !std::isfinite(*number))
            return failed(QStringLiteral("„%1“: %2 ist keine Zahl.").arg(QLatin1String(key), shown(value)));
        if (*number < low || *number > high)
            return failed(
                QStringLiteral("„%1“: %2 liegt nicht zwischen %3 und %4.")
                    .arg(QLatin1String(key), QString::number(*number), QString::number(low), QString::number(high)));
        return number;
    }

    // A missing list counts as empty.
    std::optional<ordered_json> list(const char *key) const
    {
        // The result is an own copy of the array, independent of the document.
        const ordered_json *value = member(key);
        if (!value)
            return ordered_json::array();
        if (!value->is_array())
            return failed(QStringLiteral("„%1“: %2 ist keine Liste.").arg(QLatin1String(key), shown(*value)));
        return *value;
    }

    // Entry `seat` of a list of names: a non-empty text is a name, anything
    // else none.
    std::optional<QString> seat_name(const ordered_json &names, int seat, const char *key) const
    {
        // Null, numbers and positions past the end all give an empty name, which is success. Only
        // an overlong text yields nullopt, so callers must test the optional and not the string.
        if (seat >= int(names.size()) || !names[seat].is_string())
            return QString();
        const QString name = to_qstring(names[seat].get<std::string>());
        if (name_length(name) > PLAN_MAX_NAME_LENGTH)
            return failed(QStringLiteral("„%1“, Platz %2: Der Name ist länger als %3 Zeichen.")
                              .arg(QLatin1String(key))
                              .arg(seat + 1)
                              .arg(PLAN_MAX_NAME_LENGTH));
        return name;
    }

    // Strict on purpose of the flags: 1 or the text "true" does not count as true, unlike the
    // lenient reading of numbers.
    static bool is_true(const ordered_json &value) { return value.is_boolean() && value.get<bool>(); }

    const ordered_json &object_;
    int number_;
    QString *error_;
};

// The member pointer selects fixed or drawn names, so both lists get the same form. An empty name
// becomes null instead of being left out, because entries belong to seats by position; seat_name
// reads null back as no name.
ordered_json names_array(const QList<Seat> &seats, QString Seat::*field)
{
    ordered_json array = ordered_json::array();
    for (const Seat &seat : seats) {
        const QString &name = seat.*field;
        array.push_back(name.isEmpty() ? ordered_json(nullptr) : ordered_json(to_std(name)));
    }
    return array;
}

} // namespace

// Builds the document in a fixed key order, which ordered_json keeps. Pairs and front pupils come
// from sorted sets, so equal input gives equal output. The class name and students are written
// along, but plan_from_document does not read them back.
ordered_json plan_document(const QString &class_name, const StudentList &students, const SeatingPlan &plan,
                           bool drawn_names)
{
    ordered_json desks = ordered_json::array();
    for (const Desk &desk : plan.desks) {
        ordered_json object = ordered_json::object();
        object["type"] = to_std(desk.kind);
        object["seat_count"] = desk.seat_count();
        object["x"] = double(desk.pos.x());
        object["y"] = double(desk.pos.y());
        object["rotation"] = double(desk.rotation);
        object["width"] = double(desk.size.width());
        object["height"] = double(desk.size.height());
        object["fixed_names"] = names_array(desk.seats, &Seat::fixed_name);
        ordered_json blocked = ordered_json::array();
        for (const Seat &seat : desk.seats)
            blocked.push_back(seat.blocked);
        object["blocked_seats"] = blocked;
        object["only_one_seat"] = desk.only_one_seat;
        // Written only where it is set, so a plan without front desks is
        // written as before.
        if (desk.front)
            object["front"] = true;
        if (drawn_names)
            object["assigned_names"] = names_array(desk.seats, &Seat::assigned_name);
        desks.push_back(object);
    }
    ordered_json pairs = ordered_json::array();
    for (const SeatPair &pair : plan.forbidden_pairs)
        pairs.push_back(ordered_json::array({to_std(pair.first), to_std(pair.second)}));

    ordered_json document = ordered_json::object();
    document["class_name"] = to_std(class_name);
    document["students"] = students_to_json(students);
    document["desks"] = desks;
    document["forbidden_pairs"] = pairs;
    // Left out when empty; reading treats the missing key as no front pupils.
    if (!plan.front_pupils.empty()) {
        ordered_json front = ordered_json::array();
        for (const QString &name : plan.front_pupils)
            front.push_back(to_std(name));
        document["front_pupils"] = front;
    }
    return document;
}

// All or nothing: a plan is returned only if every part could be read. A missing part stays empty,
// while a part that is present but no list is an error.
std::optional<SeatingPlan> plan_from_document(const ordered_json &document, QString *error, bool drawn_names)
{
    if (!document.is_object())
        return fail<SeatingPlan>(error, QStringLiteral("Die Datei enthält keinen Sitzplan (kein JSON-Objekt)."));
    SeatingPlan plan;

    const auto desks = document.find("desks");
    if (desks != document.end()) {
        if (!desks->is_array())
            return fail<SeatingPlan>(error, QStringLiteral("„desks“: %1 ist keine Liste.").arg(shown(*desks)));
        // Checked before any desk is read, so an oversized list is refused without building its
        // desks.
        if (desks->size() > std::size_t(PLAN_MAX_DESKS))
            return fail<SeatingPlan>(error, QStringLiteral("Die Datei enthält %1 Tische, höchstens %2 sind möglich.")
                                                .arg(desks->size())
                                                .arg(PLAN_MAX_DESKS));
        int number = 0;
        for (const ordered_json &element : *desks) {
            // Counted before the skip, so the number in a message is the desk's place in the file.
            // If entry 1 is no object and entry 2 is faulty, the message names desk 2.
            ++number;
            if (!element.is_object())
                continue;
            const std::optional<Desk> desk = DeskReader(element, number, error).read(drawn_names);
            if (!desk)
                return std::nullopt;
            plan.desks.append(*desk);
        }
    }

    const auto pairs = document.find("forbidden_pairs");
    if (pairs != document.end()) {
        if (!pairs->is_array())
            return fail<SeatingPlan>(error,
                                     QStringLiteral("„forbidden_pairs“: %1 ist keine Liste.").arg(shown(*pairs)));
        const std::optional<QList<RulePair>> rules = rule_pairs_from(*pairs, error);
        if (!rules)
            return std::nullopt;
        // Pairs are normalised before insertion because the set compares them as ordered pairs; a
        // pair repeated in the file is kept once.
        for (const RulePair &rule : *rules)
            plan.forbidden_pairs.insert(normalize_pair(rule.first, rule.second));
    }

    const auto front = document.find("front_pupils");
    if (front != document.end()) {
        if (!front->is_array())
            return fail<SeatingPlan>(error, QStringLiteral("„front_pupils“: %1 ist keine Liste.").arg(shown(*front)));
        int number = 0;
        for (const ordered_json &element : *front) {
            ++number;
            // Texts as they are, numbers as written, anything else is no name.
            QString name;
            if (element.is_string())
                name = to_qstring(element.get<std::string>());
            else if (element.is_number())
                name = to_qstring(element.dump());
            // Trimmed before the length check, so surrounding spaces do not count towards the
            // limit. Names of only spaces are skipped, and repeated names collapse in the set.
            name = name.trimmed();
            if (name.isEmpty())
                continue;
            if (name_length(name) > PLAN_MAX_NAME_LENGTH)
                return fail<SeatingPlan>(error, QStringLiteral("Vorne-Regel %1 („front_pupils“): Der Name ist länger "
                                                               "als %2 Zeichen.")
                                                    .arg(number)
                                                    .arg(PLAN_MAX_NAME_LENGTH));
            plan.front_pupils.insert(name);
        }
    }
    return plan;
}

// Reads in three stages, each with its own message: bytes up to the size limit, JSON up to the
// depth limit, then the plan's contents. The file is left as it is; moving a damaged one aside is
// up to load_class_plan.
std::optional<SeatingPlan> read_plan_file(const QString &path, QString *error, bool drawn_names)
{
    // Plan files come from anywhere; the class's own plan is read and
    // written within the same bounds, so what was read can be stored again.
    static_assert(PLAN_FILE_MAX_BYTES == PLAN_JSON_LIMITS.max_bytes);
    QByteArray bytes;
    QString read_error;
    bool too_large = false;
    if (!read_file_bounded(path, PLAN_FILE_MAX_BYTES, bytes, &read_error, &too_large)) {
        // Size gets its own message, since the file could be readable and simply be something
        // else.
        if (too_large)
            return fail<SeatingPlan>(error, QStringLiteral("Die Datei ist größer als 10 MB und ist kein Sitzplan."));
        return fail<SeatingPlan>(error, QStringLiteral("Die Datei konnte nicht gelesen werden: %1").arg(read_error));
    }
    const std::optional<ordered_json> document = parse_json_bounded(bytes, PLAN_JSON_LIMITS.max_depth, &read_error);
    if (!document)
        return fail<SeatingPlan>(error, read_error);
    return plan_from_document(*document, error, drawn_names);
}

// Takes a finished document, so the caller decides through plan_document whether drawn names go
// into the file. The folder is checked first and nothing is written if that check fails.
bool write_plan_file(const QString &path, const ordered_json &document, QString *error)
{
    if (!target_folder_exists(path, error))
        return false;
    return write_json_file(path, document, 2, error, PLAN_JSON_LIMITS);
}

// Tells three outcomes apart: nothing stored leaves the default StoredPlan, a readable plan is
// Loaded, and anything else is Damaged with the reason in details.
StoredPlan load_class_plan(const QString &class_name)
{
    StoredPlan stored;
    const QString path = stored_plan_path(class_name);
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone. The extra test keeps
    // such a link from passing as a missing plan.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return stored;
    QString error;
    std::optional<SeatingPlan> plan = read_plan_file(path, &error, true);
    if (plan) {
        stored.state = StoredPlan::State::Loaded;
        stored.plan = std::move(*plan);
        return stored;
    }
    // An empty file holds no plan and nothing worth keeping.
    if (info.isFile() && info.size() == 0)
        return stored;
    stored.state = StoredPlan::State::Damaged;
    stored.details = error;
    // Only a file is worth keeping; anything else in its place stays.
    if (info.isFile() || info.isSymLink())
        move_aside_unreadable(path, &stored.kept_as);
    return stored;
}

// Stores with drawn names, matching load_class_plan, so the last random seating survives a
// restart.
bool store_class_plan(const QString &class_name, const StudentList &students, const SeatingPlan &plan, QString *error)
{
    const QString path = stored_plan_path(class_name);
    // An empty path means the class name cannot be used for a file; the message then explains the
    // name, not the file.
    if (path.isEmpty()) {
        if (error)
            *error = class_name_problem(class_name);
        return false;
    }
    return write_json_file(path, plan_document(class_name, students, plan, true), 2, error, PLAN_JSON_LIMITS);
}

namespace {
const char *NEW_NEIGHBOURS_KEY = "seating_new_neighbours";
} // namespace

// The setting is one object from class name to true. A missing setting, a missing class or a value
// of another type all read as off.
bool new_neighbours_chosen(const QString &class_name)
{
    const ordered_json all = get_setting(NEW_NEIGHBOURS_KEY);
    if (!all.is_object())
        return false;
    const auto entry = all.find(to_std(class_name));
    return entry != all.end() && entry->is_boolean() && entry->get<bool>();
}

// Reads the whole object, changes one class and writes everything back, so the entries of other
// classes are kept.
void choose_new_neighbours(const QString &class_name, bool on)
{
    ordered_json all = get_setting(NEW_NEIGHBOURS_KEY);
    // A setting that is absent or no object is replaced by an empty one, because entries can only
    // be added to an object.
    if (!all.is_object())
        all = ordered_json::object();
    if (on) {
        all[to_std(class_name)] = true;
    } else if (all.erase(to_std(class_name)) == 0) {
        return; // off is what a class without an entry gets
    }
    set_setting(NEW_NEIGHBOURS_KEY, all);
}
