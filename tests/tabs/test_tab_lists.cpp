/*
 * Drives the lists tab through its own widgets and slots and checks what the user would see and
 * what lands on disk. Test files are written below a temporary base, answers for the coming
 * dialogs are queued, and then an import, save or load is triggered. Afterwards the recorded
 * dialogs, the widgets, the pupils held by the tab and the class files are compared with fixed
 * expectations. Order matters: the base has to exist before the tab, because the tab reads the
 * saved classes when it is constructed, and answers have to be queued before the call that asks
 * for them.
 */
#include "logic/file_manager.h"
#include "scripted_dialogs.h"
#include "tabs/lists/tab_lists.h"
#include "test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Returns the item texts from top to bottom, so a comparison with it checks the sort order as well
// as the names.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What German Excel writes for a school: Windows-1252, class column first.
QByteArray school_export()
{
    // The bytes are not valid UTF-8: 0xd6 would open a two-byte sequence, but a plain "z" follows.
    // A hex escape swallows every hex digit after it, so a letter from a to f directly behind one
    // would change the byte; here the next characters are z, r, l, n and a semicolon. The rows
    // give two pupils in 5a, one in 5b, one in 7/8 and one without a class, and the counts
    // expected in the tests depend on that.
    return "Klasse;Nachname;Vorname;Geschlecht;Geburtsdatum\r\n"
           "5a;\xd6zt\xfcrk;Zeynep;weiblich;09.03.2014\r\n"
           "5b;M\xfcller;J\xf6rg;m\xe4nnlich;01.02.2014\r\n"
           "5a;Adler;Tom;m\xe4nnlich;12.12.2013\r\n"
           "7/8;Gro\xdf;Eva;weiblich;03.04.2012\r\n"
           ";Ohne;Klasse;m;\r\n";
}

// Takes raw bytes, so each test decides the encoding itself. The name matters too: it comes back
// in the messages and in the info label.
QString csv(const TempBase &base, const QString &name, const QByteArray &content)
{
    const QString path = base.path() + u'/' + name;
    write_bytes(path, content);
    return path;
}
} // namespace

// Qt Test runs each private slot as one test, and a slot whose name ends in _data supplies the
// rows for the slot without that ending. Every test builds its own base and tab, so none relies on
// what another one left behind.
class TestTabLists : public QObject
{
    Q_OBJECT
private slots:
    // Imports the same file twice, first with an empty class name field and then with "4a" in it.
    // Editing the field alone leaves the preview as it was; the new name takes effect with the
    // next import.
    void import_preview_follows_the_class_name_field()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        const QString path = csv(base, "a.csv", "Name;Vorname;Geschlecht\nMeier;Lena;w\nSchulz;Lena;w\nAhrens;Ben;m\n");
        // isHidden() reads the label's own flag. isVisible() would be false throughout, because
        // the tab itself is not shown in the test.
        QVERIFY(tab.info_label->isHidden());
        dialogs.queue_open_file(path);
        tab.import_csv();
        QVERIFY(!tab.info_label->isHidden());
        QCOMPARE(dialogs.open_requests.size(), 1);
        QCOMPARE(dialogs.open_requests[0].caption, QStringLiteral("Klassenliste auswählen"));
        QCOMPARE(dialogs.open_requests[0].filter, QStringLiteral("Klassenlisten (*.csv *.txt *.xlsx *.ods)"));
        // The file has Ahrens last, but Ben comes first here: the preview is sorted and does not
        // keep the file's order. The two Lenas stay indistinguishable as long as no class name is
        // given.
        QCOMPARE(rows(tab.list_widget), (QStringList{"Ben", "Lena", "Lena"}));

