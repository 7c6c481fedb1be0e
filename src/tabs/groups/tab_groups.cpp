/*
 * Builds the tab that divides the chosen class into groups, shows the division and saves it as a
 * PDF. A build takes the pupils who are present and lets divide_pool settle the group sizes; with
 * a rule box ticked, divide_under_rules then decides who fills those sizes. The outcome goes into
 * the last_* fields, which feed the list, the PDF and the copy kept per class in built_by_class_.
 * These fields must therefore be set before _current_built or _show_groups runs. Group names are
 * not among them: they are read from the input field whenever they are needed.
 */
#include "tabs/groups/tab_groups.h"

#include "logic/absence_store.h"
#include "logic/name_formatter.h"
#include "logic/pdf_layout.h"
#include "logic/pupil_names.h"
#include "logic/random_source.h"
#include "tabs/groups/group_export.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString LABEL_STYLE = QStringLiteral("font-weight: 500;");
const QString DEFAULT_SIZE = QStringLiteral("3");
const QString DEFAULT_COUNT = QStringLiteral("4");

// Where the teacher makes the seat rules, the end of every tooltip of the box.
const QString WHERE_RULES_ARE_MADE = QStringLiteral("Regeln wie „A darf nicht neben B sitzen“ legst du im\n"
                                                    "Sitzplan-Editor fest (Reiter „Sitzplan“).");

// The tests run from the most basic obstacle to the usable case: no class, no plan, an unreadable
// plan, a plan without pairs. Only a plan that was read and holds pairs reaches the last text,
// which counts them: one pair gives "(1 Regel)", three give "(3 Regeln)".
QString seat_rules_tooltip(const std::optional<QString> &current_class, const StoredSeatRules &rules)
{
    if (!current_class)
        return QStringLiteral("Bitte zuerst eine Klasse auswählen.");
    switch (rules.state) {
    case StoredSeatRules::State::NoPlan:
        return QStringLiteral("Für diese Klasse ist noch kein Sitzplan gespeichert.\n") + WHERE_RULES_ARE_MADE;
    case StoredSeatRules::State::Unreadable:
        return QStringLiteral("Der gespeicherte Sitzplan dieser Klasse ist beschädigt.\n"
                              "Öffne ihn im Sitzplan-Editor (Reiter „Sitzplan“) und lege die Regeln neu an.");
    case StoredSeatRules::State::Read:
        break;
    }
    if (rules.pairs.isEmpty())
        return QStringLiteral("Der Sitzplan dieser Klasse enthält noch keine Regeln.\n") + WHERE_RULES_ARE_MADE;
    return QStringLiteral("Kinder, die laut Sitzplan nicht nebeneinander sitzen dürfen,\n"
                          "kommen nie in dieselbe Gruppe (%1 %2).\n")
               .arg(rules.pairs.size())
               .arg(rules.pairs.size() == 1 ? QStringLiteral("Regel") : QStringLiteral("Regeln")) +
           WHERE_RULES_ARE_MADE;
}

// The drop-down list of a number chooser: white, with a blue selection.
const QString CHOOSER_LIST_STYLE =
    QStringLiteral("QListView { background-color: #ffffff; color: #1F2937; border: 1px solid #B7CDF7; }\n"
                   "QListView::item { padding: 4px 8px; }\n"
                   "QListView::item:selected { background-color: #0056D2; color: #ffffff; }");

// Offers the numbers from `from` to `to`, both ends included. `selected` has to be one of them,
// because a combo box that is not editable ignores a text it does not hold and would stay on the
// first number.
QComboBox *make_number_chooser(int from, int to, const QString &selected, QWidget *parent)
{
    auto *combo = new LazyPopupComboBox(
        [](QComboBox *opened) {
            opened->view()->setMinimumWidth(80);
            opened->view()->setStyleSheet(CHOOSER_LIST_STYLE);
        },
        parent);
    for (int value = from; value <= to; ++value)
        combo->addItem(QString::number(value));
    combo->setCurrentText(selected);
    combo->setMinimumWidth(80);
    return combo;
}

// A row of its own that can be shown and hidden as a whole.
QWidget *make_chooser_row(const QString &label, QComboBox *combo, QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(make_styled_label(label, LABEL_STYLE, row));
    layout->addWidget(combo);
    layout->addStretch(1);
    return row;
}

} // namespace

