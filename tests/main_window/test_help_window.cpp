// The help window: the manual's chapters with their pictures, found under
// the program's folder as in the source tree and in an install, a contents
// list, a search, and "Als PDF öffnen" as "Hilfe" worked before.

#include "main_window/help_window.h"
#include "scripted_dialogs.h"
#include "test_env.h"
#include "version.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Both the order and the wording count: the whole list is compared with the chapters and with the
// contents list, and the position of "Zufallsauswahl" in it is used as a row. A chapter added,
// renamed or moved in the manual has to be changed here too.
const QStringList MANUAL_TITLES = {
    QStringLiteral("Einleitung"),
    QStringLiteral("Erste Schritte"),
    QStringLiteral("Klassenlisten verwalten"),
    QStringLiteral("Zufallsauswahl"),
    QStringLiteral("Gruppen bilden"),
    QStringLiteral("Sitzplan / visueller Editor"),
    QStringLiteral("Klassendienste"),
    QStringLiteral("Einstellungen"),
    QStringLiteral("PDF-Dateien speichern und drucken"),
    QStringLiteral("Vertretungsmappe"),
    QStringLiteral("Wo die Daten liegen und wie du sie sicherst"),
    QStringLiteral("Meldungen und was zu tun ist"),
};

// A small manual of three chapters and one picture in a fresh base folder.
void write_small_manual(const QString &base)
{
    const QString kapitel = base + QStringLiteral("/manual/kapitel/");
    // This chapter has no heading of its own, yet the tests expect it in the list as "Einleitung".
    // A QVERIFY that fails in here marks the test as failed but returns only from this helper.
    QVERIFY(write_bytes(kapitel + QStringLiteral("00_einleitung.html"), "<p>Willkommen im Programm.</p>"));
    // The searched word stands here twice, once with a capital and once without, so that a search
    // has to ignore the case to find both places.
    QVERIFY(write_bytes(kapitel + QStringLiteral("01_alpha.html"),
                        "<h2>Alpha</h2>\n<p>Ein Apfel und noch ein apfel.</p>\n"
                        "<p>Mehr auf <a href=\"https://www.tafelmond.example/hilfe\">der Webseite</a> oder "
                        "<a href=\"file:///etc/passwd\">hier</a>.</p>"));
    // The third "Apfel" stands only in the caption of the picture, so a total of 3 hits means that
    // captions are searched as well. The two passages check the choice: with the seating plan
    // present, only the first may be shown.
    QVERIFY(write_bytes(kapitel + QStringLiteral("02_beta.html"),
                        "<h2>Beta</h2>\n<p>Eine Birne.</p>\n<bild name=\"bild\">Ein Bild mit Apfel</bild>\n"
                        "<p><!-- wenn: sitzplan -->Mit Sitzplan.<!-- sonst -->Ohne Sitzplan.<!-- ende --></p>"));
    // Without an h2 heading this chapter is left out: the tests list three titles although four
    // chapter files are written.
    QVERIFY(write_bytes(kapitel + QStringLiteral("03_ohne_titel.html"), "<p>Kein Titel, kein Kapitel.</p>"));
    // Shown at half its size, 200 × 100 pixels become the width 100 and height 50 looked for in
    // chapters_pictures_and_passages().
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // QImage::save() does not create missing folders, so the folder has to exist first.
    QDir().mkpath(base + QStringLiteral("/manual/bilder"));
    QVERIFY(picture.save(base + QStringLiteral("/manual/bilder/bild.png")));
}

QStringList listed(const HelpWindow &window)
{
    QStringList titles;
    // A search hides rows and does not remove them, so a row number stays the index of its
    // chapter. After a search for "apfel", Beta is still row 2 although the introduction is
    // hidden. That is why hidden rows are skipped here.
    for (int row = 0; row < window.contents_list->count(); ++row) {
        if (!window.contents_list->isRowHidden(row))
            titles << window.contents_list->item(row)->text();
    }
    return titles;
}

QString shown_text(const HelpWindow &window)
{
    return window.browser->toPlainText();
}

