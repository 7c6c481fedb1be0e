#include "logic/name_formatter.h"
#include "scripted_dialogs.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/pupil_names.h"
#include "tabs/seating/seat_rules.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "tabs/seating/seating_plan_file.h"
#include "test_env.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

const char *const MODES[] = {"lastname_firstname_gender", "lastname_firstname", "firstname_with_initial"};

// Seven pupils: a long double name, two Lenas, a first name alone, a last
// name alone.
StudentList class_7c()
{
    return {Student(QStringLiteral("Karl-Heinz"), QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("m")),
            Student(QStringLiteral("Theo"), QStringLiteral("Kaiser"), QStringLiteral("m")),
            Student(QStringLiteral("Malte"), QStringLiteral("Köhler"), QStringLiteral("m")),
            Student(QStringLiteral("Lena"), QStringLiteral("Meier"), QStringLiteral("w")),
            Student(QStringLiteral("Lena"), QStringLiteral("Schulz"), QStringLiteral("w")),
            Student(QStringLiteral("Mia"), QString(), QStringLiteral("w")),
            Student(QString(), QStringLiteral("Öztürk"), QString())};
}

const QString CLASS = QStringLiteral("7c");

// The names as the editor shows them now, one per pupil.
QStringList shown_names()
{
    const ClassMap classes{{CLASS, class_7c()}};
    return format_student_names(class_7c(), CLASS, &classes);
}

// Several editors at once share the test's one dialog script.
struct Editor
{
    Editor(ScriptedDialogs &scripted_in, quint64 seed)
        : scripted(scripted_in)
        , dialog(CLASS, class_7c(), display_name_formatter(CLASS, class_7c()))
    {
        dialog.make_generator = [this, seed] { return SeatingRng(seed + draws++); };
        dialog.schedule = [](int, std::function<void()> step) { step(); };
    }
    ScriptedDialogs &scripted;
    SeatingCanvasDialog dialog;
    int draws = 0;
};

// Every name the room shows, fixed and drawn.
QStringList seated(const SeatingCanvasDialog &dialog)
{
    QStringList out;
    for (const DeskItem *desk : dialog.desk_items()) {
        for (const Seat &seat : desk->seats()) {
            const QString name = seat.fixed_name.isEmpty() ? seat.assigned_name : seat.fixed_name;
            if (!seat.blocked && !name.isEmpty())
                out << name;
        }
    }
    return out;
}

#define CHECK_SCRIPT(scripted) QVERIFY2((scripted).problems().isEmpty(), qPrintable((scripted).problems()))

} // namespace

class TestSeatingDisplayModes : public QObject
{
    Q_OBJECT

private slots:
    void init() { base_.reset(new TempBase); }
    void cleanup() { base_.reset(); }

