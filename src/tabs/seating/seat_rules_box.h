#pragma once

#include "tabs/seating/seating_plan.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;

// The seating editor's rules area, with two kinds of rule: "Kind A darf
// nicht neben Kind B sitzen" with its two choosers, and "Kind … braucht
// einen Vorne-Platz" with its own; below them the list of all rules with
// the button that removes one. It holds the rules; the editor reads them
// for the draw and the plan files, and every change made here runs through
// `record`, so the editor can undo it.
class SeatRulesBox : public QWidget
{
    Q_OBJECT
public:
    explicit SeatRulesBox(QWidget *parent = nullptr);

    ForbiddenPairs forbidden_pairs;
    FrontPupils front_pupils;

    QComboBox *combo_child_a = nullptr;
    QComboBox *combo_child_b = nullptr;
    QPushButton *btn_add_rule = nullptr;
    QComboBox *combo_front_child = nullptr;
    QPushButton *btn_add_front_rule = nullptr;
    QListWidget *list_rules = nullptr;
    QPushButton *btn_remove_rule = nullptr;

    // Runs a change of the rules as one step named `step`; without it the
    // change simply runs.
    std::function<void(const QString &step, const std::function<void()> &change)> record;

    // The choosers offer these names (display names, without duplicates,
    // by code point); `rename` says what the names chosen now are called in
    // the new list.
    void set_names(const QStringList &display_names, const std::function<QString(const QString &)> &rename = nullptr);
    // Shows the rules as they are now; the list hides while it is empty.
    void refresh();

public slots:
    void _add_forbidden_pair();
    void _add_front_rule();
    // "Ausgewählte Regel entfernen", for either kind.
    void _remove_rule();

private:
    void _record(const QString &step, const std::function<void()> &change);
};