        tab.class_name_input->setText(QStringLiteral("4a"));
        QCOMPARE(rows(tab.list_widget), (QStringList{"Ben", "Lena", "Lena"}));
        dialogs.queue_open_file(path);
        tab.import_csv();
        // With "4a" in the field the two Lenas get the initial of their surname, Meier and Schulz,
        // while Ben, whose first name is unique, stays as he is.
        QCOMPARE(rows(tab.list_widget), (QStringList{"Ben", "Lena M.", "Lena S."}));
        QVERIFY(dialogs.messages.isEmpty());
        // The text of problems() doubles as the failure message, so a failing run prints what went
        // wrong with the dialogs.
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Loads one good list and then makes four attempts that bring no pupils: headings only, an
    // unclosed quote, a damaged workbook and a cancelled file dialog. Pupils, preview and info
    // label must still be those of the first file.
    void failed_or_empty_imports_keep_the_loaded_list()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        // There is no heading line, so the columns count as Name;Vorname;Geschlecht: Berg is the
        // surname and Ida the first name.
        dialogs.queue_open_file(csv(base, "ok.csv", "Berg;Ida;w"));
        tab.import_csv();
        dialogs.queue_open_file(csv(base, "leer.csv", "Name;Vorname\n\n"));
        tab.import_csv();
        dialogs.queue_open_file(csv(base, "kaputt.csv", "\"Berg;Ida"));
        tab.import_csv();
        // The content starts like the ZIP container an .xlsx file is and then breaks off. The
        // space after \x04 is needed, since the "a" that follows is a hex digit and would become
        // part of the escape.
        dialogs.queue_open_file(csv(base, "kaputt.xlsx", "PK\x03\x04 abgeschnitten"));
        tab.import_csv();
        dialogs.queue_open_file(QString()); // cancelled
        tab.import_csv();

