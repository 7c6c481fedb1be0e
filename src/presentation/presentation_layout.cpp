/*
 * Works out where text, cards, rows and desks stand on a presentation screen, and how large their
 * type can be. The layouts share one pattern: a test measures the text at a trial pixel size,
 * largest_fitting() searches for the largest size that passes, and the text is then set once more
 * at the size chosen. Sizes and gaps follow from the screen height or the type size. For groups,
 * duties and seats, a smallest size takes over where nothing larger fits, and the board's `fits`
 * tells whether everything found room.
 */
#include "presentation/presentation_layout.h"

#include "tabs/seating/room_drawing.h"

#include <QFontMetricsF>
#include <QMap>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Divides rounding up, so the type is not smaller than the exact share: a height of 1080 with a
// divisor of 50 gives 1129 / 50 = 22, where the exact share is 21.6.
int share(int screen_height, int divisor) { return std::max(1, (screen_height + divisor - 1) / divisor); }

// The largest whole size from `low` to `high` for which `fits` holds, or 0
// when none does. Larger type never fits where smaller type does not, so a
// halving search finds it.
int largest_fitting(int low, int high, const std::function<bool(int)> &fits)
{
    // Searching 1 to 8 where sizes up to 5 fit: 4 fits, so low becomes 5; 6 fails, so high becomes
    // 5; 5 fits and is returned. A range with low above high gives 0 without a test, which
    // fit_drawn_name() relies on once its best size has reached the limit.
    int found = 0;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (fits(middle)) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

// Changes a copy, as the caller's font is still needed for the plain names.
QFont bold(const QFont &font)
{
    QFont out = font;
    out.setBold(true);
    return out;
}

// Where a name may go on to a second line: at a blank, or after a hyphen
// inside a word (the hyphen stays on the first line).
QList<std::pair<QString, QString>> two_line_splits(const QString &text)
{
    QList<std::pair<QString, QString>> splits;
    // The first and last characters are left out, so neither line can be empty. "Anna-Lena Maier"
    // gives "Anna-" with "Lena Maier", and "Anna-Lena" with "Maier".
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == u' ') {
            const QString first = text.left(i).trimmed(), second = text.mid(i + 1).trimmed();
            // A hyphen next to a blank is no break of its own; the blank beside it already is one.
            if (!first.isEmpty() && !second.isEmpty())
                splits.append({first, second});
        } else if (text[i] == u'-' && text[i - 1] != u' ' && text[i + 1] != u' ') {
            splits.append({text.left(i + 1), text.mid(i + 1)});
        }
    }
    return splits;
}

// Line breaks, tabs and runs of blanks in a name become one blank; a
// no-break space stays what it is.
QString one_line(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            // The blank is only remembered here and written before the next visible character.
            // Blanks at the start and end of the name therefore vanish.
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out.append(u' ');
        blank = false;
        out.append(c);
    }
    return out;
}

// Measures lines that are already broken: the width is that of the widest line, the height is line
// spacing times the number of lines. Nothing is limited here, so callers compare the result with
// the room they have.
TextBlock block_of(const QStringList &lines, const QFont &font, int pixels)
{
    const QFontMetricsF metrics(at_pixels(font, pixels));
    TextBlock block;
    block.lines = lines;
    block.pixel_size = pixels;
    for (const QString &line : lines)
        block.width = std::max(block.width, metrics.horizontalAdvance(line));
    block.height = metrics.lineSpacing() * qreal(lines.size());
    return block;
}

} // namespace

int readable_pixels(int screen_height) { return share(screen_height, READABLE_DIVISOR); }
int smallest_pixels(int screen_height) { return share(screen_height, SMALLEST_DIVISOR); }
int drawn_name_pixels(int screen_height) { return share(screen_height, DRAWN_NAME_DIVISOR); }

QFont at_pixels(const QFont &font, int pixels)
{
    QFont out = font;
    // Qt rejects a pixel size of zero or less, and the font would then keep its old size.
    out.setPixelSize(std::max(1, pixels));
    return out;
}

// Breaks a text at one pixel size and measures the result. The block can be wider than `width`:
// with Wrap::None the text stays on one line however long it is, and with Wrap::Words a single
// long word sticks out. Callers find this by comparing the block's width with their own.
TextBlock wrap_text(const QString &text_in, const QFont &font_in, int pixels, qreal width, Wrap wrap, qreal indent)
{
    const QString text = one_line(text_in);
    const QFont font = at_pixels(font_in, pixels);
    const QFontMetricsF metrics(font);
    // Most names stand on one line; only those need no line breaking.
    if (wrap == Wrap::None || text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return block_of({text}, font, pixels);

    // Must use the same font, already set to `pixels`, as the metrics, or the breaks would not
    // match the measured widths.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap == Wrap::Words ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Lines after the first lose the indent from their width, since they are drawn further in.
        // The lower limit of 1 keeps the width positive where the indent is wider than the column.
        line.setLineWidth(std::max(lines.isEmpty() ? width : width - indent, 1.0));
        // A line from QTextLayout includes the blank it was broken at, which would otherwise count
        // towards the measured width.
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        if (!part.isEmpty())
            lines.append(part);
    }
    layout.endLayout();
    TextBlock block = block_of(lines, font, pixels);
    // block_of() knows nothing of the indent, so the width is measured again: the first line as it
    // is, each later one with the indent added. With an indent of 16, lines of 100 and 90 make a
    // block 106 wide.
    if (lines.size() > 1) {
        block.indent = indent;
        block.width = metrics.horizontalAdvance(lines.first());
        for (qsizetype i = 1; i < lines.size(); ++i)
            block.width = std::max(block.width, indent + metrics.horizontalAdvance(lines.at(i)));
    }
    return block;
}

