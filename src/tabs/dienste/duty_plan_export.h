#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The duty plan as shown in the table: duty name -> assigned pupils' text,
// in table order.
using DutyPlan = std::vector<std::pair<QString, QString>>;

// Adds one table row: a name seen before keeps its first place and takes the
// new text.
void add_to_duty_plan(DutyPlan &plan, const QString &name, const QString &text);

// The complete PDF page: a two-column table under the class, teacher and
// school lines; "-" for a duty without pupils; `absent_text` ("Abwesend: …")
// below the table when it is not empty. All names are escaped.
QString build_duty_plan_html(const std::optional<QString> &class_name, const DutyPlan &plan,
                             const QString &absent_text = QString());