        // Each entry reads kind|title|text. Four attempts give three messages, because cancelling
        // is not reported.
        QCOMPARE(dialogs.described(),
                 (QStringList{
                     QStringLiteral("warning|Hinweis|In „leer.csv“ wurden keine Schüler gefunden.\nErwartet wird je "
                                    "Kind eine Zeile mit Name und Vorname: mit den Überschriften „Nachname“ und "
                                    "„Vorname“ oder ohne Überschriften in der Reihenfolge Name;Vorname;Geschlecht."),
                     QStringLiteral("critical|Fehler|Die Datei „kaputt.csv“ konnte nicht gelesen werden:\nIn Zeile 1 "
                                    "beginnt ein Eintrag mit einem Anführungszeichen („\"“), das nicht wieder "
                                    "geschlossen wird."),
                     QStringLiteral("critical|Fehler|Die Datei „kaputt.xlsx“ konnte nicht gelesen werden:\nDie Datei "
                                    "ist beschädigt oder unvollständig und lässt sich nicht als Tabelle lesen."),
                 }));
        // QCOMPARE leaves the test when it fails, so index 1 is known to exist once the list above
        // has matched.
        QCOMPARE(dialogs.messages[1].parent, &tab);
        QCOMPARE(tab.students.size(), 1);
        QCOMPARE(rows(tab.list_widget), QStringList{"Ida"});
        QCOMPARE(tab.info_label->text(), QStringLiteral("„ok.csv“: 1 Kind · Zeichensatz: UTF-8 · Trennzeichen: "
                                                        "Semikolon · Spalten in der Reihenfolge Name; Vorname; "
                                                        "Geschlecht"));
        // The label contains the file name. With automatic format detection, a name that looks
        // like markup would be rendered instead of shown.
        QCOMPARE(tab.info_label->textFormat(), Qt::PlainText);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Each row gives the text typed as class name, whether pupils are loaded, the one message
    // expected and the files expected in the class folder. Just the first row may write a file.
    void save_messages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("with_pupils");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("saved, name stripped") << QStringLiteral("  3a ") << true
                                              << QStringLiteral("information|Gespeichert|Klasse '3a' wurde gespeichert.")
                                              << QStringList{"3a.json"};
        // Three blanks are an empty name once stripped, so this counts as missing, not as invalid.
        QTest::newRow("no name") << QStringLiteral("   ") << true
                                 << QStringLiteral("warning|Fehlende Angabe|Bitte einen Klassennamen eingeben.")
                                 << QStringList{};
        QTest::newRow("no pupils") << QStringLiteral("3a") << false
                                   << QStringLiteral("warning|Keine Schüler|Es sind keine Schüler zum Speichern geladen.")
                                   << QStringList{};
        QTest::newRow("path separator")
            << QStringLiteral("../3a") << true
            << QStringLiteral("warning|Ungültiger Klassenname|Der Klassenname darf keinen Schrägstrich („/“ oder „\\“) "
                              "enthalten.\nBitte einen anderen Klassennamen eingeben.")
            << QStringList{};
        QTest::newRow("dot dot")
            << QStringLiteral("..") << true
            << QStringLiteral("warning|Ungültiger Klassenname|Der Klassenname darf nicht nur aus „.“ oder „..“ "
                              "bestehen.\nBitte einen anderen Klassennamen eingeben.")
            << QStringList{};
    }
    // A fresh base per row keeps the 3a.json of the first row from raising the question about
    // replacing a class in a later one.
    void save_messages()
    {
        QFETCH(QString, name);
        QFETCH(bool, with_pupils);
        QFETCH(QString, message);
        QFETCH(QStringList, files);
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        // Sets the pupils directly, without an import. The arguments are first name, surname and
        // gender, whereas a CSV line without headings starts with the surname.
        if (with_pupils)
            tab.students = {Student("Ida", "Berg", "w")};
        tab.class_name_input->setText(name);
        tab.save_class_clicked();
        QCOMPARE(dialogs.described(), QStringList{message});
        // entryList() is empty for a missing folder too, so the refused rows pass whether or not
        // the folder was created.
        QCOMPARE(QDir(classes_dir()).entryList(QDir::Files), files);
        // Catches a file written outside the class folder: "../3a" appended to that folder's path
        // would end up one level higher.
        QCOMPARE(QDir(base.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void failed_save_shows_the_error_and_stays_usable()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        // An ordinary file now occupies the path of the class folder, so no class file can be
        // created below it and the save has to fail.
        write_bytes(classes_dir(), "ein Ordner sollte hier sein");
        tab.students = {Student("Ida", "Berg", "w")};
        tab.class_name_input->setText(QStringLiteral("3a"));
        tab.save_class_clicked();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].kind, dialogs::MessageKind::Critical);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Fehler beim Speichern"));
        QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("Die Klasse '3a' konnte nicht gespeichert werden:\n")));
        // The fixed opening is 49 characters long including the line break, so more than 50 means
        // that a reason follows it. The reason's wording is left open.
        QVERIFY(dialogs.messages[0].text.size() > 50);

        // With the obstacle gone, the same tab saves without new input, which shows that the name
        // and the pupils survived the failed attempt.
        QFile::remove(classes_dir());
        tab.save_class_clicked();
        QCOMPARE(dialogs.described().last(), QStringLiteral("information|Gespeichert|Klasse '3a' wurde gespeichert."));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void saved_classes_reload_and_load()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        // Both files are written before the tab is built, so its constructor has to find them. The
        // second has no pupil list, and its entry in the chooser carries the class_name from the
        // content, not the file name "a".
        save_class(QStringLiteral("b-Klasse"), {Student("Ida", "Berg")}, nullptr);
        write_bytes(classes_dir() + QStringLiteral("/a.json"), R"({"class_name": "Ohne Schüler"})");
        TabLists tab;
        QCOMPARE(tab.saved_classes_combo->count(), 2);
        QCOMPARE(tab.saved_classes_combo->itemText(0), QStringLiteral("Ohne Schüler"));

        tab.saved_classes_combo->setCurrentIndex(1);
        tab.load_selected_saved_class();
        QCOMPARE(tab.class_name_input->text(), QStringLiteral("b-Klasse"));
        QCOMPARE(rows(tab.list_widget), QStringList{"Ida"});

        // Saving under a new name: a second file; the chooser shows its first entry.
        tab.class_name_input->setText(QStringLiteral("c-Klasse"));
        // The pupils of b-Klasse are still loaded and are stored a second time, so the chooser
        // grows from two entries to three and goes back to entry 0, "Ohne Schüler".
        tab.save_class_clicked();
        QCOMPARE(tab.saved_classes_combo->count(), 3);
        QCOMPARE(tab.saved_classes_combo->currentIndex(), 0);

        // Loads entry 0, the class without pupils. It must clear the pupils loaded before;
        // otherwise the save that follows would store them under the wrong class.
        tab.load_selected_saved_class();
        QCOMPARE(rows(tab.list_widget), QStringList());
        tab.save_class_clicked();
        QCOMPARE(dialogs.described().last(),
                 QStringLiteral("warning|Keine Schüler|Es sind keine Schüler zum Speichern geladen."));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Replaces a saved class of one pupil with one of 20 that does not fit the size limit. The old
    // file must survive byte for byte, so a failed save may not truncate it.
    void full_disk_save_says_so_and_keeps_the_class()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        QVERIFY(save_class(QStringLiteral("3a"), {Student("Ida", "Berg", "w")}, nullptr));
        const QByteArray before = read_bytes(get_class_file_path(QStringLiteral("3a")));
        TabLists tab;
        for (int i = 0; i < 20; ++i)
            tab.students << Student(QStringLiteral("Kind %1").arg(i), QStringLiteral("Name"));
        tab.class_name_input->setText(QStringLiteral("3a"));
        // Class 3a is on disk already, so the save asks first. Without a Yes it would not get as
        // far as writing.
        dialogs.queue_button(QMessageBox::Yes);
        {
            // The inner block keeps the limit to this one save, so the checks below run without
            // it.
            FileSizeLimit limit(1024);
            tab.save_class_clicked();
        }
        QCOMPARE(dialogs.described(),
                 (QStringList{QStringLiteral("question|Klasse ersetzen?|Die Klasse '3a' gibt es schon (1 Kind). Ersetzen?"),
                              QStringLiteral("critical|Fehler beim Speichern|Die Klasse '3a' konnte nicht gespeichert "
                                             "werden:\nDie Datei wäre größer, als das System an dieser Stelle "
                                             "erlaubt.")}));
        QCOMPARE(read_bytes(get_class_file_path(QStringLiteral("3a"))), before);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void list_with_nul_bytes_is_refused()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        // Plain ASCII in UTF-16 has one zero byte per character: 35 characters become 70 bytes, 35
        // of them zero. size() counts 16-bit units, hence the doubling below. The length must be
        // passed explicitly, because a QByteArray built from the pointer alone would stop at the
        // first zero byte.
        const QString text = QStringLiteral("Name;Vorname;Geschlecht\nBerg;Ida;w\n");
        // UTF-16 as some spreadsheets write it, without byte-order mark.
        dialogs.queue_open_file(
            csv(base, "utf16.csv", QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)));
        tab.import_csv();
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral(
                     "critical|Fehler|Die Datei „utf16.csv“ konnte nicht gelesen werden:\nDie Datei enthält Nullbytes "
                     "und ist deshalb "
                     "keine Textdatei im Format UTF-8 (vielleicht wurde sie als „Unicode-Text“ gespeichert). Bitte die "
                     "Liste in der Tabellenkalkulation als „CSV UTF-8“ speichern und erneut importieren.")});
        QCOMPARE(tab.list_widget->count(), 0);
        QVERIFY(tab.students.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void button_says_what_it_imports()
    {
        TempBase base;
        TabLists tab;
        QStringList captions;
        // findChildren() searches nested widgets as well, so the test does not depend on where the
        // button sits or on a member name.
        for (const QPushButton *button : tab.findChildren<QPushButton *>())
            captions << button->text();
        QVERIFY2(captions.contains(QStringLiteral("Liste importieren …")), qPrintable(captions.join(u'|')));
        QVERIFY(!captions.contains(QStringLiteral("CSV importieren")));
    }

    // A school office's export from German Excel: the teacher takes her class.
    void one_class_from_a_school_export()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        // The old name is there to be overwritten: picking 5b must put "5b" into the field.
        tab.class_name_input->setText(QStringLiteral("alt"));
        dialogs.queue_open_file(csv(base, "schule.csv", school_export()));
        dialogs.queue_item(QStringLiteral("5b (1 Kind)"));
        tab.import_csv();
        QCOMPARE(dialogs.item_requests.size(), 1);
        const dialogs::ItemRequest &request = dialogs.item_requests[0];
        QCOMPARE(request.title, QStringLiteral("Klasse wählen"));
        QCOMPARE(request.label,
                 QStringLiteral("In „schule.csv“ stehen 3 Klassen. Welche Klasse soll übernommen werden?"));
        // Three classes are counted, since the row without a class is not one. That row still gets
        // its own entry but is left out of "Alle Klassen": 2 + 1 + 1 = 4 of the 5 pupils.
        QCOMPARE(request.items, (QStringList{"5a (2 Kinder)", "5b (1 Kind)", "7/8 (1 Kind)",
                                             "Ohne Klassenangabe (1 Kind)", "Alle Klassen (4 Kinder)"}));
        QCOMPARE(tab.class_name_input->text(), QStringLiteral("5b"));
        QCOMPARE(rows(tab.list_widget), QStringList{"Jörg"});
        // value(0) yields a default pupil if the list is empty, so a failed import shows up as a
        // mismatch and not as a crash.
        QCOMPARE(tab.students.value(0).gender(), QStringLiteral("männlich"));
        QCOMPARE(tab.info_label->text(),
                 QStringLiteral("„schule.csv“: 1 Kind · Zeichensatz: Windows-1252 · Trennzeichen: Semikolon · Spalten: "
                                "Nachname, Vorname, Geschlecht, Klasse · nicht übernommen: Geburtsdatum"));

        // Cancelling the choice changes nothing.
        dialogs.queue_open_file(csv(base, "schule.csv", school_export()));
        dialogs.queue_item(std::nullopt);
        tab.import_csv();
        QCOMPARE(tab.class_name_input->text(), QStringLiteral("5b"));
        QCOMPARE(rows(tab.list_widget), QStringList{"Jörg"});
        QVERIFY(dialogs.messages.isEmpty());
        // Importing a single class fills the tab but writes nothing; the class folder does not
        // even exist yet.
        QVERIFY(!QDir(classes_dir()).exists());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Alle Klassen": one confirmation, then a question for every class that
    // is saved already: skip it, replace it, or replace all that follow.
    void all_classes_in_one_step()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        // Four classes exist beforehand with two pupils each, which is where "(2 Kinder)" in the
        // questions comes from. 6b is left out and must be saved without a question.
        for (const QString &name : {QStringLiteral("5a"), QStringLiteral("5b"), QStringLiteral("6a"),
                                    QStringLiteral("7a")})
            QVERIFY(save_class(name, {Student("Alt", "Kind"), Student("Alt", "Zwei")}, nullptr));
        const QByteArray kept = read_bytes(get_class_file_path(QStringLiteral("5a")));
        TabLists tab;
        QSignalSpy saved(&tab, &TabLists::class_saved);
        // Eight rows: seven pupils in six classes, 7a having two of them, and Hans without a
        // class. 7/8 is in the list because its slash cannot be part of a file name.
        const QByteArray content = "Klasse;Nachname;Vorname;Geschlecht\n"
                                   "5a;Neu;Anna;w\n5b;Neu;Ben;m\n6a;Neu;Cem;m\n6b;Neu;Dana;w\n7a;Neu;Ela;w\n"
                                   "7a;Alt;Fritz;m\n7/8;Neu;Gina;w\n;Ohne;Hans;m\n";
        dialogs.queue_open_file(csv(base, "schule.csv", content));
        dialogs.queue_item(QStringLiteral("Alle Klassen (7 Kinder)"));
        dialogs.queue_button(QMessageBox::Yes);      // confirmation
        dialogs.queue_button(QMessageBox::No);       // 5a: skip
        dialogs.queue_button(QMessageBox::Yes);      // 5b: replace
        // No answer is queued for 7a although it exists too, because this one covers it.
        dialogs.queue_button(QMessageBox::YesToAll); // 6a: replace, and every one after
        tab.import_csv();

        // The six classes of the confirmation end up as four saved (5b, 6a, 6b, 7a), one skipped
        // (5a) and one refused (7/8). The refused class does not stop the others.
        QCOMPARE(dialogs.described(),
                 (QStringList{
                     QStringLiteral("question|Alle Klassen speichern|Aus „schule.csv“ werden 6 Klassen gespeichert, "
                                    "zusammen 7 Kinder:\n5a, 5b, 6a, 6b, 7a, 7/8\n\nFortfahren?"),
                     QStringLiteral("question|Klasse ersetzen?|Die Klasse '5a' gibt es schon (2 Kinder). Ersetzen?"),
                     QStringLiteral("question|Klasse ersetzen?|Die Klasse '5b' gibt es schon (2 Kinder). Ersetzen?"),
                     QStringLiteral("question|Klasse ersetzen?|Die Klasse '6a' gibt es schon (2 Kinder). Ersetzen?"),
                     QStringLiteral("information|Gespeichert|4 Klassen gespeichert\nÜbersprungen: 5a\nNicht "
                                    "gespeichert, weil der Klassenname nicht als Dateiname taugt:\n„7/8“: Der "
                                    "Klassenname darf keinen Schrägstrich („/“ oder „\\“) enthalten.\n1 Kind ohne "
                                    "Klassenangabe wurde nicht gespeichert."),
                 }));
        const dialogs::Message &replace = dialogs.messages[1];
        QCOMPARE(replace.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll);
        QCOMPARE(replace.button_texts,
                 (QList<QPair<QMessageBox::StandardButton, QString>>{{QMessageBox::Yes, QStringLiteral("Ersetzen")},
                                                                     {QMessageBox::No, QStringLiteral("Überspringen")},
                                                                     {QMessageBox::YesToAll,
                                                                      QStringLiteral("Alle ersetzen")}}));
        // "Überspringen" is the default, so pressing Enter without reading does not overwrite a
        // class.
        QCOMPARE(replace.default_button, QMessageBox::No);

        QCOMPARE(read_bytes(get_class_file_path(QStringLiteral("5a"))), kept);
        // Reads the classes back from disk and gathers the pupils of every record with that name.
        // A second file for the same class would therefore show up as extra pupils.
        const auto pupils_of_class = [](const QString &name) {
            QStringList out;
            for (const ClassRecord &record : load_saved_classes()) {
                if (record.display_name() == name) {
                    for (const Student &student : record.students())
                        out << student.firstname() + u' ' + student.lastname();
                }
            }
            return out;
        };
        QCOMPARE(pupils_of_class(QStringLiteral("5b")), QStringList{"Ben Neu"});
        QCOMPARE(pupils_of_class(QStringLiteral("6a")), QStringList{"Cem Neu"});
        QCOMPARE(pupils_of_class(QStringLiteral("6b")), QStringList{"Dana Neu"});
        // The file has Ela before Fritz, but the surname decides the stored order: Alt before Neu.
        // The two earlier pupils are gone, so a class is replaced and not merged.
        QCOMPARE(pupils_of_class(QStringLiteral("7a")), (QStringList{"Fritz Alt", "Ela Neu"}));
        QCOMPARE(QDir(classes_dir()).entryList(QDir::Files),
                 (QStringList{"5a.json", "5b.json", "6a.json", "6b.json", "7a.json"}));
        // The signal comes once per class written, not once per import. The chooser then has five
        // entries: the four from before and 6b.
        QCOMPARE(saved.size(), 4);
        QCOMPARE(tab.saved_classes_combo->count(), 5);
        QCOMPARE(tab.info_label->text(), QStringLiteral("„schule.csv“: 4 Klassen gespeichert"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void all_classes_not_confirmed_saves_nothing()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        dialogs.queue_open_file(csv(base, "schule.csv", school_export()));
        dialogs.queue_item(QStringLiteral("Alle Klassen (4 Kinder)"));
        dialogs.queue_button(QMessageBox::No);
        tab.import_csv();
        // The one message is the confirmation itself; declining it brings no further notice. The
        // pupils are not loaded into the tab either.
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(!QDir(classes_dir()).exists());
        QVERIFY(tab.students.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A full disk stops the saving at the class that does not fit and says
    // which classes were saved before.
    void all_classes_stop_at_a_failed_save()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        QDir().mkpath(classes_dir());
        TabLists tab;
        // 5a and 6a have one pupil each and 5b has 40, together 42. The names in 5b alone come to
        // 990 characters, 710 for the surnames and 280 for the first names, and the JSON
        // punctuation takes the file past 1024 bytes. 5a stays below that.
        QByteArray content = "Klasse;Nachname;Vorname\n5a;Berg;Ida\n";
        for (int i = 0; i < 40; ++i)
            content += "5b;Langer-Nachname-" + QByteArray::number(i) + ";Vorname\n";
        content += "6a;Abel;Tom\n";
        dialogs.queue_open_file(csv(base, "schule.csv", content));
        dialogs.queue_item(QStringLiteral("Alle Klassen (42 Kinder)"));
        dialogs.queue_button(QMessageBox::Yes);
        {
            // The limit starts after the CSV file has been written, because that file is itself
            // larger than 1024 bytes.
            FileSizeLimit limit(1024);
            tab.import_csv();
        }
        // mid(1) leaves out the confirmation question, which another test compares in full.
        QCOMPARE(dialogs.described().mid(1),
                 QStringList{QStringLiteral("critical|Fehler beim Speichern|Die Klasse '5b' konnte nicht gespeichert "
                                            "werden:\nDie Datei wäre größer, als das System an dieser Stelle erlaubt."
                                            "\n\nSchon gespeichert: 5a")});
        // No partial 5b.json is left, and 6a is not attempted although it would fit. 5a stays
        // saved and appears in the chooser.
        QCOMPARE(QDir(classes_dir()).entryList(QDir::Files), QStringList{"5a.json"});
        QCOMPARE(tab.saved_classes_combo->count(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void sheet_chooser_for_a_workbook_with_several_lists()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        const QString workbook = QStringLiteral(TEST_DATA_DIR "/import/zwei_blaetter.xlsx");
        dialogs.queue_open_file(workbook);
        // Answers for both runs are queued at once and used in order: the first import is
        // cancelled at the sheet choice, the second takes sheet 5b.
        dialogs.queue_item(std::nullopt); // cancelled
        dialogs.queue_open_file(workbook);
        dialogs.queue_item(QStringLiteral("5b"));
        tab.import_csv();
        QVERIFY(tab.students.isEmpty());
        tab.import_csv();
        QCOMPARE(dialogs.item_requests.size(), 2);
        QCOMPARE(dialogs.item_requests[1].title, QStringLiteral("Tabellenblatt wählen"));
        QCOMPARE(dialogs.item_requests[1].label,
                 QStringLiteral("„zwei_blaetter.xlsx“ hat mehrere Tabellenblätter. Welches enthält die Klassenliste?"));
        QCOMPARE(dialogs.item_requests[1].items, (QStringList{"5a", "5b"}));
        QCOMPARE(rows(tab.list_widget), QStringList{"Can"});
        // The sheet is called 5b as well, but a sheet name is not taken over as the class name.
        QVERIFY(tab.class_name_input->text().isEmpty()); // no class column: the teacher names the class
        QCOMPARE(tab.info_label->text(), QStringLiteral("„zwei_blaetter.xlsx“: 1 Kind · Tabellenblatt: 5b · Spalten: "
                                                        "Nachname, Rufname oder Vorname"));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Saving under the name of a saved class asks first.
    void saving_over_a_saved_class_asks_data()
    {
        // The button travels as an int and is turned back into a StandardButton when it is queued.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    void saving_over_a_saved_class_asks()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        TempBase base;
        ScriptedDialogs dialogs;
        QVERIFY(save_class(QStringLiteral("3a"), {Student("Ida", "Berg"), Student("Tom", "Abel")}, nullptr));
        const QByteArray before = read_bytes(get_class_file_path(QStringLiteral("3a")));
        TabLists tab;
        // This pupil differs from both saved ones, so a replaced file is bound to differ from the
        // bytes read before.
        tab.students = {Student("Rubbish", "X")};
        // The blanks must be stripped before looking for an existing class; otherwise " 3a " would
        // not be recognised as 3a and no question would come.
        tab.class_name_input->setText(QStringLiteral(" 3a "));
        dialogs.queue_button(QMessageBox::StandardButton(answer));
        tab.save_class_clicked();
        QStringList expected{QStringLiteral("question|Klasse ersetzen?|Die Klasse '3a' gibt es schon (2 Kinder). Ersetzen?")};
        if (replaced)
            expected << QStringLiteral("information|Gespeichert|Klasse '3a' wurde gespeichert.");
        QCOMPARE(dialogs.described(), expected);
        // Saving a single class offers no "replace all", unlike the import of several classes.
        QCOMPARE(dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // The file must be unchanged after No and changed after Yes; one comparison covers both
        // rows.
        QCOMPARE(read_bytes(get_class_file_path(QStringLiteral("3a"))) == before, !replaced);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void loading_without_saved_classes_does_nothing()
    {
        TempBase base;
        TabLists tab;
        QCOMPARE(tab.saved_classes_combo->count(), 0);
        // An empty combo box has the current index -1, so loading must cope with no selection and
        // leave the name field alone.
        tab.load_selected_saved_class();
        QVERIFY(tab.class_name_input->text().isEmpty());
    }
};

// Generates main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestTabLists)
#include "test_tab_lists.moc"
