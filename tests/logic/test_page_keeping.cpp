// How exported PDFs are cut into pages: the rule on laid-out pieces, and
// what it gives in real exports (groups, a long draw history).

#include "logic/page_keeping.h"
#include "logic/pdf_layout.h"
#include "pdf_text.h"
#include "tabs/groups/group_export.h"
#include "tabs/random/history_export.h"
#include "test_env.h"

#include <QtTest>

namespace {

// Pages of height 100 with the text from 10 to 90: page n holds the text
// between n * 100 + 10 and n * 100 + 90.
PageGeometry page()
{
    // With these values the usable height is 100 - 10 - 10 = 80, the limit for a section that can
    // be kept on one page.
    PageGeometry geometry;
    geometry.height = 100;
    geometry.top_margin = 10;
    geometry.bottom_margin = 10;
    return geometry;
}

// Rank 0 marks a piece that is no heading. The two flags that follow mark the footer and an empty
// paragraph.
PagePiece text(double top, double bottom)
{
    return PagePiece{top, bottom, 0, false, false};
}
// The rows use rank 1 for the title, 2 for chapters and 3 for subsections, so a smaller number
// stands higher.
PagePiece heading(int rank, double top, double bottom)
{
    return PagePiece{top, bottom, rank, false, false};
}
PagePiece footer(double top, double bottom)
{
    return PagePiece{top, bottom, 0, true, false};
}
PagePiece blank(double top, double bottom)
{
    return PagePiece{top, bottom, 0, false, true};
}

// Lines of the page that are neither the footer nor the page number.
QStringList content_of(const QStringList &page_lines, int number)
{
    // The page number is one-based, so callers pass their index plus one. Only whole lines are
    // compared: on page 2 the line "2" is dropped, but "Gruppe 2" stays.
    QStringList content;
    for (const QString &line : page_lines) {
        if (line != QString::fromUtf8(PDF_FOOTER_TEXT) && line != QString::number(number))
            content << line;
    }
    return content;
}

} // namespace