PresentationFrame presentation_frame(const QSize &screen)
{
    PresentationFrame frame;
    const int height = std::max(screen.height(), 1);
    // Margins and heading type follow the height alone, with lower limits for small windows. A
    // height of 1080 gives a margin of 30 and a heading of 32 pixels.
    frame.margin = std::max(8, int(std::lround(height / 36.0)));
    frame.heading_pixels = std::max(10, int(std::lround(height / 34.0)));
    // Measured with the application's default font, one and a half lines high.
    const qreal heading_height = QFontMetricsF(at_pixels(QFont(), frame.heading_pixels)).lineSpacing() * 1.5;
    frame.heading = QRectF(frame.margin, frame.margin, screen.width() - 2.0 * frame.margin, heading_height);
    const qreal top = frame.heading.bottom() + frame.margin / 2.0;
    // The content takes what is left below the heading, down to the bottom margin. In a very low
    // window its height stops at 0 rather than turning negative, and the group and duty layouts
    // return an empty board for such an area.
    frame.content = QRectF(frame.margin, top, screen.width() - 2.0 * frame.margin,
                           std::max(0.0, screen.height() - frame.margin - top));
    return frame;
}

// ---------------------------------------------------------------- the draw

int counter_pixels(int screen_height)
{
    // Readable size is the lower limit; a height of 1080 gives 42 pixels unless that limit is
    // higher.
    return std::max(readable_pixels(screen_height), int(std::lround(screen_height / 26.0)));
}

int hint_pixels(int screen_height) { return std::max(1, int(std::lround(screen_height / 18.0))); }

// Tries one line first, then every possible split into two, then free wrapping. Each later step
// replaces the result only if it allows larger type, or if one line did not fit at any size.
TextBlock fit_drawn_name(const QString &name_in, const QSizeF &area, int screen_height, const QFont &font)
{
    const QString name = one_line(name_in);
    // Caps the type at about a quarter of the screen height, so a short name does not fill the
    // whole area: at 1080 the limit is 280 pixels.
    const int largest = std::max(1, int(screen_height * 0.26));
    const auto fits_lines = [&](const QStringList &lines) {
        // The test keeps its own copy of the lines, so it does not depend on the temporary list
        // handed to fits_lines.
        return [&, lines](int pixels) {
            const TextBlock block = block_of(lines, font, pixels);
            return block.width <= area.width() && block.height <= area.height();
        };
    };

    const int one = largest_fitting(1, largest, fits_lines({name}));
    if (one >= drawn_name_pixels(screen_height))
        return block_of({name}, font, one);

    // Very long: two lines, broken where both stand largest.
    TextBlock best = block_of({name}, font, std::max(one, 1));
    for (const auto &[first, second] : two_line_splits(name)) {
        // The search starts one above the best size so far, so 0 means this split gains nothing.
        // Of two splits that reach the same size, the earlier one stays.
        const int two = largest_fitting(best.pixel_size + 1, largest, fits_lines({first, second}));
        if (two > 0 && (two > best.pixel_size || one == 0))
            best = block_of({first, second}, font, two);
    }
    // Longer still: as many lines as it takes, rather than tiny type.
    if (best.pixel_size < readable_pixels(screen_height) || one == 0) {
        // Only the height is tested, as the wrapping itself works to the width of the area.
        const int many = largest_fitting(1, largest, [&](int pixels) {
            return wrap_text(name, font, pixels, area.width()).height <= area.height();
        });
        // The second condition covers a name that fits neither on one line nor split in two at any
        // size. It is wrapped at size 1 or more even if it still overflows.
        if (many > best.pixel_size || (one == 0 && best.lines.size() == 1))
            best = wrap_text(name, font, std::max(many, 1), area.width());
    }
    return best;
}

// ---------------------------------------------------------------- the groups

int group_heading_pixels(int name_pixels) { return std::max(1, int(std::lround(name_pixels * 1.15))); }

