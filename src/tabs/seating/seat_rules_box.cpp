/*
 * Builds the rules area and turns its clicks into changes of two sets, the forbidden pairs and the
 * front pupils. A click on an add button reads the choosers and stops early when nothing would
 * change; otherwise the change goes through `_record`, which hands it to the `record` callback or
 * runs it directly. Such a change edits a set and then calls `refresh`, which rebuilds the list
 * from both sets. The list is only a view, so code that assigns the sets from outside must call
 * `refresh` itself. Filling the choosers leaves the rules alone.
 */
#include "tabs/seating/seat_rules_box.h"

#include "tabs/seating/seat_rules.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The rule a line of the list stands for, beside its text: names may hold
// anything, so the text is never parsed back.
constexpr int RULE_ROLE = Qt::UserRole;
} // namespace

// The choosers start empty and the list hidden: `set_names` and `refresh` bring in the content.
// Layouts created without a parent get their owner through `addLayout`.
SeatRulesBox::SeatRulesBox(QWidget *parent)
    : QWidget(parent)
{
    auto *box_layout = new QVBoxLayout(this);
    box_layout->setContentsMargins(0, 6, 0, 6);

    auto *heading = new QLabel(QStringLiteral("<b>Regeln für die Sitzordnung</b>"), this);
    heading->setTextFormat(Qt::RichText);
    heading->setStyleSheet(QStringLiteral("margin-bottom: 2px;"));
    box_layout->addWidget(heading);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Kind A:"), this));
    combo_child_a = new QComboBox(this);
    row->addWidget(combo_child_a, 1);
    row->addWidget(new QLabel(QStringLiteral("darf nicht neben"), this));
    combo_child_b = new QComboBox(this);
    row->addWidget(combo_child_b, 1);
    row->addWidget(new QLabel(QStringLiteral("sitzen."), this));
    // The buttons stand beside what they act on, so the room keeps the
    // height of the window (names on the desks stay large on small screens).
    btn_add_rule = new QPushButton(QStringLiteral("Regel hinzufügen"), this);
    row->addWidget(btn_add_rule);
    box_layout->addLayout(row);

    auto *front_row = new QHBoxLayout;
    front_row->addWidget(new QLabel(QStringLiteral("Kind:"), this));
    combo_front_child = new QComboBox(this);
    front_row->addWidget(combo_front_child, 1);
    front_row->addWidget(new QLabel(QStringLiteral("braucht einen Vorne-Platz."), this));
    btn_add_front_rule = new QPushButton(QStringLiteral("Regel hinzufügen"), this);
    btn_add_front_rule->setToolTip(QStringLiteral("Das Kind sitzt dann nur an Tischen, die im Kontextmenü als "
                                                  "„Vorne-Tisch“ markiert sind."));
    front_row->addWidget(btn_add_front_rule);
    box_layout->addLayout(front_row);

    auto *rules_row = new QHBoxLayout;
    list_rules = new QListWidget(this);
    list_rules->setMaximumHeight(90);
    list_rules->setVisible(false);
    rules_row->addWidget(list_rules, 1);
    btn_remove_rule = new QPushButton(QStringLiteral("Ausgewählte Regel entfernen"), this);
    btn_remove_rule->setVisible(false);
    rules_row->addWidget(btn_remove_rule, 0, Qt::AlignTop);
    box_layout->addLayout(rules_row);

    connect(btn_add_rule, &QPushButton::clicked, this, &SeatRulesBox::_add_forbidden_pair);
    connect(btn_add_front_rule, &QPushButton::clicked, this, &SeatRulesBox::_add_front_rule);
    connect(btn_remove_rule, &QPushButton::clicked, this, &SeatRulesBox::_remove_rule);
}

// Every choice is read before the first chooser is cleared, since `clear` drops the selection.
// Without `rename`, each refilled chooser shows its first entry. With it, a name missing from the
// new list leaves that first entry standing, because `setCurrentText` on a chooser that cannot be
// edited selects only existing entries.
void SeatRulesBox::set_names(const QStringList &display_names, const std::function<QString(const QString &)> &rename)
{
    const QList<QComboBox *> combos{combo_child_a, combo_child_b, combo_front_child};
    QStringList chosen;
    for (QComboBox *combo : combos)
        chosen << (rename ? rename(combo->currentText()) : QString());
    const QStringList names = chooser_names(display_names);
    for (qsizetype i = 0; i < combos.size(); ++i) {
        combos[i]->clear();
        combos[i]->addItems(names);
        if (rename)
            combos[i]->setCurrentText(chosen[i]);
    }
}

