/*
 * Drives the random draw tab as a teacher would and compares the names drawn, the labels, the
 * no-repeat cycle and the exported reports. Harness saves the given classes below a temporary
 * folder, builds a TabRandom on them and replaces its animation, participant and absence runners
 * with lambdas, so no modal dialog waits for input. ScriptedDialogs is created before the harness
 * and handles message boxes, text prompts and save dialogs; an answer has to be queued before the
 * click that asks for it. Draws are random, so the tests compare sets, the candidates offered or
 * cases with one possible outcome, and each test using scripted dialogs ends by requiring
 * problems() to be empty.
 */
#include "logic/absence_store.h"
#include "logic/file_manager.h"
#include "logic/random_source.h"
#include "logic/settings_manager.h"
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/draw_pool.h"
#include "tabs/random/participant_dialog.h"
#include "tabs/random/tab_random.h"
#include "test_env.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QQueue>
#include <QSet>
#include <QtTest>
#include <stdexcept>
#include <utility>

namespace {
// Decodes the literals as UTF-8 so that names such as "Özdemir" and "Krüger" keep their umlauts.
Student pupil(const char *first, const char *last, const char *gender)
{
    return Student(QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(gender));
}

// These pupils are shared by the tests and compared by value with what the tab holds after loading
// a class from disk. Changing a name or gender here shifts expectations in many tests, for
// instance which pupils pass "Nur Jungen".
const Student ANNA = pupil("Anna", "Schmidt", "w");
const Student BEN = pupil("Ben", "Ahrens", "m");
const Student CEM = pupil("Cem", "Özdemir", "m");
const Student DORA = pupil("Dora", "Lindner", "w");
const Student EMIL = pupil("Emil", "Krüger", "m");

// A copy of what one animation was given. The dialog is only lent to the runner for the call, so
// its values are taken over at once; parent serves for comparing addresses.
struct Reveal
{
    QStringList candidates;
    QString chosen;
    QWidget *parent = nullptr;
};

// Saved classes on disk, a tab built on them, and the two dialog seams
// replaced: the animation records what it was asked to reveal and answers
// from `actions` ("stop" when empty); the participant dialog runs `on_dialog`.
struct Harness
{
    // The order matters. The member base exists before this body runs, so the classes are saved
    // with the temporary folder in place; the absence store is a singleton that outlives a test,
    // so its cache is dropped first; the tab comes last because it picks up the saved classes
    // while it is built.
    explicit Harness(const QList<std::pair<QString, StudentList>> &saved)
    {
        AbsenceStore::instance().forget_cache();
        for (const auto &[name, students] : saved) {
            QString error;
            // A failed check macro would merely return from the constructor and let the test go on
            // with half a setup, so a failure here ends the program with the reason.
            if (!save_class(name, students, &error))
                qFatal("save_class failed: %s", qPrintable(error));
        }
        tab.emplace();
        // The lambdas capture this, so a Harness must stay where it was built and must not be
        // copied or moved.
        tab->animation_runner = [this](DrawAnimationDialog &dialog) {
            // Recorded before the action is set, so even a draw that is followed by "next" leaves
            // its own entry, in the order of the draws.
            reveals.append({dialog.candidates, dialog.chosen, dialog.parentWidget()});
            if (!actions.isEmpty())
                dialog.result_action = actions.dequeue();
        };
        tab->participant_dialog_runner = [this](ParticipantDialog &dialog) {
            // on_dialog stays in place until a test replaces it, so one handler can serve several
            // openings. An opening with no handler set is a failure, not something to answer by
            // default.
            if (!on_dialog)
                qFatal("participant dialog opened unexpectedly");
            return on_dialog(dialog);
        };
        tab->absence_dialog_runner = [this](QWidget *, const QString &, const StudentList &, const StudentList &,
                                            const ClassMap &) {
            if (!next_absent)
                qFatal("absence dialog opened unexpectedly");
            // Hands the answer over and empties next_absent in one step: each answer serves one
            // opening, and a second opening without a new one aborts.
            return std::exchange(next_absent, std::nullopt);
        };
    }

    // Marks the pupils absent through the class row's button.
    void mark_absent(const StudentList &absent)
    {
        // An empty list is a real answer, "nobody is absent", and differs from no answer at all;
        // mark_absent({}) therefore brings everyone back.
        next_absent = absent;
        tab->btn_absent->click();
    }

    // Entries come in the order of the list, oldest draw first, so last() is the newest draw and
    // mid() can cut out one cycle.
    QStringList history() const
    {
        QStringList out;
        for (int row = 0; row < tab->history_list->count(); ++row)
            out << tab->history_list->item(row)->text();
        return out;
    }

    // Calls draw_student() directly instead of clicking. Each call records one draw only while
    // actions is empty, since a queued "next" makes a single call draw again; a refused draw
    // records none.
    void draws(int n)
    {
        for (int i = 0; i < n; ++i)
            tab->draw_student();
    }

    // Declared before tab, so it is built first and destroyed last: the folder still exists while
    // the tab goes away.
    TempBase base;
    std::optional<TabRandom> tab;
    QList<Reveal> reveals;
    QQueue<QString> actions;
    std::function<int(ParticipantDialog &)> on_dialog;
    std::optional<StudentList> next_absent; // the absence dialog's next answer
};

// Expects exactly one row with this name. The check macro returns from this helper alone, so after
// a mismatch the test counts as failed but the calling handler still runs on.
void tick(ParticipantDialog &dialog, const QString &name)
{
    const auto items = dialog.list->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

const QString NO_DRAW = QStringLiteral("Noch kein Kind ausgewählt.");
// Messages are compared in the form that described() gives them: kind, title and text joined by
// "|".
const QString FILTER_REFUSED = QStringLiteral(
    "information|Keine passenden Schüler|Mit dem aktuellen Geschlechtsfilter sind keine Schüler verfügbar.");
} // namespace

class TestTabRandom : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and, in table-driven tests, before each row.
    // Every run thus starts from the same random state, and a failing draw can be repeated on its
    // own.
    void init() { reseed_random(20240611); }