namespace {

constexpr int MOST_NAME_COLUMNS = 3;

// Spacing grows with the type, so each trial size also pays for its own padding and gaps. At 20
// pixels the padding is 12, the gap below the heading 9 and the gap between name columns 20.
qreal card_padding(int pixels) { return std::round(pixels * 0.6); }
qreal heading_gap(int pixels) { return std::round(pixels * 0.45); }
qreal name_column_gap(int pixels) { return std::round(pixels * 1.0); }
// Continuation lines of a name stand this far in.
qreal name_indent(int pixels) { return std::round(pixels * 0.8); }
// A little air between two names of a list.
qreal name_gap(int pixels) { return std::round(pixels * 0.15); }

// A division of the area into equal cards. A default Grid has no columns, so it must be filled by
// grid_for() before anything divides by them.
struct Grid
{
    int columns = 0, rows = 0;
    QSizeF card;
    int empty(int groups) const { return columns * rows - groups; }
};

Grid grid_for(int groups, int columns, const QRectF &area, qreal gap)
{
    Grid grid;
    grid.columns = columns;
    // Rounds up so that every group has a place: 7 groups in 3 columns need 3 rows, which leaves 2
    // places empty. Both counts must be at least 1, as the card size is divided by columns and
    // rows.
    grid.rows = (groups + columns - 1) / columns;
    grid.card = QSizeF((area.width() - (columns - 1) * gap) / columns,
                       (area.height() - (grid.rows - 1) * gap) / grid.rows);
    return grid;
}

// One card's text at one size, placed from the card's top-left corner.
struct CardText
{
    GroupCard card;
    qreal height = 0.0;      // what it needs
    bool fits_width = false; // every line within its column
};

// Sets the heading and names of one group for a card of the given size, without moving them to
// their place on the screen. The text may need more height than the card has; the caller compares
// `height` with the card. `names` and `name_rects` are filled in step, and painting pairs them by
// index.
CardText card_text(const BoardGroup &group, const QSizeF &card, int name_columns, int pixels, Wrap wrap,
                   const QFont &font)
{
    CardText out;
    const qreal pad = card_padding(pixels);
    const qreal inner = card.width() - 2.0 * pad;
    const qreal gap = name_column_gap(pixels);
    const qreal column_width = (inner - (name_columns - 1) * gap) / name_columns;
    // The padding and gaps alone use up the card. fits_width is still false, so the caller's test
    // rejects this size.
    if (column_width <= 0.0)
        return out;
    out.card.heading = wrap_text(group.heading, bold(font), group_heading_pixels(pixels), inner, wrap);
    out.fits_width = out.card.heading.width <= inner;
    const qreal names_top = pad + out.card.heading.height + heading_gap(pixels);
    // Names run down one column before the next begins, and the count is rounded up: 7 names in 3
    // columns stand as 3, 3 and 1.
    const qsizetype per_column = (group.names.size() + name_columns - 1) / name_columns;
    qreal tallest = 0.0;
    for (int column = 0; column < name_columns; ++column) {
        qreal top = names_top;
        const qreal left = pad + column * (column_width + gap);
        for (qsizetype i = column * per_column; i < std::min(group.names.size(), (column + 1) * per_column); ++i) {
            const TextBlock name = wrap_text(group.names.at(i), font, pixels, column_width, wrap, name_indent(pixels));
            out.fits_width = out.fits_width && name.width <= column_width;
            out.card.names.append(name);
            // The gap goes between names and not before the first, whose top is still at
            // names_top.
            if (top > names_top)
                top += name_gap(pixels);
            out.card.name_rects.append(QRectF(left, top, column_width, name.height));
            top += name.height;
        }
        // The columns stand side by side, so the tallest of them sets the height of the card.
        tallest = std::max(tallest, top - names_top);
    }
    out.height = names_top + tallest + pad;
    return out;
}

// One candidate for the whole board. Zero pixels means that nothing fitted, and then the grid is
// still empty.
struct Choice
{
    Grid grid;
    int name_columns = 1;
    int pixels = 0;
    Wrap wrap = Wrap::None;
};

} // namespace