// The two data-driven tests feed hand-placed pieces straight to the page rules. The two tests
// after them export real documents and read the text back page by page, which also covers the
// layout that produces the pieces.
class TestPageKeeping : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test row, so a logo path remembered from an earlier row cannot add a
    // picture and shift the page ends.
    void init() { reset_logo_path_for_tests(); }

    // The expected number is the index of the piece that has to start a new page, or -1 when
    // nothing moves. Piece positions run on across pages: 110 is the first text position of the
    // second page.
    void keeping_breaks_data()
    {
        QTest::addColumn<QList<PagePiece>>("pieces");
        QTest::addColumn<int>("expected");

        QTest::newRow("section inside one page")
            << QList<PagePiece>{heading(1, 10, 20), heading(2, 25, 30), text(30, 40), text(40, 50), footer(55, 60)}
            << -1;
        // The section runs from 60 to 120 and would fit into 80 units, but it crosses the page end
        // at 90. The break goes before its heading, piece 1.
        QTest::newRow("section over the page end that fits a page")
            << QList<PagePiece>{heading(1, 10, 20), heading(2, 60, 65), text(65, 75), text(75, 85), text(110, 120)}
            << 1;
        QTest::newRow("heading alone at the foot")
            << QList<PagePiece>{text(10, 80), heading(2, 80, 88), text(110, 120), text(120, 130)} << 1;
        // From 30 to 190 is more than a page can hold, and text follows the heading on the same
        // page, so moving the section would gain nothing.
        QTest::newRow("section longer than a page flows on")
            << QList<PagePiece>{text(10, 30), heading(2, 30, 35), text(35, 90), text(110, 180), text(180, 190)}
            << -1;
        // This section is too long for a page as well, but its first text stands at 110, on the
        // next page. The heading would be left alone at 82, so it moves.
        QTest::newRow("longer than a page, heading alone at the foot")
            << QList<PagePiece>{text(10, 80), heading(2, 82, 88), text(110, 190), text(210, 280)} << 1;
        QTest::newRow("a section starting its page is left alone")
            << QList<PagePiece>{text(10, 88), heading(2, 110, 115), text(115, 190), text(210, 220)} << -1;
        // The chapter is too long to keep whole, so the rule looks at the sections inside it. The
        // subsection from 72 to 120 fits a page and crosses the end, which gives piece 2.
        QTest::newRow("long chapter: its crossing subsection moves")
            << QList<PagePiece>{heading(2, 10, 15), text(15, 70), heading(3, 72, 77), text(77, 88), text(110, 120),
                                heading(3, 120, 125), text(125, 140)}
            << 2;
        // The subsection runs only from 20 to 80, because a heading of higher rank closes it. The
        // chapter starting at 82 is the one that crosses, so the answer is piece 3 and not piece
        // 1.
        QTest::newRow("a subsection ends at the next chapter")
            << QList<PagePiece>{heading(2, 10, 15), heading(3, 20, 25), text(25, 80), heading(2, 82, 88),
                                text(110, 120)}
            << 3;
        // The section at 50 and the one at 120 both cross a page end; the earlier one is reported.
        QTest::newRow("the first of two crossing sections")
            << QList<PagePiece>{text(10, 45), heading(2, 50, 55), text(55, 85), text(110, 120), heading(2, 120, 125),
                                text(125, 185), text(210, 220)}
            << 1;
        // The section itself ends at 85. Counting the footer at 110 would make it cross the page
        // end and move for no reason.
        QTest::newRow("the footer is no part of a section")
            << QList<PagePiece>{text(10, 55), heading(2, 60, 65), text(65, 85), footer(110, 118)} << -1;
        QTest::newRow("the title never moves")
            << QList<PagePiece>{text(10, 84), heading(1, 84, 90), text(110, 120)} << -1;
        // A single piece may be taller than a page. It begins at 65, right under its heading, so
        // the heading is not alone and the section stays.
        QTest::newRow("a table in a section longer than a page")
            << QList<PagePiece>{text(10, 55), heading(2, 60, 65), text(65, 250), footer(255, 260)} << -1;
    }
    void keeping_breaks()
    {
        QFETCH(QList<PagePiece>, pieces);
        QFETCH(int, expected);
        QCOMPARE(next_keeping_break(pieces, page()), expected);
    }

    // Pages are zero-based indexes into the laid-out pages. The footer page uses the same
    // numbering, and footer_moved tells that the footer was laid out on a page that is not printed
    // and goes onto an earlier one.
    void printed_pages_data()
    {
        QTest::addColumn<QList<PagePiece>>("pieces");
        QTest::addColumn<int>("page_count");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("footer_page");
        QTest::addColumn<bool>("footer_moved");

        QTest::newRow("one page with its footer")
            << QList<PagePiece>{text(10, 50), footer(55, 60)} << 1 << QList<int>{0} << 0 << false;
        QTest::newRow("the footer alone on the next page")
            << QList<PagePiece>{text(10, 88), footer(112, 118)} << 2 << QList<int>{0} << 0 << true;
        // Text at 110 makes page 1 worth printing, so the footer stays there and is not moved.
        QTest::newRow("the footer under the last lines of page two")
            << QList<PagePiece>{text(10, 88), text(110, 120), footer(125, 130)} << 2 << QList<int>{0, 1} << 1
            << false;
        // Page 1 is left out, yet the footer page is 2: it names the laid-out page, not the
        // position in the list of printed ones.
        QTest::newRow("an empty page in between")
            << QList<PagePiece>{text(10, 50), text(210, 220), footer(225, 230)} << 3 << QList<int>{0, 2} << 2
            << false;
        // A blank piece does not count as content. Page 1 holds just that and the footer, so it is
        // dropped and the footer goes to page 0.
        QTest::newRow("an empty paragraph is nothing to print")
            << QList<PagePiece>{text(10, 88), blank(110, 115), footer(120, 125)} << 2 << QList<int>{0} << 0 << true;
        // The piece from 40 to 250 makes every page it touches count, including page 1, where no
        // piece starts or ends.
        QTest::newRow("a table over three pages")
            << QList<PagePiece>{text(10, 40), text(40, 250), footer(255, 260)} << 3 << QList<int>{0, 1, 2} << 2
            << false;
        QTest::newRow("no footer") << QList<PagePiece>{text(10, 50), text(110, 120)} << 2 << QList<int>{0, 1} << -1
                                   << false;
    }
    void printed_pages()
    {
        QFETCH(QList<PagePiece>, pieces);
        QFETCH(int, page_count);
        QFETCH(QList<int>, pages);
        QFETCH(int, footer_page);
        QFETCH(bool, footer_moved);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        const PrintedPages printed = ::printed_pages(pieces, page(), page_count);
        QCOMPARE(printed.pages, pages);
        QCOMPARE(printed.footer_page, footer_page);
        QCOMPARE(printed.footer_moved, footer_moved);
    }

    // 100 pupils in 25 groups fill several pages: every group stands whole
    // on one page, each page begins with a group (the first with the title),
    // and the footer comes once, on the last page.
    void groups_stay_whole_on_their_page()
    {
        TempBase base;
        QList<NamedGroup> groups;
        for (int g = 0; g < 25; ++g) {
            NamedGroup group{QStringLiteral("Gruppe %1").arg(g + 1), {}};
            // Deals the pupils out in steps of 25, four to a group: the group with g = 3 gets Kind
            // 4, 29, 54 and 79.
            for (int i = g; i < 100; i += 25)
                group.members << QStringLiteral("Kind %1").arg(i + 1);
            groups << group;
        }
        const QString path = base.path() + QStringLiteral("/gruppen.pdf");
        QString error;
        QVERIFY2(export_html_to_pdf(build_groups_pdf_html(QStringLiteral("4b"), QStringLiteral("Anzahl Gruppen = 25"),
                                                          groups),
                                    path, &error),
                 qPrintable(error));
        const auto pages = pdf_pages(path);
        QVERIFY2(pages, "pdftotext failed");
        // With fewer pages there would be too few page ends for the checks below to mean much.
        QVERIFY(pages->size() >= 3);

        // -1 means that the heading of the group has not been found on any page.
        QList<int> page_of_group(25, -1);
        for (qsizetype p = 0; p < pages->size(); ++p) {
            const QStringList content = content_of(pages->at(p), int(p + 1));
            // Has to come first: the checks below take the first and last content line, which an
            // empty list does not have.
            QVERIFY2(!content.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(p + 1)));
            QVERIFY2(p == 0 || content.first().startsWith(QStringLiteral("Gruppe ")), qPrintable(content.join(u'\n')));
            // A group heading as the last line would be cut off from its members.
            QVERIFY2(!content.last().startsWith(QStringLiteral("Gruppe ")), qPrintable(content.join(u'\n')));
            QCOMPARE(pages->at(p).last(), QString::number(p + 1));
            // "Gruppe " has seven characters, so mid(7) of "Gruppe 12" gives 12, stored at index
            // 11.
            for (const QString &line : content) {
                if (line.startsWith(QStringLiteral("Gruppe ")))
                    page_of_group[line.mid(7).toInt() - 1] = int(p);
            }
        }
        for (int g = 0; g < 25; ++g) {
            QVERIFY(page_of_group.at(g) >= 0);
            for (const QString &member : groups.at(g).members) {
                const QStringList &lines = pages->at(page_of_group.at(g));
                // The name has to end the line, because a plain search for "Kind 1" would also
                // find "Kind 12". The variant with a space in front allows for a list mark before
                // the name.
                const bool there = std::any_of(lines.begin(), lines.end(), [&member](const QString &line) {
                    return line.endsWith(QStringLiteral(" ") + member) || line == member;
                });
                QVERIFY2(there, qPrintable(QStringLiteral("%1 not on the page of Gruppe %2").arg(member).arg(g + 1)));
            }
        }
        const QString footer_text = QString::fromUtf8(PDF_FOOTER_TEXT);
        for (qsizetype p = 0; p < pages->size(); ++p)
            QCOMPARE(pages->at(p).count(footer_text), p + 1 == pages->size() ? 1 : 0);
    }

    // Histories of every length around a page's end: one of them ends the
    // first page exactly, where the footer used to get a page of its own.
    // No page holds only the footer; every entry and the footer come once.
    void no_page_with_only_the_footer()
    {
        TempBase base;
        const QString footer_text = QString::fromUtf8(PDF_FOOTER_TEXT);
        for (int n = 20; n <= 40; ++n) {
            QStringList entries;
            for (int i = 1; i <= n; ++i)
                entries << QStringLiteral("Kind %1").arg(i);
            const QString path = base.path() + QStringLiteral("/verlauf_%1.pdf").arg(n);
            QString error;
            QVERIFY2(export_html_to_pdf(build_history_pdf_html(QStringLiteral("4b"), entries), path, &error),
                     qPrintable(error));
            const auto pages = pdf_pages(path);
            QVERIFY2(pages, "pdftotext failed");
            // Lines of all pages together, so that an entry lost or printed twice at a page end
            // shows up in the counts below.
            QStringList all;
            for (qsizetype p = 0; p < pages->size(); ++p) {
                const QStringList content = content_of(pages->at(p), int(p + 1));
                // A repeated table head alone is no content either.
                QVERIFY2(!content.isEmpty() && content != QStringList{QStringLiteral("Nr. Gezogenes Kind")},
                         qPrintable(QStringLiteral("%1 entries, page %2: %3")
                                        .arg(n)
                                        .arg(p + 1)
                                        .arg(pages->at(p).join(QStringLiteral(" | ")))));
                all << pages->at(p);
            }
            QCOMPARE(all.count(footer_text), 1);
            QCOMPARE(pages->last().count(footer_text), 1);
            // Both %1 are replaced by the same number, which ties each name to its row number. The
            // anchors keep entry 3 from matching the line of entry 13.
            for (int i = 1; i <= n; ++i)
                QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^%1\\. +Kind %1$").arg(i))).size(), 1);
        }
    }
};

// The exports lay out text with fonts, so this test needs the main with a GUI application.
QTEST_MAIN(TestPageKeeping)
#include "test_page_keeping.moc"