    void gender_filter_data()
    {
        // Tells a missing "gender" key from one that holds an empty text; both must match neither
        // filter.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<bool>("boys");
        QTest::addColumn<bool>("girls");
        QTest::newRow("m") << true << "m" << true << false;
        QTest::newRow("M") << true << "M" << true << false;
        // Blanks around the value and upper or lower case make no difference: "  Männlich" counts
        // like "m", and "W " below like "w".
        QTest::newRow("Männlich, leading blanks") << true << "  Männlich" << true << false;
        QTest::newRow("w") << true << "w" << false << true;
        QTest::newRow("W with trailing blank") << true << "W " << false << true;
        QTest::newRow("weiblich") << true << "weiblich" << false << true;
        // Neither m nor w: such pupils appear under "Alle" only.
        QTest::newRow("f") << true << "f" << false << false;
        QTest::newRow("d") << true << "d" << false << false;
        QTest::newRow("divers") << true << "divers" << false << false;
        QTest::newRow("empty") << true << "" << false << false;
        QTest::newRow("absent") << false << "" << false << false;
        // Only the first letter counts.
        QTest::newRow("Mädchen") << true << "Mädchen" << true << false;
        QTest::newRow("Junge") << true << "Junge" << false << false;
    }
    void gender_filter()
    {
        QFETCH(bool, present);
        QFETCH(QString, gender);
        QFETCH(bool, boys);
        QFETCH(bool, girls);
        ordered_json json{{"firstname", "Kim"}, {"lastname", "Berg"}};
        if (present)
            json["gender"] = gender.toStdString();
        // Goes through from_json() because only there can the key be left out, as the "absent" row
        // needs.
        const Student student = *Student::from_json(json);
        QCOMPARE(matches_gender_filter(student, QStringLiteral("Nur Jungen")), boys);
        QCOMPARE(matches_gender_filter(student, QStringLiteral("Nur Mädchen")), girls);
        // Checked in every row, so pupils with another or no gender entry are still drawn without
        // a filter.
        QVERIFY(matches_gender_filter(student, QStringLiteral("Alle")));
    }