// The place the search stands on is the selection of the browser's text cursor; the other places
// are marked by extra selections only.
QString selected(const HelpWindow &window)
{
    return window.browser->textCursor().selectedText();
}

} // namespace

// A HelpWindow reads its chapters while it is constructed, so the base folder and its files have
// to be ready before. The ScriptedDialogs record what would be opened or told, and each test ends
// by asking them for problems. Being declared before the window, they are destroyed after it.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    // The real manual as the program finds it in its source tree: every
    // chapter in order, pictures that load, the program's own passages.
    void manual_from_the_source_tree()
    {
        ScriptedDialogs dialogs;
        set_base_dir(QStringLiteral(SOURCE_DIR));
        HelpWindow window;
        // Set back before the first check, since a QCOMPARE that fails returns at once and would
        // leave the source tree as the base folder. The window already holds its chapters.
        set_base_dir(QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("Hilfe – Tafelmond – Zufallsgenerator"));
        QVERIFY(window.isWindow());
        QStringList titles;
        for (const ManualChapter &chapter : window.chapters)
            titles << chapter.title;
        QCOMPARE(titles, MANUAL_TITLES);
        QCOMPARE(listed(window), MANUAL_TITLES);
        QCOMPARE(window.current_chapter(), 0);
        QVERIFY(shown_text(window).startsWith(QStringLiteral("Der Tafelmond Zufallsgenerator hilft dir")));

        window.contents_list->setCurrentRow(MANUAL_TITLES.indexOf(QStringLiteral("Zufallsauswahl")));
        QCOMPARE(window.current_chapter(), 3);
        QVERIFY(shown_text(window).contains(QStringLiteral("Ein Kind ziehen")));
        const QString html = window.chapters.at(3).html;
        // The manual's own picture tag has to be replaced in the finished HTML, here by one that
        // names the picture by its file URL.
        QVERIFY(!html.contains(QStringLiteral("<bild")));
        const QUrl picture =
            QUrl::fromLocalFile(QStringLiteral(SOURCE_DIR "/manual/bilder/hauptfenster.png"));
        QVERIFY(html.contains(picture.toString()));
        // Asking the document for the resource makes it load the picture, so a wrong path shows
        // here and not only as an empty frame on the screen.
        QVERIFY(!window.browser->document()->resource(QTextDocument::ImageResource, picture).isNull());

        // The program has every tool, so no chapter says it follows later.
        for (const ManualChapter &chapter : window.chapters) {
            // A "wenn:" left in the HTML would mean a passage whose condition was never resolved.
            // The chapter's title is printed on failure, as the loop alone would not tell which
            // one it was.
            QVERIFY2(!chapter.html.contains(QStringLiteral("wenn:")), qPrintable(chapter.title));
            QVERIFY2(!chapter.html.contains(QStringLiteral("nächsten Programmversion")), qPrintable(chapter.title));
        }
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The same layout under an installed program's folder (share/tafelmond):
    // chapters in file-name order after the introduction, pictures at half
    // their size with the caption, passages for the tools the program has.
    void chapters_pictures_and_passages()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        write_small_manual(base.path());
        HelpWindow window;
        QCOMPARE(listed(window), (QStringList{"Einleitung", "Alpha", "Beta"}));
        QCOMPARE(shown_text(window), QStringLiteral("Willkommen im Programm."));

        window.contents_list->setCurrentRow(2);
        QCOMPARE(window.current_chapter(), 2);
        const QString html = window.chapters.at(2).html;
        QVERIFY(html.contains(QStringLiteral("width=\"100\" height=\"50\"")));
        QVERIFY(shown_text(window).contains(QStringLiteral("Ein Bild mit Apfel")));
        QVERIFY(shown_text(window).contains(QStringLiteral("Mit Sitzplan.")));
        QVERIFY(!shown_text(window).contains(QStringLiteral("Ohne Sitzplan.")));
        const QUrl picture = QUrl::fromLocalFile(base.path() + QStringLiteral("/manual/bilder/bild.png"));
        QVERIFY(!window.browser->document()->resource(QTextDocument::ImageResource, picture).isNull());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Web links open in the desktop's browser; anything else is not followed.
    void links()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        write_small_manual(base.path());
        HelpWindow window;
        window.show_chapter(1);
        // The signal is emitted directly, which spares the test finding the link's place on the
        // screen. The file link goes first, so that the list of opened addresses can be checked
        // while it must still be empty.
        emit window.browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QVERIFY(dialogs.opened_urls.isEmpty());
        emit window.browser->anchorClicked(QUrl(QStringLiteral("https://www.tafelmond.example/hilfe")));
        QCOMPARE(dialogs.opened_urls, QList<QUrl>{QUrl(QStringLiteral("https://www.tafelmond.example/hilfe"))});
        QCOMPARE(window.current_chapter(), 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Each row's text is entered after a search for "Apfel" has led to Alpha, chapter 1. A row
    // without hits therefore expects chapter 1 and not the introduction.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("chapter"); // shown afterwards; "Apfel" was searched before
        QTest::addColumn<int>("marks");   // places marked in it
        // Blanks around the text are dropped. The 3 hits are two in Alpha and one in Beta's
        // caption, but only the 2 in the chapter shown are marked.
        QTest::newRow("in two chapters, any case")
            << QStringLiteral(" APFEL ") << QStringLiteral("3 Treffer in 2 Kapiteln") << QStringList{"Alpha", "Beta"}
            << 1 << 2;
        QTest::newRow("once") << QStringLiteral("birne") << QStringLiteral("1 Treffer in 1 Kapitel")
                              << QStringList{"Beta"} << 2 << 1;
        QTest::newRow("nowhere: every chapter stays listed")
            << QStringLiteral("Kiwi") << QStringLiteral("Kein Treffer") << QStringList{"Einleitung", "Alpha", "Beta"}
            << 1 << 0;
        // Blanks alone count as no search: the status is empty, where "Kiwi" gives "Kein Treffer".
        QTest::newRow("emptied") << QStringLiteral("  ") << QString() << QStringList{"Einleitung", "Alpha", "Beta"}
                                 << 1 << 0;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(QStringList, listed);
        QFETCH(int, chapter);
        QFETCH(int, marks);
        TempBase base;
        ScriptedDialogs dialogs;
        write_small_manual(base.path());
        HelpWindow window;
        // The first search leaves two marks in Alpha, so the second one also shows whether old
        // marks are taken away.
        window.search_input->setText(QStringLiteral("Apfel"));
        window.search_input->setText(text);
        QCOMPARE(window.search_status->text(), status);
        QCOMPARE(window.search_status->textFormat(), Qt::PlainText);
        // The fetched variable hides the helper of the same name, so the helper needs the leading
        // "::".
        QCOMPARE(::listed(window), listed);
        QCOMPARE(window.current_chapter(), chapter);
        QCOMPARE(window.browser->extraSelections().size(), marks);
        QCOMPARE(window.match_positions().size(), marks);
        // Without a hit there is no selection to compare. The selection keeps the manual's
        // spelling, so both sides are put into lower case.
        if (marks > 0)
            QCOMPARE(selected(window).toLower(), text.trimmed().toLower());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Enter goes from place to place, on into the next chapter holding the
    // text and round to the first.
    void find_next_goes_through_the_chapters()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        write_small_manual(base.path());
        HelpWindow window;
        // Typed letter by letter, unlike in search(). The first "a" alone also occurs in the
        // introduction's "Programm", but the finished word has to end up in Alpha.
        QTest::keyClicks(window.search_input, QStringLiteral("apfel"));
        QCOMPARE(window.current_chapter(), 1);
        // The positions belong to the chapter shown, so there are 2 and not 3. They are kept to
        // recognise the same places again after the round.
        const QList<int> places = window.match_positions();
        QCOMPARE(places.size(), 2);
        QCOMPARE(window.browser->textCursor().selectionStart(), places.at(0));
        QCOMPARE(selected(window), QStringLiteral("Apfel"));

        QTest::keyClick(window.search_input, Qt::Key_Return);
        QCOMPARE(window.current_chapter(), 1);
        QCOMPARE(window.browser->textCursor().selectionStart(), places.at(1));
        QCOMPARE(selected(window), QStringLiteral("apfel"));

        // Alpha's last place is selected, so the next step has to change the chapter, and the
        // contents list has to follow.
        window.btn_find_next->click();
        QCOMPARE(window.current_chapter(), 2);
        QCOMPARE(selected(window), QStringLiteral("Apfel"));
        QCOMPARE(window.contents_list->currentRow(), 2);

        // Beta is the last chapter. The search starts over, passes the introduction, which has no
        // hit, and selects Alpha's first place again.
        window.btn_find_next->click();
        QCOMPARE(window.current_chapter(), 1);
        QCOMPARE(window.browser->textCursor().selectionStart(), places.at(0));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Nothing is written into the base folder here. With no chapter the index is -1 and searching
    // is switched off, while the button for the PDF stays usable.
    void without_the_chapters()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        HelpWindow window;
        QVERIFY(window.chapters.isEmpty());
        QCOMPARE(window.contents_list->count(), 0);
        QCOMPARE(window.current_chapter(), -1);
        QVERIFY(!window.search_input->isEnabled());
        QVERIFY(!window.btn_find_next->isEnabled());
        QCOMPARE(shown_text(window),
                 QStringLiteral("Die Anleitung ist hier nicht zu finden. Im Ordner „%1“ liegen keine Kapitel der "
                                "Anleitung.\n\nMit „Als PDF öffnen“ öffnest du sie als PDF-Datei oder auf der "
                                "Webseite des Programms.")
                     .arg(QDir::toNativeSeparators(base.path() + QStringLiteral("/manual/kapitel"))));
        QVERIFY(window.btn_open_pdf->isEnabled());
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Als PDF öffnen" opens the printed manual, or the web page without it;
    // when the desktop cannot, the teacher is told what to open by hand.
    void open_as_pdf()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        HelpWindow window;
        const QString web = QString::fromUtf8(WEBSITE_URL);
        window.btn_open_pdf->click();
        QCOMPARE(dialogs.opened_urls, QList<QUrl>{QUrl(web)});
        QVERIFY(dialogs.messages.isEmpty());

        // Forgets the address recorded so far, so that the next comparison sees only what the next
        // call does. The queued result makes that next opening fail.
        dialogs.clear();
        dialogs.queue_open_result(false);
        window.open_pdf();
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral("warning|Webseite nicht geöffnet|Die Webseite konnte nicht im Browser "
                                            "geöffnet werden.\nBitte diese Adresse selbst im Browser öffnen:\n") +
                             web});

        const QString manual = base.path() + QStringLiteral("/assets/Anleitung_Zufallsgenerator.pdf");
        // The window is still the one from above: the PDF is looked for at each call, not once at
        // the start.
        QVERIFY(write_bytes(manual, "%PDF-1.4"));
        dialogs.clear();
        window.open_pdf();
        QCOMPARE(dialogs.opened_urls, QList<QUrl>{QUrl::fromLocalFile(manual)});
        QVERIFY(dialogs.messages.isEmpty());

        dialogs.clear();
        dialogs.queue_open_result(false);
        window.open_pdf();
        // When the PDF cannot be opened, the web page is not tried in its place: the PDF stays the
        // only address.
        QCOMPARE(dialogs.opened_urls, QList<QUrl>{QUrl::fromLocalFile(manual)});
        QCOMPARE(dialogs.described(),
                 QStringList{QStringLiteral("warning|Anleitung nicht geöffnet|Die Anleitung konnte nicht geöffnet "
                                            "werden. Vermutlich ist kein Programm zum Anzeigen von PDF-Dateien "
                                            "eingerichtet.\nBitte die Datei selbst öffnen:\n") +
                             QDir::toNativeSeparators(manual)});
        QCOMPARE(dialogs.messages.first().parent, &window);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