// Chooses one grid, one member column count, one type size and one way of breaking for all cards,
// so that the groups look alike. The search is repeated with freer breaking only while the type
// stays too small. Without groups or area the board comes back without cards.
GroupBoard layout_group_board(const QList<BoardGroup> &groups, const QRectF &area, int screen_height,
                              const QFont &font)
{
    GroupBoard board;
    const int count = int(groups.size());
    if (count == 0 || area.isEmpty())
        return board;
    const qreal gap = std::max(8.0, std::round(screen_height / 60.0));
    const int largest = std::max(1, int(std::lround(screen_height / 12.0)));
    qsizetype most_members = 0;
    for (const BoardGroup &group : groups)
        most_members = std::max(most_members, group.names.size());

    // One group that does not fit rules out the size for all of them, as they share it.
    const auto fits = [&](const Grid &grid, int name_columns, int pixels, Wrap wrap) {
        for (const BoardGroup &group : groups) {
            const CardText text = card_text(group, grid.card, name_columns, pixels, wrap, font);
            if (!text.fits_width || text.height > grid.card.height())
                return false;
        }
        return true;
    };
    // The largest names over every grid and member column count; of equal
    // sizes the grid with fewer empty places, then fewer member columns.
    const auto best_for = [&](Wrap wrap) {
        Choice best;
        best.wrap = wrap;
        for (int columns = 1; columns <= count; ++columns) {
            const Grid grid = grid_for(count, columns, area, gap);
            // More member columns than the largest group has names would only make the columns
            // narrower. The lower limit of 1 keeps the loop running when the groups have no
            // members yet.
            for (int name_columns = 1; name_columns <= std::min<qsizetype>(MOST_NAME_COLUMNS, std::max<qsizetype>(most_members, 1));
                 ++name_columns) {
                const int pixels =
                    largest_fitting(1, largest, [&](int p) { return fits(grid, name_columns, p, wrap); });
                // Needing a strict improvement means that the first candidate stays on a full tie,
                // which is the grid with fewer card columns. The check for pixels above 0 keeps a
                // grid in which nothing fits from being chosen.
                const bool better = pixels > best.pixels ||
                                    (pixels == best.pixels && pixels > 0 &&
                                     (grid.empty(count) < best.grid.empty(count) ||
                                      (grid.empty(count) == best.grid.empty(count) && name_columns < best.name_columns)));
                if (better) {
                    best.grid = grid;
                    best.name_columns = name_columns;
                    best.pixels = pixels;
                }
            }
        }
        return best;
    };

    const int readable = readable_pixels(screen_height);
    const int smallest = smallest_pixels(screen_height);
    // Whole names on one line while that reads well; broken names only where
    // that makes them clearly larger; broken words only as a last resort.
    Choice chosen = best_for(Wrap::None);
    if (chosen.pixels < readable) {
        // Broken names must reach the smallest size and gain at least a tenth. From 24 pixels that
        // takes 27, as 26 is below 26.4. The gain does not matter when whole names are below the
        // smallest size.
        const Choice words = best_for(Wrap::Words);
        if (words.pixels >= smallest && (chosen.pixels < smallest || words.pixels >= chosen.pixels * 1.1))
            chosen = words;
    }
    if (chosen.pixels < smallest) {
        const Choice anywhere = best_for(Wrap::Anywhere);
        if (anywhere.pixels > chosen.pixels)
            chosen = anywhere;
    }
    board.fits = chosen.pixels >= smallest;
    if (!board.fits) {
        // Too much for the screen even at the smallest size: that size, in
        // the grid that overflows its cards least.
        chosen.pixels = smallest;
        chosen.wrap = Wrap::Anywhere;
        chosen.name_columns = 1;
        // A negative value marks that no grid has been measured yet, so the first is taken
        // whatever its overflow. Later grids must overflow less; at a tie the one with fewer
        // columns stays.
        qreal least_over = -1.0;
        for (int columns = 1; columns <= count; ++columns) {
            const Grid grid = grid_for(count, columns, area, gap);
            qreal over = 0.0;
            for (const BoardGroup &group : groups) {
                const CardText text = card_text(group, grid.card, 1, smallest, Wrap::Anywhere, font);
                // The worst card counts, not the sum, and a card with room to spare counts as 0.
                over = std::max(over, text.height - grid.card.height());
            }
            if (least_over < 0.0 || over < least_over) {
                least_over = over;
                chosen.grid = grid;
            }
        }
    }

    const Grid &grid = chosen.grid;
    board.columns = grid.columns;
    board.rows = grid.rows;
    board.name_columns = chosen.name_columns;
    board.pixel_size = chosen.pixels;
    board.heading_pixel_size = group_heading_pixels(chosen.pixels);
    board.wrap = chosen.wrap;
    board.padding = card_padding(chosen.pixels);
    // Used to centre a last row that is not full. With 7 groups in 3 columns it holds 7 - 2 * 3 =
    // 1 card, which moves in by (3 - 1) / 2 = 1 place and stands in the middle.
    const int in_last_row = count - (grid.rows - 1) * grid.columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / grid.columns, column = i % grid.columns;
        qreal left = area.left() + column * (grid.card.width() + gap);
        if (row == grid.rows - 1 && in_last_row < grid.columns)
            left += (grid.columns - in_last_row) * (grid.card.width() + gap) / 2.0;
        const QPointF corner(left, area.top() + row * (grid.card.height() + gap));
        // Set again with the chosen values, as the search kept only the sizes and not the text
        // blocks.
        GroupCard card =
            card_text(groups.at(i), grid.card, chosen.name_columns, chosen.pixels, chosen.wrap, font).card;
        card.rect = QRectF(corner, grid.card);
        // card_text() counts from the card's own corner, while painting expects positions in the
        // window. The heading has no rectangle and is placed from card.rect and the padding.
        for (QRectF &rect : card.name_rects)
            rect.translate(corner);
        board.cards.append(card);
    }
    return board;
}

// ---------------------------------------------------------------- the duties

