/*
 * Drives a participant selection dialog through its public widgets and compares the ticks, the
 * preset chooser and the class file with what is expected. A test builds a Fixture, which writes a
 * class and its presets to disk and opens the dialog on what it reads back. It then queues answers
 * in ScriptedDialogs, clicks a button and checks both the dialog's state and the stored file.
 * Answers have to be queued before the click, because click() runs the handler before it returns.
 * Names identify rows and presets in the checks, so they must stay unique within a test.
 */
#include "logic/file_manager.h"
#include "scripted_dialogs.h"
#include "tabs/random/participant_dialog.h"
#include "test_env.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const QString CLASS = QStringLiteral("7b");

Student anna()
{
    return Student(QStringLiteral("Anna"), QStringLiteral("Schmidt"), QStringLiteral("w"));
}
Student ben()
{
    return Student(QStringLiteral("Ben"), QStringLiteral("Ahrens"), QStringLiteral("m"));
}
Student cem()
{
    return Student(QStringLiteral("Cem"), QStringLiteral("Özdemir"), QStringLiteral("m"));
}
// Dora is absent from class_students(), so a preset containing her has a member with no row in the
// dialog.
Student dora()
{
    return Student(QStringLiteral("Dora"), QStringLiteral("Zander"), QStringLiteral("w"));
}

// The order Ben, Anna, Cem follows neither the first names nor the surnames (Ahrens, Schmidt,
// Özdemir). Row and selection checks compare against it, so a dialog that sorted its rows would
// fail them.
StudentList class_students()
{
    return {ben(), anna(), cem()};
}

// Collects the row texts from top to bottom, so expected lists must be in class order, whatever
// order the ticks were set in. The text is the first name alone, which is enough because no two
// pupils here share one.
QStringList ticked_names(const ParticipantDialog &dialog)
{
    QStringList names;
    for (int row = 0; row < dialog.list->count(); ++row) {
        if (dialog.list->item(row)->checkState() == Qt::Checked)
            names << dialog.list->item(row)->text();
    }
    return names;
}

QStringList combo_texts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Keeps the iteration order of the map, which lets callers check the position of a preset as well
// as its presence.
QStringList preset_names(const PresetMap &presets)
{
    QStringList names;
    for (const auto &entry : presets)
        names << entry.first;
    return names;
}

void tick(ParticipantDialog &dialog, const QString &name)
{
    const auto items = dialog.list->findItems(name, Qt::MatchExactly);
    // A failed QCOMPARE records the failure and returns from this helper, so first() is not called
    // on an empty list. It does not end the calling test function, which carries on without the
    // tick.
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

// A class file on disk with the given presets, and a dialog opened on it
// the way the tab opens it.
struct Fixture
{
    // With preselected left at nullopt the dialog opens with everyone ticked; a given list ticks
    // just those pupils. Tests that need a known starting point therefore call select_none()
    // first.
    explicit Fixture(const PresetMap &stored = {}, const std::optional<StudentList> &preselected = std::nullopt)
    {
        QString error;
        // qFatal ends the whole run. Merely leaving the constructor would hand over a Fixture
        // whose dialog is empty, and the tests dereference it unchecked.
        if (!save_class(CLASS, class_students(), &error))
            qFatal("save_class failed: %s", qPrintable(error));
        // Presets are kept in the class file, so this comes after save_class().
        if (!stored.empty())
            save_presets_for_class(CLASS, stored);
        const ClassMap classes{{CLASS, class_students()}};
        // The presets are loaded again instead of passing on stored, so the dialog works with
        // records that have been through the file.
        dialog.emplace(CLASS, class_students(), preselected, load_presets_for_class(CLASS), classes);
    }
    // Declared before dialog, so the base exists before the constructor body writes the class, and
    // the dialog is destroyed first while the base is still there.
    TempBase base;
    std::optional<ParticipantDialog> dialog;
};
} // namespace