TabGroups::TabGroups(QWidget *parent)
    : TabGroups(load_saved_classes(), parent)
{}

// Rows are added to main_layout from top to bottom, so the order of the blocks is the order on
// screen. The signals are connected once the widgets exist and have their starting values, so none
// of the setup above triggers a slot.
TabGroups::TabGroups(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : ClassTab(QStringLiteral("Gruppen zufällig bilden"), parent)
{
    auto *mode_row = new QHBoxLayout;
    mode_row->setSpacing(8);
    mode_row->addWidget(make_styled_label(QStringLiteral("Art der Gruppierung:"), LABEL_STYLE, this));
    mode_combo = new QComboBox(this);
    // The order of the two entries matters: on_mode_changed and build_groups both take index 0 as
    // the choice by size and treat the other one as the choice by count.
    mode_combo->addItems({QStringLiteral("Gruppengröße wählen"), QStringLiteral("Anzahl Gruppen wählen")});
    mode_row->addWidget(mode_combo);
    mode_row->addStretch(1);
    main_layout->addLayout(mode_row);

    size_widget = new QWidget(this);
    group_size_combo = make_number_chooser(2, 8, DEFAULT_SIZE, size_widget);
    make_chooser_row(QStringLiteral("Gruppengröße (Schüler pro Gruppe):"), group_size_combo, size_widget);
    main_layout->addWidget(size_widget);

    count_widget = new QWidget(this);
    group_count_combo = make_number_chooser(2, 12, DEFAULT_COUNT, count_widget);
    make_chooser_row(QStringLiteral("Anzahl Gruppen:"), group_count_combo, count_widget);
    main_layout->addWidget(count_widget);
    // The mode chooser starts at index 0 and on_mode_changed is not connected yet, so the row that
    // does not belong to that mode has to be hidden by hand.
    count_widget->hide();

    auto *names_row = new QHBoxLayout;
    names_row->setSpacing(8);
    names_row->addWidget(
        make_styled_label(QStringLiteral("Gruppennamen (optional, kommasepariert):"), LABEL_STYLE, this));
    group_names_input = new QLineEdit(this);
    group_names_input->setPlaceholderText(QStringLiteral("z.B. 1b, 2b, 3b"));
    names_row->addWidget(group_names_input, 1);
    main_layout->addLayout(names_row);

    auto *rules_row = new QHBoxLayout;
    rules_row->setSpacing(16);
    seat_rules_check = new QCheckBox(QStringLiteral("Sitzregeln beachten"), this);
    mix_check = new QCheckBox(QStringLiteral("Jungen und Mädchen mischen"), this);
    mix_check->setToolTip(QStringLiteral("Jede Gruppe bekommt gleich viele Jungen und gleich viele Mädchen\n"
                                         "(höchstens eins mehr oder weniger); Kinder mit anderer oder ohne\n"
                                         "Angabe werden ebenso verteilt. Es zählt der erste Buchstabe der\n"
                                         "Angabe „Geschlecht“ (m/w). Bei einer kleineren Restgruppe wird so\n"
                                         "gleichmäßig gemischt, wie es die Gruppengrößen erlauben."));
    rules_row->addWidget(seat_rules_check);
    rules_row->addWidget(mix_check);
    rules_row->addStretch(1);
    main_layout->addLayout(rules_row);

    auto *button_row = new QHBoxLayout;
    button_row->setSpacing(8);
    btn_build = new QPushButton(QStringLiteral("Gruppen bilden"), this);
    btn_export_pdf = new QPushButton(QStringLiteral("Als PDF speichern"), this);
    button_row->addWidget(btn_build);
    button_row->addWidget(btn_export_pdf);
    button_row->addStretch(1);
    main_layout->addLayout(button_row);

    main_layout->addWidget(
        make_styled_label(QStringLiteral("Ergebnis:"), QStringLiteral("font-weight: 600; margin-top: 8px;"), this));
    groups_list = new QListWidget(this);
    main_layout->addWidget(groups_list, 1);

    connect(mode_combo, &QComboBox::currentIndexChanged, this, &TabGroups::on_mode_changed);
    connect(seat_rules_check, &QCheckBox::toggled, this, &TabGroups::_store_rule_choice);
    connect(mix_check, &QCheckBox::toggled, this, &TabGroups::_store_rule_choice);
    // Names typed after building belong to the groups shown, in the PDF
    // and in the class's remembered groups alike.
    connect(group_names_input, &QLineEdit::textChanged, this, [this] {
        // An empty last_groups means that no division is on screen, even if built_by_class_ still
        // holds an earlier one for this class. Its names must then stay as they were, whatever is
        // typed now.
        if (!current_class || last_groups.isEmpty())
            return;
        const auto found = built_by_class_.find(*current_class);
        if (found != built_by_class_.end())
            found->group_names = _get_group_names();
    });
    connect(btn_build, &QPushButton::clicked, this, &TabGroups::build_groups);
    connect(btn_export_pdf, &QPushButton::clicked, this, &TabGroups::export_groups_pdf);

    // Comes last because reset_tool_state, a hook of the base class, uses groups_list and both
    // rule boxes without testing them for null.
    load_classes_from(saved_classes);
}

// Clears the screen and the last_* fields but leaves built_by_class_ alone, so built_groups can
// still hand out the division of a class that is no longer chosen. current_class must already hold
// the new choice here, since the rule boxes are set from it.
void TabGroups::reset_tool_state()
{
    groups_list->clear();
    last_groups.clear();
    last_request = GroupRequest();
    last_rules = GroupRuleChoice();
    last_broken_rules = 0;
    last_mixing_missed = false;
    last_absent.clear();
    _refresh_rule_boxes();
}

void TabGroups::showEvent(QShowEvent *event)
{
    ClassTab::showEvent(event);
    _refresh_rule_boxes();
}

// The pairs read here stay in seat_rules_, and build_groups passes on exactly these. The tick, the
// tooltip and the rules of a build thus come from one and the same reading of the plan.
void TabGroups::_refresh_rule_boxes()
{
    seat_rules_ = current_class ? read_stored_seat_rules(*current_class) : StoredSeatRules();
    const GroupRuleChoice remembered = current_class ? remembered_rule_choice(*current_class) : GroupRuleChoice();
    // A plan that was read but holds no pairs is as unusable as a missing or damaged one.
    const bool usable = seat_rules_.state == StoredSeatRules::State::Read && !seat_rules_.pairs.isEmpty();
    // setChecked emits toggled, which is connected to _store_rule_choice. Without the blockers,
    // merely displaying a choice would write settings, and at a moment when mix_check may still
    // show the tick of the previous class. They end with the function.
    const QSignalBlocker block_seat(seat_rules_check);
    const QSignalBlocker block_mix(mix_check);
    // A box that cannot be used shows no tick; the choice stays remembered
    // for when the class has rules again.
    seat_rules_check->setEnabled(usable);
    seat_rules_check->setChecked(usable && remembered.seat_rules);
    seat_rules_check->setToolTip(seat_rules_tooltip(current_class, seat_rules_));
    mix_check->setEnabled(current_class.has_value());
    mix_check->setChecked(remembered.mix);
}

// Starts from the remembered choice, not from an empty one, because a disabled seat rules box
// shows no tick and must not wipe the remembered one. Example: remembered are seat_rules = true
// and mix = false, the plan has lost its pairs, and the teacher ticks the mixing box. The seat box
// is skipped, and true/true is stored.
void TabGroups::_store_rule_choice()
{
    if (!current_class)
        return;
    GroupRuleChoice choice = remembered_rule_choice(*current_class);
    if (seat_rules_check->isEnabled())
        choice.seat_rules = seat_rules_check->isChecked();
    choice.mix = mix_check->isChecked();
    remember_rule_choice(*current_class, choice);
}

void TabGroups::on_mode_changed(int index)
{
    // The shown result stays: it is only replaced by the next build.
    size_widget->setVisible(index == 0);
    count_widget->setVisible(index != 0);
}

QStringList TabGroups::_get_group_names() const
{
    return parse_group_names(group_names_input->text());
}

// Collects the pupils, settles the sizes, applies the rules, stores the result and shows it, in
// that order. Each early return lies before the first write to last_groups, so a build that is
// refused leaves the previous division on screen and in built_by_class_.
void TabGroups::build_groups()
{
    // A value here is taken to mean that a class is chosen: current_class is dereferenced further
    // down without another test.
    const std::optional<StudentList> class_pupils = class_pupils_or_warn();
    if (!class_pupils)
        return;
    const StudentList &students = *class_pupils;
    // Absent pupils are left out first; the rules then apply to the others.
    const StudentList absent = absent_today();
    StudentList pool = without_absent(students, absent);
    if (pool.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("Alle Schüler dieser Klasse sind heute als abwesend markiert."));
        return;
    }
    // Must come before the boxes are read, since the plan may have changed after the tab was last
    // shown. If its last pair is gone, the box is disabled here and the seat rules drop out of
    // this build.
    _refresh_rule_boxes();
    const GroupRuleChoice rules{seat_rules_check->isEnabled() && seat_rules_check->isChecked(), mix_check->isChecked()};
    const bool any_rule = rules.seat_rules || rules.mix;
    // Without rules the pool is shuffled and cut; with rules only the sizes
    // of that cut count, and the rules decide who is where.
    if (!any_rule)
        shuffle_pool(pool, random_engine());

    const bool by_size = mode_combo->currentIndex() == 0;
    const GroupRequest request{by_size ? GroupMode::BySize : GroupMode::ByCount,
                               by_size ? group_size_combo->currentText() : group_count_combo->currentText()};
    // The fallbacks 3 and 4 are the same numbers as DEFAULT_SIZE and DEFAULT_COUNT and have to be
    // changed together with them.
    const GroupDivision division = divide_pool(pool, request.mode, chooser_number(request.value_text, by_size ? 3 : 4));
    // A refusal ends the build. A notice, handled after it, only informs the teacher, and the
    // build goes on with the groups that divide_pool returned.
    switch (division.refusal) {
    case GroupRefusal::None:
        break;
    case GroupRefusal::SizeNotPositive:
        dialogs::warning(this, QStringLiteral("Fehler"), QStringLiteral("Die Gruppengröße muss größer als 0 sein."));
        return;
    case GroupRefusal::CountNotPositive:
        dialogs::warning(this, QStringLiteral("Fehler"),
                         QStringLiteral("Die Anzahl der Gruppen muss größer als 0 sein."));
        return;
    }
    switch (division.notice) {
    case GroupNotice::None:
        break;
    case GroupNotice::SizeAboveClass:
        dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Die Gruppengröße ist größer als die Anzahl der Schüler.\n"
                                            "Es wird eine Gruppe mit allen Schülern gebildet."));
        break;
    case GroupNotice::CountAboveClass:
        dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Die Anzahl der Gruppen ist größer als die Anzahl der Schüler.\n"
                                            "Es wird eine Gruppe pro Schüler gebildet."));
        break;
    }

    RuledDivision ruled;
    if (any_rule) {
        // Only the lengths of the cut are kept: groups of 3, 3 and 2 pupils become the sizes {3,
        // 3, 2}. Who was in them does not matter, since the whole pool is handed over again below.
        QList<int> sizes;
        for (const StudentList &group : division.groups)
            sizes.append(int(group.size()));
        const StudentNameFormatter format(current_class, &classes);
        // One name per pupil, in the order of the pool. The pairs are matched against these texts,
        // so they must come from the same formatter that `known` uses below.
        QStringList names;
        names.reserve(pool.size());
        for (const Student &student : pool)
            names.append(format(student));
        // The plan's rules name pupils as they were shown when it was made;
        // after a change of the display mode they still mean the same children.
        QList<RulePair> pairs;
        if (rules.seat_rules) {
            // Gets the whole class and not just the pool, so that pairs naming an absent child are
            // looked up among all pupils too.
            const PupilNames known(*current_class, students, [&format](const Student &s) { return format(s); });
            for (const RulePair &pair : seat_rules_.pairs)
                pairs.append({known.current_name(pair.first), known.current_name(pair.second)});
        }
        ruled = divide_under_rules(pool, names, sizes, pairs, rules.mix, random_engine());
    } else {
        ruled.groups = division.groups;
    }

    last_groups = ruled.groups;
    last_request = request;
    last_rules = rules;
    // The division lists a rule once for each group in which it is broken, which can be several
    // when pupils share a name. The set counts the rule itself: Anna and Ben together in groups 0
    // and 2 are two entries but one broken rule.
    QSet<std::pair<QString, QString>> broken_rules;
    for (const BrokenRule &rule : ruled.broken)
        broken_rules.insert({rule.first, rule.second});
    last_broken_rules = int(broken_rules.size());
    last_mixing_missed = ruled.mixing_missed;
    last_absent = absent;
    // Has to follow the assignments above, because _current_built copies the last_* fields. An
    // earlier division of the same class is replaced.
    built_by_class_.insert(*current_class, _current_built());
    // Comes before the report, so that the groups it mentions are already in the list when the
    // message opens.
    _show_groups();

    // No rule is broken silently.
    const QString report = rules_report(ruled, _get_group_names());
    if (!report.isEmpty())
        dialogs::information(this, QStringLiteral("Hinweis"), report);
}

