/*
 * Turns an ordered list of pupils into groups by position alone, and reads the texts that steer
 * this. divide_pool checks the value, caps it at the pool size and passes it to slice_by_size or
 * deal_into_groups. Neither reorders pupils, so shuffle_pool has to run first if chance is to
 * decide who sits together.
 */
#include "tabs/groups/group_builder.h"

void shuffle_pool(StudentList &pool, std::mt19937_64 &engine)
{
    for (qsizetype i = pool.size() - 1; i > 0; --i) {
        // Both bounds are inclusive: an element must be able to stay where it is, or some orders
        // could never come up.
        std::uniform_int_distribution<qsizetype> pick(0, i);
        const qsizetype j = pick(engine);
        if (j != i)
            pool.swapItemsAt(i, j);
    }
}

GroupList slice_by_size(const StudentList &pool, int size)
{
    GroupList groups;
    // A step of 0 would keep the loop below from ending.
    if (size <= 0)
        return groups;
    // Seven pupils at size 3 start slices at 0, 3 and 6, giving groups of 3, 3 and 1.
    for (qsizetype start = 0; start < pool.size(); start += size)
        groups.append(pool.mid(start, size));
    return groups;
}

GroupList deal_into_groups(const StudentList &pool, int count)
{
    if (count <= 0)
        return GroupList();
    GroupList groups(count);
    // Seven pupils in 3 groups: positions 0, 3 and 6 share the first group, and the sizes are 3, 2
    // and 2.
    for (qsizetype i = 0; i < pool.size(); ++i)
        groups[i % count].append(pool.at(i));
    return groups;
}

GroupDivision divide_pool(const StudentList &pool, GroupMode mode, int value)
{
    GroupDivision division;
    const qsizetype n = pool.size();
    if (mode == GroupMode::BySize) {
        if (value <= 0) {
            division.refusal = GroupRefusal::SizeNotPositive;
            return division;
        }
        if (n == 0)
            return division;
        int size = value;
        if (size > n) {
            division.notice = GroupNotice::SizeAboveClass;
            size = int(n);
        }
        division.groups = slice_by_size(pool, size);
    } else {
        if (value <= 0) {
            division.refusal = GroupRefusal::CountNotPositive;
            return division;
        }
        if (n == 0)
            return division;
        int count = value;
        // Without the cap, 5 groups for 3 pupils would leave two empty; here it becomes 3 groups
        // of one.
        if (count > n) {
            division.notice = GroupNotice::CountAboveClass;
            count = int(n);
        }
        division.groups = deal_into_groups(pool, count);
    }
    return division;
}

int chooser_number(const QString &text, int fallback)
{
    bool ok = false;
    // "0" and "-2" parse fine and are returned as they are, so divide_pool still has to refuse
    // them.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QStringList parse_group_names(const QString &text)
{
    QStringList names;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return names;
    for (const QString &piece : trimmed.split(u',')) {
        // Dropping a blank piece moves later names up: "Rot,,Blau" names group 2 "Blau".
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString group_header(const QStringList &names, int g)
{
    if (g >= 1 && g <= names.size())
        return names.at(g - 1);
    return QStringLiteral("Gruppe %1").arg(g);
}