class TestParticipantDialog : public QObject
{
    Q_OBJECT

private slots:
    void rows_follow_class_and_preselection()
    {
        // Declared outside both blocks so that the final problems() check covers the two dialogs.
        // The blocks end the first Fixture before the second one is built.
        ScriptedDialogs dialogs;
        {
            Fixture f;
            ParticipantDialog &d = *f.dialog;
            QCOMPARE(d.windowTitle(), QStringLiteral("Teilnehmer auswählen"));
            QCOMPARE(d.list->count(), 3);
            QCOMPARE(d.list->item(0)->text(), QStringLiteral("Ben"));
            QCOMPARE(d.list->item(2)->text(), QStringLiteral("Cem"));
            // Only the tick box changes; rows are never selected.
            QCOMPARE(d.list->item(0)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            // Everyone taking part shows as every box ticked.
            QCOMPARE(ticked_names(d), (QStringList{"Ben", "Anna", "Cem"}));
            QCOMPARE(d.get_selected_students(), class_students());
            QCOMPARE(combo_texts(d.preset_combo), QStringList{QStringLiteral("– Favorit wählen –")});

            d.btn_select_none->click();
            QVERIFY(d.get_selected_students().isEmpty());
            d.btn_select_all->click();
            QCOMPARE(d.get_selected_students(), class_students());
        }
        {
            // Chosen participants come back ticked, and the selection is read
            // in list order, not in the order they were passed in.
            Fixture f({}, StudentList{cem(), ben()});
            QCOMPARE(ticked_names(*f.dialog), (QStringList{QStringLiteral("Ben"), QStringLiteral("Cem")}));
            QCOMPARE(f.dialog->get_selected_students(), (StudentList{ben(), cem()}));
        }
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void apply_preset_matches_whole_records()
    {
        ScriptedDialogs dialogs;
        // Same name as anna() but without a gender. Together with ben_extra it shows that equal
        // names are not enough for a match.
        Student anna_no_gender(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
        auto ben_extra = *Student::from_json(
            ordered_json{{"firstname", "Ben"}, {"lastname", "Ahrens"}, {"gender", "m"}, {"note", "Förderkurs"}});
        // Of the four members of "Mix" just Cem equals a pupil of the class in full. "Mix" is
        // stored ahead of "Anna", so the chooser has the placeholder at 0, "Mix" at 1 and "Anna"
        // at 2; sorting by name would swap the two.
        Fixture f(
            {{QStringLiteral("Mix"), {cem(), anna_no_gender, ben_extra, dora()}}, {QStringLiteral("Anna"), {anna()}}});
        ParticipantDialog &d = *f.dialog;
        d.select_none();
        tick(d, QStringLiteral("Ben"));

        // The placeholder entry changes nothing.
        d.btn_apply_preset->click();
        QCOMPARE(ticked_names(d), QStringList{QStringLiteral("Ben")});

        // Ben's earlier tick goes; Anna with another gender, Ben with an extra
        // member and Dora, who left the class, are passed over.
        d.preset_combo->setCurrentIndex(1);
        d.btn_apply_preset->click();
        QCOMPARE(ticked_names(d), QStringList{QStringLiteral("Cem")});

        d.preset_combo->setCurrentIndex(2);
        d.btn_apply_preset->click();
        QCOMPARE(ticked_names(d), QStringList{QStringLiteral("Anna")});
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Qt Test calls the slot with the _data suffix first and then runs save_preset() once per row.
    // An answer of nullopt stands for a cancelled input box, unlike a text that is blank.
    void save_preset_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("tick_rows");
        QTest::addColumn<QStringList>("expected_names"); // stored presets afterwards, in order
        QTest::addColumn<QStringList>("expected_messages");

        const QStringList before{QStringLiteral("Erste"), QStringLiteral("Zweite"), QStringLiteral("Dritte")};
        QTest::newRow("input cancelled") << std::optional<QString>() << true << before << QStringList{};
        // Nothing is ticked here either, yet no message is expected: a blank name ends the save
        // before the selection is looked at.
        QTest::newRow("blank name") << std::optional<QString>(QStringLiteral("   ")) << false << before
                                    << QStringList{};
        QTest::newRow("nothing ticked") << std::optional<QString>(QStringLiteral("Neu")) << false << before
                                        << QStringList{QStringLiteral(
                                               "warning|Keine Auswahl|Es sind keine Schüler ausgewählt.")};
        QTest::newRow("new name trimmed, goes last")
            << std::optional<QString>(QStringLiteral("  Lesegruppe ")) << true
            << (before + QStringList{QStringLiteral("Lesegruppe")}) << QStringList{};
        QTest::newRow("existing name keeps its place")
            << std::optional<QString>(QStringLiteral("Zweite")) << true << before << QStringList{};
    }
    void save_preset()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, tick_rows);
        QFETCH(QStringList, expected_names);
        QFETCH(QStringList, expected_messages);

        ScriptedDialogs dialogs;
        const PresetMap stored{{QStringLiteral("Erste"), {ben()}},
                               {QStringLiteral("Zweite"), {anna()}},
                               {QStringLiteral("Dritte"), {cem()}}};
        Fixture f(stored);
        ParticipantDialog &d = *f.dialog;
        d.select_none();
        if (tick_rows) {
            tick(d, QStringLiteral("Ben"));
            tick(d, QStringLiteral("Cem"));
        }
        // Index 2 is "Zweite", behind the placeholder and "Erste". Starting away from 0 gives the
        // later check for a return to the placeholder something to detect.
        d.preset_combo->setCurrentIndex(2);
        dialogs.queue_text(answer);
        d.btn_save_preset->click();

        // The same single prompt is expected in every row, including the one with nothing ticked,
        // so the name is asked for before the selection is checked.
        QCOMPARE(dialogs.text_prompts, QStringList{QStringLiteral("Favorit speichern|Name des Favoriten:|")});
        QCOMPARE(dialogs.described(), expected_messages);

        const PresetMap on_disk = load_presets_for_class(CLASS);
        QCOMPARE(preset_names(on_disk), expected_names);
        QCOMPARE(preset_names(d.presets), expected_names);
        // True when the answer holds a name after trimming and rows were ticked. For "  Lesegruppe
        // " with ticks it is true; for "Neu" without ticks it is false.
        const bool stored_new = answer && !answer->trimmed().isEmpty() && tick_rows;
        // Checks the members of each stored preset. After saving as "Zweite", that entry must hold
        // Ben and Cem instead of Anna, while "Erste" and "Dritte" keep their stored pupils.
        // "Lesegruppe" has no earlier entry, but it is the written one, so the empty
        // expected_pupils is not used.
        for (const auto &[name, pupils] : on_disk) {
            const bool written = stored_new && name == answer->trimmed();
            StudentList expected_pupils;
            for (const auto &entry : stored) {
                if (entry.first == name)
                    expected_pupils = entry.second;
            }
            QCOMPARE(pupils, written ? (StudentList{ben(), cem()}) : expected_pupils);
        }
        // The chooser lists each preset once, in stored order; after a save
        // the placeholder is current again.
        QCOMPARE(combo_texts(d.preset_combo), QStringList{QStringLiteral("– Favorit wählen –")} + expected_names);
        if (stored_new)
            QCOMPARE(d.preset_combo->currentIndex(), 0);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void delete_preset_asks_with_no_as_default()
    {
        ScriptedDialogs dialogs;
        Fixture f({{QStringLiteral("Erste"), {ben()}}, {QStringLiteral("Zweite"), {anna()}}});
        ParticipantDialog &d = *f.dialog;
        // The raw bytes are kept so that answering No can be shown to leave the file identical,
        // not merely equal in its presets.
        const QByteArray file_before = read_bytes(get_class_file_path(CLASS));

        // Placeholder: no question at all.
        d.btn_delete_preset->click();
        QVERIFY(dialogs.messages.isEmpty());

        d.preset_combo->setCurrentIndex(1);
        dialogs.queue_button(QMessageBox::No);
        d.btn_delete_preset->click();
        QCOMPARE(dialogs.messages.size(), 1);
        // The local variable dialogs does not hide the namespace here, because a name in front of
        // :: is looked up among namespaces and types, not variables.
        const dialogs::Message &asked = dialogs.messages.first();
        QCOMPARE(ScriptedDialogs::describe(asked),
                 QStringLiteral("question|Favorit löschen|Soll der Favorit „Erste“ wirklich gelöscht werden?"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked.default_button, QMessageBox::No);
        QCOMPARE(asked.parent, &d);
        QCOMPARE(read_bytes(get_class_file_path(CLASS)), file_before);
        QCOMPARE(d.preset_combo->count(), 3);

        // Chosen afresh, so the second deletion does not depend on where the chooser stands after
        // the No.
        d.preset_combo->setCurrentIndex(1);
        dialogs.queue_button(QMessageBox::Yes);
        d.btn_delete_preset->click();
        QCOMPARE(preset_names(load_presets_for_class(CLASS)), QStringList{QStringLiteral("Zweite")});
        QCOMPARE(combo_texts(d.preset_combo),
                 (QStringList{QStringLiteral("– Favorit wählen –"), QStringLiteral("Zweite")}));
        QCOMPARE(d.preset_combo->currentIndex(), 0);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Saving or deleting that does not reach the class file is told with
    // the file's path and the reason; the file and the chooser stay as they were.
    void preset_not_written_is_reported_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("damage"); // what happens to the class file first
        QTest::addColumn<QString>("reason");
        const QString too_large = QStringLiteral("Die Datei wäre größer, als das System an dieser Stelle erlaubt.");
        QTest::newRow("save, size limit") << false << QString() << too_large;
        QTest::newRow("delete, size limit") << true << QString() << too_large;
        QTest::newRow("save, class file removed")
            << false << QStringLiteral("entfernt") << QStringLiteral("Die Klassendatei gibt es nicht mehr.");
        QTest::newRow("delete, class file no object")
            << true << QStringLiteral("[]")
            << QStringLiteral("Die Klassendatei konnte nicht gelesen werden: Die Datei enthält kein JSON-Objekt.");
    }
    // All four rows run under the size limit. The two with a damaged file still expect their own
    // reason, so the state of the class file is reported ahead of the failed write.
    void preset_not_written_is_reported()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        ScriptedDialogs dialogs;
        Fixture f({{QStringLiteral("Erste"), {ben()}}});
        ParticipantDialog &d = *f.dialog;
        const QString path = get_class_file_path(CLASS);
        // "entfernt" is a marker for removing the file; other non-empty text, such as "[]",
        // becomes its entire content.
        if (damage == QStringLiteral("entfernt"))
            QVERIFY(QFile::remove(path));
        else if (!damage.isEmpty())
            QVERIFY(write_bytes(path, damage.toUtf8()));
        // Read after the damage, since the damaged state is what must remain untouched.
        const QByteArray file_before = read_bytes(path);

        d.select_none(); // everybody starts ticked
        // Saving needs at least one tick, otherwise the dialog would stop at its "Keine Auswahl"
        // warning and never try to write.
        tick(d, QStringLiteral("Anna"));
        if (deleting) {
            d.preset_combo->setCurrentIndex(1);
            dialogs.queue_button(QMessageBox::Yes);
        } else {
            dialogs.queue_text(QStringLiteral("Chor"));
        }
        {
            // The inner block lifts the limit again before the checks below. The Fixture and the
            // damage come earlier because they write files themselves.
            FileSizeLimit limit(64);
            capture_stdout([&] { (deleting ? d.btn_delete_preset : d.btn_save_preset)->click(); });
        }
        const QString expected =
            deleting ? QStringLiteral("warning|Favorit nicht gelöscht|Der Favorit „Erste“ konnte nicht aus der "
                                      "Klassendatei gelöscht werden:\n%1\n\n%2")
                     : QStringLiteral("warning|Favorit nicht gespeichert|Der Favorit „Chor“ konnte nicht in der "
                                      "Klassendatei gespeichert werden:\n%1\n\n%2");
        // Deleting asks a question first, so the warning is the last message and not the sole one.
        // Passing both values to one arg() call replaces %1 and %2 in a single pass, so a percent
        // sign in the path is not taken for a placeholder.
        QCOMPARE(dialogs.described().last(), expected.arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(dialogs.messages.last().parent, &d);
        QCOMPARE(read_bytes(path), file_before);
        QCOMPARE(combo_texts(d.preset_combo),
                 (QStringList{QStringLiteral("– Favorit wählen –"), QStringLiteral("Erste")}));
        QCOMPARE(preset_names(d.presets), QStringList{QStringLiteral("Erste")});
        QCOMPARE(ticked_names(d), QStringList{QStringLiteral("Anna")});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A name starting with the dash looks like the placeholder: it can be
    // applied but not deleted.
    void dash_preset_applies_but_is_not_deleted()
    {
        ScriptedDialogs dialogs;
        Fixture f({{QStringLiteral("– alt"), {anna()}}});
        ParticipantDialog &d = *f.dialog;
        d.preset_combo->setCurrentIndex(1);
        d.btn_apply_preset->click();
        // Everyone was ticked when the dialog opened, so Anna alone shows that the preset was
        // really applied.
        QCOMPARE(ticked_names(d), QStringList{QStringLiteral("Anna")});
        d.btn_delete_preset->click();
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(preset_names(load_presets_for_class(CLASS)), QStringList{QStringLiteral("– alt")});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Enter confirms the ticks; it does not apply the chosen favourite.
    void enter_presses_uebernehmen_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
    }
    void enter_presses_uebernehmen()
    {
        QFETCH(int, key);
        ScriptedDialogs dialogs;
        Fixture f({{QStringLiteral("Leseecke"), {ben(), cem()}}});
        ParticipantDialog &d = *f.dialog;
        QVERIFY(d.btn_accept->isDefault());
        QVERIFY(!d.btn_apply_preset->isDefault());
        d.show();
        // The key press needs a window that is actually on screen, so wait for that before sending
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.btn_accept->isDefault()); // showing does not pick another button
        d.preset_combo->setCurrentIndex(1);
        d.select_none();
        tick(d, QStringLiteral("Anna"));
        // Sent where the teacher just chose the favourite; the chooser passes it on.
        QTest::keyClick(d.preset_combo, Qt::Key(key));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        // Applying "Leseecke" would have left Ben and Cem ticked. Anna alone therefore tells
        // confirming apart from applying.
        QCOMPARE(ticked_names(d), QStringList{QStringLiteral("Anna")});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

// Supplies main() with the application object that widgets need. Q_OBJECT is used in a .cpp file,
// so the generated .moc has to be included after the class.
QTEST_MAIN(TestParticipantDialog)
#include "test_participant_dialog.moc"