namespace {

qreal row_padding(int pixels) { return std::round(pixels * 0.25); }
qreal column_gap(int pixels) { return std::round(pixels * 0.9); }

// Text widths only; the gap between the two columns is not part of either.
struct DutyColumns
{
    qreal duty = 0.0;   // the duties' text width
    qreal pupils = 0.0; // the pupils' text width
};

// Measures all duties together, so both columns start at the same place in every row, also across
// two tables side by side. The bold font matches the one duty_line() uses for the duties.
DutyColumns duty_columns(const QList<BoardDuty> &duties, const QRectF &area, int pixels, const QFont &font)
{
    const QFontMetricsF metrics(at_pixels(bold(font), pixels));
    qreal widest = 0.0;
    for (const BoardDuty &duty : duties)
        widest = std::max(widest, metrics.horizontalAdvance(duty.duty.simplified()));
    DutyColumns columns;
    // Duties wider than 40 percent of the table are wrapped, so the names keep their room. With a
    // width of 1000, a widest duty of 500 and 20 pixels, the columns are 400 and 582, with 18
    // between them.
    columns.duty = std::min(widest, area.width() * 0.4);
    columns.pupils = std::max(1.0, area.width() - columns.duty - column_gap(pixels));
    return columns;
}

constexpr QChar NO_BREAK_SPACE(0x00a0);

// The pupils of a duty ("Mia F. und Ben A.") break only before an "und",
// so each child's name stays whole on its line.
QString names_kept_whole(const QString &pupils)
{
    // In "Mia F. und Ben A." every blank becomes a no-break space except the one before "und",
    // which is left as the one place to break. one_line() runs first, so a tab or line break
    // around "und" is found as well.
    QStringList names = one_line(pupils).split(QStringLiteral(" und "));
    for (QString &name : names)
        name.replace(u' ', NO_BREAK_SPACE);
    return names.join(QStringLiteral(" und") + NO_BREAK_SPACE);
}

// Undoes the no-break spaces after wrapping, when they have done their work. Only the characters
// change; the measured widths stay.
TextBlock with_plain_blanks(TextBlock block)
{
    for (QString &line : block.lines)
        line.replace(NO_BREAK_SPACE, u' ');
    return block;
}

DutyLine duty_line(const BoardDuty &duty, const DutyColumns &columns, int pixels, const QFont &font, Wrap wrap)
{
    DutyLine line;
    line.duty = wrap_text(duty.duty, bold(font), pixels, columns.duty, wrap);
    // Names are held together only while breaking between words. When words may be broken anyway,
    // the plain text goes in, so that its blanks can serve as breaks again.
    line.pupils = wrap == Wrap::Words
                      ? with_plain_blanks(wrap_text(names_kept_whole(duty.pupils), font, pixels, columns.pupils, wrap))
                      : wrap_text(duty.pupils, font, pixels, columns.pupils, wrap);
    return line;
}

qreal row_height(const DutyLine &line, int pixels)
{
    // Duty and pupils stand side by side, so the taller of the two sets the row, with padding
    // above and below.
    return std::max(line.duty.height, line.pupils.height) + 2.0 * row_padding(pixels);
}

} // namespace

// Finds the largest type at which all duties fit in one table or two, then places the rows. Every
// row has its own height, as names may wrap. Without duties or area the board comes back without
// rows.
DutyBoard layout_duty_board(const QList<BoardDuty> &duties, const QRectF &area, int screen_height, const QFont &font)
{
    DutyBoard board;
    if (duties.isEmpty() || area.isEmpty())
        return board;
    const int largest = std::max(1, int(std::lround(screen_height / 12.0)));
    const qreal half_gap = std::round(screen_height / 30.0);
    // Two tables in a width of 1000 with a gap of 36 are 482 wide each; a single table takes the
    // full width.
    const auto part_area = [&](int parts) {
        return QRectF(area.left(), area.top(), (area.width() - (parts - 1) * half_gap) / parts, area.height());
    };
    // Rounds up, so the first table holds the extra row: 7 duties stand as 4 and 3.
    const auto rows_in = [&](int parts) { return (int(duties.size()) + parts - 1) / parts; };
    // The height of the tallest part, or infinity where a line is too wide.
    const auto needed = [&](int parts, int pixels, Wrap wrap) {
        const QRectF part = part_area(parts);
        const DutyColumns columns = duty_columns(duties, part, pixels, font);
        qreal tallest = 0.0, total = 0.0;
        for (qsizetype i = 0; i < duties.size(); ++i) {
            // A new table starts here, so its height is counted from 0.
            if (i % rows_in(parts) == 0)
                total = 0.0;
            const DutyLine line = duty_line(duties.at(i), columns, pixels, font, wrap);
            // Infinity is larger than any area, so the caller's height test also rejects lines
            // that are too wide.
            if (line.duty.width > columns.duty || line.pupils.width > columns.pupils)
                return std::numeric_limits<qreal>::infinity();
            total += row_height(line, pixels);
            tallest = std::max(tallest, total);
        }
        return tallest;
    };
    // One table, or two side by side where that lets the names stand
    // larger; broken between words, inside a word only as a last resort.
    int parts = 1, pixels = 0;
    Wrap wrap = Wrap::Words;
    // The order settles ties: a later try must be strictly larger, so one table wins over two, and
    // breaks between words win over breaks inside them. The second way is tried only if the first
    // stays below the smallest size.
    for (const Wrap tried : {Wrap::Words, Wrap::Anywhere}) {
        for (int p = 1; p <= std::min<qsizetype>(2, duties.size()); ++p) {
            const int fitting =
                largest_fitting(1, largest, [&](int px) { return needed(p, px, tried) <= area.height(); });
            if (fitting > pixels) {
                pixels = fitting;
                parts = p;
                wrap = tried;
            }
        }
        if (pixels >= smallest_pixels(screen_height))
            break;
    }
    board.fits = pixels >= smallest_pixels(screen_height);
    // Not everything fits, so the rows stand at the smallest size in one table and may run past
    // the bottom of the area.
    if (!board.fits) {
        pixels = smallest_pixels(screen_height);
        parts = 1;
        wrap = Wrap::Anywhere;
    }

    const QRectF part = part_area(parts);
    const DutyColumns columns = duty_columns(duties, part, pixels, font);
    board.pixel_size = pixels;
    board.parts = parts;
    board.duty_column = columns.duty + column_gap(pixels);
    board.row_padding = row_padding(pixels);
    // Centres the tallest table in the area. If the rows need more height than there is, the lower
    // limit of 0 makes them start at the top instead of above it.
    const qreal top = area.top() + std::max(0.0, (area.height() - needed(parts, pixels, wrap)) / 2.0);
    qreal y = top;
    for (qsizetype i = 0; i < duties.size(); ++i) {
        if (i % rows_in(parts) == 0)
            y = top;
        DutyLine line = duty_line(duties.at(i), columns, pixels, font, wrap);
        const qreal height = row_height(line, pixels);
        // The whole division gives the table a row belongs to: with 4 rows in each, row 5 has 5 /
        // 4 = 1 and stands in the second table.
        line.rect = QRectF(part.left() + (i / rows_in(parts)) * (part.width() + half_gap), y, part.width(), height);
        y += height;
        board.rows.append(line);
    }
    return board;
}

