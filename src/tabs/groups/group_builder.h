#pragma once

#include "logic/file_manager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <random>

// Dividing a class into groups, without widgets: the tab shuffles the pool,
// reads its choosers and shows the messages; everything else happens here.

using GroupList = QList<StudentList>;

// The entries of the mode chooser, in index order.
enum class GroupMode { BySize = 0, ByCount = 1 };

enum class GroupRefusal {
    None,
    SizeNotPositive, // "Die Gruppengröße muss größer als 0 sein."
    CountNotPositive // "Die Anzahl der Gruppen muss größer als 0 sein."
};

// A build that went on after reducing the chosen value to the class size.
enum class GroupNotice {
    None,
    SizeAboveClass, // one group with every pupil
    CountAboveClass // one group per pupil
};

struct GroupDivision
{
    GroupList groups; // empty when refused or when the pool is empty
    GroupRefusal refusal = GroupRefusal::None;
    GroupNotice notice = GroupNotice::None;
};

// Fisher–Yates: every order of the pool is equally likely.
void shuffle_pool(StudentList &pool, std::mt19937_64 &engine);

// Consecutive slices of `size` pupils from the start of the pool; the last
// group keeps what is left. `size` must be positive.
GroupList slice_by_size(const StudentList &pool, int size);

// `count` groups dealt like cards: pool position i joins group i mod count,
// so sizes differ by at most one. `count` must be positive and not above the
// pool size.
GroupList deal_into_groups(const StudentList &pool, int count);

// Divides an already shuffled pool by size or by number of groups, with the
// guards and reductions the tab reports. Every pupil of the pool lands in
// exactly one group, in pool order within each group.
GroupDivision divide_pool(const StudentList &pool, GroupMode mode, int value);

// A chooser's text as a whole number, or `fallback` when it is none.
int chooser_number(const QString &text, int fallback);

// The comma-separated names field: pieces trimmed, empty ones dropped.
QStringList parse_group_names(const QString &text);

// The g-th name (g counted from 1) when there are that many, else "Gruppe {g}".
QString group_header(const QStringList &names, int g);