// The changes passed in capture local variables of their callers by reference, so `record` has to
// run `change` before it returns and must not keep it for later.
void SeatRulesBox::_record(const QString &step, const std::function<void()> &change)
{
    if (record)
        record(step, change);
    else
        change();
}

void SeatRulesBox::_add_forbidden_pair()
{
    const QString a = combo_child_a->currentText(), b = combo_child_b->currentText();
    switch (check_new_rule(a, b, forbidden_pairs)) {
    case RuleCheck::Incomplete:
        return;
    case RuleCheck::SameChild:
        dialogs::warning(window(), QStringLiteral("Ungültige Regel"),
                         QStringLiteral("Ein Kind kann nicht verbieten, neben sich selbst zu sitzen."));
        return;
    case RuleCheck::AlreadyThere:
        dialogs::information(window(), QStringLiteral("Regel bereits vorhanden"),
                             QStringLiteral("Diese Regel ist bereits eingetragen."));
        return;
    case RuleCheck::New:
        break;
    }
    // Reached only for a new pair, so a refused click records no step. The set holds normalized
    // pairs: choosing Mia and then Ben stores (Ben, Mia), the same entry as the reverse choice.
    _record(QStringLiteral("Regel hinzufügen"), [&] {
        forbidden_pairs.insert(normalize_pair(a, b));
        refresh();
    });
}

void SeatRulesBox::_add_front_rule()
{
    // Trimmed before the lookup, so the test for duplicates and the stored entry use the same
    // spelling.
    const QString name = combo_front_child->currentText().trimmed();
    if (name.isEmpty())
        return;
    if (front_pupils.count(name)) {
        dialogs::information(window(), QStringLiteral("Regel bereits vorhanden"),
                             QStringLiteral("Diese Regel ist bereits eingetragen."));
        return;
    }
    _record(QStringLiteral("Regel hinzufügen"), [&] {
        front_pupils.insert(name);
        refresh();
    });
}

void SeatRulesBox::_remove_rule()
{
    const QListWidgetItem *current = list_rules->currentItem();
    if (!current)
        return;
    // One name: a front rule; two: a forbidden pair.
    const QStringList names = current->data(RULE_ROLE).toStringList();
    // `names` is a copy because `refresh` clears the list and thereby deletes the item behind
    // `current`.
    _record(QStringLiteral("Regel entfernen"), [&] {
        // The names come from the set in their stored order, so the pair matches its key without
        // being normalized again.
        if (names.size() == 2)
            forbidden_pairs.erase(SeatPair(names[0], names[1]));
        else if (names.size() == 1)
            front_pupils.erase(names[0]);
        refresh();
    });
}

void SeatRulesBox::refresh()
{
    list_rules->clear();
    for (const SeatPair &pair : forbidden_pairs) {
        // Passing the list to the constructor appends the item and gives the list ownership; the
        // next `clear` deletes it.
        auto *item = new QListWidgetItem(rule_line(pair), list_rules);
        item->setData(RULE_ROLE, QStringList{pair.first, pair.second});
    }
    for (const QString &name : front_pupils) {
        auto *item = new QListWidgetItem(front_rule_line(name), list_rules);
        item->setData(RULE_ROLE, QStringList{name});
    }
    const bool any = list_rules->count() > 0;
    list_rules->setVisible(any);
    btn_remove_rule->setVisible(any);
    // As high as its lines, up to 90 pixels.
    if (any) {
        // The first row's height stands for all rows. With rows of 18, a frame of 1 and a button
        // of 25 pixels, one rule gives 20, raised to 25; three give 56; five give 92, cut to 90.
        const int rows = list_rules->sizeHintForRow(0) * list_rules->count() + 2 * list_rules->frameWidth();
        list_rules->setFixedHeight(std::min(90, std::max(rows, btn_remove_rule->sizeHint().height())));
    }
}