// ---------------------------------------------------------------- the seating

QString seat_shown_name(const Desk &desk, int seat)
{
    // A blocked seat shows no name even if one is stored for it. The check for the seat must come
    // first, as it guards the access by index.
    if (!desk.has_seat(seat) || desk.seats[seat].blocked)
        return QString();
    // A fixed name goes before an assigned one.
    const Seat &state = desk.seats[seat];
    return state.fixed_name.isEmpty() ? state.assigned_name : state.fixed_name;
}

namespace {

constexpr qreal MOST_GROWTH = 2.0;
// Room units kept free between desks that grow, and around the board.
constexpr qreal DESK_GAP = 10.0;
// Floor shown around the desks, in room units.
constexpr qreal ROOM_MARGIN = 20.0;
constexpr qreal BOARD_TOP_MARGIN = 2.0;
const QRectF ROOM(0.0, 0.0, ROOM_WIDTH, ROOM_HEIGHT);

// The desk's outline in room units, grown by `growth` about `centre` and
// then widened by `margin` on every side.
QPolygonF grown_outline(const Desk &desk, const QPointF &centre, qreal growth, qreal margin)
{
    // The padding is added before the desk is scaled, so it is divided by the growth to come out
    // right: a margin of 5 at growth 2 adds 2.5, which scales back to 5.
    const qreal pad = margin / growth;
    QTransform place;
    place.translate(desk.pos.x(), desk.pos.y());
    place.rotate(desk.rotation);
    QTransform grow;
    // In QTransform the last call acts first on a point: the centre moves to the origin, the desk
    // is scaled there, and then it moves back. The centre itself stays where it is.
    grow.translate(centre.x(), centre.y());
    grow.scale(growth, growth);
    grow.translate(-centre.x(), -centre.y());
    // With QTransform the left factor is applied first, so the desk is placed and turned before it
    // grows.
    return (place * grow).map(QPolygonF(QRectF(QPointF(0.0, 0.0), desk.size).adjusted(-pad, -pad, pad, pad)));
}

// Desks that touch (or nearly) form a block that grows as one, about the
// block's centre: index of each desk's block, and each block's centre.
struct Blocks
{
    QList<int> of_desk;
    QList<QPointF> centre;
};

// Joins desks in a union-find structure: each desk points to a parent, and desks with the same
// root form a block. Joining carries on, so if A is near B and B is near C, all three are one
// block even where A and C are far apart.
Blocks desk_blocks(const QList<Desk> &desks)
{
    const qsizetype count = desks.size();
    QList<int> parent(count);
    for (int i = 0; i < count; ++i)
        parent[i] = i;
    // Each look-up also points the desk straight at its root, which keeps later look-ups short.
    const std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    QList<QPolygonF> outlines;
    // Each outline is widened by half the gap, so two desks side by side meet here when less than
    // 10 units lie between them.
    for (const Desk &desk : desks)
        outlines.append(grown_outline(desk, QPointF(), 1.0, DESK_GAP / 2.0));
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (outlines[i].intersects(outlines[j]))
                parent[root(j)] = root(i);
        }
    }
    Blocks blocks;
    QMap<int, int> numbers;
    QList<QRectF> bounds;
    for (int i = 0; i < count; ++i) {
        const int r = root(i);
        // Roots are arbitrary desk indexes. Blocks are numbered from 0 in the order their first
        // desk appears, so the number can serve as an index into `bounds` and `centre`.
        if (!numbers.contains(r)) {
            numbers.insert(r, int(bounds.size()));
            bounds.append(QRectF());
        }
        const int block = numbers.value(r);
        blocks.of_desk.append(block);
        // The first desk meets an empty rectangle, which QRectF::united() passes over. The bare
        // outline is used, without the half gap.
        bounds[block] = bounds[block].united(grown_outline(desks[i], QPointF(), 1.0, 0.0).boundingRect());
    }
    for (const QRectF &rect : bounds)
        blocks.centre.append(rect.center());
    return blocks;
}