    // A plan made in each display mode, used in each other mode: as a plan
    // file, as the class's kept plan, and in an editor that stays open while
    // the mode changes. The same children stay fixed, the rule stays, a draw
    // seats nobody twice and counts children.
    void plans_follow_the_display_mode_data()
    {
        QTest::addColumn<QString>("made_in");
        QTest::addColumn<QString>("used_in");
        for (const char *made : MODES) {
            for (const char *used : MODES)
                QTest::addRow("%s -> %s", made, used) << QString::fromLatin1(made) << QString::fromLatin1(used);
        }
    }
    void plans_follow_the_display_mode()
    {
        QFETCH(QString, made_in);
        QFETCH(QString, used_in);
        QTemporaryDir dir;
        const QString plan_path = dir.filePath(QStringLiteral("plan.json"));

        ScriptedDialogs scripted;
        set_setting("name_display_mode", to_std(made_in));
        const QStringList before = shown_names();
        Editor open(scripted, 200); // stays open while the mode changes
        {
            Editor maker(scripted, 100);
            maker.dialog.keep_plan_for_class();
            for (int d = 0; d < 3; ++d)
                maker.dialog.add_double_desk();
            // Karl-Heinz and Lena Meier always sit at the first desk.
            DeskItem *front = maker.dialog.desk_items().last();
            front->set_fixed_name(0, before[0]);
            front->set_fixed_name(1, before[3]);
            maker.dialog.rules_box->combo_child_a->setCurrentText(before[1]);
            maker.dialog.rules_box->combo_child_b->setCurrentText(before[2]);
            maker.dialog.rules_box->btn_add_rule->click();
            QCOMPARE(maker.dialog.rules_box->forbidden_pairs.size(), size_t(1));
            // Theo needs a front seat; the last desk added is a front desk.
            maker.dialog.desk_items().first()->set_front(true);
            maker.dialog.rules_box->combo_front_child->setCurrentText(before[1]);
            maker.dialog.rules_box->btn_add_front_rule->click();
            maker.dialog.btn_assign->click();
            maker.scripted.queue_save_file(plan_path);
            maker.dialog.save_plan();
            open.dialog._load_layout_from_data(maker.dialog.current_plan());
            scripted.clear();
            maker.dialog.accept();
            CHECK_SCRIPT(scripted);
        }

        set_setting("name_display_mode", to_std(used_in));
        const QStringList now = shown_names();
        const SeatPair rule = normalize_pair(now[1], now[2]);

        Editor from_file(scripted, 300), kept(scripted, 400);
        from_file.scripted.queue_open_file(plan_path);
        from_file.dialog.load_plan();
        kept.dialog.keep_plan_for_class();
        open.dialog.refresh_display_names();
        QCOMPARE(kept.dialog.rules_box->combo_child_a->itemText(0), code_point_min(now));

        for (Editor *editor : {&from_file, &kept, &open}) {
            SeatingCanvasDialog &d = editor->dialog;
            // Loading turns the desk order round: the front desk is found by its place.
            const DeskItem *front = nullptr;
            for (const DeskItem *desk : d.desk_items()) {
                if (desk->pos() == default_desk_position(0))
                    front = desk;
            }
            QVERIFY(front);
            QCOMPARE(front->fixed_name(0), now[0]);
            QCOMPARE(front->fixed_name(1), now[3]);
            QCOMPARE(d.rules_box->forbidden_pairs, ForbiddenPairs{rule});
            QCOMPARE(d.rules_box->list_rules->item(0)->text(), rule_line(rule));
            QCOMPARE(d.rules_box->front_pupils, FrontPupils{now[1]});
            QCOMPARE(d.rules_box->list_rules->item(1)->text(), front_rule_line(now[1]));
            // Who sat side by side last time, too.
            for (const SeatPair &pair : d.previous_neighbours)
                QVERIFY(now.contains(pair.first) && now.contains(pair.second));
            QCOMPARE(d.previous_neighbours.empty(), editor != &kept);
            // Drawn names kept with the class follow the mode as well.
            for (const QString &name : seated(d))
                QVERIFY2(now.contains(name), qPrintable(name));

            // 6 seats for 7 children, 2 of them fixed: 4 seats for 5.
            editor->scripted.clear();
            d.btn_assign->click();
            QStringList names = seated(d);
            QCOMPARE(names.size(), 6);
            names.removeDuplicates();
            QCOMPARE(names.size(), 6);
            QCOMPARE(editor->scripted.messages.size(), 1);
            const dialogs::Message &report = editor->scripted.messages[0];
            QCOMPARE(report.text, QStringLiteral("Aufgrund der eingestellten Regeln, blockierten Plätze oder "
                                                 "begrenzter Sitze konnten 1 Kind nicht im Sitzplan platziert "
                                                 "werden."));
            QVERIFY2(report.informative.endsWith(
                         QStringLiteral("Es gibt nur 4 freie Plätze für 5 Kinder ohne festen Platz.")),
                     qPrintable(report.informative));
            editor->scripted.clear();
        }
        from_file.dialog.accept();
        open.dialog.accept();
        // A new seating replaces the kept one only when the teacher says so.
        scripted.queue_button(QMessageBox::Yes);
        kept.dialog.accept();
        QCOMPARE(scripted.described().size(), 1);
        QVERIFY(scripted.described().first().startsWith(QStringLiteral("question|Sitzordnung ersetzen|")));
        CHECK_SCRIPT(scripted);
    }

    // Names are matched to children whatever the mode; a name of nobody,
    // or of several children, stays as it was written.
    void names_are_recognised_in_every_form_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("now"); // shown in "Vorname" mode
        QTest::newRow("full") << "Müller-Lüdenscheidt, Karl-Heinz (m)" << "Karl-Heinz";
        QTest::newRow("last, first") << "Kaiser, Theo" << "Theo";
        QTest::newRow("first name with initial") << "Lena S." << "Lena S.";
        QTest::newRow("blanks around") << "  Köhler, Malte " << "Malte";
        QTest::newRow("last name only") << "Öztürk" << "Öztürk";
        QTest::newRow("first name only") << "Mia (w)" << "Mia";
        QTest::newRow("two Lenas: stays") << "Lena" << "Lena";
        QTest::newRow("another class: stays") << "Schmidt, Ida" << "Schmidt, Ida";
        QTest::newRow("no name") << "" << "";
    }
    void names_are_recognised_in_every_form()
    {
        QFETCH(QString, written);
        QFETCH(QString, now);
        set_setting("name_display_mode", "firstname_with_initial");
        const PupilNames names(CLASS, class_7c(), display_name_formatter(CLASS, class_7c()));
        QCOMPARE(names.current_name(written), now);
    }

private:
    static QString code_point_min(QStringList names)
    {
        std::sort(names.begin(), names.end(), code_point_less);
        return names.first();
    }
    std::unique_ptr<TempBase> base_;
};

QTEST_MAIN(TestSeatingDisplayModes)
#include "test_seating_display_modes.moc"
