/*
 * Drives the tab that splits a school class into random groups, and checks its widgets, its
 * division, its warnings and the PDF it writes. Most tests save classes into a temporary base
 * folder, build the tab on top of them, operate choosers and buttons, and then compare the visible
 * list, the stored groups and the recorded dialogs. Dialogs are scripted, so a save path has to be
 * queued before an export starts. Exports are checked by turning the PDF back into text lines and
 * searching them. The random source is shared by the tests and is reseeded before each one.
 */
#include "logic/file_manager.h"
#include "logic/pdf_layout.h"
#include "logic/random_source.h"
#include "logic/settings_manager.h"
#include "main_window/main_window.h"
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "tabs/groups/group_builder.h"
#include "tabs/groups/tab_groups.h"
#include "test_env.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// Takes UTF-8 literals because several test names carry umlauts. Without a third argument the
// gender stays an empty text.
Student pupil(const char *first, const char *last, const char *gender = "")
{
    return Student(QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(gender));
}

// Pupils with distinct first names, so each shows as its first name.
StudentList named_class(int n)
{
    // The number is padded to three digits so that text order equals numeric order: Kind002 sorts
    // before Kind010, whereas Kind10 would sort before Kind2. builds() compares a sorted list with
    // this unsorted one and relies on that. The padding also keeps one name from being contained
    // in another, which the counting in big_class_and_long_names() needs.
    StudentList students;
    for (int i = 1; i <= n; ++i)
        students.append(Student(QStringLiteral("Kind%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Berg"), "m"));
    return students;
}

// Keeps the order of the pupils, so comparing two results also compares the order unless the
// caller sorts first.
QStringList first_names(const StudentList &students)
{
    QStringList names;
    for (const Student &student : students)
        names << student.firstname();
    return names;
}

// Saved classes in a fresh base folder and a tab built on them.
struct Harness
{
    // The members are constructed before this body runs, so the temporary base folder exists when
    // the first class is saved. The tab is an optional that starts empty, which lets its
    // construction wait until the saving is done.
    explicit Harness(const QList<std::pair<QString, StudentList>> &saved)
    {
        for (const auto &[name, students] : saved) {
            QString error;
            // qFatal() ends the whole run, so no test continues on a partly saved set of classes.
            if (!save_class(name, students, &error))
                qFatal("save_class failed: %s", qPrintable(error));
        }
        // Built last, so the saved classes are already on disk when the tab starts up.
        tab.emplace();
    }

    // Reads the texts from the list widget itself, not from last_groups, so tests can hold what is
    // displayed against what is stored. The empty separator entries are included.
    QStringList entries() const
    {
        QStringList out;
        for (int row = 0; row < tab->groups_list->count(); ++row)
            out << tab->groups_list->item(row)->text();
        return out;
    }

    // Declared before the tab on purpose: members are destroyed in reverse order, so the tab goes
    // first and the folder is still in place while it is torn down.
    TempBase base;
    std::optional<TabGroups> tab;
};

// One group as read from the screen. The header keeps its colon, while the members have lost their
// "  - " prefix.
struct ShownGroup
{
    QString header;
    QStringList members;
};

// Reads the result list back into groups; every group must be a header, its
// "  - " entries and one empty entry.
QList<ShownGroup> shown_groups(const QStringList &entries, QString *problem)
{
    // A small state machine: `open` is true between a header and the empty entry that closes its
    // group. "Rot:", "  - Kind001", "" yields one group with one member. On a bad entry it returns
    // what was read so far and sets `problem`; on success it leaves `problem` untouched, so the
    // caller has to pass in an empty string and check it before using the result.
    QList<ShownGroup> groups;
    bool open = false;
    for (const QString &entry : entries) {
        if (!open) {
            // The leading blank is tested as well, because a member whose name ends in a colon,
            // such as "  - x:", would otherwise pass for a header.
            if (!entry.endsWith(u':') || entry.startsWith(u' ')) {
                *problem = QStringLiteral("expected a header, got: ") + entry;
                return groups;
            }
            groups.append({entry, {}});
            open = true;
        } else if (entry.isEmpty()) {
            open = false;
        } else if (entry.startsWith(QStringLiteral("  - "))) {
            // Reached only while a group is open, and opening one appends it, so last() has an
            // element. The prefix is four characters long, hence mid(4).
            groups.last().members << entry.mid(4);
        } else {
            *problem = QStringLiteral("unexpected entry: ") + entry;
            return groups;
        }
    }
    // A list that stops right after a member or a header has no closing entry and is reported as
    // well.
    if (open)
        *problem = QStringLiteral("the last group has no empty entry after it");
    return groups;
}

// Index of the first line at or after `from` that, with its blanks
// collapsed, equals `wanted`; -1 if none.
qsizetype find_line(const QStringList &lines, const QString &wanted, qsizetype from = 0)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i) {
        if (lines.at(i).simplified() == wanted)
            return i;
    }
    return -1;
}

// The same for a bulleted list entry ("• name").
qsizetype find_bullet(const QStringList &lines, const QString &name, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i) {
        const QString line = lines.at(i).simplified();
        // At most one character may stand before the name once blanks are trimmed. "• Abel, Tom"
        // leaves "•" and matches, as does a line with the name alone, but searching "Tom" in that
        // line leaves "• Abel," and fails. This stops a name from being found at the end of a
        // longer one.
        if (line.endsWith(name) && line.chopped(name.size()).trimmed().size() <= 1)
            return i;
    }
    return -1;
}