    // Three participants of five: every cycle draws each of them once; the
    // animation gets exactly the rest of the cycle, in class order.
    void no_repeat_cycle_over_chosen_participants()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM, DORA, EMIL}}});
        h.on_dialog = [](ParticipantDialog &dialog) {
            // Ticked as Dora, Ben, Cem on purpose: the tab is expected to hold them as Ben, Cem,
            // Dora, in class order and not in the order of ticking.
            dialog.select_none();
            tick(dialog, QStringLiteral("Dora"));
            tick(dialog, QStringLiteral("Ben"));
            tick(dialog, QStringLiteral("Cem"));
            return int(QDialog::Accepted);
        };
        h.tab->btn_participants->click();
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral("information|Teilnehmer gesetzt|Die Auswahl wurde gespeichert.")});
        QCOMPARE(h.tab->allowed_students, std::optional<StudentList>(StudentList{BEN, CEM, DORA}));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5 (3 ausgewählt)"));

        h.tab->checkbox_no_repeat->setChecked(true);
        const QSet<QString> participants{QStringLiteral("Ben"), QStringLiteral("Cem"), QStringLiteral("Dora")};
        for (int cycle = 0; cycle < 4; ++cycle) {
            // Mirrors the tab's cycle. It starts full, is compared with the candidates while the
            // chosen name is still in it, and loses that name only at the end of the loop body,
            // ready for the next draw.
            QStringList left{QStringLiteral("Ben"), QStringLiteral("Cem"), QStringLiteral("Dora")};
            for (int draw = 0; draw < 3; ++draw) {
                h.tab->btn_draw->click();
                // The reference is taken anew for each draw, since appending the next reveal may
                // move the list's elements.
                const Reveal &reveal = h.reveals.last();
                QCOMPARE(reveal.candidates, left);
                QVERIFY(left.contains(reveal.chosen));
                // tab is a std::optional, so operator->() is used to get the plain address of the
                // widget held in it.
                QCOMPARE(reveal.parent, h.tab.operator->());
                QCOMPARE(h.history().last(), reveal.chosen);
                QCOMPARE(h.tab->last_label->text(), QStringLiteral("Ausgewählt: ") + reveal.chosen);
                left.removeOne(reveal.chosen);
            }
            // After the third draw the cycle stays empty; it is filled again by the next draw, not
            // at once.
            QVERIFY(h.tab->remaining_students.isEmpty());
            // Cuts this cycle out of the whole history: for cycle 2 these are the entries 6 to 8.
            const QStringList cycle_draws = h.history().mid(cycle * 3, 3);
            QCOMPARE(QSet<QString>(cycle_draws.begin(), cycle_draws.end()), participants);
        }

        // With repetition every draw offers all participants.
        h.tab->checkbox_no_repeat->setChecked(false);
        h.draws(2);
        QCOMPARE(h.reveals.last().candidates,
                 (QStringList{QStringLiteral("Ben"), QStringLiteral("Cem"), QStringLiteral("Dora")}));
        // Four cycles of three draws and the two with repetition make 14.
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 14 Kinder"));
        // The one message is "Teilnehmer gesetzt" from the start; none of the draws added another.
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A cycle holding only girls is not refilled under "Nur Jungen"; it
    // finishes under "Alle", and then the boy comes again.
    void filter_refusal_keeps_the_cycle()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {BEN, ANNA, DORA}}});
        h.tab->checkbox_no_repeat->setChecked(true);
        h.tab->gender_filter->setCurrentText(QStringLiteral("Nur Jungen"));
        QCOMPARE(h.tab->gender_filter->currentIndex(), 1);

        // The cycle starts with Ben, Anna and Dora. The filter leaves Ben as the only candidate,
        // and once he is drawn the cycle holds Anna and Dora.
        h.tab->draw_student();
        QCOMPARE(h.history(), QStringList{QStringLiteral("Ben")});
        QCOMPARE(h.reveals.last().candidates, QStringList{QStringLiteral("Ben")});

        // No boy is left in the running cycle, so the draw is refused. Everything checked below
        // must be as it was after the first draw, including the number of reveals: the refusal
        // comes before any animation.
        h.tab->draw_student();
        QCOMPARE(dialogs.described(), QStringList{FILTER_REFUSED});
        QCOMPARE(dialogs.messages.first().parent, h.tab.operator->());
        QCOMPARE(h.tab->remaining_students, (StudentList{ANNA, DORA}));
        QCOMPARE(h.history(), QStringList{QStringLiteral("Ben")});
        QCOMPARE(h.tab->last_label->text(), QStringLiteral("Ausgewählt: Ben"));
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 1 Kind"));
        QCOMPARE(h.reveals.size(), 1);

        h.tab->gender_filter->setCurrentText(QStringLiteral("Alle"));
        // Uses up Anna and Dora and so ends the cycle. Only then may the next draw refill it with
        // all three, from which the filter again picks Ben.
        h.draws(2);
        QVERIFY(h.tab->remaining_students.isEmpty());
        h.tab->gender_filter->setCurrentText(QStringLiteral("Nur Jungen"));
        h.tab->draw_student();
        // One draw of Ben, two under "Alle" and Ben again.
        QCOMPARE(h.history().size(), 4);
        QCOMPARE(h.history().last(), QStringLiteral("Ben"));
        QCOMPARE(h.tab->remaining_students, (StudentList{ANNA, DORA}));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void participants_none_ticked_or_rejected()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        h.tab->checkbox_no_repeat->setChecked(true);
        // Everyone takes part: the dialog opens with every box ticked, and
        // accepting it so changes nothing but the cycle.
        h.on_dialog = [](ParticipantDialog &dialog) {
            // A check macro cannot be used in a lambda that returns int. A wrong preselection is
            // reported by rejecting instead: then no message appears, and the comparison after the
            // call fails.
            if (dialog.get_selected_students() != StudentList{ANNA, BEN, CEM})
                return int(QDialog::Rejected);
            return int(QDialog::Accepted);
        };
        h.tab->open_participant_dialog();
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral("information|Teilnehmer gesetzt|Alle Schüler nehmen teil.")});
        // Everybody taking part is stored as "no selection" and not as a list of all three, which
        // is why the label has no "ausgewählt" part.
        QVERIFY(!h.tab->allowed_students);
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3"));
        // From here on messages are collected afresh, so the comparison further down sees two and
        // not three.
        dialogs.clear();

        h.on_dialog = [](ParticipantDialog &dialog) {
            dialog.select_none();
            tick(dialog, QStringLiteral("Cem"));
            tick(dialog, QStringLiteral("Anna"));
            return int(QDialog::Accepted);
        };
        h.tab->open_participant_dialog();
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3 (2 ausgewählt)"));
        h.draws(1);
        QCOMPARE(h.history().size(), 1);
        // Two participants and one draw leave one pupil: the cycle is made of the chosen
        // participants, not of the class.
        QCOMPARE(h.tab->remaining_students.size(), 1);

        // Rejected: nothing changes, though rows were ticked inside.
        h.on_dialog = [](ParticipantDialog &dialog) {
            // Changes the ticks inside the dialog before rejecting, so the test would notice if
            // the tab read them regardless of the result.
            dialog.select_all();
            return int(QDialog::Rejected);
        };
        const QStringList history = h.history();
        h.tab->open_participant_dialog();
        QCOMPARE(h.tab->allowed_students, std::optional<StudentList>(StudentList{ANNA, CEM}));
        QCOMPARE(h.tab->remaining_students.size(), 1);
        QCOMPARE(h.history(), history);

        // Reopened: the dialog gets the tab's class and participants and
        // shows them ticked; accepting it with nothing ticked means everyone.
        QStringList seen;
        // Collects its findings in seen and leaves the comparing to the test function, where a
        // failed check ends the test. The marker "wrong arguments" would show up there as an extra
        // entry.
        h.on_dialog = [&seen, &h](ParticipantDialog &dialog) {
            seen << dialog.class_name << dialog.windowTitle();
            for (int row = 0; row < dialog.list->count(); ++row) {
                if (dialog.list->item(row)->checkState() == Qt::Checked)
                    seen << dialog.list->item(row)->text();
            }
            if (dialog.parentWidget() != h.tab.operator->() || dialog.students != StudentList{ANNA, BEN, CEM})
                seen << QStringLiteral("wrong arguments");
            // Nothing ticked is accepted as "everyone", the same result as every box ticked, so
            // the tab cannot end up with an empty selection.
            dialog.select_none();
            return int(QDialog::Accepted);
        };
        h.tab->btn_participants->click();
        QCOMPARE(seen, (QStringList{QStringLiteral("7b"), QStringLiteral("Teilnehmer auswählen"),
                                    QStringLiteral("Anna"), QStringLiteral("Cem")}));
        QCOMPARE(dialogs.described(),
                 (QStringList{QStringLiteral("information|Teilnehmer gesetzt|Die Auswahl wurde gespeichert."),
                              QStringLiteral("information|Teilnehmer gesetzt|Alle Schüler nehmen teil.")}));
        QVERIFY(!h.tab->allowed_students);
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3"));
        QVERIFY(h.tab->remaining_students.isEmpty());
        // Accepting a selection empties the history and the cycle, in contrast to the rejected
        // opening above, which left both alone.
        QVERIFY(h.history().isEmpty());
        QCOMPARE(h.tab->last_label->text(), NO_DRAW);
        // The counter keeps the draws of the day.
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 1 Kind"));

        // Three draws giving three different names show that Ben, who was not selected before, is
        // back in the cycle.
        h.draws(3);
        const QStringList drawn = h.history();
        QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()).size(), 3);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Saving a preset writes the class file at once, so cancelling the dialog
    // keeps it; the next opening offers it.
    void preset_survives_cancelled_dialog()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        h.on_dialog = [&dialogs](ParticipantDialog &dialog) {
            dialog.select_none();
            tick(dialog, QStringLiteral("Anna"));
            tick(dialog, QStringLiteral("Cem"));
            // The name has to be queued before the click on the save button, because that click
            // asks for it.
            dialogs.queue_text(QStringLiteral("Leseecke"));
            dialog.btn_save_preset->click();
            return int(QDialog::Rejected);
        };
        h.tab->open_participant_dialog();
        // The rejected dialog must not change the tab's participants, although the preset made
        // from the same ticks is kept.
        QVERIFY(!h.tab->allowed_students);
        QVERIFY(dialogs.messages.isEmpty());

        const PresetMap on_disk = load_presets_for_class(QStringLiteral("7b"));
        QCOMPARE(on_disk.size(), size_t(1));
        QCOMPARE(on_disk.front().first, QStringLiteral("Leseecke"));
        QCOMPARE(on_disk.front().second, (StudentList{ANNA, CEM}));
        // Looks at the raw bytes of the class file as well, so the preset is proven to be stored
        // there and not merely held in memory.
        QVERIFY(read_bytes(get_class_file_path(QStringLiteral("7b"))).contains("\"Leseecke\""));

        h.on_dialog = [](ParticipantDialog &dialog) {
            // One saved preset makes two entries, with the preset at index 1. If it is missing the
            // handler rejects, and the check of allowed_students after the call fails.
            if (dialog.preset_combo->count() != 2 || dialog.preset_combo->itemText(1) != u"Leseecke")
                return int(QDialog::Rejected);
            dialog.preset_combo->setCurrentIndex(1);
            dialog.btn_apply_preset->click();
            return int(QDialog::Accepted);
        };
        h.tab->open_participant_dialog();
        QCOMPARE(h.tab->allowed_students, std::optional<StudentList>(StudentList{ANNA, CEM}));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void next_chains_draws()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM, DORA}}});
        // One answer for each reveal: two times "next" draws again without a further click, and
        // "stop" ends the chain, so a single click makes three draws.
        h.actions << QStringLiteral("next") << QStringLiteral("next") << QStringLiteral("stop");
        h.tab->btn_draw->click();
        QCOMPARE(h.reveals.size(), 3);
        QCOMPARE(h.history().size(), 3);
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 3 Kinder"));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The chained draw is refused: its message shows and the chain ends,
    // with the draw before it recorded.
    void refused_draw_ends_the_chain()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN}}});
        h.tab->checkbox_no_repeat->setChecked(true);
        h.tab->gender_filter->setCurrentText(QStringLiteral("Nur Jungen"));
        // More "next" answers than can be used. Ben's reveal takes one; the following draw finds
        // only Anna in the cycle and is refused. Were the chain to go on after a refusal, the
        // message would appear more than once.
        for (int i = 0; i < 5; ++i)
            h.actions << QStringLiteral("next");
        h.tab->draw_student();
        QCOMPARE(h.history(), QStringList{QStringLiteral("Ben")});
        QCOMPARE(dialogs.described(), QStringList{FILTER_REFUSED});
        QCOMPARE(h.reveals.size(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Every name the tab shows comes from the shared formatter, in the
    // display mode of the settings.
    void names_follow_the_display_setting()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {CEM}}});
        // Set after the tab was built: the next draw must use the new mode without the class being
        // loaded again.
        set_setting("name_display_mode", "lastname_firstname_gender");
        const QString full = QStringLiteral("Özdemir, Cem (m)");
        h.tab->draw_student();
        QCOMPARE(h.reveals.last().chosen, full);
        QCOMPARE(h.reveals.last().candidates, QStringList{full});
        QCOMPARE(h.history(), QStringList{full});
        QCOMPARE(h.tab->last_label->text(), QStringLiteral("Ausgewählt: ") + full);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Without the reveal the chosen pupil still counts.
    void failed_animation_still_records_the_draw()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA}}});
        // Replaces the harness's runner with one that throws. draw_student() has to catch this
        // itself, since the test calls it without a try block, and must still enter the pupil it
        // had already chosen.
        h.tab->animation_runner = [](DrawAnimationDialog &) { throw std::runtime_error("no display"); };
        h.tab->draw_student();
        QCOMPARE(h.history(), QStringList{QStringLiteral("Anna")});
        QCOMPARE(h.tab->last_label->text(), QStringLiteral("Ausgewählt: Anna"));
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 1 Kind"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Clearing the history resets the counter but not the cycle: the third
    // draw after clearing must be the one pupil the cycle still holds.
    void counter_and_clear_history()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 0 Kinder"));
        QCOMPARE(h.tab->last_label->text(), NO_DRAW);
        h.tab->checkbox_no_repeat->setChecked(true);
        h.draws(1);
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 1 Kind"));
        h.draws(1);
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 2 Kinder"));
        // The class minus the two pupils drawn so far: exactly one name stays in left.
        QStringList left{QStringLiteral("Anna"), QStringLiteral("Ben"), QStringLiteral("Cem")};
        for (const QString &name : h.history())
            left.removeOne(name);

        // Clearing a history that has entries asks first, so the "Yes" must be waiting before the
        // click.
        dialogs.queue_button(QMessageBox::Yes);
        h.tab->btn_clear->click();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(h.history().isEmpty());
        QCOMPARE(h.tab->last_label->text(), NO_DRAW);
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 0 Kinder"));

        h.draws(1);
        // Compares the whole list: the history holds this one draw, and it is the pupil who was
        // still due. A cycle refilled by clearing would show all three as candidates.
        QCOMPARE(h.history(), left);
        QCOMPARE(h.reveals.last().candidates, left);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Verlauf löschen" asks first while there is a history, naming what is
    // lost; "Nein" keeps everything. An empty history is cleared at once.
    void clearing_asks_when_there_is_history_data()
    {
        QTest::addColumn<int>("draws");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        const QString many = QStringLiteral("Der Verlauf mit 3 Ziehungen wird gelöscht und „Heute gezogen“ beginnt "
                                            "wieder bei 0. Fortfahren?");
        QTest::newRow("three, yes") << 3 << int(QMessageBox::Yes) << many;
        QTest::newRow("three, no") << 3 << int(QMessageBox::No) << many;
        // One draw is named in the singular, "1 Ziehung", against "3 Ziehungen" above.
        QTest::newRow("one, yes") << 1 << int(QMessageBox::Yes)
                                  << QStringLiteral("Der Verlauf mit 1 Ziehung wird gelöscht und „Heute gezogen“ "
                                                    "beginnt wieder bei 0. Fortfahren?");
        // Without a history there is no question: the empty text stands for "no message expected",
        // and NoButton keeps an answer from being queued.
        QTest::newRow("none") << 0 << int(QMessageBox::NoButton) << QString();
    }
    void clearing_asks_when_there_is_history()
    {
        QFETCH(int, draws);
        QFETCH(int, answer);
        QFETCH(QString, text);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        h.draws(draws);
        // The state before the click, which "Nein" has to leave exactly as it is.
        const QStringList history = h.history();
        const QString last = h.tab->last_label->text();
        const QString counter = h.tab->counter_label->text();
        if (answer != QMessageBox::NoButton)
            dialogs.queue_button(QMessageBox::StandardButton(answer));

        h.tab->btn_clear->click();

        if (text.isEmpty()) {
            QVERIFY(dialogs.messages.isEmpty());
        } else {
            QCOMPARE(dialogs.described(), QStringList{QStringLiteral("question|Verlauf löschen|") + text});
            const dialogs::Message &asked = dialogs.messages.first();
            QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
            // "Nein" is the default button, so pressing Enter by habit does not delete the
            // history.
            QCOMPARE(asked.default_button, QMessageBox::No);
            QCOMPARE(asked.parent, h.tab.operator->());
        }
        if (answer == QMessageBox::No) {
            QCOMPARE(h.history(), history);
            QCOMPARE(h.tab->last_label->text(), last);
            QCOMPARE(h.tab->counter_label->text(), counter);
            QCOMPARE(h.tab->draw_count, draws);
        } else {
            QVERIFY(h.history().isEmpty());
            QCOMPARE(h.tab->last_label->text(), NO_DRAW);
            QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 0 Kinder"));
        }
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void class_change_and_reload_reset_everything()
    {
        ScriptedDialogs dialogs;
        // Both classes have three pupils, so the count in the label cannot tell them apart;
        // expect_reset() therefore checks the class name too.
        Harness h({{QStringLiteral("5a"), {ANNA, BEN, DORA}}, {QStringLiteral("7b"), {CEM, DORA, EMIL}}});
        QCOMPARE(h.tab->current_class, std::optional<QString>(QStringLiteral("5a")));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3"));

        // Brings the tab into a state where everything to be reset is set: two of three pupils
        // chosen, one of them drawn, one still due. A single draw matters here, since a second
        // would empty the cycle and hide a missing reset.
        auto dirty = [&h] {
            h.on_dialog = [](ParticipantDialog &dialog) {
                dialog.select_none();
                dialog.list->item(0)->setCheckState(Qt::Checked);
                dialog.list->item(1)->setCheckState(Qt::Checked);
                return int(QDialog::Accepted);
            };
            h.tab->open_participant_dialog();
            QVERIFY(h.tab->info_label->text().endsWith(QStringLiteral(" (2 ausgewählt)")));
            h.tab->checkbox_no_repeat->setChecked(true);
            h.draws(1);
            QVERIFY(h.tab->allowed_students);
            QVERIFY(!h.tab->remaining_students.isEmpty());
        };
        // The label must match as a whole, so a leftover " (2 ausgewählt)" would fail. Unlike a
        // new participant selection, a change of class also sets the day's counter back to 0.
        auto expect_reset = [&h](const QString &cls, int count) {
            QCOMPARE(h.tab->current_class, std::optional<QString>(cls));
            QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: %1").arg(count));
            QVERIFY(!h.tab->allowed_students);
            QVERIFY(h.tab->remaining_students.isEmpty());
            QVERIFY(h.history().isEmpty());
            QCOMPARE(h.tab->last_label->text(), NO_DRAW);
            QCOMPARE(h.tab->draw_count, 0);
            QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 0 Kinder"));
        };

        dirty();
        h.tab->class_combo->setCurrentIndex(1);
        expect_reset(QStringLiteral("7b"), 3);
        // The switches are not part of the class state.
        QVERIFY(h.tab->checkbox_no_repeat->isChecked());

        // Repeated with 7b selected, so the reload starts from a state as full as the change of
        // class did.
        dirty();
        QVERIFY(save_class(QStringLiteral("6c"), {EMIL}, nullptr));
        h.tab->load_classes();
        // The list now has 5a, 6c and 7b. Reloading does not stay on 7b but goes to 5a again.
        QCOMPARE(h.tab->class_combo->count(), 3);
        expect_reset(QStringLiteral("5a"), 3);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void no_class_or_no_pupils_data()
    {
        QTest::addColumn<bool>("with_empty_class");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no saved classes")
            << false << QStringLiteral("warning|Keine Klasse|Bitte zuerst eine Klasse auswählen.");
        QTest::newRow("class without pupils")
            << true << QStringLiteral("warning|Keine Schüler|In dieser Klasse sind keine Schüler gespeichert.");
    }
    void no_class_or_no_pupils()
    {
        QFETCH(bool, with_empty_class);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        QList<std::pair<QString, StudentList>> saved;
        if (with_empty_class)
            saved.append({QStringLiteral("leer"), {}});
        Harness h(saved);
        if (with_empty_class) {
            // An empty class is still a class and gets its count of 0; only without saved classes
            // does the label show the hint.
            QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 0"));
        } else {
            QCOMPARE(h.tab->class_combo->count(), 0);
            QCOMPARE(h.tab->info_label->text(), QString::fromUtf8(NO_CLASSES_HINT));
        }
        h.tab->btn_draw->click();
        h.tab->btn_participants->click();
        h.tab->btn_absent->click();
        // Drawing, choosing participants and marking absences share one precondition and refuse
        // with the same message. The harness has no answer for either dialog here, so opening one
        // would abort the test.
        QCOMPARE(dialogs.described(), (QStringList{expected, expected, expected}));
        QVERIFY(h.reveals.isEmpty());
        QCOMPARE(h.tab->counter_label->text(), QStringLiteral("Heute gezogen: 0 Kinder"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void export_history_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<int>("draws");
        QTest::addColumn<QString>("target"); // relative to the temp folder; "" = dialog cancelled
        // Texts in braces are placeholders: {path} is replaced by the full target path, while
        // {error} stands for a description that is not fixed and only has to be there.
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("text, empty history")
            << false << 0 << QString()
            << QStringList{QStringLiteral(
                   "information|Kein Verlauf|Es gibt noch keinen Verlauf, der gespeichert werden könnte.")};
        QTest::newRow("pdf, empty history")
            << true << 0 << QString()
            << QStringList{QStringLiteral(
                   "information|Kein Verlauf|Es gibt noch keinen Verlauf, der als PDF exportiert werden könnte.")};
        QTest::newRow("text, cancelled") << false << 2 << QString() << QStringList{};
        QTest::newRow("pdf, cancelled") << true << 2 << QString() << QStringList{};
        QTest::newRow("text, saved")
            << false << 3 << QStringLiteral("verlauf.txt")
            << QStringList{QStringLiteral(
                   "information|Export erfolgreich|Der Verlauf wurde als Textdatei gespeichert:\n{path}")};
        QTest::newRow("pdf, saved")
            << true << 3 << QStringLiteral("verlauf.pdf")
            << QStringList{
                   QStringLiteral("information|Export erfolgreich|Der Verlauf wurde als PDF gespeichert:\n{path}")};
        // The folder "fehlt" is never created, so the file cannot be written although the dialog
        // returned a path.
        QTest::newRow("text, missing folder")
            << false << 1 << QStringLiteral("fehlt/verlauf.txt")
            << QStringList{QStringLiteral(
                   "critical|Fehler beim Speichern|Die Datei konnte nicht gespeichert werden:\n{error}")};
        QTest::newRow("pdf, missing folder")
            << true << 1 << QStringLiteral("fehlt/verlauf.pdf")
            << QStringList{QStringLiteral(
                   "critical|Fehler beim PDF-Export|Die PDF-Datei konnte nicht erstellt werden:\n{error}")};
    }
    void export_history()
    {
        QFETCH(bool, pdf);
        QFETCH(int, draws);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);

        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        // Without repetition three draws give three different names, and the text report has to
        // say "ohne Wiederholung".
        h.tab->checkbox_no_repeat->setChecked(true);
        h.draws(draws);
        const QStringList history_before = h.history();
        const QString path = target.isEmpty() ? QString() : h.base.path() + u'/' + target;
        // An empty path plays the cancelled dialog. With no draws the export stops before asking
        // for a file name, so nothing is queued.
        if (draws > 0)
            dialogs.queue_save_file(path);

        if (pdf)
            h.tab->btn_export_pdf->click();
        else
            h.tab->btn_export_text->click();

        if (draws > 0) {
            QCOMPARE(dialogs.save_requests.size(), 1);
            const dialogs::FileRequest &request = dialogs.save_requests.first();
            QCOMPARE(request.parent, h.tab.operator->());
            QCOMPARE(request.caption,
                     pdf ? QStringLiteral("Verlauf als PDF speichern") : QStringLiteral("Verlauf als Text speichern"));
            // The proposed name carries the class, here 7b, and the ending of the chosen format.
            QCOMPARE(request.proposed,
                     pdf ? QStringLiteral("Zufallsauswahl_7b.pdf") : QStringLiteral("Zufallsauswahl_7b.txt"));
            QCOMPARE(request.filter, pdf ? QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*.*)")
                                         : QStringLiteral("Textdateien (*.txt);;Alle Dateien (*.*)"));
        } else {
            QVERIFY(dialogs.save_requests.isEmpty());
        }

        QStringList seen = dialogs.described();
        if (expected.size() == 1 && expected.first().endsWith(u"{error}")) {
            // The system's own description follows the fixed text.
            const QString prefix = expected.first().chopped(int(qstrlen("{error}")));
            QCOMPARE(seen.size(), 1);
            QVERIFY2(seen.first().startsWith(prefix) && seen.first().size() > prefix.size(), qPrintable(seen.first()));
            QVERIFY(!QFileInfo::exists(path));
        } else {
            // expected is the test's own copy of the row, so the path can be filled in here.
            for (QString &line : expected)
                line.replace(QStringLiteral("{path}"), path);
            QCOMPARE(seen, expected);
        }

        if (expected.size() == 1 && expected.first().startsWith(u"information|Export erfolgreich")) {
            const QByteArray bytes = read_bytes(path);
            if (pdf) {
                QVERIFY(bytes.startsWith("%PDF"));
                QProcess pdftotext;
                // Needs the pdftotext program to be installed; "-" as the target makes it write to
                // standard output.
                pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
                QVERIFY(pdftotext.waitForFinished());
                const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
                // The layout mode may put more than one blank between number and name, so an exact
                // match is tried first and then one with any amount of white space.
                for (int i = 0; i < history_before.size(); ++i)
                    QVERIFY2(text.contains(QStringLiteral("%1. %2").arg(i + 1).arg(history_before[i])) ||
                                 QRegularExpression(QStringLiteral("%1\\.\\s+%2").arg(i + 1).arg(history_before[i]))
                                     .match(text)
                                     .hasMatch(),
                             qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("Klasse: 7b")), qPrintable(text));
            } else {
                // Compared byte by byte, including the missing line break after the last entry.
                // The three names go in with one arg() call, so a percent sign in a name would not
                // be taken for a place marker.
                const QString expected_text =
                    QStringLiteral("Zufallsauswahl – Tafelmond\nKlasse: 7b\nGeschlechtsfilter: Alle\n"
                                   "Modus: ohne Wiederholung\n\nVerlauf:\n1. %1\n2. %2\n3. %3")
                        .arg(history_before[0], history_before[1], history_before[2]);
                QCOMPARE(bytes, expected_text.toUtf8());
            }
        } else if (!path.isEmpty()) {
            // A failed export must not leave a file at the target. Rows without a path, cancelled
            // or with an empty history, have nothing to look for.
            QVERIFY(!QFileInfo::exists(path));
        }
        // An export never touches the draw state.
        QCOMPARE(h.history(), history_before);
        QCOMPARE(h.tab->draw_count, draws);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A full disk fails the export with the reason, and an older export of
    // the same name stays whole.
    void exports_on_a_full_disk_keep_the_old_file_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << false
                              << QStringLiteral("critical|Fehler beim Speichern|Die Datei konnte nicht gespeichert "
                                                "werden:\nDie Datei wäre größer, als das System an dieser Stelle "
                                                "erlaubt.");
        QTest::newRow("pdf") << true
                             << QStringLiteral("critical|Fehler beim PDF-Export|Die PDF-Datei konnte nicht erstellt "
                                               "werden:\nDie PDF-Datei konnte nicht vollständig erzeugt werden. "
                                               "Vielleicht ist nicht genug Speicherplatz frei.");
    }
    void exports_on_a_full_disk_keep_the_old_file()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        h.draws(3);
        const QString path = h.base.path() + (pdf ? QStringLiteral("/verlauf.pdf") : QStringLiteral("/verlauf.txt"));
        // Stands for the export of an earlier day. Its content must survive, so the tab may not
        // truncate the target before the new report is complete.
        QVERIFY(write_bytes(path, "alter Export"));
        dialogs.queue_save_file(path);
        {
            // The inner block ends the limit before the results are read. Only the export itself
            // runs under it.
            FileSizeLimit limit(64);
            if (pdf)
                h.tab->export_history_pdf();
            else
                h.tab->export_history_text();
        }
        QCOMPARE(dialogs.described(), QStringList{expected});
        QCOMPARE(read_bytes(path), QByteArray("alter Export"));
        // Counts the files directly in the base folder: the old export alone. A partly written
        // temporary file left beside it would make two.
        QCOMPARE(QDir(h.base.path()).entryList(QDir::Files).size(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The report describes the controls at export time, not at draw time.
    void text_export_reports_current_filter()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA}}});
        h.draws(1);
        // Anna was drawn under "Alle"; changing the filter afterwards must show in the report
        // although no draw used it.
        h.tab->gender_filter->setCurrentText(QStringLiteral("Nur Mädchen"));
        const QString path = h.base.path() + QStringLiteral("/bericht.txt");
        dialogs.queue_save_file(path);
        h.tab->export_history_text();
        QCOMPARE(read_bytes(path),
                 QStringLiteral("Zufallsauswahl – Tafelmond\nKlasse: 7b\nGeschlechtsfilter: Nur Mädchen\n"
                                "Modus: mit Wiederholung\n\nVerlauf:\n1. Anna")
                     .toUtf8());
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
    // Two pupils absent: the label counts them beside the chosen
    // participants, they are never drawn and never flicker by, with the
    // participants and the gender filter on top; when nobody is left the
    // usual refusals apply.
    void absent_pupils_are_never_drawn()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM, DORA, EMIL}}});
        QCOMPARE(h.tab->btn_absent->text(), QStringLiteral("Abwesend …"));
        // Given as Dora, Ben to show that the order of marking plays no part; the candidates below
        // follow the class order.
        h.mark_absent({DORA, BEN});
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5 (2 abwesend)"));
        const QStringList present{QStringLiteral("Anna"), QStringLiteral("Cem"), QStringLiteral("Emil")};
        // With repetition and three pupils present, 150 draws make it practically certain that
        // each of them comes up, so the set comparison proves both that the absent are missing and
        // that nobody else is.
        h.draws(150);
        const QStringList drawn = h.history();
        QCOMPARE(QSet<QString>(drawn.cbegin(), drawn.cend()), QSet<QString>(present.cbegin(), present.cend()));
        for (const Reveal &reveal : h.reveals)
            QCOMPARE(reveal.candidates, present);

        // Participants Ben, Cem and Dora: only Cem is there.
        h.on_dialog = [](ParticipantDialog &dialog) {
            dialog.select_none();
            for (const char *name : {"Ben", "Cem", "Dora"})
                tick(dialog, QString::fromUtf8(name));
            return int(QDialog::Accepted);
        };
        h.tab->btn_participants->click();
        // The two counts are independent: Ben and Dora are counted among the three chosen and also
        // among the two absent.
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5 (3 ausgewählt, 2 abwesend)"));
        h.tab->checkbox_no_repeat->setChecked(true);
        h.draws(5);
        // Cem alone is present, so each draw begins a new round for him instead of being refused.
        // The history holds five entries and not 155 because the new selection emptied it.
        QCOMPARE(h.history(), QStringList(5, QStringLiteral("Cem")));
        QCOMPARE(h.reveals.last().candidates, QStringList{QStringLiteral("Cem")});
        // The only girl among them is absent.
        h.tab->gender_filter->setCurrentText(QStringLiteral("Nur Mädchen"));
        // Anna is present but not a participant, and Dora is a participant but absent, so the
        // filter finds nobody.
        h.tab->draw_student();
        QCOMPARE(dialogs.described().last(), FILTER_REFUSED);
        h.tab->gender_filter->setCurrentText(QStringLiteral("Alle"));

        // Cem absent as well (marked on another tab): nobody is left.
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), {BEN, CEM, DORA}));
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 5 (3 ausgewählt, 3 abwesend)"));
        const qsizetype draws_so_far = h.history().size();
        // Under "Alle" the filter is not to blame, so the refusal speaks of the selection and
        // differs from FILTER_REFUSED.
        h.tab->draw_student();
        QCOMPARE(dialogs.described().last(),
                 QStringLiteral("information|Keine passenden Schüler|Mit der aktuellen Auswahl sind keine Schüler "
                                "verfügbar."));
        QCOMPARE(h.history().size(), draws_so_far);
        QCOMPARE(dialogs.messages.size(), 3); // "Teilnehmer gesetzt" and the two refusals
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Without repetition an absent pupil is skipped, not dropped: back, he
    // is still due in the running cycle. A cycle the present pupils have
    // finished starts anew, and he stays due in it.
    void absent_pupil_stays_due_in_the_cycle()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM, DORA}}});
        h.tab->checkbox_no_repeat->setChecked(true);
        h.mark_absent({BEN});
        // Draws the three pupils present once each. Ben is not among them and remains in the cycle
        // as its only member.
        h.draws(3);
        const QStringList first_cycle = h.history();
        QCOMPARE(QSet<QString>(first_cycle.cbegin(), first_cycle.cend()),
                 (QSet<QString>{QStringLiteral("Anna"), QStringLiteral("Cem"), QStringLiteral("Dora")}));
        QCOMPARE(h.tab->remaining_students, StudentList{BEN});
        // Still away: the others begin the next cycle, Ben due in it.
        h.draws(1);
        QCOMPARE(h.reveals.last().candidates,
                 (QStringList{QStringLiteral("Anna"), QStringLiteral("Cem"), QStringLiteral("Dora")}));
        // Ben is carried over while the other three are put back. One of them has just been drawn,
        // which leaves Ben and two others, three in all.
        QVERIFY(h.tab->remaining_students.contains(BEN));
        QCOMPARE(h.tab->remaining_students.size(), 3);

        h.mark_absent({});
        QCOMPARE(h.tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 4"));
        // Notes who is due before drawing: Ben and two of the others. The three draws that follow
        // must bring exactly these, in whatever order.
        QStringList due;
        for (const Student &student : h.tab->remaining_students)
            due << student.firstname();
        h.draws(3);
        // Skips the three draws of the first cycle and the one that began the second. Changing
        // absences does not clear the history, so the positions still hold.
        const QStringList rest_of_cycle = h.history().mid(4);
        QCOMPARE(QSet<QString>(rest_of_cycle.cbegin(), rest_of_cycle.cend()), QSet<QString>(due.cbegin(), due.cend()));
        QVERIFY(rest_of_cycle.contains(QStringLiteral("Ben")));
        QVERIFY(h.tab->remaining_students.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Letzte Ziehung zurücknehmen": the last entry goes, the pupil is due
    // again in the running cycle, the counter goes down by one; one level,
    // and only while there is a history.
    void take_back_last_draw_data()
    {
        QTest::addColumn<bool>("no_repeat");
        QTest::addColumn<int>("draws"); // before taking back, in a class of three
        // In a class of three the number of draws sets the state before the last one: 2 leaves two
        // pupils due, 3 leaves one, 4 finds the cycle used up, and 1 finds it not yet begun.
        QTest::newRow("middle of a cycle") << true << 2;
        QTest::newRow("last of a cycle") << true << 3;
        QTest::newRow("first of a new cycle") << true << 4;
        QTest::newRow("the only draw") << true << 1;
        QTest::newRow("with repetition") << false << 2;
    }
    void take_back_last_draw()
    {
        QFETCH(bool, no_repeat);
        QFETCH(int, draws);
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM}}});
        QCOMPARE(h.tab->btn_take_back->text(), QStringLiteral("Letzte Ziehung zurücknehmen"));
        QVERIFY(!h.tab->btn_take_back->isEnabled());
        h.tab->checkbox_no_repeat->setChecked(no_repeat);
        // Makes all draws but the last, so the state saved next is the one that taking back has to
        // restore.
        h.draws(draws - 1);
        const StudentList cycle_before = h.tab->remaining_students;
        const QStringList history_before = h.history();
        const QString label_before = h.tab->last_label->text();
        const QString counter_before = h.tab->counter_label->text();
        h.draws(1);
        QVERIFY(h.tab->btn_take_back->isEnabled());
        const QString taken_back = h.history().last();

        h.tab->btn_take_back->click();
        QCOMPARE(h.history(), history_before);
        QCOMPARE(h.tab->last_label->text(), label_before);
        QCOMPARE(h.tab->counter_label->text(), counter_before);
        QCOMPARE(h.tab->draw_count, draws - 1);
        // Only the newest draw can be undone, so the button goes off even where older entries
        // remain in the history.
        QVERIFY(!h.tab->btn_take_back->isEnabled()); // one level
        // A cycle that was running gets its former members back in the same order. An empty one,
        // with 1 or 4 draws, had been filled by the draw taken back and now stays full instead of
        // becoming empty again.
        if (no_repeat && !cycle_before.isEmpty()) {
            QCOMPARE(h.tab->remaining_students, cycle_before);
        } else if (no_repeat) {
            // That draw had begun the cycle: it is whole again.
            QCOMPARE(h.tab->remaining_students, (StudentList{ANNA, BEN, CEM}));
        } else {
            // With repetition no cycle is kept, so taking back must not put the pupil into one.
            QVERIFY(h.tab->remaining_students.isEmpty());
        }
        // The pupil taken back is offered in the next draw.
        h.draws(1);
        QVERIFY(h.reveals.last().candidates.contains(taken_back));
        // With three draws the pupil taken back was the last one due, so the repeated draw has
        // only this choice.
        if (draws == 3)
            QCOMPARE(h.history().last(), taken_back);
        // A new draw can be taken back again.
        QVERIFY(h.tab->btn_take_back->isEnabled());

        // Gone with the history.
        dialogs.queue_button(QMessageBox::Yes);
        h.tab->btn_clear->click();
        QVERIFY(!h.tab->btn_take_back->isEnabled());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Both exports name everybody left out of a draw of the history as
    // absent, in class order; the text report after the mode, the PDF
    // below the table.
    void exports_name_the_absent()
    {
        ScriptedDialogs dialogs;
        Harness h({{QStringLiteral("7b"), {ANNA, BEN, CEM, DORA, EMIL}}});
        // Dora misses the first draw, nobody the second and Ben the third. At the time of the
        // export only Ben is absent, so a report naming both must have kept the absences of each
        // draw.
        h.mark_absent({DORA});
        h.draws(1);
        h.mark_absent({});
        h.draws(1);
        h.mark_absent({BEN});
        h.draws(1);
        const QStringList drawn = h.history();
        // The place marker %1 takes either the line about the absent with its own line break or
        // nothing. Either way one blank line stays before "Verlauf:".
        const QString report = QStringLiteral("Zufallsauswahl – Tafelmond\nKlasse: 7b\nGeschlechtsfilter: Alle\n"
                                              "Modus: mit Wiederholung\n%1\nVerlauf:\n1. %2\n2. %3");

        const QString text_path = h.base.path() + QStringLiteral("/verlauf.txt");
        dialogs.queue_save_file(text_path);
        h.tab->export_history_text();
        // The template has room for two draws, so the third is appended here.
        QCOMPARE(read_bytes(text_path),
                 (report.arg(QStringLiteral("Abwesend: Ben, Dora\n"), drawn[0], drawn[1]) + "\n3. " + drawn[2])
                     .toUtf8());

        const QString pdf_path = h.base.path() + QStringLiteral("/verlauf.pdf");
        dialogs.queue_save_file(pdf_path);
        h.tab->export_history_pdf();
        const auto pages = pdf_pages(pdf_path);
        QVERIFY2(pages && pages->size() == 1, "pdftotext failed");
        const QStringList &lines = pages->first();
        const qsizetype absent = lines.indexOf(QStringLiteral("Abwesend: Ben, Dora"));
        // More than 0 and not merely found: the check after it reads the line above, and the line
        // must not be the first on the page.
        QVERIFY2(absent > 0, qPrintable(lines.join(u'\n')));
        // The line above ends with the name of the third draw, the last row of the table, so the
        // absent are named directly below it.
        QVERIFY2(lines.at(absent - 1).endsWith(drawn[2]), qPrintable(lines.join(u'\n')));

        // The draw Ben missed taken back, only Dora was left out.
        h.tab->take_back_last_draw();
        dialogs.queue_save_file(text_path);
        h.tab->export_history_text();
        QCOMPARE(read_bytes(text_path), report.arg(QStringLiteral("Abwesend: Dora\n"), drawn[0], drawn[1]).toUtf8());
        // Nobody absent at any draw: no such line.
        dialogs.queue_button(QMessageBox::Yes);
        h.tab->clear_history();
        // Ben has to be marked present again, since clearing the history does not change who is
        // absent.
        h.mark_absent({});
        h.draws(2);
        dialogs.queue_save_file(text_path);
        h.tab->export_history_text();
        QCOMPARE(read_bytes(text_path), report.arg(QString(), h.history()[0], h.history()[1]).toUtf8());
        // Four successful exports and the question before clearing.
        QCOMPARE(dialogs.messages.size(), 5);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};


// The test class is declared in a source file, so the code that moc generates for it has to be
// included at the end, after the class is complete.
QTEST_MAIN(TestTabRandom)
#include "test_tab_random.moc"
