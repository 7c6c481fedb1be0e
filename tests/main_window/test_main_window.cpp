/*
 * Runs the main window and its tabs, dialogs and help window on class and settings files in a
 * temporary base folder, a new one for each test. The files are written first, because a window
 * reads them while it is constructed. A restart is played by destroying one window and
 * constructing another on the same folder. Dialogs that block are handled by an action arranged
 * before the call that opens them, and the ScriptedDialogs record messages and give queued
 * answers. Checks then compare the widgets, the values in memory and the bytes on disk.
 */
#include "logic/file_manager.h"
#include "logic/settings_manager.h"
#include "main_window/help_window.h"
#include "main_window/main_window.h"
#include "main_window/settings_dialog.h"
#include "scripted_dialogs.h"
#include "tabs/dienste/tab_dienste.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/lists/tab_lists.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/participant_dialog.h"
#include "tabs/random/tab_random.h"
#include "tabs/seating/tab_seating.h"
#include "test_env.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Turns the update check off, so that starting a window in a test does not depend on a network.
MainWindowOptions offline()
{
    MainWindowOptions options;
    options.check_for_updates = false;
    return options;
}

// Each class gets the same two pupils, which is where the "2" in the expected "Schüler in dieser
// Klasse: 2" comes from.
void save_classes(const QStringList &names)
{
    for (const QString &name : names)
        save_class(name, {Student("Ida", "Berg"), Student("Tom", "Abel")}, nullptr);
}

