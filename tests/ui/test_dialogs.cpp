/*
 * Tests the helpers of the dialogs namespace from two sides. The scripted cases create a
 * ScriptedDialogs object, queue the answers a user would give, call the helper and compare the
 * requests and messages recorded on the way. The cases with names starting in qt_ let the real Qt
 * box appear and operate it from a zero-delay timer, because the helper does not return until the
 * box is closed. The cases share one temporary home folder, and its documents folder is removed
 * before each of them, so a case that needs it has to create it.
 */
#include "scripted_dialogs.h"
#include "test_env.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Stands in for the desktop's browser and mail program.
class FakeOpener : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival, since the final comparison checks the order too.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by its name as a string and passes the URL as the one
    // argument, so a rename would go unnoticed by the compiler.
    void open(const QUrl &url) { opened.append(url); }
};

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // A home folder of our own, so the documents folder is known.
    void initTestCase()
    {
        // A failure in initTestCase makes QtTest skip the test functions, so none of them works on
        // the real home folder.
        QVERIFY(home_.isValid());
        qputenv("HOME", home_.path().toUtf8());
        // On Linux Qt reads user-dirs.dirs from this folder, and that file may name another
        // documents folder. With none there, the default counts: Documents below HOME.
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8());
        documents_ = home_.path() + QStringLiteral("/Documents");
    }

    // QtTest calls this before each test function and each data row, but after initTestCase. That
    // order matters: an empty documents_ would make QDir mean the current directory, and this line
    // would delete it.
    void init() { QDir(documents_).removeRecursively(); }

    void message_html_links_and_escapes()
    {
        dialogs::Message m;
        m.text = QStringLiteral("Über <Tafelmond> & Co\nWebseite: https://www.tafelmond.example/a?b=1&c=2\n"
                                "Mail: feedback@tafelmond.example");
        // The web address has to match its place in the text exactly, while the mail address
        // stands in the text without the mailto: prefix.
        m.links = {QUrl(QStringLiteral("https://www.tafelmond.example/a?b=1&c=2")),
                   QUrl(QStringLiteral("mailto:feedback@tafelmond.example"))};
        // Escaping and linking must not get in each other's way: the ampersand between b=1 and c=2
        // is escaped once in the link target and once in the visible address, never twice.
        QCOMPARE(dialogs::message_html(m),
                 QStringLiteral("<div style=\"white-space: pre-wrap;\">Über &lt;Tafelmond&gt; &amp; Co<br>Webseite: "
                                "<a href=\"https://www.tafelmond.example/a?b=1&amp;c=2\">"
                                "https://www.tafelmond.example/a?b=1&amp;c=2</a><br>"
                                "Mail: <a href=\"mailto:feedback@tafelmond.example\">feedback@tafelmond.example</a>"
                                "</div>"));
    }

    void open_link_data()
    {
        QTest::addColumn<QString>("address");
        // What the desktop answers when asked; it has no effect in rows where handed_over is
        // false.
        QTest::addColumn<bool>("desktop_opens");
        // Whether the address may reach the desktop at all.
        QTest::addColumn<bool>("handed_over");
        QTest::addColumn<QStringList>("messages");
        const QString web = QStringLiteral("https://www.tafelmond.example/zufallsgenerator");
        const QString mail = QStringLiteral("mailto:feedback@tafelmond.example");
        QTest::newRow("web page opens") << web << true << true << QStringList{};
        QTest::newRow("mail opens") << mail << true << true << QStringList{};
        // Expected messages are written as kind, title and text with a bar between them, the form
        // described() returns.
        QTest::newRow("no browser")
            << web << false << true
            << QStringList{QStringLiteral("warning|Webseite nicht geöffnet|Die Webseite konnte nicht im Browser "
                                          "geöffnet werden.\nBitte diese Adresse selbst im Browser öffnen:\n") +
                           web};
        // The text shows the bare mail address, without mailto:, so that it can be typed into a
        // mail as it stands.
        QTest::newRow("no mail program")
            << mail << false << true
            << QStringList{QStringLiteral("warning|E-Mail nicht geöffnet|Das E-Mail-Programm konnte nicht geöffnet "
                                          "werden.\nBitte selbst eine E-Mail an diese Adresse schreiben:\n"
                                          "feedback@tafelmond.example")};
        // Refused addresses are dropped silently: nothing is opened and no message appears.
        QTest::newRow("plain http refused")
            << QStringLiteral("http://www.tafelmond.example/") << true << false << QStringList{};
        QTest::newRow("local file refused") << QStringLiteral("file:///etc/passwd") << true << false << QStringList{};
        QTest::newRow("script refused") << QStringLiteral("javascript:alert(1)") << true << false << QStringList{};
    }
    void open_link()
    {
        QFETCH(QString, address);
        QFETCH(bool, desktop_opens);
        QFETCH(bool, handed_over);
        QFETCH(QStringList, messages);
        ScriptedDialogs dialogs;
        QWidget parent;
        // A refused address must never get as far as asking the desktop, so no answer is queued
        // for it.
        if (handed_over)
            dialogs.queue_open_result(desktop_opens);
        dialogs::open_link(&parent, QUrl(address));
        QCOMPARE(dialogs.opened_urls, handed_over ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        QCOMPARE(dialogs.described(), messages);
        // The warning has to belong to the window that was passed in; rows without a message skip
        // this loop.
        for (const dialogs::Message &m : dialogs.messages)
            QCOMPARE(m.parent, &parent);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Dialogs without a folder of their own open in the documents folder,
    // with the proposed name kept; then in the folder used last.
    void file_dialogs_start_in_documents_then_last_folder()
    {
        ScriptedDialogs dialogs;
        // init() has just removed the folder, and it must exist to be chosen as the starting
        // place.
        QVERIFY(QDir().mkpath(documents_));
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.path() + QStringLiteral("/Verlauf.pdf");

        dialogs.queue_save_file(chosen);
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Verlauf als PDF speichern"),
                                             QStringLiteral("Zufallsauswahl_7b.pdf"), QStringLiteral("PDF (*.pdf)")),
                 chosen);
        // A copy, because its proposed name is replaced at the end of the test to try an absolute
        // path.
        dialogs::FileRequest first = dialogs.save_requests.last();
        QCOMPARE(first.proposed, QStringLiteral("Zufallsauswahl_7b.pdf"));
        QCOMPARE(first.folder, documents_);
        QCOMPARE(dialogs::start_path(first), documents_ + QStringLiteral("/Zufallsauswahl_7b.pdf"));

        // Cancelled: the folder stays the one chosen before.
        dialogs.queue_open_file(QString());
        dialogs::get_open_file_name(nullptr, QStringLiteral("CSV Datei auswählen"), QString(),
                                    QStringLiteral("CSV Dateien (*.csv)"));
        const dialogs::FileRequest second = dialogs.open_requests.last();
        // The folder was set by a save dialog and is now used by an open dialog: both kinds share
        // the folder used last.
        QCOMPARE(second.folder, elsewhere.path());
        // With no name proposed, the start path is the folder itself.
        QCOMPARE(dialogs::start_path(second), elsewhere.path());

        dialogs.queue_save_file(QString());
        dialogs::get_save_file_name(nullptr, QStringLiteral("x"), QStringLiteral("Gruppen_5a.pdf"), QString());
        // Two cancelled dialogs lie behind this point, and the folder is still the one from the
        // first choice.
        QCOMPARE(dialogs::start_path(dialogs.save_requests.last()),
                 elsewhere.path() + QStringLiteral("/Gruppen_5a.pdf"));

        // A path of its own is kept as it stands.
        first.proposed = QStringLiteral("/srv/plan.json");
        // first.folder still holds the documents folder, yet the absolute path wins over it.
        QCOMPARE(dialogs::start_path(first), QStringLiteral("/srv/plan.json"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void without_documents_folder_home_is_used()
    {
        ScriptedDialogs dialogs;
        // init() has removed the documents folder, so this call falls back to the home folder.
        QCOMPARE(dialogs::default_folder(), home_.path());
        QVERIFY(QDir().mkpath(documents_));
        // The same call now gives another result, so the folder has to be looked up afresh and not
        // remembered from the first call.
        QCOMPARE(dialogs::default_folder(), documents_);
    }

    // The real message box: the addresses are links, and clicking one goes
    // through the seam to the desktop, never anywhere else.
    void qt_message_box_links_open_through_the_seam()
    {
        FakeOpener opener;
        // URL handlers apply to the whole process. While they are set, openUrl() calls the slot
        // and starts no real browser or mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &opener, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &opener, "open");
        // http is caught as well, so an address that slipped through would show up in
        // opener.opened.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &opener, "open");
        const QUrl web(QStringLiteral("https://www.tafelmond.example/zufallsgenerator"));
        const QUrl mail(QStringLiteral("mailto:feedback@tafelmond.example"));

        QString label_text;
        // Starts as true so that the check further down fails if the label was never reached.
        bool external = true;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Qt's own object name for the label that holds the main text of a message box.
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            label_text = label->text();
            external = label->openExternalLinks();
            // Emitting the signal stands in for a click, without having to find the link's
            // position on screen.
            emit label->linkActivated(QString::fromUtf8(web.toEncoded()));
            emit label->linkActivated(QString::fromUtf8(mail.toEncoded()));
            // Must lead nowhere: the list compared at the end holds the web and mail addresses
            // alone.
            emit label->linkActivated(QStringLiteral("http://www.tafelmond.example/"));
            box->accept();
        });
        dialogs::information_with_links(
            nullptr, QStringLiteral("Über"),
            QStringLiteral("Webseite: %1\nRückmeldungen: feedback@tafelmond.example").arg(web.toString()), {web, mail});
        // The handlers go before the checks, because a failing check returns at once and would
        // leave them pointing at the destroyed opener.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

        QVERIFY2(label_text.contains(QStringLiteral("<a href=\"%1\">").arg(web.toString())), qPrintable(label_text));
        QVERIFY2(label_text.contains(QStringLiteral("<a href=\"mailto:feedback@tafelmond.example\">")),
                 qPrintable(label_text));
        // With openExternalLinks on, QLabel opens addresses itself and does not emit
        // linkActivated, so the seam would be bypassed.
        QVERIFY(!external);
        QCOMPARE(opener.opened, (QList<QUrl>{web, mail}));
    }

    // Every save dialog of the program gives its file the chosen filter's
    // ending when the name typed has none; names with an ending stay as typed.
    void save_names_get_the_filter_ending_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen_filter"); // "" = the first entry, as the dialog opens
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("written");
        const QString plans = QStringLiteral("Sitzplan-Dateien (*.json);;Alle Dateien (*.*)");
        const QString pdfs = QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*.*)");
        QTest::newRow("plan without ending") << "Raum 214 – 7c" << "" << plans << "Raum 214 – 7c.json";
        QTest::newRow("ending not doubled") << "Raum 214 – 7c.json" << "" << plans << "Raum 214 – 7c.json";
        QTest::newRow("ending in capitals") << "PLAN.JSON" << "" << plans << "PLAN.JSON";
        QTest::newRow("another ending kept as typed") << "plan.txt" << "" << plans << "plan.txt";
        // The 2 after the dot belongs to the class name and does not count as an ending, unlike
        // .txt in the row above.
        QTest::newRow("class name with a dot") << "Sitzplan_5.2" << "" << pdfs << "Sitzplan_5.2.pdf";
        // Dots are looked for in the file name alone, not in the folders before it.
        QTest::newRow("dot in the folder only") << "ordner.v2/plan" << "" << plans << "ordner.v2/plan.json";
        // The pattern *.* offers no ending to append, so it comes from the PDF entry of the list.
        QTest::newRow("all files chosen: still a PDF") << "Verlauf" << "Alle Dateien (*.*)" << pdfs << "Verlauf.pdf";
        QTest::newRow("second filter chosen")
            << "Verlauf" << "Textdateien (*.txt)" << "PDF-Dateien (*.pdf);;Textdateien (*.txt)" << "Verlauf.txt";
        QTest::newRow("only pdf offered") << "Dienstplan" << "" << "PDF Dateien (*.pdf)" << "Dienstplan.pdf";
        QTest::newRow("no filter, no ending") << "notiz" << "" << "" << "notiz";
    }
    void save_names_get_the_filter_ending()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen_filter);
        QFETCH(QString, filters);
        QFETCH(QString, written);
        QTemporaryDir folder;
        // Needed by the row whose typed name contains this folder.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("ordner.v2"))));
        ScriptedDialogs dialogs;
        dialogs.queue_save_file(folder.filePath(typed), chosen_filter);
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Speichern"), QString(), filters),
                 folder.filePath(written));
        // The temporary folder is new for each row, so the appended name never meets an existing
        // file and no question is due.
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The file dialog asked about the name as typed; a file that only the
    // appended ending names is asked about before it is replaced.
    void an_existing_file_under_the_appended_name_is_asked_about()
    {
        QTemporaryDir folder;
        const QString existing = folder.filePath(QStringLiteral("plan.json"));
        QFile file(existing);
        // Opening for writing creates the file; it can stay empty, as its existence is what
        // counts.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString filters = QStringLiteral("Sitzplan-Dateien (*.json);;Alle Dateien (*.*)");
        const QString question = QStringLiteral(
            "question|Sitzplan speichern|Die Datei „plan.json“ gibt es in diesem Ordner schon.\nSoll sie ersetzt werden?");

        // "Nein": the dialog comes again, offering the name with its ending.
        ScriptedDialogs dialogs;
        // "plan" itself does not exist, but with the ending it becomes plan.json, which does.
        dialogs.queue_save_file(folder.filePath(QStringLiteral("plan")));
        dialogs.queue_button(QMessageBox::No);
        dialogs.queue_save_file(folder.filePath(QStringLiteral("neu")));
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Sitzplan speichern"), QString(), filters),
                 folder.filePath(QStringLiteral("neu.json")));
        QCOMPARE(dialogs.described(), QStringList{question});
        // "Nein" is preselected, so pressing Enter by reflex does not replace the file.
        QCOMPARE(dialogs.messages[0].default_button, QMessageBox::No);
        QCOMPARE(dialogs.save_requests.size(), 2);
        QCOMPARE(dialogs.save_requests[1].proposed, existing);

        // "Nein", then cancel: nothing chosen.
        dialogs.clear();
        dialogs.queue_save_file(folder.filePath(QStringLiteral("plan")));
        dialogs.queue_button(QMessageBox::No);
        dialogs.queue_save_file(QString());
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Sitzplan speichern"), QString(), filters),
                 QString());

        // "Ja": replaced.
        dialogs.clear();
        // One queued dialog is enough here, since "Ja" ends the call without a second round.
        dialogs.queue_save_file(folder.filePath(QStringLiteral("plan")));
        dialogs.queue_button(QMessageBox::Yes);
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Sitzplan speichern"), QString(), filters),
                 existing);

        // Typed with its ending: the dialog has asked already.
        dialogs.clear();
        dialogs.queue_save_file(existing);
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Sitzplan speichern"), QString(), filters),
                 existing);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The real save dialog hands back the filter the teacher chose.
    void qt_save_dialog_reports_the_chosen_filter()
    {
        QTemporaryDir folder;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Picks the second entry: had the choice been lost on the way back, the first one
            // would give bericht.pdf.
            dialog->selectNameFilter(QStringLiteral("Textdateien (*.txt)"));
            dialog->selectFile(folder.filePath(QStringLiteral("bericht")));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QCOMPARE(dialogs::get_save_file_name(nullptr, QStringLiteral("Verlauf als Text speichern"), QString(),
                                             QStringLiteral("PDF-Dateien (*.pdf);;Textdateien (*.txt)")),
                 folder.filePath(QStringLiteral("bericht.txt")));
    }

    // The real input box is wide enough for its title beside the title bar
    // buttons and for a typical favourite's name.
    void qt_text_input_shows_title_and_name()
    {
        // Measured while the box is open. If the timer code stops early, the zeros fail the checks
        // below, as 0 is less than 0 + 150.
        int width = 0;
        int title_width = 0;
        int name_width = 0;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            width = dialog->width();
            title_width = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle());
            name_width = dialog->fontMetrics().horizontalAdvance(QStringLiteral("Leseecke Gruppe 2 (Mo)"));
            dialog->setTextValue(QStringLiteral("Leseecke"));
            dialog->accept();
        });
        const auto answer =
            dialogs::get_text(nullptr, QStringLiteral("Favorit speichern"), QStringLiteral("Name des Favoriten:"));
        QCOMPARE(answer, std::optional<QString>(QStringLiteral("Leseecke")));
        // The title needs 150 pixels to spare: one 120 pixels wide asks for a box of at least 270.
        QVERIFY2(width >= title_width + 150, qPrintable(QStringLiteral("%1 / %2").arg(width).arg(title_width)));
        QVERIFY2(width >= name_width + 40, qPrintable(QStringLiteral("%1 / %2").arg(width).arg(name_width)));
    }

private:
    // Lives as long as the test object; its destructor deletes the folder with its contents.
    QTemporaryDir home_;
    QString documents_;
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