// How much larger the desks may be drawn: blocks keep a gap between them,
// desks inside the room stay inside it and off the board.
qreal desk_growth(const QList<Desk> &desks, const Blocks &blocks)
{
    const QRectF board = board_bar_rect(ROOM);
    // Records how each desk stands before it grows. A desk that already sticks out of the room or
    // touches the board is not held to that rule, as it would otherwise stop all growth.
    QList<bool> inside, clear_of_board;
    for (const Desk &desk : desks) {
        const QPolygonF outline = grown_outline(desk, QPointF(), 1.0, 0.0);
        inside.append(ROOM.contains(outline.boundingRect()));
        clear_of_board.append(!outline.intersects(QPolygonF(board)));
    }
    const auto allowed = [&](qreal growth) {
        QList<QPolygonF> outlines;
        for (qsizetype i = 0; i < desks.size(); ++i) {
            const QPointF centre = blocks.centre[blocks.of_desk[i]];
            const QPolygonF bare = grown_outline(desks[i], centre, growth, 0.0);
            if (inside[i] && !ROOM.contains(bare.boundingRect()))
                return false;
            // The gap is kept beside and below the board, but not added above it.
            if (clear_of_board[i] && bare.intersects(QPolygonF(board.adjusted(-DESK_GAP, 0, DESK_GAP, DESK_GAP))))
                return false;
            outlines.append(grown_outline(desks[i], centre, growth, DESK_GAP / 2.0));
        }
        for (qsizetype i = 0; i < desks.size(); ++i) {
            for (qsizetype j = i + 1; j < desks.size(); ++j) {
                // Desks of one block may touch from the start and grow about the same centre, so
                // they keep their arrangement and are not tested against each other.
                if (blocks.of_desk[i] != blocks.of_desk[j] && outlines[i].intersects(outlines[j]))
                    return false;
            }
        }
        return true;
    };
    qreal low = 1.0, high = MOST_GROWTH;
    if (allowed(high))
        return high;
    // Halves the range between 1 and 2 fourteen times, down to less than 0.0001. `low` is the
    // largest growth that passed; if none did, it is still 1, the desks' own size.
    for (int round = 0; round < 14; ++round) {
        const qreal middle = (low + high) / 2.0;
        (allowed(middle) ? low : high) = middle;
    }
    return low;
}

// The size one name can have in its seat, with the way of breaking that reaches it. Zero pixels
// means that it fitted at no size.
struct SeatFit
{
    int pixels = 0;
    Wrap wrap = Wrap::None;
};

bool fits_room(const TextBlock &block, const QSizeF &room)
{
    return block.width <= room.width() && block.height <= room.height();
}

// The largest size one name fits its seat at: whole on one line while that
// reads well; broken at blanks where that stands clearly larger; inside a
// word only as a last resort. It may be below the smallest size (or 0):
// the caller never sets a name that small.
SeatFit best_seat_fit(const QString &name, const QSizeF &room, const QFont &font, int largest, int readable,
                      int smallest)
{
    // Every trial size wraps the name afresh, as the breaks depend on the size.
    const auto at = [&](Wrap wrap) {
        return largest_fitting(1, largest,
                               [&](int p) { return fits_room(wrap_text(name, font, p, room.width(), wrap), room); });
    };
    SeatFit fit{at(Wrap::None), Wrap::None};
    if (fit.pixels < readable) {
        const int words = at(Wrap::Words);
        // As with the groups, a broken name must be at least a tenth larger than the whole one,
        // unless the whole one is below the smallest size.
        if (words >= smallest && (fit.pixels < smallest || words >= fit.pixels * 1.1))
            fit = {words, Wrap::Words};
    }
    if (fit.pixels < smallest) {
        const int anywhere = at(Wrap::Anywhere);
        fit = anywhere > fit.pixels ? SeatFit{anywhere, Wrap::Anywhere} : fit;
    }
    return fit;
}

// A name set at `pixels` in the least broken way that fits its seat.
TextBlock seat_text(const QString &name, const QSizeF &room, const QFont &font, int pixels)
{
    // The pixel size is given, so only the breaking is left to choose. The last way is returned
    // without a test and may overflow; the caller checks it.
    for (const Wrap wrap : {Wrap::None, Wrap::Words}) {
        const TextBlock block = wrap_text(name, font, pixels, room.width(), wrap);
        if (fits_room(block, room))
            return block;
    }
    return wrap_text(name, font, pixels, room.width(), Wrap::Anywhere);
}

} // namespace

