#pragma once

#include "logic/file_manager.h"
#include "logic/pdf_layout.h"
#include "tabs/dienste/duty_plan_export.h"
#include "tabs/groups/group_export.h"
#include "tabs/seating/seating_plan.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The substitute pack ("Vertretungsmappe"): one PDF that lets a substitute
// teacher take a class. It gathers what four tools keep about the class: the
// class list with today's absences (class store, absence store), the class's
// stored seating plan with its last draw, the duty plan of the last run
// (rotation file) and the groups last built in this run (handed over by the
// groups tab). It sits above the tools: this folder includes their export
// headers and takes their pages as they print them; no tool includes it.

// The parts a teacher can choose, in the order of the check boxes.
enum class PackPart { ClassList, SeatingPlan, Duties, Groups, Absent };

// "Klassenliste", "Sitzplan", "Klassendienste", "Gruppen", "Heute abwesend".
QString pack_part_label(PackPart part);
const QList<PackPart> &all_pack_parts();

// The class's stored seating plan as the pack reads it: only reads, so a
// plan that cannot be read stays where it is for the editor to set aside.
struct PackSeating
{
    enum class State {
        None,       // no plan stored
        NoDesks,    // a plan without desks
        Unreadable, // there is one, but it cannot be read
        Loaded
    };
    State state = State::None;
    SeatingPlan plan; // desks in editor order, names in today's display mode
    QString path;     // the stored plan's file
    QString details;  // why it cannot be read
};

// What the substitute gets for the groups: the groups tab's memory of this
// run, looked up by class name.
using BuiltGroupsLookup = std::function<std::optional<BuiltGroups>(const QString &class_name)>;

// Everything the pack can hold for one class, gathered when the class is
// chosen.
struct PackData
{
    QString class_name;
    StudentList students;
    StudentList absent; // marked absent today, class order
    PackSeating seating;
    DutyPlan duties; // the last run, empty without one (or with nobody in it)
    std::optional<BuiltGroups> groups;
};

PackSeating read_pack_seating(const QString &class_name, const StudentList &students);
// The duty plan of the class's last run as the rotation file keeps it, the
// pupils followed to the class list as it is now, named as the duties tab
// names them ("Anna und Ben"); empty when there is no such run.
DutyPlan last_duty_plan(const QString &class_name, const StudentList &students);
PackData gather_pack_data(const QString &class_name, const StudentList &students, const BuiltGroupsLookup &groups);

// Why `part` cannot go into the pack of this class, in German (the tooltip
// of its disabled box); empty when it can.
QString part_missing_reason(const PackData &data, PackPart part);

// What the teacher chose; parts without data are left out whatever is
// chosen.
struct PackChoice
{
    QList<PackPart> parts;
    QString notes; // "Hinweise für die Vertretung", plain text

    bool has(PackPart part) const { return parts.contains(part); }
};

// The first page (portrait): class, date, teacher and school, the notes, the
// numbered class list with a gender column when any pupil has a gender, and
// today's absent pupils marked. Empty when it would hold nothing but its
// title: no notes, no class list and no absent pupils chosen. All data is
// escaped.
QString front_page_html(const PackData &data, const PackChoice &choice, const QDate &date = QDate::currentDate());

// The pages of the pack in order: the first page, the seating plan on a
// landscape page of its own as on the plan PDF, the duty plan, the groups;
// each only when chosen and there. The plan page is painted from `data`,
// which must outlive the parts.
QList<PdfPart> pack_pdf_parts(const PackData &data, const PackChoice &choice);

// Writes the pack atomically, as every PDF export (export_pdf_parts).
bool write_substitute_pack(const PackData &data, const PackChoice &choice, const QString &path,
                           QString *error = nullptr);

// The notes are remembered per class in the settings (key
// "substitute_notes": class name → text); an empty text removes the class.
inline constexpr const char *SUBSTITUTE_NOTES_KEY = "substitute_notes";
// Longer notes are cut to this many characters.
inline constexpr int SUBSTITUTE_NOTES_MAX_LENGTH = 10000;
QString remembered_substitute_notes(const QString &class_name);
void remember_substitute_notes(const QString &class_name, const QString &notes);