// True when every line strictly between `a` and `b` is blank.
bool blank_between(const QStringList &lines, qsizetype a, qsizetype b)
{
    // Neighbouring lines have nothing between them and count as blank. So does b <= a, which is
    // why the caller also tests that b lies after a.
    for (qsizetype i = a + 1; i < b; ++i) {
        if (!lines.at(i).trimmed().isEmpty())
            return false;
    }
    return true;
}

// The expected dialogs are written in the form that described() returns: kind, title and text
// joined by "|". Line breaks inside the text are part of the comparison.
const QString NO_CLASS = QStringLiteral("warning|Keine Klasse|Bitte zuerst eine Klasse auswählen.");
const QString NO_PUPILS = QStringLiteral("warning|Keine Schüler|In dieser Klasse sind keine Schüler gespeichert.");
const QString NO_GROUPS = QStringLiteral(
    "warning|Keine Gruppen|Es wurden noch keine Gruppen gebildet.\nBitte zuerst auf 'Gruppen bilden' klicken.");
// Shown when the chosen size exceeds the class. It is a hint and not a refusal, because the build
// still goes ahead with one group holding the whole class.
const QString SIZE_HINT = QStringLiteral("information|Hinweis|Die Gruppengröße ist größer als die Anzahl der "
                                         "Schüler.\nEs wird eine Gruppe mit allen Schülern gebildet.");