// Rebuilds the list from last_groups alone: a heading for each group, a line for each member and
// an empty line as a gap. It can be called again at any time without a new division.
void TabGroups::_show_groups()
{
    const QStringList names = _get_group_names();
    // The class's first names are counted once for all members.
    const StudentNameFormatter format(current_class, &classes);
    groups_list->clear();
    for (qsizetype i = 0; i < last_groups.size(); ++i) {
        // Headings count from 1, last_groups from 0.
        const int g = int(i + 1);
        groups_list->addItem(group_header(names, g) + u':');
        for (const Student &member : last_groups.at(i))
            groups_list->addItem(QStringLiteral("  - ") + format(member));
        groups_list->addItem(QString());
    }
    // Uses the absences noted at the build and not those marked now, so the line keeps matching
    // the groups above it.
    if (!last_groups.isEmpty() && !last_absent.isEmpty()) {
        QStringList absent_names;
        for (const Student &student : last_absent)
            absent_names.append(format(student));
        groups_list->addItem(absent_line(absent_names));
    }
}

// Joins the stored outcome with the group names as they stand in the field at this moment. Both
// the copy kept per class and the PDF are made from it, so a new member of BuiltGroups has to be
// filled here to reach either.
BuiltGroups TabGroups::_current_built() const
{
    BuiltGroups built;
    built.groups = last_groups;
    built.request = last_request;
    built.group_names = _get_group_names();
    built.rules = last_rules;
    built.broken_rules = last_broken_rules;
    built.mixing_missed = last_mixing_missed;
    built.absent = last_absent;
    return built;
}

