#pragma once

#include "logic/stored_seat_rules.h"
#include "tabs/groups/group_builder.h"
#include "tabs/groups/group_export.h"
#include "tabs/groups/groups_with_rules.h"
#include "ui/class_tab.h"

#include <QHash>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Gruppen bilden": divides all pupils of a class at random into groups of a
// chosen size or into a chosen number of groups, and exports the result.
class TabGroups : public ClassTab
{
    Q_OBJECT
public:
    // Reads the saved classes itself.
    explicit TabGroups(QWidget *parent = nullptr);
    // Takes the classes read once at start.
    explicit TabGroups(const QList<ClassRecord> &saved_classes, QWidget *parent = nullptr);

    // The last division of the current class, in group order; empty when
    // none has been built since the class was chosen.
    GroupList last_groups;
    // How last_groups were made; the PDF prints this, whatever the choosers
    // show by the time of the export.
    GroupRequest last_request;
    // How last_groups came about: the rules used and what they could not
    // meet, and who was absent then (class order).
    GroupRuleChoice last_rules;
    int last_broken_rules = 0;
    bool last_mixing_missed = false;
    StudentList last_absent;

    QComboBox *mode_combo = nullptr;
    QWidget *size_widget = nullptr;
    QComboBox *group_size_combo = nullptr;
    QWidget *count_widget = nullptr;
    QComboBox *group_count_combo = nullptr;
    QLineEdit *group_names_input = nullptr;
    // Remembered per class; the first is usable only while the class's
    // stored seating plan holds rules.
    QCheckBox *seat_rules_check = nullptr;
    QCheckBox *mix_check = nullptr;
    QPushButton *btn_build = nullptr;
    QPushButton *btn_export_pdf = nullptr;
    QListWidget *groups_list = nullptr;

    // The groups last built for a class in this run, with the group names
    // as the names field holds them while that class's groups are shown;
    // kept when another class is chosen, so other parts of the program
    // (the substitute pack) can still print them. Nothing when none was
    // built for the class since the program started.
    std::optional<BuiltGroups> built_groups(const QString &class_name) const;

public slots:
    void on_mode_changed(int index);
    void build_groups();
    void export_groups_pdf();

protected:
    void reset_tool_state() override;
    // The seating plan may have changed on the seating tab meanwhile.
    void showEvent(QShowEvent *event) override;

private:
    // Reads the current class's seating rules afresh and sets both boxes
    // from what is remembered for the class.
    void _refresh_rule_boxes();
    void _store_rule_choice();
    StoredSeatRules seat_rules_;
    // The last division per class in this run (see built_groups).
    QHash<QString, BuiltGroups> built_by_class_;
    BuiltGroups _current_built() const;

    QStringList _get_group_names() const;
    void _show_groups();
    QString _build_export_html() const;
};
