/*
 * Works out whom a single draw may pick, judging presence and the passed filter separately, and
 * takes a drawn pupil off a list. Building the pool removes nobody from the running cycle; that is
 * left to the caller.
 */
#include "tabs/random/draw_pool.h"

#include "logic/gender.h"

#include <algorithm>

bool matches_gender_filter(const Student &student, const QString &filter_text)
{
    if (filter_text == QString::fromUtf8(GENDER_FILTER_BOYS))
        return gender_kind(student) == GenderKind::Boy;
    if (filter_text == QString::fromUtf8(GENDER_FILTER_GIRLS))
        return gender_kind(student) == GenderKind::Girl;
    return true;
}

DrawPool build_draw_pool(const StudentList &participants, StudentList &remaining, bool no_repeat,
                         const std::function<bool(const Student &)> &passes_filter, const StudentList &absent)
{
    DrawPool result;
    const auto present = [&absent](const Student &student) { return !absent.contains(student); };
    if (std::none_of(participants.cbegin(), participants.cend(), present)) {
        result.refusal = PoolRefusal::NoParticipants;
        return result;
    }
    // Refilled before the filter runs, so the new cycle stands even if the draw is then refused.
    // With A, B and C taking part and only an absent C remaining, all three return and A and B can
    // be drawn.
    if (no_repeat && std::none_of(remaining.cbegin(), remaining.cend(), present))
        remaining = participants;
    const StudentList &source = no_repeat ? remaining : participants;
    for (const Student &student : source) {
        if (present(student) && passes_filter(student))
            result.pool.append(student);
    }
    if (result.pool.isEmpty())
        result.refusal = PoolRefusal::NoneMatchesFilter;
    return result;
}

// Of two identical records only one goes, so the other stays due.
qsizetype remove_first_equal(StudentList &list, const Student &student)
{
    const qsizetype index = list.indexOf(student);
    if (index >= 0)
        list.removeAt(index);
    return index;
}
