#pragma once

#include "logic/file_manager.h"

#include <QString>
#include <functional>

// The gender filter entries as the tab's chooser shows them.
inline constexpr const char *GENDER_FILTER_ALL = "Alle";
inline constexpr const char *GENDER_FILTER_BOYS = "Nur Jungen";
inline constexpr const char *GENDER_FILTER_GIRLS = "Nur Mädchen";

// Only the first letter of the stored gender counts ("m…" boys, "w…" girls),
// so "Mädchen" passes the boys' filter; any other filter text lets all pass.
bool matches_gender_filter(const Student &student, const QString &filter_text);

enum class PoolRefusal {
    None,
    NoParticipants,   // the participant list is empty, or all of them are absent
    NoneMatchesFilter // no pupil of the source passes the gender filter
};

struct DrawPool
{
    StudentList pool; // candidates in source order; empty when refused
    PoolRefusal refusal = PoolRefusal::None;
};

// The pupils one draw may pick from; pupils in `absent` are never among
// them. Without repetition a `remaining` that holds nobody present starts a
// new cycle with all participants, whatever the filter says, the absent
// included; so an absent pupil stays due in the running cycle and is drawn
// in it once back. A cycle that still holds present pupils is never
// refilled, even when all of them fail the filter.
DrawPool build_draw_pool(const StudentList &participants, StudentList &remaining, bool no_repeat,
                         const std::function<bool(const Student &)> &passes_filter,
                         const StudentList &absent = {});

// Removes the first entry equal to `student` (whole record), if any, and
// returns where it stood (-1: nowhere).
qsizetype remove_first_equal(StudentList &list, const Student &student);
