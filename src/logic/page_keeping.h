#pragma once

#include <QList>
#include <QString>

class QPainter;
class QPrinter;
class QTextDocument;

// How the pages of every exported PDF are cut:
// - a heading and what follows it up to the next heading of the same or a
//   higher rank (a group with its members, a chapter's section) stay on one
//   page when they fit on one; a section longer than a page starts where it
//   is, but its heading never stands alone at the foot of a page;
// - no page is printed that holds nothing, or nothing but the footer line:
//   a footer that does not fit under the last line is printed at the foot of
//   that last page instead.

// One top-level piece of a laid-out page text: a paragraph, a heading, a list
// entry or a whole table. Positions are those of the laid-out document, in
// which page n covers [n * height, (n + 1) * height).
struct PagePiece
{
    double top = 0;      // top of its first line
    double bottom = 0;   // bottom of its last line
    int heading = 0;     // 1 to 6 for a heading, 0 otherwise
    bool footer = false; // the footer line at the end of the page text
    bool blank = false;  // nothing to see (an empty paragraph)
};

struct PageGeometry
{
    double height = 0;        // one page, margins included
    double top_margin = 0;    // above the text on every page
    double bottom_margin = 0; // below it
    double text_height() const { return height - top_margin - bottom_margin; }
    // The page holding the position; a bottom edge exactly on a page's end
    // still belongs to that page.
    int page_of(double y) const;
    int page_of_bottom(double y) const;
};

// The first piece that has to begin a new page to keep its section whole
// (headings of rank 2 and below; the title stays where it is), or -1 when the
// pages are right. Each answer moves the piece onto a page of its own start,
// after which it is never named again, so applying the answers one by one
// and laying the text out again in between ends.
int next_keeping_break(const QList<PagePiece> &pieces, const PageGeometry &page);

struct PrintedPages
{
    QList<int> pages;          // the laid-out pages to print, in order
    int footer_page = -1;      // the laid-out page the footer is printed on; -1 without a footer
    bool footer_moved = false; // it is printed under the text of footer_page, not where it was laid out
};

// Which of `page_count` laid-out pages are printed.
PrintedPages printed_pages(const QList<PagePiece> &pieces, const PageGeometry &page, int page_count);

// Lays `document` out on the printer's pages as Qt prints a rich-text page
// (printer resolution, a 2 cm margin on every side), applies the rules above
// and paints the printed pages, each with its number at the foot. The
// footer is the last block when its text is `footer_text`. False when the
// printer cannot be painted on.
bool print_keeping_sections(QTextDocument &document, QPrinter &printer, const QString &footer_text);

// The printer's margins as Qt's own printing of a rich-text page gives them:
// a printer without margins gets 2 mm. Call before painting begins.
void set_rich_text_margins(QPrinter &printer);

// The same pages painted with `painter`, already active on `printer`: the
// first on the printer's current page, every further one on a new page, so
// that one file can hold several page texts and pages of other kinds. The
// numbers at the feet count on from `first_number`. Returns how many pages
// were painted.
int paint_keeping_sections(QTextDocument &document, QPrinter &printer, QPainter &painter, const QString &footer_text,
                           int first_number = 1);
