/*
 * Collects what is stored about one class and turns the chosen parts into the pages of a single
 * PDF. gather_pack_data fills a PackData, part_missing_reason tells from it whether a part has
 * anything to show, and the page builders ask the same function again, so a choice without data
 * adds no page. Text pages are built as HTML at once, while the seating plan is painted later,
 * during the export, from the same PackData. The notes take a separate path through the settings,
 * stored per class.
 */
#include "substitute/substitute_pack.h"

#include "logic/absence_store.h"
#include "logic/json_file.h"
#include "logic/pupil_names.h"
#include "logic/settings_manager.h"
#include "logic/stored_seat_rules.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_rotation.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/pupil_names.h"
#include "tabs/seating/seating_plan_file.h"
#include "tabs/seating/seating_plan_pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <algorithm>

namespace {

// More pupils than this: the class list in two halves.
constexpr qsizetype LONG_CLASS_LIST = 15;

// Splits before escaping, so that the break tags put in between the lines are not escaped
// themselves. Blank lines in the text stay as blank lines.
QString escaped_lines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return lines.join(QStringLiteral("<br>\n"));
}

// A gender of nothing but spaces counts as none, so it cannot bring up the gender column on its
// own.
bool has_gender(const Student &student)
{
    return !student.gender().trimmed().isEmpty();
}

// The numbered class list. A long list stands in two halves side by side
// (1 to 15 on the left, 16 to 30 on the right), so a whole class fits on
// the first page under the notes.
QString class_list_table(const PackData &data, const StudentFormatter &format, bool mark_absent)
{
    const StudentList &students = data.students;
    const bool genders = std::any_of(students.begin(), students.end(), has_gender);
    const int halves = students.size() > LONG_CLASS_LIST ? 2 : 1;
    // Rounds up, so the left half takes the odd pupil: 15 pupils give one half of 15 rows, 16 give
    // two of 8, and 17 give (17 + 1) / 2 = 9 rows with 9 on the left and 8 on the right.
    const qsizetype rows = (students.size() + halves - 1) / halves;
    // Rows closer than in the other tables. Numbers and marks never break;
    // names and genders (texts from the class file) may, so the table keeps
    // to the page.
    const QString cell = QStringLiteral("<td style=\"padding-top: 3px; padding-bottom: 3px; border-bottom: 1px solid "
                                        "#dddddd; white-space: nowrap\">%1</td>");
    const QString text_cell =
        QStringLiteral("<td style=\"padding-top: 3px; padding-bottom: 3px; border-bottom: 1px solid #dddddd\">%1</td>");
    // The gap has no bottom line, unlike the cells beside it, so the two halves read as separate
    // lists.
    const QString gap = QStringLiteral("<td width=\"4%\" style=\"border-bottom: 0px solid #ffffff\"></td>");

    // Qt ignores the style sheet's table width; the attribute makes the table span the page.
    QString table = QStringLiteral("<table width=\"100%\">\n<thead>\n<tr>");
    for (int half = 0; half < halves; ++half) {
        if (half > 0)
            table += gap;
        if (halves == 1) {
            // The name column gets no width and takes what the others leave: 100 - 8 - 18 - 18 =
            // 56 percent when both optional columns are there.
            table += QStringLiteral("<th width=\"8%\">Nr.</th><th>Name</th>");
            if (genders)
                table += QStringLiteral("<th width=\"18%\">Geschlecht</th>");
            if (mark_absent)
                table += QStringLiteral("<th width=\"18%\">Heute</th>");
        } else {
            // Qt sizes the columns by their texts, which must not break.
            const QString head =
                QStringLiteral("<th style=\"white-space: nowrap; border-bottom: 1px solid #dddddd\">%1</th>");
            table += head.arg(QStringLiteral("Nr.")) + head.arg(QStringLiteral("Name"));
            if (genders)
                table += head.arg(QStringLiteral("Geschl."));
            if (mark_absent)
                table += head.arg(QStringLiteral("Heute"));
        }
    }
    table += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (qsizetype row = 0; row < rows; ++row) {
        table += QStringLiteral("<tr>");
        for (int half = 0; half < halves; ++half) {
            if (half > 0)
                table += gap;
            // Numbers run down the left half and go on at the top of the right one. With 17 pupils
            // and 9 rows, row 0 holds indexes 0 and 9, shown as 1 and 10; in row 8 the right index
            // is 17, past the end.
            const qsizetype i = half * rows + row;
            if (i >= students.size()) {
                // Fills the right half's missing pupil with as many blank cells as a pupil has
                // columns, number and name plus the optional ones, so the row keeps its column
                // count and its lines.
                table += QString(cell.arg(QString())).repeated(2 + int(genders) + int(mark_absent));
                continue;
            }
            const Student &student = students.at(i);
            // Every cell is filled by one arg call and then just appended, so a name that contains
            // a placeholder such as %1 is not replaced by a later text.
            table += cell.arg(QString::number(i + 1)) + text_cell.arg(format(student).toHtmlEscaped());
            if (genders)
                table += text_cell.arg(student.gender().trimmed().toHtmlEscaped());
            if (mark_absent)
                table += cell.arg(data.absent.contains(student) ? QStringLiteral("<b>fehlt</b>") : QString());
        }
        table += QStringLiteral("</tr>\n");
    }
    table += QStringLiteral("</tbody>\n</table>\n");
    return table;
}

