// The shipped manual: every chapter is there, the seating editor's hint
// finds its chapter by the exact title, and each tool chapter shows the
// program (unless the chapter says the tool follows with the next version).

#include "test_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString MANUAL = QStringLiteral(SOURCE_DIR "/assets/Anleitung_Zufallsgenerator.pdf");
// The one line of a chapter whose tool is not in the program yet.
const QString NOT_YET = QStringLiteral("das Kapitel folgt mit der nächsten Version der Anleitung");

const QStringList CHAPTERS = {
    QStringLiteral("Erste Schritte"),
    QStringLiteral("Klassenlisten verwalten"),
    QStringLiteral("Zufallsauswahl"),
    QStringLiteral("Gruppen bilden"),
    QStringLiteral("Sitzplan / visueller Editor"),
    QStringLiteral("Klassendienste"),
    QStringLiteral("Auf dem Beamer zeigen"),
    QStringLiteral("Einstellungen"),
    QStringLiteral("PDF-Dateien speichern und drucken"),
    QStringLiteral("Vertretungsmappe"),
    QStringLiteral("Wo die Daten liegen und wie du sie sicherst"),
    QStringLiteral("Meldungen und was zu tun ist"),
};

// The pages' text, page by page.
QStringList pages_of(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
}

// Number of images per page (from 1), as pdfimages lists them.
QMap<int, int> images_per_page(const QString &pdf)
{
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QMap<int, int> count;
    if (!pdfimages.waitForFinished(60000) || pdfimages.exitCode() != 0)
        return count;
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+\\d+\\s+image\\s"));
    for (const QString &line : QString::fromUtf8(pdfimages.readAllStandardOutput()).split(u'\n')) {
        const auto m = row.match(line);
        if (m.hasMatch())
            ++count[m.captured(1).toInt()];
    }
    return count;
}

QString first_line(const QString &page)
{
    for (const QString &line : page.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return QString();
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT
private:
    QStringList pages_;
    QMap<QString, int> start_; // chapter title -> index of its first page

private slots:
    void initTestCase()
    {
        pages_ = pages_of(MANUAL);
        QVERIFY2(pages_.size() > CHAPTERS.size(), "pdftotext reads no pages from the shipped manual");
        for (int i = 0; i < pages_.size(); ++i) {
            const QString title = first_line(pages_[i]);
            if (CHAPTERS.contains(title) && !start_.contains(title))
                start_[title] = i;
        }
    }

    void every_chapter_starts_its_own_page()
    {
        for (const QString &chapter : CHAPTERS)
            QVERIFY2(start_.contains(chapter), qPrintable(QStringLiteral("Kapitel fehlt: ") + chapter));
        // In this order, and listed in the contents on the first page.
        for (int i = 1; i < CHAPTERS.size(); ++i)
            QVERIFY(start_[CHAPTERS[i - 1]] < start_[CHAPTERS[i]]);
        for (const QString &chapter : CHAPTERS)
            QVERIFY2(pages_[0].contains(chapter), qPrintable(chapter));
    }

    // The editor's hint line names the chapter „Sitzplan / visueller Editor“.
    void seating_chapter_has_the_promised_title()
    {
        QVERIFY(start_.contains(QStringLiteral("Sitzplan / visueller Editor")));
        QCOMPARE(first_line(pages_[start_[QStringLiteral("Sitzplan / visueller Editor")]]),
                 QStringLiteral("Sitzplan / visueller Editor"));
    }

    void tool_chapters_show_the_program()
    {
        const QMap<int, int> images = images_per_page(MANUAL);
        QVERIFY2(!images.isEmpty(), "pdfimages finds no image in the shipped manual");
        for (const QString &tool : {QStringLiteral("Zufallsauswahl"), QStringLiteral("Gruppen bilden"),
                                    QStringLiteral("Sitzplan / visueller Editor"), QStringLiteral("Klassendienste"),
                                    QStringLiteral("Auf dem Beamer zeigen")}) {
            const int first = start_.value(tool);
            const int next = CHAPTERS.indexOf(tool) + 1 < CHAPTERS.size()
                                 ? start_.value(CHAPTERS[CHAPTERS.indexOf(tool) + 1])
                                 : int(pages_.size());
            QString text;
            int pictures = 0;
            for (int page = first; page < next; ++page) {
                text += pages_[page];
                pictures += images.value(page + 1);
            }
            const bool follows = text.simplified().contains(NOT_YET);
            QVERIFY2(follows || pictures > 0, qPrintable(QStringLiteral("kein Bild im Kapitel ") + tool));
            // A chapter that says it follows is only that one line.
            if (follows)
                QCOMPARE(next - first, 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestManual)
#include "test_manual.moc"
