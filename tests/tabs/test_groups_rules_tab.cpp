// The groups tab with the seat rules, the mixing of boys and girls and the
// pupils absent today: the boxes and what they say, what is remembered per
// class, the built groups, the report of rules that could not be met, and
// the list and PDF lines.

#include "logic/absence_store.h"
#include "logic/file_manager.h"
#include "logic/pdf_layout.h"
#include "logic/random_source.h"
#include "logic/settings_manager.h"
#include "logic/stored_seat_rules.h"
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "tabs/groups/tab_groups.h"
#include "test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

Student pupil(const QString &first, const char *gender)
{
    return Student(first, QStringLiteral("Berg"), QString::fromUtf8(gender));
}

// Boys and girls by turns, named so that each shows as its first name.
StudentList mixed_class(const QStringList &names)
{
    StudentList students;
    for (qsizetype i = 0; i < names.size(); ++i)
        students.append(pupil(names.at(i), i % 2 == 0 ? "m" : "w"));
    return students;
}

const QStringList TWELVE = {"Anna", "Ben", "Cem", "Dora", "Emil", "Fee", "Gus", "Hanna", "Ida", "Jan", "Kim", "Lea"};

// The class's stored seating plan, as the seating editor leaves it.
void store_plan(const QString &class_name, const QByteArray &pairs_json)
{
    QVERIFY(write_bytes(stored_plan_path(class_name), "{\"class_name\": \"" + class_name.toUtf8() +
                                                          "\", \"desks\": [], \"forbidden_pairs\": " + pairs_json +
                                                          "}"));
}

struct Harness
{
    explicit Harness(const QList<std::pair<QString, StudentList>> &saved,
                     const std::function<void()> &before_tab = nullptr)
    {
        AbsenceStore::instance().forget_cache();
        for (const auto &[name, students] : saved)
            QVERIFY(save_class(name, students, nullptr));
        if (before_tab)
            before_tab();
        tab.emplace();
    }

    void choose(const QString &class_name)
    {
        tab->class_combo->setCurrentIndex(tab->class_combo->findText(class_name));
        QCOMPARE(tab->current_class, std::optional<QString>(class_name));
    }

    QStringList entries() const
    {
        QStringList out;
        for (int row = 0; row < tab->groups_list->count(); ++row)
            out << tab->groups_list->item(row)->text();
        return out;
    }

    QList<QStringList> group_names() const
    {
        QList<QStringList> out;
        for (const StudentList &group : tab->last_groups) {
            QStringList names;
            for (const Student &member : group)
                names << member.firstname();
            out << names;
        }
        return out;
    }

    TempBase base;
    std::optional<TabGroups> tab;
};

QString gender_of(const StudentList &klass, const QString &first)
{
    for (const Student &student : klass) {
        if (student.firstname() == first)
            return student.gender();
    }
    return QString();
}

const QString WHERE = QStringLiteral("Regeln wie „A darf nicht neben B sitzen“ legst du im\n"
                                     "Sitzplan-Editor fest (Reiter „Sitzplan“).");

} // namespace

class TestGroupsRulesTab : public QObject
{
    Q_OBJECT

private slots:
    void init() { reseed_random(77); }

