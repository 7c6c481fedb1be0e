#include "logic/file_manager.h"
#include "scripted_dialogs.h"
#include "tabs/lists/tab_lists.h"
#include "test_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace {
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString csv(const TempBase &base, const QString &name, const QByteArray &content)
{
    const QString path = base.path() + u'/' + name;
    write_bytes(path, content);
    return path;
}
} // namespace

class TestTabLists : public QObject
{
    Q_OBJECT
private slots:
    void import_preview_follows_the_class_name_field()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        const QString path = csv(base, "a.csv", "Name;Vorname;Geschlecht\nMeier;Lena;w\nSchulz;Lena;w\nAhrens;Ben;m\n");
        dialogs.queue_open_file(path);
        tab.import_csv();
        QCOMPARE(dialogs.open_requests.size(), 1);
        QCOMPARE(dialogs.open_requests[0].caption, QStringLiteral("CSV Datei auswählen"));
        QCOMPARE(dialogs.open_requests[0].filter, QStringLiteral("CSV Dateien (*.csv)"));
        QCOMPARE(rows(tab.list_widget), (QStringList{"Ben", "Lena", "Lena"}));

        tab.class_name_input->setText(QStringLiteral("4a"));
        QCOMPARE(rows(tab.list_widget), (QStringList{"Ben", "Lena", "Lena"}));
        dialogs.queue_open_file(path);
        tab.import_csv();
        QCOMPARE(rows(tab.list_widget), (QStringList{"Ben", "Lena M.", "Lena S."}));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void failed_or_empty_imports_keep_the_loaded_list()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        dialogs.queue_open_file(csv(base, "ok.csv", "Berg;Ida;w"));
        tab.import_csv();
        dialogs.queue_open_file(csv(base, "leer.csv", "Name;Vorname\n\n"));
        tab.import_csv();
        dialogs.queue_open_file(csv(base, "latin1.csv", "M\xfcller;Jan"));
        tab.import_csv();
        dialogs.queue_open_file(QString()); // cancelled
        tab.import_csv();

        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(ScriptedDialogs::describe(dialogs.messages[0]),
                 QStringLiteral("warning|Hinweis|Keine Schüler in der CSV gefunden."));
        QVERIFY(ScriptedDialogs::describe(dialogs.messages[1])
                    .startsWith(QStringLiteral("critical|Fehler|CSV konnte nicht gelesen werden:\nDie Datei ist nicht im Format UTF-8")));
        QCOMPARE(dialogs.messages[1].parent, &tab);
        QCOMPARE(tab.students.size(), 1);
        QCOMPARE(rows(tab.list_widget), QStringList{"Ida"});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void save_messages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("with_pupils");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("saved, name stripped") << QStringLiteral("  3a ") << true
                                              << QStringLiteral("information|Gespeichert|Klasse '3a' wurde gespeichert.")
                                              << QStringList{"3a.json"};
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
    void save_messages()
    {
        QFETCH(QString, name);
        QFETCH(bool, with_pupils);
        QFETCH(QString, message);
        QFETCH(QStringList, files);
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        if (with_pupils)
            tab.students = {Student("Ida", "Berg", "w")};
        tab.class_name_input->setText(name);
        tab.save_class_clicked();
        QCOMPARE(dialogs.described(), QStringList{message});
        QCOMPARE(QDir(classes_dir()).entryList(QDir::Files), files);
        QCOMPARE(QDir(base.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void failed_save_shows_the_error_and_stays_usable()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        write_bytes(classes_dir(), "ein Ordner sollte hier sein");
        tab.students = {Student("Ida", "Berg", "w")};
        tab.class_name_input->setText(QStringLiteral("3a"));
        tab.save_class_clicked();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].kind, dialogs::MessageKind::Critical);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Fehler beim Speichern"));
        QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("Die Klasse '3a' konnte nicht gespeichert werden:\n")));
        QVERIFY(dialogs.messages[0].text.size() > 50);

        QFile::remove(classes_dir());
        tab.save_class_clicked();
        QCOMPARE(dialogs.described().last(), QStringLiteral("information|Gespeichert|Klasse '3a' wurde gespeichert."));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void saved_classes_reload_and_load()
    {
        TempBase base;
        ScriptedDialogs dialogs;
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
        tab.save_class_clicked();
        QCOMPARE(tab.saved_classes_combo->count(), 3);
        QCOMPARE(tab.saved_classes_combo->currentIndex(), 0);

        tab.load_selected_saved_class();
        QCOMPARE(rows(tab.list_widget), QStringList());
        tab.save_class_clicked();
        QCOMPARE(dialogs.described().last(),
                 QStringLiteral("warning|Keine Schüler|Es sind keine Schüler zum Speichern geladen."));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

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
        {
            FileSizeLimit limit(1024);
            tab.save_class_clicked();
        }
        QCOMPARE(dialogs.described(), QStringList{QStringLiteral(
                                          "critical|Fehler beim Speichern|Die Klasse '3a' konnte nicht gespeichert "
                                          "werden:\nDie Datei wäre größer, als das System an dieser Stelle erlaubt.")});
        QCOMPARE(read_bytes(get_class_file_path(QStringLiteral("3a"))), before);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void list_with_nul_bytes_is_refused()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists tab;
        const QString text = QStringLiteral("Name;Vorname;Geschlecht\nBerg;Ida;w\n");
        // UTF-16 as some spreadsheets write it, without byte-order mark.
        dialogs.queue_open_file(
            csv(base, "utf16.csv", QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)));
        tab.import_csv();
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral(
                     "critical|Fehler|CSV konnte nicht gelesen werden:\nDie Datei enthält Nullbytes und ist deshalb "
                     "keine Textdatei im Format UTF-8 (vielleicht wurde sie als „Unicode-Text“ gespeichert). Bitte die "
                     "Liste in der Tabellenkalkulation als „CSV UTF-8“ speichern und erneut importieren.")});
        QCOMPARE(tab.list_widget->count(), 0);
        QVERIFY(tab.students.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void loading_without_saved_classes_does_nothing()
    {
        TempBase base;
        TabLists tab;
        QCOMPARE(tab.saved_classes_combo->count(), 0);
        tab.load_selected_saved_class();
        QVERIFY(tab.class_name_input->text().isEmpty());
    }
};

QTEST_MAIN(TestTabLists)
#include "test_tab_lists.moc"
