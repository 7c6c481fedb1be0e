#pragma once

#include "tabs/seating/seating_plan.h"

#include <QFont>
#include <QList>
#include <QTransform>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

// How the presentation windows set their content on a projector: plain
// functions from the screen's size and the content to text sizes, lines and
// places. The windows draw exactly what these return; sizes are pixels.
//
// Readability from the back row, as shares of the screen height: every name
// at least 1/30 (classes up to 32 pupils); where there is more to show, names
// shrink, but never below 1/60, and no name is ever cut or shortened (a name
// too wide for its place goes on over further lines). The drawn name of the
// random draw stands as large as it fits on one line, at least 1/10 of the
// height; only a very long name takes two lines instead.

inline constexpr int READABLE_DIVISOR = 30;
inline constexpr int SMALLEST_DIVISOR = 60;
inline constexpr int DRAWN_NAME_DIVISOR = 10;

// Whole pixels of the shares above for a screen `screen_height` tall.
int readable_pixels(int screen_height);
int smallest_pixels(int screen_height);
int drawn_name_pixels(int screen_height);

// `font` at `pixels` pixels.
QFont at_pixels(const QFont &font, int pixels);

// Text set in lines at one size. Lines after the first may stand indented,
// so a name that goes on over two lines still reads as one entry of a list.
struct TextBlock
{
    QStringList lines;
    int pixel_size = 0;
    qreal indent = 0.0; // of every line after the first
    qreal width = 0.0;  // the widest line, its indent included
    qreal height = 0.0; // all lines, by the font's line spacing

    bool operator==(const TextBlock &other) const = default;
};

// How a text may be broken into lines.
enum class Wrap {
    None,     // one line, however wide
    Words,    // at blanks and after hyphens; a word wider than the line stays whole
    Anywhere, // at blanks and after hyphens, inside a word only where it alone is wider
};

// `text` set at `pixels` in lines for `width`, continuation lines indented
// by `indent`. Only Wrap::Anywhere promises lines no wider than `width`.
TextBlock wrap_text(const QString &text, const QFont &font, int pixels, qreal width, Wrap wrap = Wrap::Anywhere,
                    qreal indent = 0.0);

// The parts of a presentation window on a screen: a heading line at the top
// (the tool and the class), below it the content, all inside a margin.
struct PresentationFrame
{
    int margin = 0;
    int heading_pixels = 0;
    QRectF heading;
    QRectF content;
};
PresentationFrame presentation_frame(const QSize &screen);

// ---------------------------------------------------------------- the draw

// The drawn name in `area`: one line, as large as it fits (never larger
// than about a quarter of the screen height). Below 1/10 of the screen
// height it takes the best two lines when they stand larger; a name that
// even so would drop below 1/30 wraps over as many lines as it needs.
TextBlock fit_drawn_name(const QString &name, const QSizeF &area, int screen_height, const QFont &font);

// The counter line under the drawn name ("Heute gezogen: 5 Kinder"): small,
// still readable.
int counter_pixels(int screen_height);

// A calm hint where there is no result yet ("Noch kein Kind gezogen.").
int hint_pixels(int screen_height);

// ---------------------------------------------------------------- the groups

struct BoardGroup
{
    QString heading;
    QStringList names;
};

struct GroupCard
{
    QRectF rect;
    TextBlock heading;
    QList<TextBlock> names;  // one block per member, in order
    QList<QRectF> name_rects; // where each member stands
};

// Every group as a card in a grid that fills `area`, all cards alike in size
// and all names at one size, the size being the largest any grid allows;
// members may stand in more than one column inside a card. Each name stays
// on one line where that still gives readable type; otherwise names go on
// over further lines (indented) at blanks, inside a word only as a last
// resort. Headings are a little larger and bold. A last row that is not
// full stands centred.
struct GroupBoard
{
    int columns = 0;
    int rows = 0;
    int name_columns = 1;       // member columns inside each card
    int pixel_size = 0;         // the names
    int heading_pixel_size = 0; // the group headings
    Wrap wrap = Wrap::None;     // how far names had to be broken
    qreal padding = 0.0;        // inside a card, around its text
    bool fits = false;          // false only when even the smallest size overflows a card
    QList<GroupCard> cards;
};
GroupBoard layout_group_board(const QList<BoardGroup> &groups, const QRectF &area, int screen_height,
                              const QFont &font);
// The heading size that goes with a name size.
int group_heading_pixels(int name_pixels);

// ---------------------------------------------------------------- the duties

struct BoardDuty
{
    QString duty;
    QString pupils;
};

struct DutyLine
{
    QRectF rect; // the whole row
    TextBlock duty;
    TextBlock pupils;
};

// The duty plan as a table, one row per duty: the duty bold on the left,
// its pupils beside it, at the largest size at which all rows fit `area`;
// a long plan may stand in two halves side by side, top to bottom first.
// The table stands centred in the area's height. The pupils of a duty
// ("Mia F. und Ben A.") break before an "und", never inside a name, where
// that is at all possible.
struct DutyBoard
{
    int pixel_size = 0;
    int parts = 1;           // tables side by side
    qreal duty_column = 0.0; // width of the duties' column, its gap included
    qreal row_padding = 0.0; // above and below the text of a row
    bool fits = false;
    QList<DutyLine> rows;
};
DutyBoard layout_duty_board(const QList<BoardDuty> &duties, const QRectF &area, int screen_height,
                            const QFont &font);

// ---------------------------------------------------------------- the seating

// One desk on the screen: `transform` maps the desk's own frame (in screen
// pixels, unturned, its top-left corner at 0, 0) onto the screen; `scale`
// is screen pixels per room unit of the desk (the desk's size times it
// gives `body`).
struct BoardDesk
{
    QTransform transform;
    qreal scale = 1.0;
    QSizeF body;
    QList<QRectF> seats;    // each seat's part of the body, in the desk's frame
    QList<TextBlock> names; // what each seat shows; no lines for none
};

// The room for the class: the board ("Tafel") at the top as in the editor
// and every desk, with a little floor around them, scaled to fill `area`
// (empty parts of the room are left out). Desks stand where the
// plan has them, but may be drawn larger about their centres (desks that
// touch grow together as one block) as far as the room and their
// neighbours allow, so the names can stand larger. The names stand at one
// size, the largest at which each fits its seat, sized by `sizing` (the
// names a running reveal will end with, so the size holds still while
// names appear); whole names on one line where that reads well, otherwise
// broken at blanks, inside a word only as a last resort. A name far too
// long for its seat (it would stand at less than two thirds of the size
// most names reach) stands smaller on its own, never below the smallest
// size, rather than shrink every other name.
struct SeatingBoard
{
    qreal scale = 1.0;  // screen pixels per room unit
    QPointF origin;     // where the room's top-left corner stands
    qreal growth = 1.0; // how much larger the desks are drawn
    int pixel_size = 0; // the names' size (a name too long for it stands smaller)
    bool fits = false;  // false only when a name overflows its seat even at the smallest size
    QRectF room;       // the floor shown, on the screen
    QRectF board;      // the board bar, in room units (draw_board_bar under the room's scale)
    QList<BoardDesk> desks;
};
SeatingBoard layout_seating_board(const QList<Desk> &desks, const QList<Desk> &sizing, const QRectF &area,
                                  int screen_height, const QFont &font);

// The name a seat shows to the class: its fixed pupil, else the drawn one;
// none for a seat kept free.
QString seat_shown_name(const Desk &desk, int seat);
