/*
 * Maps gender text to a kind; empty text matches neither letter and gives Other.
 */
#include "logic/gender.h"

GenderKind gender_kind(const Student &student)
{
    const QString gender = student.gender().toLower().trimmed();
    if (gender.startsWith(u'm'))
        return GenderKind::Boy;
    if (gender.startsWith(u'w'))
        return GenderKind::Girl;
    return GenderKind::Other;
}
