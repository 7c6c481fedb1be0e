#pragma once

#include "tabs/groups/group_builder.h"
#include "tabs/groups/groups_with_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The groups as a PDF page; no widgets here, the tab formats the names and
// reads its choosers at export time and passes the texts in.

struct NamedGroup
{
    QString header;      // the group's name, or "Gruppe {g}"
    QStringList members; // display names, in group order
};

// How a division was asked for: the mode and the chooser's text as it stood
// when the groups were built, before any reduction to the class size.
struct GroupRequest
{
    GroupMode mode = GroupMode::BySize;
    QString value_text;
    bool operator==(const GroupRequest &) const = default;
};

// "Gruppengröße = {size}" or "Anzahl Gruppen = {count}".
QString group_mode_text(const GroupRequest &request);

// One heading and one bulleted list per group, then the absent pupils'
// line ("Abwesend: …") when it is not empty. All names are escaped.
QString build_groups_body_html(const QList<NamedGroup> &groups, const QString &absent_text = QString());

// The complete page: title, class, mode, the rules used ("Regeln: …", when
// there were any), teacher and school lines, then the groups and the absent
// pupils. All data is escaped.
QString build_groups_pdf_html(const QString &class_name, const QString &mode_text, const QList<NamedGroup> &groups,
                              const QString &rules_text = QString(), const QString &absent_text = QString());

// One division as the tab built it, with everything its PDF page needs
// except the display names, which are taken when the page is made.
struct BuiltGroups
{
    GroupList groups;
    GroupRequest request;
    QStringList group_names; // the names field, parsed, as it stands now
    GroupRuleChoice rules;   // the rules used
    int broken_rules = 0;
    bool mixing_missed = false;
    StudentList absent; // absent when the groups were built, class order
};

// The groups PDF page of `built` for `class_name`, every pupil named by
// `display_name`.
QString built_groups_pdf_html(const QString &class_name, const BuiltGroups &built,
                              const std::function<QString(const Student &)> &display_name);