// Places the desks first and then the names. `sizing_in` gives the desks and names that decide
// growth, scale and type size, while `desks` gives what is shown, so the picture can stay still
// while the shown names change.
SeatingBoard layout_seating_board(const QList<Desk> &desks, const QList<Desk> &sizing_in, const QRectF &area,
                                  int screen_height, const QFont &font)
{
    SeatingBoard board;
    board.board = board_bar_rect(ROOM);
    // The two lists are paired by index, so a list of another length is not used and the shown
    // desks serve for both.
    const QList<Desk> &sizing = sizing_in.size() == desks.size() ? sizing_in : desks;
    const Blocks blocks = desk_blocks(sizing);
    board.growth = desks.isEmpty() ? 1.0 : desk_growth(sizing, blocks);

    // What the class must see: the board and every desk, with a little of
    // the floor around them; empty parts of the room are left out.
    QRectF bounds = board.board;
    for (qsizetype i = 0; i < sizing.size(); ++i)
        bounds = bounds.united(
            grown_outline(sizing[i], blocks.centre[blocks.of_desk[i]], board.growth, 0.0).boundingRect());
    bounds.adjust(-ROOM_MARGIN, -BOARD_TOP_MARGIN, ROOM_MARGIN, ROOM_MARGIN);
    // The added rectangle is one unit in size because united() passes over a rectangle without
    // width and height.
    bounds = bounds.united(QRectF(bounds.left(), ROOM.top(), 1.0, 1.0)); // the board stays at the room's front
    if (area.isEmpty())
        return board;
    // The smaller of the two ratios lets the whole view fit without being stretched.
    board.scale = std::min(area.width() / bounds.width(), area.height() / bounds.height());
    // From here a room point p stands on the screen at origin + p * scale, and the middle of the
    // visible part falls on the middle of the area.
    board.origin = area.center() - bounds.center() * board.scale;
    const QRectF floor = ROOM.intersected(bounds);
    board.room = QRectF(board.origin + floor.topLeft() * board.scale, floor.size() * board.scale);

    const qreal desk_scale = board.scale * board.growth;
    for (qsizetype i = 0; i < desks.size(); ++i) {
        const Desk &desk = desks[i];
        const QPointF centre = blocks.centre[blocks.of_desk[i]];
        BoardDesk shown;
        shown.scale = desk_scale;
        // Growing about the centre moves a desk to centre + growth * (pos - centre), written out
        // here as centre * (1 - growth) + growth * pos. With centre 300, position 200 and growth
        // 1.5 that is -150 + 300 = 150.
        shown.transform.translate(board.origin.x() + board.scale * (centre.x() * (1.0 - board.growth) +
                                                                     board.growth * desk.pos.x()),
                                  board.origin.y() + board.scale * (centre.y() * (1.0 - board.growth) +
                                                                     board.growth * desk.pos.y()));
        shown.transform.rotate(desk.rotation);
        // The size is already in screen pixels and the transform holds only place and rotation, so
        // text drawn with it keeps its measured size.
        shown.body = desk.size * desk_scale;
        shown.seats = seat_areas(QRectF(QPointF(0.0, 0.0), shown.body), desk.seat_count());
        board.desks.append(shown);
    }

    // One size for the names, the size the final names allow; a name far
    // too long for its seat does not shrink all the others, it alone
    // stands smaller.
    const qreal pad = SEAT_PADDING * desk_scale;
    // What a name may use of its seat, with the padding taken off on all four sides.
    const auto room_of = [&](qsizetype desk, int seat) {
        return board.desks[desk].seats[seat].size() - QSizeF(2.0 * pad, 2.0 * pad);
    };
    const int largest = std::max(1, int(std::lround(screen_height / 14.0)));
    const int readable = readable_pixels(screen_height);
    const int smallest = smallest_pixels(screen_height);
    QList<SeatFit> fits;
    // Both counts are checked, as a desk in `sizing` may have another number of seats than the one
    // shown.
    for (qsizetype i = 0; i < sizing.size() && i < board.desks.size(); ++i) {
        for (int seat = 0; seat < sizing[i].seat_count() && seat < board.desks[i].seats.size(); ++seat) {
            const QString name = seat_shown_name(sizing[i], seat);
            if (!name.isEmpty())
                fits.append(best_seat_fit(name, room_of(i, seat), font, largest, readable, smallest));
        }
    }
    // Outliers: names far below the middle size (less than two thirds of
    // it, and clearly less than the next larger name); all the others
    // share the smallest of their sizes.
    QList<int> sizes;
    for (const SeatFit &fit : fits)
        sizes.append(fit.pixels);
    std::sort(sizes.begin(), sizes.end());
    // With an even count this is the upper of the two middle sizes.
    const int median = sizes.isEmpty() ? 0 : sizes.at(sizes.size() / 2);
    int pixels = median;
    // Walks down from the middle while the sizes fall gently. For 8, 20, 22, 24, 25 the median is
    // 22; 20 is accepted, but 8 is below two thirds of 22 and below nine tenths of 20, so the
    // shared size is 20. Whole-number products avoid rounding. Without names the loop does not
    // run.
    for (qsizetype i = sizes.size() / 2 - 1; i >= 0; --i) {
        const int size = sizes.at(i);
        if (3 * size < 2 * median && 10 * size < 9 * pixels)
            break;
        pixels = size;
    }
    pixels = std::max(pixels, smallest);
    board.pixel_size = pixels;
    board.fits = true;
    for (qsizetype i = 0; i < desks.size(); ++i) {
        for (int seat = 0; seat < board.desks[i].seats.size(); ++seat) {
            const QString name = seat_shown_name(desks[i], seat);
            if (name.isEmpty()) {
                // An empty block keeps the names in step with the seats, which share their index.
                board.desks[i].names.append(TextBlock{});
                continue;
            }
            const QSizeF room = room_of(i, seat);
            // Measured again for the name shown, which may differ from the one in `sizing`.
            const SeatFit own = best_seat_fit(name, room, font, largest, readable, smallest);
            // The shared size is an upper limit, and an outlier goes below it, but not under the
            // smallest size. With 20 shared, 8 of its own and 12 as smallest, the name stands at
            // 12, overflows its seat and makes `fits` false for the whole board.
            const TextBlock block = seat_text(name, room, font, std::max(smallest, std::min(pixels, own.pixels)));
            board.fits = board.fits && block.width <= room.width() && block.height <= room.height();
            board.desks[i].names.append(block);
        }
    }
    return board;
}