    // The box for the seat rules can only be ticked while the class's
    // stored plan holds rules; its tooltip says why not, and where the
    // rules are made. A damaged plan is left where it lies.
    void seat_rules_box_data()
    {
        QTest::addColumn<QByteArray>("plan"); // file content; empty: no file
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("no plan") << QByteArray() << false
                                 << QStringLiteral("Für diese Klasse ist noch kein Sitzplan gespeichert.\n") + WHERE;
        QTest::newRow("plan without rules")
            << QByteArray(R"({"desks": [], "forbidden_pairs": []})") << false
            << QStringLiteral("Der Sitzplan dieser Klasse enthält noch keine Regeln.\n") + WHERE;
        QTest::newRow("only a pupil with himself")
            << QByteArray(R"({"forbidden_pairs": [["Anna", " Anna "], ["Ben"]]})") << false
            << QStringLiteral("Der Sitzplan dieser Klasse enthält noch keine Regeln.\n") + WHERE;
        QTest::newRow("damaged plan") << QByteArray(R"({"forbidden_pairs": [["Anna", "Ben"])") << false
                                      << QStringLiteral("Der gespeicherte Sitzplan dieser Klasse ist beschädigt.\n"
                                                        "Öffne ihn im Sitzplan-Editor (Reiter „Sitzplan“) und lege "
                                                        "die Regeln neu an.");
        QTest::newRow("two rules") << QByteArray(R"({"forbidden_pairs": [["Anna", "Ben"], ["Cem", "Dora"]]})") << true
                                   << QStringLiteral("Kinder, die laut Sitzplan nicht nebeneinander sitzen dürfen,\n"
                                                     "kommen nie in dieselbe Gruppe (2 Regeln).\n") +
                                          WHERE;
    }
    void seat_rules_box()
    {
        QFETCH(QByteArray, plan);
        QFETCH(bool, enabled);
        QFETCH(QString, tooltip);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), mixed_class(TWELVE.mid(0, 4))}}, [&] {
            if (!plan.isEmpty())
                QVERIFY(write_bytes(stored_plan_path(QStringLiteral("7b")), plan));
        });
        QCOMPARE(h.tab->seat_rules_check->text(), QStringLiteral("Sitzregeln beachten"));
        QCOMPARE(h.tab->mix_check->text(), QStringLiteral("Jungen und Mädchen mischen"));
        QCOMPARE(h.tab->seat_rules_check->isEnabled(), enabled);
        QCOMPARE(h.tab->seat_rules_check->toolTip(), tooltip);
        QVERIFY(!h.tab->seat_rules_check->isChecked());
        QVERIFY(h.tab->mix_check->isEnabled());
        if (!plan.isEmpty()) {
            // Only read, never moved or written.
            QCOMPARE(read_bytes(stored_plan_path(QStringLiteral("7b"))), plan);
            QCOMPARE(QDir(stored_plans_dir()).entryList(QDir::Files), QStringList{"7b.json"});
        }
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Rules made in the seating editor while the groups tab exists count
    // when the tab is shown again and at the next build.
    void rules_made_later_are_seen()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), mixed_class(TWELVE.mid(0, 4))}});
        QVERIFY(!h.tab->seat_rules_check->isEnabled());
        store_plan(QStringLiteral("7b"), R"([["Anna", "Ben"]])");
        h.tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.tab.operator->()));
        QVERIFY(h.tab->seat_rules_check->isEnabled());
        h.tab->seat_rules_check->setChecked(true);

        QFile::remove(stored_plan_path(QStringLiteral("7b")));
        h.tab->build_groups();
        QVERIFY(!h.tab->seat_rules_check->isEnabled());
        QVERIFY(!h.tab->seat_rules_check->isChecked());
        QCOMPARE(h.tab->last_rules, GroupRuleChoice());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Each class keeps its own two ticks, in settings.json, across a restart;
    // a box that cannot be used keeps the class's choice for later.
    void choices_are_remembered_per_class()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), mixed_class(TWELVE.mid(0, 4))},
                   {QStringLiteral("8a"), mixed_class(TWELVE.mid(4, 4))}},
                  [] { store_plan(QStringLiteral("7b"), R"([["Anna", "Ben"]])"); });
        h.choose(QStringLiteral("7b"));
        h.tab->seat_rules_check->setChecked(true);
        h.tab->mix_check->setChecked(true);
        h.choose(QStringLiteral("8a"));
        QVERIFY(!h.tab->seat_rules_check->isChecked());
        QVERIFY(!h.tab->mix_check->isChecked());
        h.tab->mix_check->setChecked(true);
        h.tab->mix_check->setChecked(false);
        h.choose(QStringLiteral("7b"));
        QVERIFY(h.tab->seat_rules_check->isChecked());
        QVERIFY(h.tab->mix_check->isChecked());

        const auto stored = read_json_file(settings_file());
        QVERIFY(stored);
        QCOMPARE(QString::fromStdString(stored->at("group_rules").dump()),
                 QStringLiteral(R"({"7b":{"seat_rules":true,"mix":true}})"));

        // Without its plan the box is off and cannot be ticked; the choice
        // comes back with the plan, after a restart too.
        QFile::remove(stored_plan_path(QStringLiteral("7b")));
        h.tab->mix_check->setChecked(false);
        h.tab->load_classes();
        QVERIFY(!h.tab->seat_rules_check->isEnabled());
        QVERIFY(!h.tab->seat_rules_check->isChecked());
        store_plan(QStringLiteral("7b"), R"([["Anna", "Ben"]])");
        set_base_dir(h.base.path());
        TabGroups again;
        QCOMPARE(again.current_class, std::optional<QString>(QStringLiteral("7b")));
        QVERIFY(again.seat_rules_check->isEnabled());
        QVERIFY(again.seat_rules_check->isChecked());
        QVERIFY(!again.mix_check->isChecked());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Built through the tab: no forbidden pair shares a group, boys and
    // girls are spread within one, the sizes are those of the mode, and
    // nothing needs saying.
    void builds_follow_both_rules()
    {
        ScriptedDialogs dialogs;
        const StudentList klass = mixed_class(TWELVE);
        // Anna, Cem, Emil, Gus: four boys who must all be apart; Ben and Dora too.
        Harness h({{QStringLiteral("7b"), klass}}, [] {
            store_plan(QStringLiteral("7b"), R"([["Anna", "Cem"], ["Anna", "Emil"], ["Anna", "Gus"], ["Cem", "Emil"],
                                                 ["Cem", "Gus"], ["Emil", "Gus"], [" Ben ", "Dora"]])");
        });
        h.tab->seat_rules_check->setChecked(true);
        h.tab->mix_check->setChecked(true);
        h.tab->mode_combo->setCurrentIndex(1); // 4 groups of 3
        const QList<QStringList> apart = {{"Anna", "Cem", "Emil", "Gus"}, {"Ben", "Dora"}};
        QSet<QString> seen;
        for (int run = 0; run < 40; ++run) {
            h.tab->btn_build->click();
            const QList<QStringList> groups = h.group_names();
            QCOMPARE(groups.size(), 4);
            QStringList everyone;
            for (const QStringList &group : groups) {
                QCOMPARE(group.size(), 3);
                everyone << group;
                int boys = 0;
                for (const QString &name : group)
                    boys += gender_of(klass, name) == QStringLiteral("m");
                QVERIFY2(boys == 1 || boys == 2, qPrintable(group.join(u' ')));
                for (const QStringList &ring : apart) {
                    int together = 0;
                    for (const QString &name : group)
                        together += ring.contains(name);
                    QVERIFY2(together <= 1, qPrintable(group.join(u' ')));
                }
            }
            everyone.sort();
            QStringList all = TWELVE;
            all.sort();
            QCOMPARE(everyone, all);
            QStringList shown;
            for (const QStringList &group : groups)
                shown << group.join(u',');
            seen.insert(shown.join(u'|'));
        }
        QVERIFY(seen.size() > 30); // a fresh division each time
        QCOMPARE(h.tab->last_rules, (GroupRuleChoice{true, true}));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The plan was made while names showed as "Nachname, Vorname"; the
    // teacher has since switched to first names. The rules still mean the
    // same children, and a name that fits nobody binds nobody.
    void rules_written_in_another_display_mode_still_hold()
    {
        ScriptedDialogs dialogs;
        const StudentList klass = {Student(QStringLiteral("Anna"), QStringLiteral("Albers"), QStringLiteral("w")),
                                   Student(QStringLiteral("Ben"), QStringLiteral("Becker"), QStringLiteral("m")),
                                   Student(QStringLiteral("Cem"), QStringLiteral("Celik"), QStringLiteral("m")),
                                   Student(QStringLiteral("Dora"), QStringLiteral("Dahl"), QStringLiteral("w"))};
        Harness h({{QStringLiteral("7b"), klass}}, [] {
            set_setting("name_display_mode", "first_initial");
            store_plan(QStringLiteral("7b"), R"x([["Albers, Anna", "Becker, Ben (m)"], ["Celik, Cem", "Dahl, Dora"],
                                                  ["Fremd, Fritz", "Anna"]])x");
        });
        h.tab->seat_rules_check->setChecked(true);
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->setCurrentText(QStringLiteral("2"));
        for (int run = 0; run < 30; ++run) {
            h.tab->btn_build->click();
            for (const QStringList &group : h.group_names()) {
                QVERIFY2(!(group.contains(QStringLiteral("Anna")) && group.contains(QStringLiteral("Ben"))),
                         qPrintable(group.join(u' ')));
                QVERIFY2(!(group.contains(QStringLiteral("Cem")) && group.contains(QStringLiteral("Dora"))),
                         qPrintable(group.join(u' ')));
            }
        }
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Rules that cannot all be met: the groups are built anyway, and an
    // information names every rule broken, or the mixing given up; the PDF
    // says so too.
    void rules_that_cannot_be_met_data()
    {
        QTest::addColumn<StudentList>("klass");
        QTest::addColumn<QByteArray>("pairs");
        QTest::addColumn<bool>("mix");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("pairs_broken"); // else the mixing is given up
        QTest::addColumn<QString>("rules_line");

        // Four who must all be apart, three groups: one pair shares the
        // group of two.
        QTest::newRow("four apart, three groups")
            << mixed_class(TWELVE.mid(0, 4))
            << QByteArray(R"([["Anna", "Ben"], ["Anna", "Cem"], ["Anna", "Dora"], ["Ben", "Cem"], ["Ben", "Dora"],
                              ["Cem", "Dora"]])")
            << false << 3 << QString() << true
            << QStringLiteral("Regeln: Sitzregeln beachtet (1 Regel nicht einhaltbar)");
        // Six who must all be apart, three groups of two: every group has
        // one pair; named groups are called by their names.
        QTest::newRow("six apart, three named groups")
            << mixed_class(TWELVE.mid(0, 6))
            << QByteArray(R"([["Anna", "Ben"], ["Anna", "Cem"], ["Anna", "Dora"], ["Anna", "Emil"], ["Anna", "Fee"],
                              ["Ben", "Cem"], ["Ben", "Dora"], ["Ben", "Emil"], ["Ben", "Fee"], ["Cem", "Dora"],
                              ["Cem", "Emil"], ["Cem", "Fee"], ["Dora", "Emil"], ["Dora", "Fee"], ["Emil", "Fee"]])")
            << true << 3 << QStringLiteral("Rot, Blau") << true
            << QStringLiteral("Regeln: Sitzregeln beachtet (3 Regeln nicht einhaltbar), Jungen und Mädchen gemischt");
        // Anna (a boy) may be with neither girl: the two boys share a group.
        QTest::newRow("mixing given up for the pairs")
            << mixed_class(TWELVE.mid(0, 4)) << QByteArray(R"([["Anna", "Ben"], ["Anna", "Dora"]])") << true << 2
            << QString() << false
            << QStringLiteral("Regeln: Sitzregeln beachtet, Jungen und Mädchen so gleichmäßig wie möglich gemischt");
    }
    void rules_that_cannot_be_met()
    {
        QFETCH(StudentList, klass);
        QFETCH(QByteArray, pairs);
        QFETCH(bool, mix);
        QFETCH(int, groups);
        QFETCH(QString, names);
        QFETCH(bool, pairs_broken);
        QFETCH(QString, rules_line);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), klass}}, [&] { store_plan(QStringLiteral("7b"), pairs); });
        h.tab->seat_rules_check->setChecked(true);
        h.tab->mix_check->setChecked(mix);
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->setCurrentText(QString::number(groups));
        h.tab->group_names_input->setText(names);
        h.tab->build_groups();

        const QList<QStringList> built = h.group_names();
        QCOMPARE(built.size(), groups);
        const QStringList group_names = names.isEmpty() ? QStringList() : names.split(QStringLiteral(", "));
        QStringList sentences;
        for (qsizetype g = 0; g < built.size(); ++g) {
            if (built.at(g).size() < 2)
                continue;
            QStringList pair = built.at(g);
            pair.sort();
            const QString where = g < group_names.size() ? QStringLiteral("Gruppe „%1“").arg(group_names.at(g))
                                                         : QStringLiteral("Gruppe %1").arg(g + 1);
            if (pairs_broken)
                sentences << QStringLiteral("%1 und %2 sind in %3.").arg(pair.at(0), pair.at(1), where);
        }
        QString expected;
        if (sentences.isEmpty()) {
            // The boys Anna and Cem share a group, the girls Ben and Dora the other.
            QCOMPARE(built.at(0).contains(QStringLiteral("Anna")), built.at(0).contains(QStringLiteral("Cem")));
            expected = QStringLiteral("Nicht alle Regeln ließen sich einhalten: Jungen und Mädchen sind nicht ganz "
                                      "gleichmäßig verteilt, damit die Sitzregeln eingehalten werden.");
        } else if (sentences.size() == 1) {
            expected = QStringLiteral("Nicht alle Regeln ließen sich einhalten: ") + sentences.first();
        } else {
            expected = QStringLiteral("Nicht alle Regeln ließen sich einhalten:\n") + sentences.join(u'\n');
        }
        QCOMPARE(dialogs.described(), QStringList{QStringLiteral("information|Hinweis|") + expected});
        QCOMPARE(dialogs.messages.first().parent, h.tab.operator->());

        const QString path = h.base.path() + QStringLiteral("/gruppen.pdf");
        dialogs.queue_save_file(path);
        h.tab->export_groups_pdf();
        const auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        // A long line may wrap on the page.
        QVERIFY2(lines->join(u' ').simplified().contains(rules_line), qPrintable(lines->join(u'\n')));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The PDF names the rules used, right under the mode; without rules
    // there is no such line.
    void pdf_names_the_rules()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), mixed_class(TWELVE.mid(0, 6))}},
                  [] { store_plan(QStringLiteral("7b"), R"([["Anna", "Ben"]])"); });
        set_setting("teacher_name", "Frau Bär");
        const QString path = h.base.path() + QStringLiteral("/g.pdf");

        h.tab->build_groups();
        dialogs.queue_save_file(path);
        h.tab->export_groups_pdf();
        auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        QVERIFY(!lines->join(u'\n').contains(QStringLiteral("Regeln:")));

        h.tab->seat_rules_check->setChecked(true);
        h.tab->mix_check->setChecked(true);
        h.tab->build_groups();
        // Ticks changed after the build do not change what the PDF says.
        h.tab->mix_check->setChecked(false);
        dialogs.queue_save_file(path);
        h.tab->export_groups_pdf();
        lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        QStringList heads;
        for (const QString &line : *lines) {
            const QString simple = line.simplified();
            if (simple.startsWith(QStringLiteral("Modus:")) || simple.startsWith(QStringLiteral("Regeln:")) ||
                simple.startsWith(QStringLiteral("Lehrkraft:")))
                heads << simple;
        }
        QCOMPARE(heads,
                 (QStringList{"Modus: Gruppengröße = 3", "Regeln: Sitzregeln beachtet, Jungen und Mädchen gemischt",
                              "Lehrkraft: Frau Bär"}));
        QCOMPARE(dialogs.messages.size(), 2); // the two "Export erfolgreich"
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Absent pupils: the class row's button marks them, the label counts
    // them at once (marked here or on any other tab), the division leaves
    // them out before the rules apply, and list and PDF end with them.
    void absent_pupils_are_left_out()
    {
        ScriptedDialogs dialogs;
        const StudentList klass = mixed_class(TWELVE.mid(0, 8));
        Harness h({{QStringLiteral("7b"), klass}, {QStringLiteral("8a"), mixed_class(TWELVE.mid(8, 4))}},
                  [] { store_plan(QStringLiteral("7b"), R"([["Anna", "Cem"], ["Ben", "Dora"]])"); });
        QCOMPARE(h.tab->btn_absent->text(), QStringLiteral("Abwesend …"));
        // In the class row: after "Klassen neu laden", before the count.
        QHBoxLayout *row = h.tab->class_row_layout;
        QCOMPARE(row->indexOf(h.tab->btn_absent) + 1, row->indexOf(h.tab->info_label));
        QCOMPARE(qobject_cast<QPushButton *>(row->itemAt(row->indexOf(h.tab->btn_absent) - 1)->widget())->text(),
                 QStringLiteral("Klassen neu laden"));

        StudentList offered;
        h.tab->absence_dialog_runner = [&](QWidget *parent, const QString &class_name, const StudentList &students,
                                           const StudentList &absent, const ClassMap &) {
            [&] {
                QCOMPARE(parent, h.tab.operator->());
                QCOMPARE(class_name, QStringLiteral("7b"));
                QCOMPARE(students, klass);
            }();
            offered = absent;
            return std::optional<StudentList>(StudentList{klass.at(4), klass.at(1)});
        };
        h.tab->btn_absent->click();
        QVERIFY(offered.isEmpty());
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 8 (2 abwesend)"));

        h.tab->seat_rules_check->setChecked(true);
        h.tab->mix_check->setChecked(true);
        h.tab->mode_combo->setCurrentIndex(1);
        h.tab->group_count_combo->setCurrentText(QStringLiteral("3"));
        for (int run = 0; run < 10; ++run) {
            h.tab->build_groups();
            QStringList everyone;
            for (const QStringList &group : h.group_names())
                everyone << group;
            everyone.sort();
            QCOMPARE(everyone, (QStringList{"Anna", "Cem", "Dora", "Fee", "Gus", "Hanna"}));
            for (const QStringList &group : h.group_names())
                QVERIFY(!(group.contains(QStringLiteral("Anna")) && group.contains(QStringLiteral("Cem"))));
        }
        const QStringList entries = h.entries();
        QCOMPARE(entries.last(), QStringLiteral("Abwesend: Ben, Emil"));
        QCOMPARE(entries.at(entries.size() - 2), QString());

        const QString path = h.base.path() + QStringLiteral("/g.pdf");
        dialogs.queue_save_file(path);
        h.tab->export_groups_pdf();
        const auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        QStringList text;
        for (const QString &line : *lines) {
            if (!line.simplified().isEmpty())
                text << line.simplified();
        }
        // The last line before the page's footer.
        const qsizetype footer = text.indexOf(QStringLiteral("Erstellt mit Tafelmond – Zufallsgenerator"));
        QVERIFY2(footer > 0, qPrintable(text.join(u'\n')));
        QCOMPARE(text.at(footer - 1), QStringLiteral("Abwesend: Ben, Emil"));

        // Marked on another tab (the store's signal): the label follows at
        // once; the groups built stay as they are until the next build.
        const GroupList built = h.tab->last_groups;
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), {klass.at(1)}));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 8 (1 abwesend)"));
        QCOMPARE(h.tab->last_groups, built);
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("8a"), {mixed_class(TWELVE.mid(8, 4)).at(0)}));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 8 (1 abwesend)"));
        h.choose(QStringLiteral("8a"));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 4 (1 abwesend)"));

        // Everybody absent: nothing to divide.
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("8a"), mixed_class(TWELVE.mid(8, 4))));
        h.tab->build_groups();
        QVERIFY(h.tab->last_groups.isEmpty());
        QCOMPARE(dialogs.described().last(),
                 QStringLiteral("warning|Keine Schüler|Alle Schüler dieser Klasse sind heute als abwesend markiert."));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

QTEST_MAIN(TestGroupsRulesTab)
#include "test_groups_rules_tab.moc"