// The counterpart for the number of groups: the build goes ahead with one pupil in each group.
const QString COUNT_HINT = QStringLiteral("information|Hinweis|Die Anzahl der Gruppen ist größer als die Anzahl der "
                                          "Schüler.\nEs wird eine Gruppe pro Schüler gebildet.");

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data fills the table for the slot of the same name without that ending, which then runs once
// for each row.
class TestTabGroups : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so a row
    // starts from the same random state whether it runs alone or after others.
    void init()
    {
        reseed_random(20240611);
        reset_logo_path_for_tests();
    }

    void page_layout()
    {
        Harness h({{QStringLiteral("7b"), named_class(3)}});
        TabGroups &tab = *h.tab;

        QStringList labels;
        for (const QLabel *label : tab.findChildren<QLabel *>())
            labels << label->text();
        // The comparison covers the order as well as the texts, so a moved, added or missing label
        // fails here. The count of 3 comes from the class saved above.
        QCOMPARE(labels, (QStringList{"Gruppen zufällig bilden", "Klasse:", "Schüler in dieser Klasse: 3",
                                      "Art der Gruppierung:", "Gruppengröße (Schüler pro Gruppe):", "Anzahl Gruppen:",
                                      "Gruppennamen (optional, kommasepariert):", "Ergebnis:"}));
        // last() is the result label because the comparison above has just established that
        // "Ergebnis:" comes at the end. A failed QCOMPARE leaves the function, so this line is not
        // reached with a different list.
        const QLabel *result_label = tab.findChildren<QLabel *>().last();
        QCOMPARE(result_label->styleSheet(), QStringLiteral("font-weight: 600; margin-top: 8px;"));

        QStringList modes;
        for (int i = 0; i < tab.mode_combo->count(); ++i)
            modes << tab.mode_combo->itemText(i);
        QCOMPARE(modes, (QStringList{"Gruppengröße wählen", "Anzahl Gruppen wählen"}));
        QCOMPARE(tab.mode_combo->currentIndex(), 0);

        auto items = [](const QComboBox *combo) {
            QStringList out;
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
            return out;
        };
        // The defaults checked here, size 3 and 4 groups, are what other tests build with when
        // they leave the choosers alone. They are also the fallback values in
        // refusals_keep_the_result().
        QCOMPARE(items(tab.group_size_combo), (QStringList{"2", "3", "4", "5", "6", "7", "8"}));
        QCOMPARE(tab.group_size_combo->currentText(), QStringLiteral("3"));
        QCOMPARE(items(tab.group_count_combo), (QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
        QCOMPARE(tab.group_count_combo->currentText(), QStringLiteral("4"));
        for (QComboBox *combo : {tab.group_size_combo, tab.group_count_combo}) {
            // The list is dressed when it first opens.
            combo->showPopup();
            combo->hidePopup();
            QCOMPARE(combo->minimumWidth(), 80);
            QCOMPARE(combo->view()->minimumWidth(), 80);
            // Rules are looked up one by one with contains(), so the style sheet may hold further
            // rules or arrange them differently without breaking the test.
            const QString style = combo->view()->styleSheet();
            for (const char *rule : {"background-color: #ffffff", "color: #1F2937", "border: 1px solid #B7CDF7",
                                     "::item { padding: 4px 8px; }",
                                     "::item:selected { background-color: #0056D2; "
                                     "color: #ffffff; }"})
                QVERIFY2(style.contains(QString::fromUtf8(rule)), rule);
        }
        QVERIFY(tab.size_widget->isAncestorOf(tab.group_size_combo));
        QVERIFY(tab.count_widget->isAncestorOf(tab.group_count_combo));
        // isHidden() is used instead of isVisible() because the tab is not shown in this test. A
        // child of a window that is not shown is not visible, whatever its own state, whereas
        // isHidden() tells whether the child itself was hidden.
        QVERIFY(!tab.size_widget->isHidden());
        QVERIFY(tab.count_widget->isHidden());

        QCOMPARE(tab.group_names_input->text(), QString());
        QCOMPARE(tab.group_names_input->placeholderText(), QStringLiteral("z.B. 1b, 2b, 3b"));
        QCOMPARE(tab.btn_build->text(), QStringLiteral("Gruppen bilden"));
        QCOMPARE(tab.btn_export_pdf->text(), QStringLiteral("Als PDF speichern"));
        QCOMPARE(tab.groups_list->count(), 0);

        // Switching there and back shows that both panels follow the mode in either direction, not
        // just on the first change.
        tab.mode_combo->setCurrentIndex(1);
        QVERIFY(tab.size_widget->isHidden());
        QVERIFY(!tab.count_widget->isHidden());
        tab.mode_combo->setCurrentIndex(0);
        QVERIFY(!tab.size_widget->isHidden());
        QVERIFY(tab.count_widget->isHidden());
    }

    // The list shows exactly the division the shared random source makes:
    // the class shuffled once, then cut into slices.
    void exact_entries_from_the_shared_random_source()
    {
        ScriptedDialogs dialogs;
        const StudentList klass = named_class(7);
        Harness h({{QStringLiteral("7b"), klass}});
        // The blank piece between the commas is dropped and does not use up a position. "Blau"
        // therefore names the second group, and the third falls back to "Gruppe 3:".
        h.tab->group_names_input->setText(QStringLiteral("Rot, , Blau"));

        // The seed is set twice: first to work out the expected order on a copy of the class, then
        // to put the shared source back to the same state for the click. Anything that drew a
        // random number between the second reseed and the build would shift the result, so the
        // harness is created beforehand.
        reseed_random(99);
        StudentList pool = klass;
        shuffle_pool(pool, random_engine());
        const QStringList order = first_names(pool);
        reseed_random(99);
        h.tab->btn_build->click();

        // Seven pupils at the default size 3 are cut into 3, 3 and 1. Each group closes with an
        // empty entry, the last one included.
        QCOMPARE(h.entries(), (QStringList{"Rot:", "  - " + order[0], "  - " + order[1], "  - " + order[2], "",
                                           "Blau:", "  - " + order[3], "  - " + order[4], "  - " + order[5], "",
                                           "Gruppe 3:", "  - " + order[6], ""}));
        QCOMPARE(h.tab->last_groups, (GroupList{pool.mid(0, 3), pool.mid(3, 3), pool.mid(6)}));
        // The stored class keeps its order.
        QCOMPARE(h.tab->classes.value(QStringLiteral("7b")), klass);
        QVERIFY(dialogs.messages.isEmpty());

        // A second build is a fresh division.
        QSet<QString> orders{order.join(u',')};
        // Each build is flattened back into one order and put into a set that already holds the
        // first order. If all builds repeated the same division the set would stay at one element.
        // The seed is fixed above, so the outcome is the same from run to run.
        for (int i = 0; i < 5; ++i) {
            h.tab->build_groups();
            QStringList now;
            for (const StudentList &group : h.tab->last_groups)
                now << first_names(group);
            orders.insert(now.join(u','));
        }
        QVERIFY(orders.size() > 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void builds_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value"); // the chooser's entry for that mode
        QTest::addColumn<QString>("names");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QStringList>("messages");

        // By size, the groups are filled in turn and the remainder stays in the last one: 10 = 3 +
        // 3 + 3 + 1.
        QTest::newRow("10 by size 3") << 10 << 0 << "3"
                                      << "" << QStringList{"Gruppe 1:", "Gruppe 2:", "Gruppe 3:", "Gruppe 4:"}
                                      << QList<int>{3, 3, 3, 1} << QStringList{};
        // By number, the remainder is spread over the first groups: 10 / 4 is 2 with 2 left over,
        // so the first two groups get one more. Groups beyond the given names are numbered by
        // their position, so the third is "Gruppe 3:".
        QTest::newRow("10 in 4 groups, two names")
            << 10 << 1 << "4"
            << "Rot, Blau" << QStringList{"Rot:", "Blau:", "Gruppe 3:", "Gruppe 4:"} << QList<int>{3, 3, 2, 2}
            << QStringList{};
        // Leading blank pieces are skipped too, so "Rot" moves up to the first group.
        QTest::newRow("7 by size 3") << 7 << 0 << "3"
                                     << ", ,Rot" << QStringList{"Rot:", "Gruppe 2:", "Gruppe 3:"} << QList<int>{3, 3, 1}
                                     << QStringList{};
        // 7 / 3 is 2 with 1 left over, giving 3, 2 and 2. The surplus names D and E are ignored
        // and create no groups.
        QTest::newRow("7 in 3 groups, names beyond the groups")
            << 7 << 1 << "3"
            << "A,B,C,D,E" << QStringList{"A:", "B:", "C:"} << QList<int>{3, 2, 2} << QStringList{};
        // The boundary case: a size equal to the class is no reason for a hint, only a larger one
        // is.
        QTest::newRow("size equal to the class") << 4 << 0 << "4"
                                                 << "" << QStringList{"Gruppe 1:"} << QList<int>{4} << QStringList{};
        // One pupil fewer than the chosen size brings the hint, and a single group of 2 is still
        // built.
        QTest::newRow("2 with size 3: hint")
            << 2 << 0 << "3"
            << "" << QStringList{"Gruppe 1:"} << QList<int>{2} << QStringList{SIZE_HINT};
        // Four groups for three pupils are reduced to three groups of one, so no empty group
        // appears.
        QTest::newRow("3 in 4 groups: hint")
            << 3 << 1 << "4"
            << "x" << QStringList{"x:", "Gruppe 2:", "Gruppe 3:"} << QList<int>{1, 1, 1} << QStringList{COUNT_HINT};
        // The text has no comma, so it is one name. Tags and the ampersand have to come through in
        // the header unchanged.
        QTest::newRow("markup in names is plain text")
            << 4 << 1 << "2"
            << "<b>Rot</b> & Blau" << QStringList{"<b>Rot</b> & Blau:", "Gruppe 2:"} << QList<int>{2, 2}
            << QStringList{};
    }
    void builds()
    {
        QFETCH(int, n);
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(QString, names);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, sizes);
        QFETCH(QStringList, messages);

        ScriptedDialogs dialogs;
        const StudentList klass = named_class(n);
        Harness h({{QStringLiteral("7b"), klass}});
        h.tab->mode_combo->setCurrentIndex(mode);
        QComboBox *chooser = mode == 0 ? h.tab->group_size_combo : h.tab->group_count_combo;
        chooser->setCurrentText(value);
        // setCurrentText() on a chooser that is not editable does nothing when no entry matches.
        // Without this check a mistyped row would quietly test the default value.
        QCOMPARE(chooser->currentText(), value);
        h.tab->group_names_input->setText(names);
        h.tab->btn_build->click();

        QCOMPARE(dialogs.described(), messages);
        // Each dialog has to belong to the tab itself. operator->() yields the plain pointer held
        // by the optional.
        for (const dialogs::Message &m : dialogs.messages)
            QCOMPARE(m.parent, h.tab.operator->());

        QString problem;
        const QList<ShownGroup> shown = shown_groups(h.entries(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList shown_headers;
        QList<int> shown_sizes;
        QStringList everyone;
        for (const ShownGroup &group : shown) {
            shown_headers << group.header;
            shown_sizes << int(group.members.size());
            everyone << group.members;
        }
        QCOMPARE(shown_headers, headers);
        QCOMPARE(shown_sizes, sizes);
        // The shuffle makes the order unpredictable, so the names are sorted. Equality with the
        // full class then shows that no pupil was lost, doubled or invented.
        everyone.sort();
        QCOMPARE(everyone, first_names(klass));

        // The sizes are compared first because at(g) in the loop needs a stored group for each one
        // shown. The loop then ties both views together, down to the order of the members.
        QCOMPARE(h.tab->last_groups.size(), shown.size());
        for (qsizetype g = 0; g < shown.size(); ++g)
            QCOMPARE(first_names(h.tab->last_groups.at(g)), shown.at(g).members);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The two guards cannot be reached through the offered entries; a
    // chooser holding 0 or less refuses and keeps the earlier result.
    void refusals_keep_the_result()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), named_class(6)}});
        h.tab->build_groups();
        const QStringList before = h.entries();
        const GroupList groups_before = h.tab->last_groups;
        // Six pupils at the default size 3 make two groups, each taking a header, three members
        // and an empty entry: 10 entries in all.
        QCOMPARE(before.size(), 2 * (1 + 3 + 1));

        // The entry has to be added first, since selecting by text works only for entries the
        // chooser already holds.
        h.tab->group_size_combo->addItem(QStringLiteral("0"));
        h.tab->group_size_combo->setCurrentText(QStringLiteral("0"));
        h.tab->build_groups();
        // The size chooser still holds "0" here. The second message speaks of the number of
        // groups, which shows that the build looks only at the chooser of the current mode.
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->addItem(QStringLiteral("-1"));
        h.tab->group_count_combo->setCurrentText(QStringLiteral("-1"));
        h.tab->build_groups();
        // Two refused builds give exactly two warnings, and the comparisons below show that
        // neither of them touched the list or the stored groups.
        QCOMPARE(dialogs.described(), (QStringList{"warning|Fehler|Die Gruppengröße muss größer als 0 sein.",
                                                   "warning|Fehler|Die Anzahl der Gruppen muss größer als 0 sein."}));
        QCOMPARE(dialogs.messages[0].parent, h.tab.operator->());
        QCOMPARE(dialogs.messages[1].parent, h.tab.operator->());
        QCOMPARE(h.entries(), before);
        QCOMPARE(h.tab->last_groups, groups_before);

        // A chooser text that is no number counts as the default: 4 groups.
        h.tab->group_count_combo->addItem(QStringLiteral("viele"));
        h.tab->group_count_combo->setCurrentText(QStringLiteral("viele"));
        h.tab->build_groups();
        // Six pupils are enough for four groups, so the fallback brings no hint.
        QCOMPARE(h.tab->last_groups.size(), 4);
        // … and 3 pupils per group by size.
        h.tab->mode_combo->setCurrentIndex(0);
        // An empty text is treated like a word: it falls back to size 3, which splits six pupils
        // into two groups.
        h.tab->group_size_combo->addItem(QString());
        h.tab->group_size_combo->setCurrentText(QString());
        h.tab->build_groups();
        QCOMPARE(h.tab->last_groups.size(), 2);
        QCOMPARE(h.tab->last_groups.at(0).size(), 3);
        // Still the two refusals from above: falling back to a default happens without a message.
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void no_class_or_no_pupils_data()
    {
        QTest::addColumn<bool>("with_empty_class");
        QTest::addColumn<QStringList>("expected"); // build, then export
        // Without any class both buttons give the same warning. With an empty class the build
        // complains about the pupils and the export about the missing groups, so the export tests
        // for a class before it tests for groups.
        QTest::newRow("no saved classes") << false << QStringList{NO_CLASS, NO_CLASS};
        QTest::newRow("class without pupils") << true << QStringList{NO_PUPILS, NO_GROUPS};
    }
    void no_class_or_no_pupils()
    {
        QFETCH(bool, with_empty_class);
        QFETCH(QStringList, expected);
        ScriptedDialogs dialogs;
        QList<std::pair<QString, StudentList>> saved;
        // In the other row the list stays empty and the harness saves nothing, so the tab starts
        // without any class.
        if (with_empty_class)
            saved.append({QStringLiteral("leer"), {}});
        Harness h(saved);
        QCOMPARE(h.tab->info_label->text(),
                 with_empty_class ? QStringLiteral("Schüler in dieser Klasse: 0") : QString::fromUtf8(NO_CLASSES_HINT));
        h.tab->btn_build->click();
        // Export is pressed straight after the refused build, so a result left behind by mistake
        // would show up here as a save request.
        h.tab->btn_export_pdf->click();
        QCOMPARE(dialogs.described(), expected);
        for (const dialogs::Message &m : dialogs.messages)
            QCOMPARE(m.parent, h.tab.operator->());
        QVERIFY(h.entries().isEmpty());
        QVERIFY(h.tab->last_groups.isEmpty());
        // The export has to stop before asking for a file name, so no save dialog may have been
        // opened.
        QVERIFY(dialogs.save_requests.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Mode and names wait for the next build; a class change or a reload
    // clears the result.
    void what_keeps_and_what_clears_the_result()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("5a"), named_class(5)}, {QStringLiteral("7b"), named_class(8)}});
        // Nothing was chosen yet, so the tab has picked the first class by itself.
        QCOMPARE(h.tab->current_class, std::optional<QString>(QStringLiteral("5a")));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5"));

        h.tab->btn_build->click();
        const QStringList built = h.entries();
        QCOMPARE(built.first(), QStringLiteral("Gruppe 1:"));
        // Mode, both choosers and the names are changed without building. The entries and the two
        // stored groups, 3 and 2 pupils, have to stay as they were.
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->setCurrentText(QStringLiteral("5"));
        h.tab->group_size_combo->setCurrentText(QStringLiteral("2"));
        h.tab->group_names_input->setText(QStringLiteral("Rot, Blau"));
        QCOMPARE(h.entries(), built);
        QCOMPARE(h.tab->last_groups.size(), 2);

        h.tab->btn_build->click();
        QCOMPARE(h.entries().first(), QStringLiteral("Rot:"));
        // Five pupils in five groups: the settings changed earlier take effect now. The number
        // equals the class size, so no hint appears.
        QCOMPARE(h.tab->last_groups.size(), 5);

        h.tab->class_combo->setCurrentIndex(1);
        QCOMPARE(h.tab->current_class, std::optional<QString>(QStringLiteral("7b")));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 8"));
        QVERIFY(h.entries().isEmpty());
        QVERIFY(h.tab->last_groups.isEmpty());
        // The choosers and names are not part of the class state.
        QCOMPARE(h.tab->mode_combo->currentIndex(), 1);
        QCOMPARE(h.tab->group_names_input->text(), QStringLiteral("Rot, Blau"));
        // Nothing is left to export from the class before.
        h.tab->btn_export_pdf->click();
        // A single message covers the whole test so far, so neither of the builds nor the class
        // change opened a dialog.
        QCOMPARE(dialogs.described(), QStringList{NO_GROUPS});
        QVERIFY(dialogs.save_requests.isEmpty());
        // Removes the expected warning so that the check for no messages at the end covers just
        // the reload part.
        dialogs.clear();

        // A result is built again first; otherwise the empty list after the reload would prove
        // nothing.
        h.tab->btn_build->click();
        QVERIFY(!h.entries().isEmpty());
        QVERIFY(save_class(QStringLiteral("6c"), named_class(2), nullptr));
        h.tab->load_classes();
        QCOMPARE(h.tab->class_combo->count(), 3);
        // The selection goes back to the first class after the reload, although "7b" was chosen
        // before and still exists.
        QCOMPARE(h.tab->current_class, std::optional<QString>(QStringLiteral("5a")));
        QVERIFY(h.entries().isEmpty());
        QVERIFY(h.tab->last_groups.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Pupils show through the shared formatter, in the mode of the settings
    // when the list is built; pupils without names are never dropped.
    void names_follow_the_display_setting()
    {
        ScriptedDialogs dialogs;
        // The cases are two pupils with the same first name, one with a first name only, one with
        // a last name only, one with no names, and one whose names are blanks but who has a
        // gender.
        Harness h({{QStringLiteral("7b"),
                    {pupil("Lena", "Meier", "w"), pupil("Lena", "Schulz", "w"), pupil("Mia", ""), pupil("", "Öztürk"),
                     pupil("", ""), pupil(" ", " ", "m")}}});
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->setCurrentText(QStringLiteral("2"));

        auto members = [&h] {
            QStringList out;
            for (const QString &entry : h.entries()) {
                if (entry.startsWith(QStringLiteral("  - ")))
                    out << entry.mid(4);
            }
            // Sorting removes the influence of the shuffle. QStringList sorts by character code,
            // which is why "Öztürk" comes after "Unbenannt" in the expected lists.
            out.sort();
            return out;
        };
        h.tab->build_groups();
        // The last-name initial tells the two Lenas apart. Both pupils without usable names appear
        // as "Unbenannt", so the entry has to occur twice.
        QCOMPARE(members(), (QStringList{"Lena M.", "Lena S.", "Mia", "Unbenannt", "Unbenannt", "Öztürk"}));

        // The setting changes between two builds of the same tab, so the next build has to read it
        // afresh. A missing last name leaves no stray comma, and the gender given to the blank
        // pupil is not added to "Unbenannt".
        set_setting("name_display_mode", "lastname_firstname_gender");
        h.tab->build_groups();
        QCOMPARE(members(),
                 (QStringList{"Meier, Lena (w)", "Mia", "Schulz, Lena (w)", "Unbenannt", "Unbenannt", "Öztürk"}));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void export_outcomes_data()
    {
        // In the expected texts {path} is replaced by the chosen path, while {error} stands for a
        // cause whose wording is not fixed.
        QTest::addColumn<QString>("target"); // relative to the temp folder; "" = dialog cancelled
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("saved") << QStringLiteral("gruppen.pdf")
                               << QStringLiteral(
                                      "information|Export erfolgreich|Die Gruppen wurden als PDF gespeichert:\n{path}");
        QTest::newRow("name without .pdf gets the ending")
            << QStringLiteral("gruppen")
            << QStringLiteral("information|Export erfolgreich|Die Gruppen wurden als "
                              "PDF gespeichert:\n{path}.pdf");
        QTest::newRow("missing folder")
            << QStringLiteral("fehlt/gruppen.pdf")
            << QStringLiteral("critical|Fehler beim PDF-Export|Die PDF-Datei konnte nicht erstellt werden:\n{error}");
        QTest::newRow("target is a folder")
            << QStringLiteral("ordner.pdf")
            << QStringLiteral("critical|Fehler beim PDF-Export|Die PDF-Datei konnte nicht erstellt werden:\n{error}");
    }
    void export_outcomes()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), named_class(5)}});
        // A folder carrying the name of a PDF makes the last row fail on writing. The folder
        // "fehlt" is not created, which is what the row before it needs.
        QVERIFY(QDir().mkpath(h.base.path() + QStringLiteral("/ordner.pdf")));
        h.tab->btn_build->click();
        // A snapshot of list and groups, compared again at the end for successful, failed and
        // cancelled exports alike.
        const QStringList entries = h.entries();
        const GroupList groups = h.tab->last_groups;
        const QString path = target.isEmpty() ? QString() : h.base.path() + u'/' + target;
        // The answer has to be waiting before the click, because the export asks for the file name
        // while the click is being handled. An empty path stands for a cancelled dialog.
        dialogs.queue_save_file(path);

        h.tab->btn_export_pdf->click();

        QCOMPARE(dialogs.save_requests.size(), 1);
        const dialogs::FileRequest &request = dialogs.save_requests.first();
        QCOMPARE(request.parent, h.tab.operator->());
        QCOMPARE(request.caption, QStringLiteral("Gruppen als PDF speichern"));
        // The proposal is built from the class name and already carries the ending, even in the
        // row where the chosen name has none.
        QCOMPARE(request.proposed, QStringLiteral("Gruppen_7b.pdf"));
        QCOMPARE(request.filter, QStringLiteral("PDF-Dateien (*.pdf)"));

        const QStringList seen = dialogs.described();
        if (expected.isEmpty()) {
            QVERIFY(seen.isEmpty());
        } else if (expected.endsWith(u"{error}")) {
            // The cause follows the fixed text; nothing is left at the path.
            const QString prefix = expected.chopped(int(qstrlen("{error}")));
            QCOMPARE(seen.size(), 1);
            // The message has to be longer than the fixed part, so the cause must be present, but
            // its wording is left open.
            QVERIFY2(seen.first().startsWith(prefix) && seen.first().size() > prefix.size(), qPrintable(seen.first()));
            // isFile() is false for a missing path and also for a folder, so the check fits both
            // failing rows.
            QVERIFY(!QFileInfo(path).isFile());
        } else {
            // For the target "gruppen" the path has no ending and the expected text adds ".pdf"
            // after it. The file is then opened under the name in the message, the part after the
            // first line break, so the message and the file really written have to agree.
            QCOMPARE(seen, QStringList{QString(expected).replace(QStringLiteral("{path}"), path)});
            // The file the message names.
            QVERIFY(read_bytes(seen.first().section(u'\n', 1)).startsWith("%PDF-"));
        }
        for (const dialogs::Message &m : dialogs.messages)
            QCOMPARE(m.parent, h.tab.operator->());
        // An export never touches the result.
        QCOMPARE(h.entries(), entries);
        QCOMPARE(h.tab->last_groups, groups);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Names typed after the build, the mode the groups were built in, the
    // display mode of now; the four subtitle lines in order; every piece of
    // data printed literally.
    void export_page_content()
    {
        ScriptedDialogs dialogs;
        // The name contains characters that mean something in markup. It has to appear unchanged
        // both in the proposed file name and on the page.
        const QString class_name = QStringLiteral("5a & <Süd>");
        Harness h({{class_name,
                    {pupil("Anna", "Schmidt", "w"), pupil("<i>Tom</i>", "Abel", "m"), pupil("Ömer", "Kaya", "m"),
                     pupil("Jana", "Weiß", "w"), pupil("Ben", "Roth & Söhne", "m")}}});
        set_setting("teacher_name", " Frau <b>Bär</b> ");
        set_setting("school_name", "Schule am See & Co");

        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->btn_build->click(); // 4 groups: 2, 1, 1, 1
        QCOMPARE(dialogs.messages.size(), 0);
        // From here on three things differ from the state at build time. The names and the display
        // mode have to show up in the PDF, while the changed mode must not: the mode line still
        // reports 4 groups.
        h.tab->group_names_input->setText(QStringLiteral("Rot & Blau, <Tisch 1>"));
        h.tab->mode_combo->setCurrentIndex(0);
        set_setting("name_display_mode", "last_first");

        const QString path = h.base.path() + QStringLiteral("/gruppen.pdf");
        dialogs.queue_save_file(path);
        h.tab->btn_export_pdf->click();
        QCOMPARE(dialogs.save_requests.first().proposed, QStringLiteral("Gruppen_5a & <Süd>.pdf"));
        QCOMPARE(dialogs.described(),
                 QStringList{"information|Export erfolgreich|Die Gruppen wurden als PDF gespeichert:\n" + path});

        const auto lines = pdf_lines(path);
        // The result is tested before it is dereferenced, so a failed text extraction ends the
        // test with a clear message.
        QVERIFY2(lines, "pdftotext failed");
        const QString all = lines->join(u'\n');
        // `at` is the position of the last line found. The searches below begin one line after it,
        // so the sequence on the page is checked along with the texts.
        qsizetype at = find_line(*lines, QStringLiteral("Gruppen – Tafelmond"));
        QVERIFY2(at >= 0, qPrintable(all));
        for (const QString &line :
             {QStringLiteral("Stand: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
              QStringLiteral("Klasse: 5a & <Süd>"), QStringLiteral("Modus: Anzahl Gruppen = 4"),
              QStringLiteral("Lehrkraft: Frau <b>Bär</b>"), QStringLiteral("Schule: Schule am See & Co")}) {
            const qsizetype next = find_line(*lines, line, at + 1);
            QVERIFY2(next > at, qPrintable(line + QStringLiteral("\n---\n") + all));
            at = next;
        }
        // Two names were typed for four groups, so the last two headings are numbered. Unlike the
        // headers in the list they have no colon.
        const QStringList headers{"Rot & Blau", "<Tisch 1>", "Gruppe 3", "Gruppe 4"};
        for (qsizetype g = 0; g < headers.size(); ++g) {
            const qsizetype next = find_line(*lines, headers.at(g), at + 1);
            QVERIFY2(next > at, qPrintable(headers.at(g) + QStringLiteral("\n---\n") + all));
            at = next;
            for (const Student &member : h.tab->last_groups.at(g)) {
                // The expected form follows the display mode set after the build, for example
                // "Abel, <i>Tom</i>" with the tags printed as text.
                const QString name = member.lastname() + QStringLiteral(", ") + member.firstname();
                const qsizetype item = find_bullet(*lines, name, at + 1);
                // Right under its heading or the member before, blank lines aside.
                QVERIFY2(item > at && blank_between(*lines, at, item),
                         qPrintable(name + QStringLiteral("\n---\n") + all));
                // Moving on to this member makes the next search start below it, so the members
                // have to be printed in the order of last_groups, under their own heading.
                at = item;
            }
        }
        QVERIFY(find_line(*lines, QStringLiteral("Erstellt mit Tafelmond – Zufallsgenerator"), at + 1) > at);
        // No heading carries the list's colon.
        QVERIFY(!all.contains(QStringLiteral("Gruppe 3:")));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The mode line tells how the printed groups were made: the chooser's
    // value at build time, before any reduction to the class size, whatever
    // the choosers show by the time of the export.
    void export_mode_line_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("build_mode");
        QTest::addColumn<QString>("build_value");
        QTest::addColumn<int>("export_mode");
        QTest::addColumn<QString>("export_value"); // set in the chooser of export_mode
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("line");
        // The class has 2 pupils, so the only group holds 2, yet the line has to report the chosen
        // size 3.
        QTest::newRow("2 pupils at size 3: the chosen size")
            << 2 << 0 << "3" << 0 << "3" << QStringList{SIZE_HINT} << QStringLiteral("Modus: Gruppengröße = 3");
        // Only three groups come out of this build, but the line keeps the chosen 4.
        QTest::newRow("3 pupils in 4 groups: the chosen number")
            << 3 << 1 << "4" << 1 << "4" << QStringList{COUNT_HINT} << QStringLiteral("Modus: Anzahl Gruppen = 4");
        // 18 pupils fill six groups without a hint. The later change of mode must not turn the
        // line into one about the size.
        QTest::newRow("6 groups, then the mode chooser moved to size")
            << 18 << 1 << "6" << 0 << "3" << QStringList{} << QStringLiteral("Modus: Anzahl Gruppen = 6");
        // Mode and chooser are the same as at the build and just the value differs. This catches
        // an export that remembers the mode but reads the number from the chooser.
        QTest::newRow("size 3, then the size chooser moved to 5")
            << 9 << 0 << "3" << 0 << "5" << QStringList{} << QStringLiteral("Modus: Gruppengröße = 3");
        QTest::newRow("size 2, then the mode moved to 7 groups")
            << 9 << 0 << "2" << 1 << "7" << QStringList{} << QStringLiteral("Modus: Gruppengröße = 2");
    }
    void export_mode_line()
    {
        QFETCH(int, n);
        QFETCH(int, build_mode);
        QFETCH(QString, build_value);
        QFETCH(int, export_mode);
        QFETCH(QString, export_value);
        QFETCH(QStringList, messages);
        QFETCH(QString, line);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), named_class(n)}});
        // Maps a mode to the chooser that belongs to it: 0 is the size, anything else the number
        // of groups.
        const auto chooser = [&h](int mode) {
            return mode == 0 ? h.tab->group_size_combo : h.tab->group_count_combo;
        };
        h.tab->mode_combo->setCurrentIndex(build_mode);
        chooser(build_mode)->setCurrentText(build_value);
        h.tab->build_groups();
        const GroupList groups = h.tab->last_groups;
        // Moves the choosers between build and export. Where the row repeats the build values
        // nothing changes, and the line has to be right all the same.
        h.tab->mode_combo->setCurrentIndex(export_mode);
        chooser(export_mode)->setCurrentText(export_value);
        const QString path = h.base.path() + QStringLiteral("/g.pdf");
        dialogs.queue_save_file(path);
        h.tab->export_groups_pdf();
        QCOMPARE(dialogs.described().mid(0, messages.size()), messages);
        // The hint, if the row expects one, comes first from the build. Exactly one further
        // message follows from the export.
        QCOMPARE(dialogs.messages.size(), messages.size() + 1);

        const auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        QVERIFY2(find_line(*lines, line) >= 0, qPrintable(lines->join(u'\n')));
        // A second mode line, for instance one with the value of the moved chooser, would slip
        // past the search above, so the lines are counted.
        QCOMPARE(lines->filter(QStringLiteral("Modus:")).size(), 1);
        QCOMPARE(h.tab->last_groups, groups);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // 200 pupils, one name far wider than the page: every pupil is shown
    // once and printed; the long name wraps instead of running off the page.
    void big_class_and_long_names()
    {
        ScriptedDialogs dialogs;
        StudentList klass = named_class(199);
        // 10 letters repeated 25 times make a single word of 250 characters, with no blank where a
        // line could break.
        const QString long_name = QString(QStringLiteral("Maximilian")).repeated(25);
        klass.append(Student(long_name, QStringLiteral("Berg")));
        Harness h({{QStringLiteral("7b"), klass}});
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->setCurrentText(QStringLiteral("12"));
        h.tab->btn_build->click();

        QString problem;
        const QList<ShownGroup> shown = shown_groups(h.entries(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(shown.size(), 12);
        QStringList everyone;
        for (const ShownGroup &group : shown) {
            // 200 / 12 is 16 with 8 left over: eight groups of 17 and four of 16, since 8 * 17 + 4
            // * 16 = 200.
            QVERIFY(group.members.size() == 16 || group.members.size() == 17);
            everyone << group.members;
        }
        everyone.sort();
        QStringList expected = first_names(klass);
        expected.sort();
        QCOMPARE(everyone, expected);

        const QString path = h.base.path() + QStringLiteral("/gross.pdf");
        dialogs.queue_save_file(path);
        h.tab->export_groups_pdf();
        const auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        // The lines are joined and stripped of all white space, so a name that wraps over several
        // lines becomes one continuous text again.
        QString printed = lines->join(QString());
        printed.remove(QRegularExpression(QStringLiteral("\\s")));
        // Exactly one hit for each name rules out lost and doubled pupils. Numbers of equal width
        // matter here: without the padding "Kind1" would also be counted inside "Kind10".
        for (const QString &name : first_names(named_class(199)))
            QCOMPARE(printed.count(name), 1);
        // Were the name cut off at the edge of the page, its full 250 characters would not be
        // found in the joined text.
        QVERIFY2(printed.contains(long_name), qPrintable(lines->join(u'\n')));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The main window restores the class remembered for this tab and stores
    // the one chosen when it closes.
    void last_class_is_restored()
    {
        // Harness is not used here because the main window brings its own tab. The base folder
        // still has to exist before the classes and the settings are written.
        TempBase base;
        ScriptedDialogs dialogs;
        // The digit in the name is also the class size: '5' - '0' gives 5 pupils. The count in the
        // info label therefore tells which class is loaded.
        for (const char *name : {"5a", "6c", "7b"})
            QVERIFY(save_class(QString::fromUtf8(name), named_class(name[0] - '0'), nullptr));
        // Written before the window is created, so it is there at start-up. The second key names a
        // different class, so a tab that read the wrong key would show "7b" and fail.
        QVERIFY(write_bytes(settings_file(), R"({"last_class_groups": "6c", "last_class_random": "7b"})"));
        {
            MainWindowOptions options;
            // Turns off the update check, which has no part in this test.
            options.check_for_updates = false;
            MainWindow window(QStringLiteral("1.7.0"), options);
            TabGroups *tab = window.tab_groups;
            QCOMPARE(tab->current_class, std::optional<QString>(QStringLiteral("6c")));
            QCOMPARE(tab->class_combo->currentText(), QStringLiteral("6c"));
            QCOMPARE(tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 6"));
            QVERIFY(tab->last_groups.isEmpty());
            QCOMPARE(tab->groups_list->count(), 0);

            tab->build_groups();
            // Class "6c" has six pupils, which at the default size 3 gives two groups. They exist
            // so that the class change below has something to clear.
            QCOMPARE(tab->last_groups.size(), 2);
            tab->class_combo->setCurrentIndex(tab->class_combo->findText(QStringLiteral("7b")));
            QVERIFY(tab->last_groups.isEmpty());
            // The new choice is stored when the window closes, so the setting is read back only
            // after this.
            window.close();
        }
        QCOMPARE(setting_text("last_class_groups"), QStringLiteral("7b"));

        set_base_dir(base.path()); // a new start reads the file again
        MainWindowOptions options;
        options.check_for_updates = false;
        MainWindow window(QStringLiteral("1.7.0"), options);
        // "7b" can come only from what the first window stored, because the file written at the
        // start named "6c" for this tab.
        QCOMPARE(window.tab_groups->current_class, std::optional<QString>(QStringLiteral("7b")));
        QCOMPARE(window.tab_groups->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 7"));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTabGroups)
#include "test_tab_groups.moc"