// Hands out a copy, so a later build or a change of the group names does not alter what the caller
// holds.
std::optional<BuiltGroups> TabGroups::built_groups(const QString &class_name) const
{
    const auto found = built_by_class_.constFind(class_name);
    if (found == built_by_class_.constEnd())
        return std::nullopt;
    return *found;
}

// The pupils' names are formatted now and not at the build. The callback refers to the local
// formatter and is therefore valid only during this call.
QString TabGroups::_build_export_html() const
{
    const StudentNameFormatter format(current_class, &classes);
    return built_groups_pdf_html(current_class.value_or(QString()), _current_built(),
                                 [&format](const Student &student) { return format(student); });
}

// Prints the last division without building a new one. A missing class and a missing division each
// get a message of their own, and both are ruled out before a file name is asked for.
void TabGroups::export_groups_pdf()
{
    if (!current_class) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"), QStringLiteral("Bitte zuerst eine Klasse auswählen."));
        return;
    }
    if (last_groups.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Gruppen"),
                         QStringLiteral("Es wurden noch keine Gruppen gebildet.\n"
                                        "Bitte zuerst auf 'Gruppen bilden' klicken."));
        return;
    }
    const QString proposed = QStringLiteral("Gruppen_") + *current_class + QStringLiteral(".pdf");
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Gruppen als PDF speichern"), proposed,
                                                     QStringLiteral("PDF-Dateien (*.pdf)"));
    // An empty path counts as a cancelled dialog and ends the export without a message.
    if (path.isEmpty())
        return;
    QString error;
    if (!export_html_to_pdf(_build_export_html(), path, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim PDF-Export"),
                          QStringLiteral("Die PDF-Datei konnte nicht erstellt werden:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export erfolgreich"),
                         QStringLiteral("Die Gruppen wurden als PDF gespeichert:\n") + path);
}