// Builds a scene for this one page and paints it before returning. The scene owns the added desk
// items and deletes them when it goes out of scope.
bool paint_plan_page(const PackData &data, QPainter &painter, QPrinter &printer, QString *error)
{
    // The fixed scene rectangle keeps the scene at room size, wherever the desks stand.
    QGraphicsScene scene(0.0, 0.0, ROOM_WIDTH, ROOM_HEIGHT);
    // As the editor builds its room: from the last desk to the first, so
    // desks lying over each other are stacked as there.
    const QList<Desk> &desks = data.seating.plan.desks;
    for (qsizetype i = desks.size() - 1; i >= 0; --i)
        scene.addItem(new DeskItem(nullptr, desks.at(i)));
    return paint_seating_page(scene, plan_page_header(data.class_name), painter, printer, error);
}

} // namespace

QString pack_part_label(PackPart part)
{
    switch (part) {
    case PackPart::ClassList:
        return QStringLiteral("Klassenliste");
    case PackPart::SeatingPlan:
        return QStringLiteral("Sitzplan");
    case PackPart::Duties:
        return QStringLiteral("Klassendienste");
    case PackPart::Groups:
        return QStringLiteral("Gruppen");
    case PackPart::Absent:
        return QStringLiteral("Heute abwesend");
    }
    return QString();
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order has to match the enumerators, since the dialog creates its boxes from it
// and later walks them sorted by enum value.
const QList<PackPart> &all_pack_parts()
{
    static const QList<PackPart> parts = {PackPart::ClassList, PackPart::SeatingPlan, PackPart::Duties,
                                          PackPart::Groups, PackPart::Absent};
    return parts;
}

// Sorts the stored plan into one of the four states. The path is filled in for each of them,
// details just for Unreadable, and the plan just for Loaded.
PackSeating read_pack_seating(const QString &class_name, const StudentList &students)
{
    PackSeating seating;
    seating.path = stored_plan_path(class_name);
    const QFileInfo info(seating.path);
    // exists() follows links, so it is false for a link whose target is gone. Such a link still
    // goes on to the read instead of passing as a class without a plan.
    if (seating.path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return seating;
    // An empty file holds no plan (the editor treats it the same way).
    if (info.isFile() && info.size() == 0)
        return seating;
    QString error;
    const std::optional<SeatingPlan> plan = read_plan_file(seating.path, &error, true);
    if (!plan) {
        seating.state = PackSeating::State::Unreadable;
        seating.details = error;
        return seating;
    }
    if (plan->desks.isEmpty()) {
        seating.state = PackSeating::State::NoDesks;
        return seating;
    }
    // Stored under the display mode of its time; shown in today's.
    const PupilNames names(class_name, students, display_name_formatter(class_name, students));
    seating.plan = with_current_names(*plan, names);
    seating.state = PackSeating::State::Loaded;
    return seating;
}

// Rebuilds the last run from the stored pupil positions. An empty class, a file without usable
// data, an unknown class or a class without a run all give an empty plan.
DutyPlan last_duty_plan(const QString &class_name, const StudentList &students)
{
    if (students.isEmpty())
        return {};
    // Only reads: the duties tab alone sets an unusable rotation file aside.
    const std::optional<ordered_json> value = read_json_file(rotation_file(), nullptr, ROTATION_JSON_LIMITS);
    if (!value)
        return {};
    RotationState state = rotation_from_json(*value);
    ClassQueues *entry = state.find(class_name);
    if (!entry || entry->last_run.empty())
        return {};
    // Has to run before the positions are looked up, since the loop below uses them as indexes
    // into the current class list. It changes the local state, which is not written back here.
    follow_class_list(*entry, students);
    const StudentFormatter format = display_name_formatter(class_name, students);
    DutyPlan plan;
    bool anybody = false;
    for (const LastAssignment &row : entry->last_run) {
        QStringList names;
        for (const int position : row.pupils) {
            // Positions outside the list are skipped: in a class of 3, a duty held by positions 0
            // and 3 shows just the pupil at 0.
            if (position >= 0 && position < students.size())
                names.append(format(students.at(position)));
        }
        anybody = anybody || !names.isEmpty();
        // A duty left without pupils is still added, with an empty name, as long as another duty
        // has somebody.
        add_to_duty_plan(plan, row.duty, names.join(QStringLiteral(" und ")));
    }
    // With nobody in any duty the whole plan is dropped, so part_missing_reason, which just tests
    // for an empty plan, reports the part as missing.
    return anybody ? plan : DutyPlan();
}

// Takes a snapshot: later changes to absences, plan, duties or groups show up only when it is
// gathered again.
PackData gather_pack_data(const QString &class_name, const StudentList &students, const BuiltGroupsLookup &groups)
{
    PackData data;
    data.class_name = class_name;
    data.students = students;
    data.absent = AbsenceStore::instance().absent(class_name, students);
    data.seating = read_pack_seating(class_name, students);
    data.duties = last_duty_plan(class_name, students);
    // Calling an empty std::function throws, so a lookup that was not set simply leaves the groups
    // unset.
    if (groups) {
        data.groups = groups(class_name);
        // A result without groups is reset, so a set optional means at least one group.
        // part_missing_reason and pack_pdf_parts rely on that.
        if (data.groups && data.groups->groups.isEmpty())
            data.groups.reset();
    }
    return data;
}

// The one test for whether a part has data: the dialog enables its boxes by it and the page
// builders filter by it. A new way for a part to be empty belongs here, or the two would disagree.
QString part_missing_reason(const PackData &data, PackPart part)
{
    switch (part) {
    case PackPart::ClassList:
        if (data.students.isEmpty())
            return QStringLiteral("In dieser Klasse sind keine Kinder gespeichert.");
        return QString();
    case PackPart::SeatingPlan:
        switch (data.seating.state) {
        case PackSeating::State::Loaded:
            return QString();
        case PackSeating::State::None:
            return QStringLiteral("Für diese Klasse ist kein Sitzplan gespeichert. Er entsteht, wenn du den "
                                  "Sitzplan-Editor der Klasse öffnest und wieder schließt.");
        case PackSeating::State::NoDesks:
            return QStringLiteral("Im gespeicherten Sitzplan dieser Klasse stehen keine Tische.");
        case PackSeating::State::Unreadable:
            return QStringLiteral("Der gespeicherte Sitzplan kann nicht gelesen werden:\n%1")
                .arg(QDir::toNativeSeparators(data.seating.path));
        }
        return QString();
    case PackPart::Duties:
        if (data.duties.empty())
            return QStringLiteral("Für diese Klasse sind keine Dienste verteilt (oder „Rotation merken“ ist "
                                  "ausgeschaltet, dann merkt sich das Programm die Verteilung nicht).");
        return QString();
    case PackPart::Groups:
        if (!data.groups)
            return QStringLiteral("Für diese Klasse wurden seit dem Start des Programms keine Gruppen gebildet.");
        return QString();
    case PackPart::Absent:
        if (data.absent.isEmpty())
            return QStringLiteral("Heute ist in dieser Klasse niemand als abwesend markiert.");
        return QString();
    }
    return QString();
}

QString front_page_html(const PackData &data, const PackChoice &choice, const QDate &date)
{
    // Trimmed here so that notes of nothing but spaces or blank lines do not produce a front page.
    const QString notes = choice.notes.trimmed();
    const bool list = choice.has(PackPart::ClassList) && part_missing_reason(data, PackPart::ClassList).isEmpty();
    const bool absent = choice.has(PackPart::Absent) && part_missing_reason(data, PackPart::Absent).isEmpty();
    if (notes.isEmpty() && !list && !absent)
        return QString();

    // Made once from the whole class, so a pupil has the same name in the list and in the line of
    // absent pupils.
    const StudentFormatter format = display_name_formatter(data.class_name, data.students);
    QString body;
    if (!notes.isEmpty()) {
        body += QStringLiteral("<h2>Hinweise für die Vertretung</h2>\n<p>") + escaped_lines(notes) +
                QStringLiteral("</p>\n");
    }
    // The absent part decides about the column for today, so unticking it also removes the marks
    // from the list. Without the list, the line of names below still appears.
    if (list)
        body += QStringLiteral("<h2>Klassenliste</h2>\n") + class_list_table(data, format, absent);
    if (absent) {
        QStringList names;
        for (const Student &student : data.absent)
            names.append(format(student));
        // The names are joined raw and escaped once as a whole; escaping them before as well would
        // show the entities as text.
        body += QStringLiteral("<p><b>Heute abwesend:</b> ") + joined_names(names).toHtmlEscaped() +
                QStringLiteral("</p>\n");
    }

    QStringList subtitle_lines;
    subtitle_lines << QStringLiteral("<b>Klasse:</b> ") + data.class_name.toHtmlEscaped();
    subtitle_lines << teacher_school_subtitle_lines();
    return build_pdf_html(QStringLiteral("Vertretungsmappe – Tafelmond"), subtitle_lines, body, date);
}

QList<PdfPart> pack_pdf_parts(const PackData &data, const PackChoice &choice)
{
    // Being chosen is not enough: a part without data is dropped here even if the caller has it in
    // the choice.
    const auto wanted = [&](PackPart part) { return choice.has(part) && part_missing_reason(data, part).isEmpty(); };
    QList<PdfPart> parts;
    const QString front = front_page_html(data, choice);
    // An empty front page is left out, so the pack may start with another part. The list stays
    // empty when the notes are blank and no chosen part has data.
    if (!front.isEmpty())
        parts.append({QPageLayout::Portrait, front, {}});
    if (wanted(PackPart::SeatingPlan)) {
        PdfPart plan;
        plan.orientation = QPageLayout::Landscape;
        // Runs during the export, after this function has returned, and reads the caller's data by
        // reference. The choice is not captured, as it is no longer needed then.
        plan.paint = [&data](QPainter &painter, QPrinter &printer, QString *error) {
            return paint_plan_page(data, painter, printer, error);
        };
        parts.append(plan);
    }
    if (wanted(PackPart::Duties))
        parts.append({QPageLayout::Portrait, build_duty_plan_html(data.class_name, data.duties), {}});
    if (wanted(PackPart::Groups)) {
        const StudentFormatter format = display_name_formatter(data.class_name, data.students);
        // The optional can be dereferenced because wanted is true for the groups just when it is
        // set.
        parts.append({QPageLayout::Portrait, built_groups_pdf_html(data.class_name, *data.groups, format), {}});
    }
    return parts;
}

// The parts exist as a temporary until the export returns, and data outlives them as the caller's
// argument, which the painted seating page needs.
bool write_substitute_pack(const PackData &data, const PackChoice &choice, const QString &path, QString *error)
{
    return export_pdf_parts(pack_pdf_parts(data, choice), path, error);
}

// A setting that is no object, a class without an entry and an entry that is no string all count
// as no notes. The cut also covers a longer text put into the settings by other means.
QString remembered_substitute_notes(const QString &class_name)
{
    const ordered_json all = get_setting(SUBSTITUTE_NOTES_KEY);
    if (!all.is_object())
        return QString();
    const auto entry = all.find(to_std(class_name));
    if (entry == all.end() || !entry->is_string())
        return QString();
    return to_qstring(entry->get<std::string>()).left(SUBSTITUTE_NOTES_MAX_LENGTH);
}

void remember_substitute_notes(const QString &class_name, const QString &notes)
{
    const QString kept = notes.left(SUBSTITUTE_NOTES_MAX_LENGTH);
    // Both sides are cut to the same length, so text that was shortened once compares equal the
    // next time and the settings are not written again.
    if (kept == remembered_substitute_notes(class_name))
        return;
    ordered_json all = get_setting(SUBSTITUTE_NOTES_KEY);
    // Erasing by key throws on a JSON value that is no object, so anything else is first replaced
    // by an empty one. The object is read whole to keep the notes of the other classes.
    if (!all.is_object())
        all = ordered_json::object();
    if (kept.trimmed().isEmpty()) {
        // Notes of three spaces for a class without an entry differ from the remembered empty text
        // and get this far; erase then removes 0 entries and the settings stay untouched.
        if (all.erase(to_std(class_name)) == 0)
            return;
    } else {
        all[to_std(class_name)] = to_std(kept);
    }
    set_setting(SUBSTITUTE_NOTES_KEY, all);
}