QStringList entries(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Finds a button at any depth below the parent by its exact caption. The callers click the result
// directly, so a missing button ends the run with its caption instead of returning a null pointer.
QPushButton *button(const QWidget *parent, const QString &text)
{
    for (QPushButton *candidate : parent->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    qFatal("no button %s", qPrintable(text));
}

// Runs `action` on the next modal dialog once it is shown.
void on_next_modal(const std::function<void(QWidget *)> &action)
{
    // The timer fires as soon as an event loop runs, which is the dialog's own loop once it has
    // opened. It therefore has to be set before the blocking call, with no event loop running in
    // between; otherwise it fires without a modal widget, does nothing, and the dialog stays open.
    // The action is copied, as this function has long returned by then.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal)
            action(modal);
    });
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Neither classes nor settings exist, and the window is neither shown nor closed, so
    // everything checked here is what construction alone sets up.
    void first_start()
    {
        TempBase base;
        MainWindow window(QStringLiteral("1.7.0"), offline());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tafelmond – Zufallsgenerator – Version 1.7.0"));
        QCOMPARE(window.title_label->text(), window.windowTitle());
        QCOMPARE(window.size(), QSize(900, 650));
        QStringList captions;
        for (int i = 0; i < window.tabs->count(); ++i)
            captions << window.tabs->tabText(i);
        QCOMPARE(captions, (QStringList{"Zufallsauswahl", "Gruppen bilden", "Sitzplan", "Klassendienste"}));
        QCOMPARE(window.tabs->currentIndex(), 0);
        QStringList buttons;
        for (QPushButton *b : {window.btn_lists, window.btn_settings, window.btn_help, window.btn_about})
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"Listen verwalten", "Einstellungen", "Hilfe", "Über…"}));
        // Hints of the tool tabs without classes.
        const QString hint = QStringLiteral(
            "Keine gespeicherten Klassen gefunden.\nBitte zuerst unter 'Listen verwalten' eine Klasse anlegen.");
        QCOMPARE(window.tab_random->info_label->text(), hint);
        QCOMPARE(window.tab_groups->info_label->text(), hint);
        QCOMPARE(window.tab_dienste->info_label->text(), hint);
        // The seating tab tells the lack of classes in its combo box, which it also disables,
        // while the other three tabs use their info label.
        QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("Keine Klassen gefunden"));
        QVERIFY(!window.tab_seating->class_combo->isEnabled());
        // Starting the program must not create a settings file by itself.
        QVERIFY(!QFileInfo::exists(settings_file()));
    }

    // The tabs get different choices, 5b, 6c and 5b, and the seating tab none, so that a mix-up of
    // the stored keys would show after the restart.
    void state_survives_a_restart()
    {
        TempBase base;
        save_classes({"5a", "5b", "6c"});
        {
            MainWindow window(QStringLiteral("1.7.0"), offline());
            QCOMPARE(window.tab_random->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 2"));
            window.tab_random->class_combo->setCurrentIndex(1);
            window.tab_groups->class_combo->setCurrentIndex(2);
            window.tab_dienste->class_combo->setCurrentIndex(1);
            window.tabs->setCurrentIndex(3);
            // The tab index is stored at the moment of the change. The classes and the geometry
            // are looked at only after the window has been closed.
            QCOMPARE(get_setting("last_tab_index"), ordered_json(3));
            window.setGeometry(40, 50, 1000, 700);
            window.close();
        }
        const ordered_json geometry = get_setting("window_geometry");
        // Compared as text, so the order of the members is checked along with their values.
        QCOMPARE(geometry.dump(), std::string(R"({"x":40,"y":50,"w":1000,"h":700,"maximized":false})"));
        QCOMPARE(setting_text("last_class_random"), QStringLiteral("5b"));
        QCOMPARE(setting_text("last_class_seating"), QString()); // editor never opened
        // Shows that the stored value really is a text, here an empty one, and not a value of
        // another kind.
        QVERIFY(get_setting("last_class_seating").is_string());

        set_base_dir(base.path()); // a new start reads the file again
        MainWindow window(QStringLiteral("1.7.0"), offline());
        QCOMPARE(window.tabs->currentIndex(), 3);
        QCOMPARE(window.geometry(), QRect(40, 50, 1000, 700));
        QCOMPARE(window.tab_random->current_class, std::optional<QString>("5b"));
        QCOMPARE(window.tab_groups->current_class, std::optional<QString>("6c"));
        QCOMPARE(window.tab_dienste->current_class, std::optional<QString>("5b"));
        QCOMPARE(window.tab_random->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 2"));
        // The stored text was empty, so the seating tab falls back to the first class.
        QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("5a"));
    }

    // An invalid QRect() stands for "no usable geometry stored"; the test then expects the default
    // size.
    void remembered_values_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("random_class");
        QTest::addColumn<QRect>("geometry");
        // Two kinds of tolerance in one row: "  6c " is trimmed to 6c, and the text "2" is taken
        // as the number 2.
        QTest::newRow("blanks around the class name")
            << QByteArray(R"({"last_class_random": "  6c ", "last_tab_index": "2"})") << 2 << "6c" << QRect();
        QTest::newRow("other letter case is not found")
            << QByteArray(R"({"last_class_random": "6C"})") << 0 << "5a" << QRect();
        // The four tabs have the indexes 0 to 3, so 4 is just past the end and gives tab 0. The
        // unknown class gives the first one, 5a.
        QTest::newRow("class that no longer exists")
            << QByteArray(R"({"last_class_random": "9x", "last_tab_index": 4})") << 0 << "5a" << QRect();
        // The other end of the range: -1 gives tab 0 as well. A class stored as a number is not
        // turned into a text.
        QTest::newRow("tab -1, class not text")
            << QByteArray(R"({"last_tab_index": -1, "last_class_random": 5})") << 0 << "5a" << QRect();
        QTest::newRow("tab not a number") << QByteArray(R"({"last_tab_index": "zwei"})") << 0 << "5a" << QRect();
        // Missing members get defaults one by one: x and y become 0, the height stays 650, and
        // only the width is taken from the file.
        QTest::newRow("width only") << QByteArray(R"({"window_geometry": {"w": 1000}})") << 0 << "5a"
                                    << QRect(0, 0, 1000, 650);
        // One member of the wrong kind discards the whole rectangle. Although 800 × 600 is
        // readable, the window opens with 900 × 650; a missing member, as in the row above, does
        // not have this effect.
        QTest::newRow("geometry with a bad member")
            << QByteArray(R"({"window_geometry": {"x": 5, "y": "oben", "w": 800, "h": 600}})") << 0 << "5a" << QRect();
        QTest::newRow("geometry not a map")
            << QByteArray(R"({"window_geometry": [1, 2, 3, 4]})") << 0 << "5a" << QRect();
    }
    void remembered_values()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, tab);
        QFETCH(QString, random_class);
        QFETCH(QRect, geometry);
        TempBase base;
        save_classes({"5a", "6c"});
        // Written as raw bytes, since the rows need values the program would not store itself.
        write_bytes(settings_file(), settings);
        MainWindow window(QStringLiteral("1.7.0"), offline());
        QCOMPARE(window.tabs->currentIndex(), tab);
        QCOMPARE(window.tab_random->current_class, std::optional<QString>(random_class));
        QCOMPARE(window.tab_random->class_combo->currentText(), random_class);
        // Without a stored rectangle only the size is fixed, so the position is not compared.
        if (geometry.isValid())
            QCOMPARE(window.geometry(), geometry);
        else
            QCOMPARE(window.size(), QSize(900, 650));
    }

    // Closing stores a value for each of the four tabs even when there is no class to remember:
    // the keys then hold an empty text.
    void tab_without_classes_stores_empty_text()
    {
        TempBase base;
        {
            MainWindow window(QStringLiteral("1.7.0"), offline());
            window.close();
        }
        for (const char *key : {"last_class_random", "last_class_groups", "last_class_seating", "last_class_dienste"})
            QCOMPARE(get_setting(key), ordered_json(""));
    }

    // Two stored names, "full" and "lastname_firstname_gender", lead to entry 0. Anything unknown,
    // and a missing file, leads to entry 2, the first name with an initial where needed.
    void settings_dialog_mode_mapping_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("entry");
        QTest::newRow("no file") << QByteArray() << 2;
        QTest::newRow("full") << QByteArray(R"({"name_display_mode": "full"})") << 0;
        QTest::newRow("lastname_firstname_gender")
            << QByteArray(R"({"name_display_mode": "lastname_firstname_gender"})") << 0;
        QTest::newRow("last_first") << QByteArray(R"({"name_display_mode": "last_first"})") << 1;
        QTest::newRow("unknown") << QByteArray(R"({"name_display_mode": "fancy"})") << 2;
    }
    void settings_dialog_mode_mapping()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, entry);
        TempBase base;
        // Empty bytes stand for "no file": none is written then, which is a different case from an
        // empty file.
        if (!settings.isEmpty())
            write_bytes(settings_file(), settings);
        SettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(dialog.mode_combo->count(), 3);
        QCOMPARE(dialog.mode_combo->currentIndex(), entry);
    }

    void settings_dialog_stores_on_ok_only()
    {
        TempBase base;
        {
            SettingsDialog dialog;
            dialog.teacher_edit->setText(QStringLiteral("Frau Özkan"));
            // The edited name has to be dropped with the dialog, so no settings file may appear.
            dialog.reject();
        }
        QVERIFY(!QFileInfo::exists(settings_file()));

        SettingsDialog dialog;
        QCOMPARE(dialog.mode_combo->itemText(2), QStringLiteral("Vorname (ggf. mit Anfangsbuchstabe)"));
        QCOMPARE(dialog.teacher_edit->placeholderText(), QStringLiteral("z.B. Herr Mustermann"));
        QCOMPARE(dialog.school_edit->placeholderText(), QStringLiteral("z.B. Grundschule Musterhausen"));
        // Both fields are trimmed when stored: blanks alone become an empty text, and "
        // Grundschule Süd " loses its blanks at both ends.
        dialog.teacher_edit->setText(QStringLiteral("   "));
        dialog.school_edit->setText(QStringLiteral("  Grundschule Süd "));
        // Clicks the real button and does not call accept(), so the connection from the button box
        // to the saving is tested too.
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Fixes the file byte by byte: the order of the keys, an indent of two blanks, the umlaut
        // as UTF-8 and no line break at the end. The empty teacher's name is written as well, not
        // left out.
        QCOMPARE(read_bytes(settings_file()), QByteArray("{\n"
                                                         "  \"name_display_mode\": \"firstname_with_initial\",\n"
                                                         "  \"teacher_name\": \"\",\n"
                                                         "  \"school_name\": \"Grundschule Süd\"\n"
                                                         "}"));
    }

    void open_settings_confirms_after_ok()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        MainWindow window(QStringLiteral("1.7.0"), offline());
        // Arranged before open_settings(), because that call returns only after the dialog has
        // been closed.
        on_next_modal([](QWidget *modal) {
            auto *dialog = qobject_cast<SettingsDialog *>(modal);
            QVERIFY(dialog);
            dialog->mode_combo->setCurrentIndex(0);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        window.open_settings();
        QCOMPARE(dialogs.described(),
                 QStringList{"information|Einstellungen gespeichert|Die Einstellungen wurden gespeichert.\n"
                             "Sie wirken sich auf alle Namensanzeigen und PDF-Exporte aus."});
        QCOMPARE(dialogs.messages[0].parent, &window);
        QCOMPARE(setting_text("name_display_mode"), QStringLiteral("lastname_firstname_gender"));

        on_next_modal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        window.open_settings();
        // After a cancelled dialog no second confirmation may follow, so the count stays at the
        // one message from above.
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A failed write is told in place of the confirmation; the values are
    // used all the same until the program ends.
    void settings_not_saved_are_reported_data()
    {
        QTest::addColumn<bool>("data_is_a_file");
        QTest::addColumn<QString>("reason"); // %1: the data folder
        // Two ways for a write to fail: the file would grow past a limit, or the folder for it
        // cannot be created.
        QTest::newRow("file size limit") << false
                                         << QStringLiteral("Die Datei wäre größer, als das System an dieser Stelle "
                                                           "erlaubt.");
        // The path appears twice in this message; a single arg() call replaces both places marked
        // %1.
        QTest::newRow("data folder cannot be made")
            << true << QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden: „%1“ ist eine Datei, kein Ordner.");
    }
    void settings_not_saved_are_reported()
    {
        QFETCH(bool, data_is_a_file);
        QFETCH(QString, reason);
        TempBase base;
        // A file put where the data folder belongs makes creating that folder fail. In the other
        // row a setting is saved first, so that there is an older file which has to survive the
        // failed write.
        if (data_is_a_file)
            QVERIFY(write_bytes(data_dir(), "kein Ordner"));
        else
            set_setting("teacher_name", "Frau Alt");
        const QByteArray before = read_bytes(settings_file());
        ScriptedDialogs dialogs;
        MainWindow window(QStringLiteral("1.7.0"), offline());
        // Kept only to compare its address with the message's parent later. It must not be used to
        // reach the dialog once open_settings() has returned.
        QWidget *settings_dialog = nullptr;
        on_next_modal([&](QWidget *modal) {
            auto *dialog = qobject_cast<SettingsDialog *>(modal);
            QVERIFY(dialog);
            settings_dialog = dialog;
            dialog->teacher_edit->setText(QStringLiteral("Herr Neu"));
            dialog->mode_combo->setCurrentIndex(1);
            // The limit holds until the end of this action, so it covers the click on OK and
            // nothing before it. The settings are longer than 16 bytes, so writing them fails.
            FileSizeLimit limit(16);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        window.open_settings();
        QCOMPARE(dialogs.described(), QStringList{QStringLiteral("warning|Einstellungen nicht gespeichert|Die "
                                                                 "Einstellungen konnten nicht gespeichert werden:\n") +
                                                  reason.arg(QDir::toNativeSeparators(data_dir()))});
        // The warning belongs to the settings dialog, whereas the confirmation after a successful
        // save belongs to the main window.
        QCOMPARE(dialogs.messages[0].parent, settings_dialog);
        // A failed write must leave the former file untouched, down to the last byte.
        QCOMPARE(read_bytes(settings_file()), before);
        QCOMPARE(setting_text("teacher_name"), QStringLiteral("Herr Neu"));
        QCOMPARE(setting_text("name_display_mode"), QStringLiteral("lastname_firstname"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void lists_window_is_built_fresh_and_modal()
    {
        TempBase base;
        MainWindow window(QStringLiteral("1.7.0"), offline());
        QString title;
        QSize size;
        // Title and size are taken while the dialog is open and compared after it has closed, when
        // a failing check can end the test itself and not just this action.
        on_next_modal([&](QWidget *modal) {
            title = modal->windowTitle();
            size = modal->size();
            qobject_cast<QDialog *>(modal)->reject();
        });
        window.open_lists_window();
        QCOMPARE(title, QStringLiteral("Klassenlisten verwalten"));
        QCOMPARE(size, QSize(700, 600));
    }

    // Closed maximised: the normal rectangle and the state are stored, and
    // the next start opens maximised with "restore" going back to it.
    void maximised_window_round_trip()
    {
        TempBase base;
        {
            MainWindow window(QStringLiteral("1.7.0"), offline());
            // Wider than the window's least width, so Qt keeps it as given.
            window.setGeometry(40, 50, 1200, 700);
            window.showMaximized();
            // The maximised state is settled with the window system, so the window really has to
            // be shown before it is checked and closed.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.isMaximized());
            window.close();
        }
        // The stored numbers are the normal rectangle, not the one that fills the screen.
        // Otherwise "restore" would have nothing smaller to go back to after the next start.
        QCOMPARE(QString::fromStdString(get_setting("window_geometry").dump()),
                 QStringLiteral(R"({"x":40,"y":50,"w":1200,"h":700,"maximized":true})"));

        set_base_dir(base.path());
        MainWindow window(QStringLiteral("1.7.0"), offline());
        // Checked before show(): the state and the normal rectangle are already set during
        // construction.
        QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(window.normalGeometry(), QRect(40, 50, 1200, 700));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        window.showNormal();
        // The window system may apply the change a little later, so this comparison is repeated
        // until it holds or the time runs out.
        QTRY_COMPARE(window.geometry(), QRect(40, 50, 1200, 700));
    }

    // The four members alone still place the window; a "maximized" that is
    // not true leaves it normal.
    void maximised_member_is_optional_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("absent") << QByteArray(R"({"window_geometry": {"x": 5, "y": 6, "w": 700, "h": 500}})") << false;
        QTest::newRow("false")
            << QByteArray(R"({"window_geometry": {"x": 5, "y": 6, "w": 700, "h": 500, "maximized": false}})") << false;
        // Only a real true counts; a text such as "ja" is ignored without spoiling the four other
        // members.
        QTest::newRow("not a boolean")
            << QByteArray(R"({"window_geometry": {"x": 5, "y": 6, "w": 700, "h": 500, "maximized": "ja"}})") << false;
        QTest::newRow("true") << QByteArray(
                                     R"({"window_geometry": {"x": 5, "y": 6, "w": 700, "h": 500, "maximized": true}})")
                              << true;
    }
    void maximised_member_is_optional()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, maximized);
        TempBase base;
        write_bytes(settings_file(), settings);
        MainWindow window(QStringLiteral("1.7.0"), offline());
        QCOMPARE(window.windowState().testFlag(Qt::WindowMaximized), maximized);
        // A maximised window keeps the stored rectangle as its normal geometry, so the comparison
        // depends on the state.
        QCOMPARE(maximized ? window.normalGeometry() : window.geometry(), QRect(5, 6, 700, 500));
    }

    // After a save in "Listen verwalten" every tab knows the new classes and
    // keeps its chosen class; a tab whose class is unchanged keeps its work,
    // one whose class changed resets it as on a class change.
    void lists_window_save_refreshes_the_tabs()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        const Student ida("Ida", "Berg"), tom("Tom", "Abel"), eva("Eva", "Kraus");
        // The order in the class counts: Tom is item 0 and Eva item 2 in the participant dialog,
        // which is why these two are expected as the allowed pupils further down.
        QVERIFY(save_class("5a", {tom, ida, eva}, nullptr));
        QVERIFY(save_class("6c", {ida}, nullptr));
        QVERIFY(save_class("8e", {tom}, nullptr));
        MainWindow window(QStringLiteral("1.7.0"), offline());

        // A running draw without repetition over two chosen participants.
        TabRandom *random = window.tab_random;
        // Replaces the animation by nothing, so that draw_student() goes straight on to its
        // result.
        random->animation_runner = [](DrawAnimationDialog &) {};
        // Acts in place of the user and returns the dialog's result itself, so the participant
        // dialog is never run as a blocking one.
        random->participant_dialog_runner = [](ParticipantDialog &dialog) {
            dialog.select_none();
            dialog.list->item(0)->setCheckState(Qt::Checked);
            dialog.list->item(2)->setCheckState(Qt::Checked);
            return int(QDialog::Accepted);
        };
        random->open_participant_dialog();
        random->checkbox_no_repeat->setChecked(true);
        random->draw_student();
        // Which of the two is drawn is left to chance. The test therefore keeps whoever remains
        // and whoever was drawn, and compares with them later.
        const StudentList remaining = random->remaining_students;
        QCOMPARE(remaining.size(), 1);
        const QString drawn = random->history_list->item(0)->text();
        window.tab_groups->class_combo->setCurrentIndex(1);  // 6c, changed below
        window.tab_dienste->class_combo->setCurrentIndex(2); // 8e, unchanged
        window.tab_seating->class_combo->setCurrentIndex(2); // 8e, unchanged
        // Drops what was recorded up to here, so that the messages compared below come from the
        // lists window alone.
        dialogs.clear();

        // Saves twice in one visit: 7d is new and is stored without a question, while 6c exists
        // and needs the queued answer "Yes".
        on_next_modal([&](QWidget *modal) {
            auto *lists = modal->findChild<TabLists *>();
            QVERIFY(lists);
            lists->class_name_input->setText(QStringLiteral("7d"));
            lists->students = {eva};
            lists->save_class_clicked();
            lists->class_name_input->setText(QStringLiteral("6c"));
            lists->students = {ida, tom};
            dialogs.queue_button(QMessageBox::Yes); // replace the saved 6c
            lists->save_class_clicked();
            // The window is closed by reject(), and the tabs have to be refreshed all the same:
            // what counts is that something was saved, not the dialog's result.
            qobject_cast<QDialog *>(modal)->reject();
        });
        window.open_lists_window();
        QCOMPARE(dialogs.described(),
                 (QStringList{"information|Gespeichert|Klasse '7d' wurde gespeichert.",
                              "question|Klasse ersetzen?|Die Klasse '6c' gibt es schon (1 Kind). Ersetzen?",
                              "information|Gespeichert|Klasse '6c' wurde gespeichert."}));

        // The new 7d comes before 8e and moves it from index 2 to 3. A tab that kept its index and
        // not its class name would now stand on the wrong class, so the checks below go by name.
        const QStringList all{"5a", "6c", "7d", "8e"};
        for (TabContract *tab :
             QList<TabContract *>{random, window.tab_groups, window.tab_seating, window.tab_dienste}) {
            QStringList entries;
            for (int i = 0; i < tab->class_combo->count(); ++i)
                entries << tab->class_combo->itemText(i);
            QCOMPARE(entries, all);
            // The combo box alone would not show it: each tab must also hold the new pupils of 6c.
            QCOMPARE(tab->classes.value("6c"), (StudentList{ida, tom}));
        }
        // Unchanged class: everything stays, and the cycle goes on.
        QCOMPARE(random->current_class, std::optional<QString>("5a"));
        QCOMPARE(random->class_combo->currentText(), QStringLiteral("5a"));
        QCOMPARE(random->allowed_students, std::optional<StudentList>(StudentList{tom, eva}));
        QCOMPARE(random->remaining_students, remaining);
        QCOMPARE(random->history_list->count(), 1);
        QCOMPARE(random->last_label->text(), QStringLiteral("Ausgewählt: ") + drawn);
        QCOMPARE(random->counter_label->text(), QStringLiteral("Heute gezogen: 1 Kind"));
        QCOMPARE(random->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 3 (2 ausgewählt)"));
        // Goes on with the cycle from before the save: one of the two pupils is left, so the
        // second draw has to give the other one. A cycle begun afresh could give the same child
        // again.
        random->draw_student();
        QCOMPARE(random->history_list->count(), 2);
        QVERIFY(random->history_list->item(1)->text() != drawn);
        QCOMPARE(window.tab_dienste->current_class, std::optional<QString>("8e"));
        QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("8e"));
        // Changed class: still chosen, with its new pupils.
        QCOMPARE(window.tab_groups->current_class, std::optional<QString>("6c"));
        QCOMPARE(window.tab_groups->class_combo->currentText(), QStringLiteral("6c"));
        // The class had one pupil before the save and has two now, so the label shows that the new
        // list has arrived.
        QCOMPARE(window.tab_groups->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 2"));

        // The seating and duties tabs keep a class whose pupils changed, too.
        window.tab_seating->class_combo->setCurrentIndex(1);  // 6c
        window.tab_dienste->class_combo->setCurrentIndex(1); // 6c
        // Cuts 6c down from two pupils to one while both tabs have it chosen; they have to stay on
        // it and take over the shorter list.
        on_next_modal([&](QWidget *modal) {
            auto *lists = modal->findChild<TabLists *>();
            lists->class_name_input->setText(QStringLiteral("6c"));
            lists->students = {ida};
            dialogs.queue_button(QMessageBox::Yes); // "Ersetzen?"
            lists->save_class_clicked();
            qobject_cast<QDialog *>(modal)->reject();
        });
        window.open_lists_window();
        QCOMPARE(window.tab_seating->class_combo->currentText(), QStringLiteral("6c"));
        QCOMPARE(window.tab_seating->classes.value("6c"), StudentList{ida});
        QCOMPARE(window.tab_dienste->current_class, std::optional<QString>("6c"));
        QCOMPARE(window.tab_dienste->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 1"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The first class of a new user reaches the tabs; closing the window
    // without saving refreshes nothing.
    void lists_window_first_class_and_closing_without_save()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        MainWindow window(QStringLiteral("1.7.0"), offline());
        on_next_modal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        // Puts a class on disk without the window's knowledge. The tabs stay empty after closing,
        // which shows that they did not read the folder again.
        QVERIFY(save_class("3b", {Student("Ida", "Berg")}, nullptr)); // written elsewhere
        window.open_lists_window();
        QCOMPARE(window.tab_random->class_combo->count(), 0);
        QCOMPARE(window.tab_random->info_label->text(), QString::fromUtf8(NO_CLASSES_HINT));

        on_next_modal([](QWidget *modal) {
            auto *lists = modal->findChild<TabLists *>();
            lists->class_name_input->setText(QStringLiteral("4a"));
            lists->students = {Student("Tom", "Abel"), Student("Eva", "Kraus")};
            lists->save_class_clicked();
            qobject_cast<QDialog *>(modal)->reject();
        });
        window.open_lists_window();
        for (ClassTab *tab : QList<ClassTab *>{window.tab_random, window.tab_groups, window.tab_dienste}) {
            // The save of 4a makes the tabs read everything, so the 3b written earlier turns up as
            // well. It comes first and is chosen; its single pupil, against two in 4a, gives the
            // "1" in the label.
            QCOMPARE(tab->current_class, std::optional<QString>("3b"));
            QCOMPARE(tab->class_combo->count(), 2);
            QCOMPARE(tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 1"));
        }
        // The seating tab's combo box was disabled while there were no classes and has to be
        // usable again.
        QVERIFY(window.tab_seating->class_combo->isEnabled());
        QCOMPARE(window.tab_seating->class_combo->count(), 2);
        QCOMPARE(dialogs.described(), QStringList{"information|Gespeichert|Klasse '4a' wurde gespeichert."});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Hilfe" shows the help window, the same one each time; "Über…" names
    // the program, its version and both addresses as links.
    void help_and_about()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        MainWindow window(QStringLiteral("1.7.0"), offline());
        // The help window is made on first use, so the pointer is still null after the start.
        QVERIFY(!window.help_window);
        window.btn_help->click();
        QVERIFY(window.help_window);
        QVERIFY(window.help_window->isVisible());
        QVERIFY(window.help_window->isWindow());
        // Closing only hides the help window. The pointer stays valid, and open_help() has to show
        // the same object again.
        HelpWindow *first = window.help_window;
        window.help_window->close();
        window.open_help();
        QCOMPARE(window.help_window, first);
        QVERIFY(first->isVisible());
        // Closing the main window closes the help window with it.
        window.show();
        window.close();
        QVERIFY(!first->isVisible());
        // Nothing is handed to the desktop any more.
        QVERIFY(dialogs.opened_urls.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());

        window.show_about();
        QCOMPARE(dialogs.messages.size(), 1);
        // The local variable is also called "dialogs", but before "::" C++ looks up only
        // namespaces, types and templates, so this still means the namespace.
        const dialogs::Message &about = dialogs.messages[0];
        QCOMPARE(about.parent, &window);
        QCOMPARE(about.title, QStringLiteral("Über Tafelmond – Zufallsgenerator"));
        QVERIFY(about.text.startsWith(QStringLiteral("Tafelmond – Zufallsgenerator\nVersion 1.7.0\n")));
        QVERIFY(about.text.contains(QString::fromUtf8(WEBSITE_URL)));
        QVERIFY(about.text.contains(QString::fromUtf8(FEEDBACK_EMAIL)));
        // Both addresses are links, the e-mail one as a new message.
        QCOMPARE(about.links, (QList<QUrl>{QUrl(QString::fromUtf8(WEBSITE_URL)),
                                           QUrl(QStringLiteral("mailto:") + QString::fromUtf8(FEEDBACK_EMAIL))}));
        // The link's target carries "mailto:", while the text the user sees is the address alone.
        QVERIFY(dialogs::message_html(about).contains(
            QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(QString::fromUtf8(FEEDBACK_EMAIL))));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A 1024 × 768 projector: the window fits and every duty button shows whole.
    void fits_a_small_screen()
    {
        TempBase base;
        save_classes({"7b"});
        MainWindow window(QStringLiteral("1.7.0"), offline());
        // The duties tab is looked at with a class chosen, the state in which it is used.
        window.tab_dienste->class_combo->setCurrentText(QStringLiteral("7b"));
        QVERIFY(window.tab_dienste->current_class);
        // The least width must not exceed 900, the width a window has at its first start, which
        // also leaves room on a screen of 1024.
        QVERIFY2(window.minimumSizeHint().width() <= 900,
                 qPrintable(QString::number(window.minimumSizeHint().width())));

        // Only the current tab of a shown window is laid out and visible, so the change of tab and
        // show() have to come before the buttons are measured.
        window.tabs->setCurrentWidget(window.tab_dienste);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // If the contents needed more room, the window would have grown beyond the size asked for.
        QCOMPARE(window.size(), QSize(1000, 700));
        const QRect inside = window.tab_dienste->rect();
        // Counted so that the loop cannot pass by finding no button at all.
        int checked = 0;
        for (QAbstractButton *button : window.tab_dienste->findChildren<QAbstractButton *>()) {
            if (button->parentWidget() != window.tab_dienste)
                continue; // cells of the table scroll
            ++checked;
            // A button's position is relative to its parent, so it is converted to the tab's
            // coordinates before it is compared with the tab's area.
            const QRect shown(button->mapTo(window.tab_dienste, QPoint(0, 0)), button->size());
            QVERIFY2(button->isVisible() && inside.contains(shown), qPrintable(button->text()));
            // Lying inside the tab is not enough: a button squeezed below its least width would
            // show its caption cut off.
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->text()));
        }
        QCOMPARE(checked, 9); // "Klassen neu laden", "Abwesend …" and the seven below the table
    }

    // By code point "A" is 65, "b" 98 and "Ä" 196, so "Ä" comes last; a sort by German rules would
    // put it next to "A".
    void seating_tab_sorts_by_code_point_and_reads_other_keys()
    {
        TempBase base;
        save_classes({"b", "A"});
        write_bytes(classes_dir() + QStringLiteral("/x.json"), R"({"klasse": "Ä", "schueler": [{"firstname": "Jo"}]})");
        // A record with neither a name nor pupils gets no entry: three names are expected from
        // four files.
        write_bytes(classes_dir() + QStringLiteral("/y.json"), R"({"students": []})");
        TabSeating tab;
        QStringList names;
        for (int i = 0; i < tab.class_combo->count(); ++i)
            names << tab.class_combo->itemText(i);
        QCOMPARE(names, (QStringList{"A", "b", "Ä"}));
        QCOMPARE(tab.classes.value(QStringLiteral("Ä")).size(), 1);
        QVERIFY(tab.class_combo->isEnabled());
        // On its own, the seating tab fills its list but has no current class yet, although the
        // combo box already shows an entry.
        QVERIFY(!tab.current_class);
    }

    void every_tab_gets_the_classes_read_at_start()
    {
        TempBase base;
        // The file order differs from the name order, and one record names
        // its class only the way the seating tab reads it.
        write_bytes(classes_dir() + QStringLiteral("/a.json"),
                    R"({"class_name": "7b", "students": [{"firstname": "Ida", "lastname": "Berg"}]})");
        write_bytes(classes_dir() + QStringLiteral("/b.json"),
                    R"({"class_name": "5a", "students": [{"firstname": "Tom"}, {"firstname": "Eva"}]})");
        write_bytes(classes_dir() + QStringLiteral("/c.json"),
                    R"({"klasse": "3c", "schueler": [{"firstname": "Jo"}]})");
        MainWindow window(QStringLiteral("1.7.0"), offline());
        const QList<ClassTab *> class_tabs = {window.tab_random, window.tab_groups, window.tab_dienste};
        for (ClassTab *tab : class_tabs) {
            // These tabs keep the order of the files, so 7b stands before 5a. The record with
            // "klasse" is unknown to them: it appears as "Unbenannt", without pupils.
            QCOMPARE(entries(tab->class_combo), (QStringList{"7b", "5a", "Unbenannt"}));
            QCOMPARE(tab->classes.value(QStringLiteral("5a")).size(), 2);
            QCOMPARE(tab->classes.value(QStringLiteral("Unbenannt")).size(), 0);
            QCOMPARE(tab->current_class, std::optional<QString>("7b"));
            QCOMPARE(tab->info_label->text(), QStringLiteral("Schüler in dieser Klasse: 1"));
        }
        // From the same files the seating tab reads the name 3c and its pupil, and it sorts by
        // name and not by file.
        QCOMPARE(entries(window.tab_seating->class_combo), (QStringList{"3c", "5a", "7b"}));
        QCOMPARE(window.tab_seating->classes.value(QStringLiteral("3c")).value(0).firstname(), QStringLiteral("Jo"));
        QVERIFY(window.tab_seating->classes.value(QStringLiteral("5a")) == window.tab_random->classes.value("5a"));

        // A reload reads the files afresh, for that tab alone.
        QVERIFY(save_class(QStringLiteral("4d"), {Student("Uli", "Roth")}, nullptr));
        // The file of the new class sorts before a.json, so 4d stands first in this tab, while the
        // tabs that were not reloaded still lack it.
        button(window.tab_groups, QStringLiteral("Klassen neu laden"))->click();
        QCOMPARE(entries(window.tab_groups->class_combo), (QStringList{"4d", "7b", "5a", "Unbenannt"}));
        QCOMPARE(entries(window.tab_random->class_combo), (QStringList{"7b", "5a", "Unbenannt"}));
        QVERIFY(!window.tab_random->classes.contains(QStringLiteral("4d")));
        button(window.tab_seating, QStringLiteral("Aktualisieren"))->click();
        // Here 4d is sorted in by name, between 3c and 5a. The duties tab, checked next, still has
        // its list from the start.
        QCOMPARE(entries(window.tab_seating->class_combo), (QStringList{"3c", "4d", "5a", "7b"}));
        QCOMPARE(entries(window.tab_dienste->class_combo), (QStringList{"7b", "5a", "Unbenannt"}));
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
