// How the presentations set names on a projector: sizes from the screen and
// the content, tested as tables over two common projector screens. The rule
// from the back row: every name at least 1/30 of the screen height for
// classes up to 32, never below 1/60, never cut; the drawn name at least
// 1/10 unless it is very long.

#include "presentation/presentation_layout.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <QGuiApplication>
#include <QtTest>

namespace {

// The data slots below repeat their rows for both sizes, so each limit is checked at a height that
// divides evenly by 30 and 60 (1080) and at one that does not (800). Another size added here
// extends those tables and the loops over it.
const QList<QSize> SCREENS{QSize(1280, 800), QSize(1920, 1080)};

// Sixty characters, once with blanks and hyphens, once a single word.
const QString LONG_NAME = QStringLiteral("Maximilian-Alexander Müller-Lüdenscheidt von Hohenzollern-Sig");
// With no blank or hyphen, this word gives a line breaker nowhere to break, and W is among the
// widest letters. It therefore forces either smaller type or a break inside the word.
const QString LONG_WORD = QString(60, u'W');

// Display names as a class list gives them, long and short mixed.
QStringList class_names(int count)
{
    // There are 32 first names, one for each pupil of the largest ordinary class. Beyond that the
    // list starts again and the initial keeps the names apart.
    static const QStringList first{
        "Mia",   "Maximilian", "Zeynep", "Ben",    "Charlotte", "Noah",   "Emma",   "Konstantin",
        "Ida",   "Alexander",  "Lina",   "Elias",  "Friederike", "Paul",  "Hanna",  "Jonas",
        "Sophie", "Leon",      "Marie",  "Luis",   "Clara",     "Felix",  "Lea",    "Anton",
        "Frieda", "Karl",      "Greta",  "Oskar",  "Mila",      "Theo",   "Nele",   "Jakob"};
    QStringList names;
    // Stepping the initial by 7 runs through all 26 letters before one repeats, because 7 and 26
    // share no factor. Pupil 1 becomes "Maximilian H."; pupil 32 is a second Mia, but 32 * 7 % 26
    // = 16 makes her "Mia Q." beside "Mia A.", so the 60 names of the largest test stay distinct.
    for (int i = 0; i < count; ++i)
        names.append(first.at(i % first.size()) + u' ' + QChar(u'A' + (i * 7) % 26) + u'.');
    return names;
}

// Takes the text by value, so the removals work on a copy and the caller's string stays as it is.
QString squashed(QString text)
{
    // A line break swallows the blank it stands at, so joined lines and the original differ in
    // blanks even when no letter is lost. Ordinary and no-break blanks are dropped from both sides
    // before they are compared.
    text.remove(u' ');
    text.remove(QChar(0x00a0));
    return text;
}

// Nothing of the text is lost, changed or replaced by "…".
bool whole(const TextBlock &block, const QString &text)
{
    // The lines are joined without a separator, so a hyphen added at a break would fail the
    // comparison just as a missing letter would.
    return squashed(block.lines.join(QString())) == squashed(text) && !block.lines.join(QString()).contains(u'…');
}

// Measures the lines again with the given font instead of relying on the width the block reports.
// The font must have the same family and weight as the one given to the layout, or the result says
// nothing about the fit.
qreal widest_line(const TextBlock &block, const QFont &font)
{
    const QFontMetricsF metrics(at_pixels(font, block.pixel_size));
    qreal widest = 0.0;
    // The indent counts from the second line on, since the first line starts at the edge. Without
    // it a continued line could stick out by the indent and still pass. A block without lines
    // gives 0.
    for (qsizetype i = 0; i < block.lines.size(); ++i)
        widest = std::max(widest, (i > 0 ? block.indent : 0.0) + metrics.horizontalAdvance(block.lines.at(i)));
    return widest;
}

// A room of double desks in rows, filled with `pupils` names, as a teacher
// lays it out: rows of up to `per_row` desks, an aisle between them.
QList<Desk> room_of(int pupils, int per_row = 4)
{
    const QStringList names = class_names(pupils);
    // Rounded up, so an odd pupil still gets a desk: 5 pupils need 3 desks, and 3 desks at four
    // per row make one row.
    const int desks = (pupils + 1) / 2;
    const int rows = (desks + per_row - 1) / per_row;
    QList<Desk> room;
    for (int d = 0; d < desks; ++d) {
        Desk desk = make_double_desk();
        // Desks fill row by row, 190 units from one to the next. Up to three rows stand 120 apart,
        // more rows 95: 24 pupils give 12 desks in 3 rows at 120, while 32 pupils give 16 desks in
        // 4 rows at 95. Desk 5 of the 24-pupil room stands in column 1, row 1, at (230, 190).
        desk.pos = QPointF(40 + (d % per_row) * 190, 70 + (d / per_row) * (rows > 3 ? 95 : 120));
        // The second condition leaves the last seat without a name when the count is odd: with 5
        // pupils, desk 2 takes pupil 4, and 2 * 2 + 1 = 5 is past the end of the names.
        for (int seat = 0; seat < 2 && 2 * d + seat < pupils; ++seat)
            desk.seats[seat].assigned_name = names.at(2 * d + seat);
        room.append(desk);
    }
    return room;
}

// Group tables: blocks of four double desks pushed together.
QList<Desk> group_tables(int pupils)
{
    const QStringList names = class_names(pupils);
    QList<Desk> room;
    for (int d = 0; d < (pupils + 1) / 2; ++d) {
        // The block picks one of the group tables, two to a row, and the place is the desk's spot
        // in its 2 by 2 square. Desk 6 has block 1 and place 2, so it stands at x = 60 + 380 = 440
        // and y = 60 + 40 = 100.
        const int block = d / 4, place = d % 4;
        Desk desk = make_double_desk();
        desk.pos = QPointF(60 + (block % 2) * 380 + (place % 2) * 100, 60 + (block / 2) * 190 + (place / 2) * 40);
        for (int seat = 0; seat < 2 && 2 * d + seat < pupils; ++seat)
            desk.seats[seat].assigned_name = names.at(2 * d + seat);
        room.append(desk);
    }
    return room;
}

// The desk's body on the screen.
QPolygonF on_screen(const BoardDesk &desk)
{
    // Maps the corners, not an upright rectangle, so a turned desk keeps its true outline and the
    // overlap test is not misled by the empty corners of a bounding box.
    return desk.transform.map(QPolygonF(QRectF(QPointF(0, 0), desk.body)));
}

// The drawn name is fitted and measured again with this same font. Bold letters usually run wider
// than regular ones, so measuring with the plain font could hide an overflow.
QFont bold_font()
{
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a "_data" partner
// runs once for each row of that table and fetches the columns by name, so the names in addColumn
// and QFETCH, and their types, must match.
class TestPresentationLayout : public QObject
{
    Q_OBJECT

private slots:
    void shares_of_the_screen_height()
    {
        // 1080 divides evenly by all three shares: 1080 / 30 = 36, 1080 / 60 = 18 and 1080 / 10 =
        // 108. At 800 the first two do not: 26.7 becomes 27 and 13.3 becomes 14.
        QCOMPARE(readable_pixels(1080), 36);
        QCOMPARE(smallest_pixels(1080), 18);
        QCOMPARE(drawn_name_pixels(1080), 108);
        // Rounded up: never below the share.
        QCOMPARE(readable_pixels(800), 27);
        QCOMPARE(smallest_pixels(800), 14);
        QCOMPARE(drawn_name_pixels(800), 80);
    }

    void frame_stays_on_the_screen()
    {
        // The 4:3 screen is added here alone, as a smaller and squarer shape than the two in the
        // tables.
        for (const QSize &screen : SCREENS + QList<QSize>{QSize(1024, 768)}) {
            const PresentationFrame frame = presentation_frame(screen);
            QVERIFY(QRectF(QPointF(0, 0), QSizeF(screen)).contains(frame.content));
            // Strictly above, so the heading and the names neither overlap nor touch.
            QVERIFY(frame.heading.bottom() < frame.content.top());
            // Most of the screen is left for the names.
            QVERIFY(frame.content.height() > screen.height() * 0.8);
        }
    }

    void drawn_name_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");      // expected; 0: two or more
        QTest::addColumn<int>("at_least");   // divisor of the screen height
        for (const QSize &screen : SCREENS) {
            const QString tag = QStringLiteral("%1x%2 ").arg(screen.width()).arg(screen.height());
            QTest::newRow(qPrintable(tag + "short")) << screen << QStringLiteral("Mia F.") << 1 << DRAWN_NAME_DIVISOR;
            QTest::newRow(qPrintable(tag + "accented")) << screen << QStringLiteral("Zeynep Öztürk") << 1
                                                        << DRAWN_NAME_DIVISOR;
            QTest::newRow(qPrintable(tag + "full name")) << screen << QStringLiteral("Charlotte von der Heide") << 1
                                                         << DRAWN_NAME_DIVISOR;
            // The long names only have to reach a thirtieth of the height instead of the tenth
            // asked of the ordinary ones. With blanks and hyphens exactly two lines are expected;
            // for the single word just the minimum of two is fixed.
            QTest::newRow(qPrintable(tag + "60 characters")) << screen << LONG_NAME << 2 << READABLE_DIVISOR;
            QTest::newRow(qPrintable(tag + "60 letters, no blank")) << screen << LONG_WORD << 0 << READABLE_DIVISOR;
        }
    }
    void drawn_name()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(int, at_least);
        const QSizeF area = presentation_frame(screen).content.size();
        const TextBlock block = fit_drawn_name(name, area, screen.height(), bold_font());

        QVERIFY2(whole(block, name), qPrintable(block.lines.join(u'|')));
        // A row with 0 lines leaves the exact number open, because where a word without blanks
        // breaks depends on the widths of the installed font.
        if (lines > 0)
            QCOMPARE(block.lines.size(), lines);
        else
            QVERIFY(block.lines.size() >= 2);
        // Whole-number division rounded up, so the type may not fall even a fraction below its
        // share: for 800 and 30 this is 829 / 30 = 27, where plain division would let 26 pass.
        QVERIFY2(block.pixel_size >= (screen.height() + at_least - 1) / at_least,
                 qPrintable(QString::number(block.pixel_size)));
        QVERIFY(widest_line(block, bold_font()) <= area.width());
        QVERIFY(block.height <= area.height());
        // As large as it fits: one pixel more would not fit on its lines.
        if (lines == 1)
            QVERIFY(QFontMetricsF(at_pixels(bold_font(), block.pixel_size + 1)).horizontalAdvance(name) > area.width() ||
                    block.pixel_size >= int(screen.height() * 0.26));
    }

    // A name that would drop below a tenth on one line takes two lines only
    // when they stand larger; an ordinary name never wraps.
    void drawn_name_breaks_where_both_lines_stand_largest()
    {
        const QSize screen(1280, 800);
        const TextBlock block =
            fit_drawn_name(LONG_NAME, presentation_frame(screen).content.size(), screen.height(), bold_font());
        // The longer line limits the size, so the best break is the one that keeps it shortest.
        // After "Müller-" the lines have 28 and 33 characters; a break at the blank before or
        // after that double name would leave about 40 on one of them. A hyphen therefore has to
        // count as a place to break, and it stays on the first line.
        QCOMPARE(block.lines, (QStringList{QStringLiteral("Maximilian-Alexander Müller-"),
                                           QStringLiteral("Lüdenscheidt von Hohenzollern-Sig")}));
    }

    void group_board_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("pupils");
        for (const QSize &screen : SCREENS) {
            for (const int groups : {2, 3, 4, 6, 8, 12}) {
                for (const int pupils : {5, 12, 24, 32}) {
                    // More groups than pupils would leave cards without a name. Only 5 pupils in
                    // 6, 8 or 12 groups are skipped; 12 pupils in 12 groups stay in as the case of
                    // one name per card.
                    if (groups > pupils)
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("%1x%2, %3 groups, %4 pupils")
                                                 .arg(screen.width())
                                                 .arg(screen.height())
                                                 .arg(groups)
                                                 .arg(pupils)))
                        << screen << groups << pupils;
                }
            }
        }
    }
    void group_board()
    {
        QFETCH(QSize, screen);
        QFETCH(int, groups);
        QFETCH(int, pupils);
        QList<BoardGroup> board_groups;
        for (int g = 0; g < groups; ++g)
            board_groups.append({QStringLiteral("Gruppe %1").arg(g + 1), {}});
        const QStringList names = class_names(pupils);
        // Dealt out in turn, so group sizes differ by at most one: 32 pupils in 12 groups give
        // eight groups of 3 and four of 2. The cards must cope with such unequal lists while
        // keeping one common size.
        for (int i = 0; i < pupils; ++i)
            board_groups[i % groups].names.append(names.at(i));

        const QRectF area = presentation_frame(screen).content;
        // The names are measured below with the same default font that is passed in here. Change
        // both together, or the width checks compare two different fonts.
        const GroupBoard board = layout_group_board(board_groups, area, screen.height(), QFont());
        QVERIFY(board.fits);
        QVERIFY2(board.pixel_size >= readable_pixels(screen.height()), qPrintable(QString::number(board.pixel_size)));
        QVERIFY(board.heading_pixel_size > board.pixel_size);
        QCOMPARE(board.cards.size(), groups);
        QVERIFY(board.columns * board.rows >= groups);
        for (int c = 0; c < groups; ++c) {
            const GroupCard &card = board.cards.at(c);
            QVERIFY(area.contains(card.rect));
            QCOMPARE(card.rect.size(), board.cards.first().rect.size());
            // Comparing with the earlier cards covers each pair once. Cards that merely share an
            // edge do not count as intersecting in QRectF.
            for (int other = 0; other < c; ++other)
                QVERIFY(!card.rect.intersects(board.cards.at(other).rect));
            QVERIFY(whole(card.heading, board_groups.at(c).heading));
            QCOMPARE(card.names.size(), board_groups.at(c).names.size());
            for (int n = 0; n < card.names.size(); ++n) {
                const TextBlock &name = card.names.at(n);
                // One size holds for the whole board: a long name may not shrink on its own here,
                // unlike on the seating board.
                QCOMPARE(name.pixel_size, board.pixel_size);
                QVERIFY2(whole(name, board_groups.at(c).names.at(n)), qPrintable(name.lines.join(u'|')));
                QVERIFY(card.rect.contains(card.name_rects.at(n)));
                QVERIFY(widest_line(name, QFont()) <= card.name_rects.at(n).width());
                for (int before = 0; before < n; ++before)
                    QVERIFY(!card.name_rects.at(n).intersects(card.name_rects.at(before)));
            }
        }
    }

    // A sixty-character name, and a class larger than any real one: smaller
    // type, never below 1/60, nothing cut, everything on its card.
    void group_board_long_name_and_large_content_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("pupils");
        QTest::addColumn<QString>("extra");
        for (const QSize &screen : SCREENS) {
            const QString tag = QStringLiteral("%1x%2 ").arg(screen.width()).arg(screen.height());
            QTest::newRow(qPrintable(tag + "60 characters, 2 groups")) << screen << 2 << 24 << LONG_NAME;
            QTest::newRow(qPrintable(tag + "60 letters, 12 groups")) << screen << 12 << 32 << LONG_WORD;
            QTest::newRow(qPrintable(tag + "60 pupils, 2 groups")) << screen << 2 << 60 << QString();
        }
    }
    void group_board_long_name_and_large_content()
    {
        QFETCH(QSize, screen);
        QFETCH(int, groups);
        QFETCH(int, pupils);
        QFETCH(QString, extra);
        QList<BoardGroup> board_groups;
        for (int g = 0; g < groups; ++g)
            board_groups.append({QStringLiteral("Gruppe %1").arg(g + 1), {}});
        QStringList names = class_names(pupils);
        // Index 1 puts the long name second in the list, so it lands on the second card. An empty
        // extra leaves the class as it is and tests sheer numbers: 60 pupils in 2 groups are 30
        // names on each card.
        if (!extra.isEmpty())
            names[1] = extra;
        for (int i = 0; i < pupils; ++i)
            board_groups[i % groups].names.append(names.at(i));

        const QRectF area = presentation_frame(screen).content;
        const GroupBoard board = layout_group_board(board_groups, area, screen.height(), QFont());
        QVERIFY(board.fits);
        // Only the lower limit of a sixtieth is asked here, 18 pixels at 1080 and 14 at 800, since
        // such content may go below the readable thirtieth.
        QVERIFY(board.pixel_size >= smallest_pixels(screen.height()));
        for (int c = 0; c < groups; ++c) {
            const GroupCard &card = board.cards.at(c);
            QVERIFY(area.contains(card.rect));
            for (int n = 0; n < card.names.size(); ++n) {
                QVERIFY(whole(card.names.at(n), board_groups.at(c).names.at(n)));
                QVERIFY(card.rect.contains(card.name_rects.at(n)));
                QVERIFY(widest_line(card.names.at(n), QFont()) <= card.name_rects.at(n).width());
            }
        }
    }

    // A name goes on over a further line only at a blank, indented; the
    // list still reads one child per entry.
    void broken_names_continue_indented()
    {
        const TextBlock block = wrap_text(QStringLiteral("Charlotte von der Heide"), QFont(), 40, 300, Wrap::Words, 32);
        QVERIFY(block.lines.size() >= 2);
        QCOMPARE(block.indent, 32.0);
        QVERIFY(whole(block, QStringLiteral("Charlotte von der Heide")));
        QVERIFY(widest_line(block, QFont()) <= 300);
        // A word wider than the line stays whole when only words may break ...
        const TextBlock word = wrap_text(LONG_WORD, QFont(), 40, 300, Wrap::Words);
        QCOMPARE(word.lines, QStringList{LONG_WORD});
        // The reported width goes past the limit instead of being capped at it. That is how a
        // caller can tell that the text does not fit at this size.
        QVERIFY(word.width > 300);
        // ... and is broken inside only as the last resort.
        const TextBlock broken = wrap_text(LONG_WORD, QFont(), 40, 300, Wrap::Anywhere);
        QVERIFY(broken.lines.size() > 1);
        QVERIFY(broken.width <= 300);
        QVERIFY(whole(broken, LONG_WORD));
    }

    void duty_board_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("duties");
        QTest::addColumn<int>("per_duty");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("at_least"); // divisor of the screen height
        for (const QSize &screen : SCREENS) {
            const QString tag = QStringLiteral("%1x%2 ").arg(screen.width()).arg(screen.height());
            QTest::newRow(qPrintable(tag + "5 duties of 2")) << screen << 5 << 2 << QString() << READABLE_DIVISOR;
            QTest::newRow(qPrintable(tag + "10 duties of 3")) << screen << 10 << 3 << QString() << READABLE_DIVISOR;
            QTest::newRow(qPrintable(tag + "16 duties of 2, whole class"))
                << screen << 16 << 2 << QString() << READABLE_DIVISOR;
            QTest::newRow(qPrintable(tag + "60 characters")) << screen << 5 << 2 << LONG_NAME << READABLE_DIVISOR;
            // Only this row may go down to a sixtieth. The word has no blank to break at, so
            // smaller type is the way to keep it whole, while the name with blanks in the row
            // above must still reach a thirtieth.
            QTest::newRow(qPrintable(tag + "60 letters")) << screen << 5 << 2 << LONG_WORD << SMALLEST_DIVISOR;
        }
    }
    void duty_board()
    {
        QFETCH(QSize, screen);
        QFETCH(int, duties);
        QFETCH(int, per_duty);
        QFETCH(QString, extra);
        QFETCH(int, at_least);
        QStringList names = class_names(duties * per_duty);
        if (!extra.isEmpty())
            names[0] = extra;
        QList<BoardDuty> board_duties;
        // Each duty takes its own slice of the names: with 3 per duty, duty 4 gets names 12 to 14,
        // joined as "A und B und C". The long name at index 0 therefore always falls to the first
        // duty.
        for (int d = 0; d < duties; ++d)
            board_duties.append({d % 2 ? QStringLiteral("Tafeldienst") : QStringLiteral("Blumen gießen"),
                                 names.mid(d * per_duty, per_duty).join(QStringLiteral(" und "))});

        const QRectF area = presentation_frame(screen).content;
        const DutyBoard board = layout_duty_board(board_duties, area, screen.height(), QFont());
        QVERIFY(board.fits);
        QVERIFY2(board.pixel_size >= (screen.height() + at_least - 1) / at_least,
                 qPrintable(QString::number(board.pixel_size)));
        QCOMPARE(board.rows.size(), duties);
        for (int d = 0; d < duties; ++d) {
            const DutyLine &row = board.rows.at(d);
            QVERIFY(area.contains(row.rect));
            // The rows may lie directly under one another, where rounding of the coordinates could
            // show a sliver of overlap. A hundredth of a pixel off the top and bottom absorbs that
            // and still catches a real overlap.
            for (int before = 0; before < d; ++before)
                QVERIFY(!row.rect.adjusted(0, 0.01, 0, -0.01).intersects(board.rows.at(before).rect));
            QVERIFY(whole(row.duty, board_duties.at(d).duty));
            QVERIFY2(whole(row.pupils, board_duties.at(d).pupils), qPrintable(row.pupils.lines.join(u'|')));
            // Duties are measured in bold and pupils in the regular font. Using the regular font
            // for both could miss a duty that runs out of its column into the pupils.
            QFont bold = QFont();
            bold.setBold(true);
            QVERIFY(widest_line(row.duty, bold) <= board.duty_column);
            // The pupils start where the duty column ends, so the two widths together must fit the
            // row. The next check does the same for the height, with the padding counted above and
            // below the text.
            QVERIFY(board.duty_column + widest_line(row.pupils, QFont()) <= row.rect.width() + 0.01);
            QVERIFY(row.pupils.height + 2 * board.row_padding <= row.rect.height() + 0.01);
        }
    }

    // Names on desks are as large as the seats the teacher's room gives
    // them: a few pupils reach a thirtieth; with a room of four double desks
    // abreast a ten-letter first name fills its seat at about a
    // thirty-fifth, turned desks a little less; never below a sixtieth.
    void seating_board_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QList<Desk>>("desks");
        QTest::addColumn<int>("at_least"); // divisor of the screen height
        for (const QSize &screen : SCREENS) {
            const QString tag = QStringLiteral("%1x%2 ").arg(screen.width()).arg(screen.height());
            QTest::newRow(qPrintable(tag + "5 pupils")) << screen << room_of(5) << READABLE_DIVISOR;
            // At a fortieth the names need 27 pixels on 1080 lines and 20 on 800. The turned desks
            // below are held to a forty-fifth, which is 24 and 18.
            QTest::newRow(qPrintable(tag + "12 pupils")) << screen << room_of(12) << 40;
            QTest::newRow(qPrintable(tag + "24 pupils")) << screen << room_of(24) << 40;
            QTest::newRow(qPrintable(tag + "32 pupils")) << screen << room_of(32) << 40;
            QTest::newRow(qPrintable(tag + "32 pupils at group tables")) << screen << group_tables(32) << 40;
            QList<Desk> rotated = room_of(24);
            // With 12 desks at four per row, indexes 3 and 7 are the right-hand ends of the first
            // two rows. One slanted and one upright desk there test the edge of the screen and the
            // space between the rows.
            rotated[3].rotation = 45.0;
            rotated[7].rotation = -90.0;
            QTest::newRow(qPrintable(tag + "24 pupils, turned desks")) << screen << rotated << 45;
        }
    }
    void seating_board()
    {
        QFETCH(QSize, screen);
        QFETCH(QList<Desk>, desks);
        QFETCH(int, at_least);
        const QRectF area = presentation_frame(screen).content;
        // The first list is the seating to show, the second the full seating that sets the sizes.
        // Outside a reveal they are the same.
        const SeatingBoard board = layout_seating_board(desks, desks, area, screen.height(), QFont());
        qInfo("names at %d px (1/%.0f of the height), desks %.2f times larger", board.pixel_size,
              double(screen.height()) / board.pixel_size, board.growth);
        QVERIFY(board.fits);
        QVERIFY2(board.pixel_size >= (screen.height() + at_least - 1) / at_least,
                 qPrintable(QString::number(board.pixel_size)));
        QVERIFY(board.growth >= 1.0);
        QCOMPARE(board.desks.size(), desks.size());
        // The board at the front, above every desk.
        const QRectF bar(board.origin + board.board.topLeft() * board.scale, board.board.size() * board.scale);
        QVERIFY(area.contains(bar));
        for (qsizetype d = 0; d < desks.size(); ++d) {
            const BoardDesk &shown = board.desks.at(d);
            const QPolygonF body = on_screen(shown);
            // One pixel is taken off each side, so rounding at the edge does not fail a desk that
            // fills the area exactly.
            QVERIFY2(area.contains(body.boundingRect().adjusted(1, 1, -1, -1)), qPrintable(QString::number(d)));
            QVERIFY(body.boundingRect().top() > bar.bottom());
            QVERIFY(board.room.contains(body.boundingRect().adjusted(1, 1, -1, -1)));
            // Desks that stood apart still stand apart.
            for (qsizetype other = 0; other < d; ++other) {
                const QRectF a = QRectF(desks[d].pos, desks[d].size), b = QRectF(desks[other].pos, desks[other].size);
                // Position and size describe the outline of an unturned desk only, so pairs with a
                // turned one are left out. Growing one desk by 10 units also leaves out pairs that
                // stand closer than that, such as desks pushed together, which may touch on the
                // screen.
                if (desks[d].rotation == 0 && desks[other].rotation == 0 && !a.adjusted(-10, -10, 10, 10).intersects(b))
                    QVERIFY(!body.intersects(on_screen(board.desks.at(other))));
            }
            for (int seat = 0; seat < desks[d].seat_count(); ++seat) {
                const TextBlock &name = shown.names.at(seat);
                QVERIFY(whole(name, seat_shown_name(desks[d], seat)));
                // A free seat has no lines, and the check above has already made sure that no name
                // belongs there. There is no type size to hold to the limits.
                if (name.lines.isEmpty())
                    continue;
                QVERIFY(name.pixel_size >= smallest_pixels(screen.height()));
                QVERIFY(widest_line(name, QFont()) <= shown.seats.at(seat).width());
                QVERIFY(name.height <= shown.seats.at(seat).height());
            }
        }
    }

    // Sixty characters on one seat: that name alone stands smaller, whole,
    // and the others keep their size.
    void seating_long_name_stands_alone()
    {
        for (const QSize &screen : SCREENS) {
            const QRectF area = presentation_frame(screen).content;
            QList<Desk> desks = room_of(12);
            // The plain room is laid out first as the reference, before the long name goes in;
            // only then can the next comparison show that the other names kept their size.
            const SeatingBoard plain = layout_seating_board(desks, desks, area, screen.height(), QFont());
            desks[2].seats[1].assigned_name = LONG_NAME;
            const SeatingBoard board = layout_seating_board(desks, desks, area, screen.height(), QFont());
            QCOMPARE(board.pixel_size, plain.pixel_size);
            const TextBlock &name = board.desks.at(2).names.at(1);
            QVERIFY(whole(name, LONG_NAME));
            // The board's size is thus not the smallest on the board. Whoever draws or measures a
            // name has to use the size of its own block.
            QVERIFY(name.pixel_size < board.pixel_size);
            QVERIFY(name.pixel_size >= smallest_pixels(screen.height()));
            QVERIFY(widest_line(name, QFont()) <= board.desks.at(2).seats.at(1).width());
        }
    }

    // While a reveal fills the seats one by one, the names keep the size
    // the full seating gives them.
    void seating_size_holds_while_names_appear()
    {
        const QSize screen(1920, 1080);
        const QList<Desk> full = room_of(24);
        // The copy shares its data until it is changed, so clearing seats here leaves the full
        // seating as it was. Of 12 desks the last six are emptied.
        QList<Desk> half = full;
        for (qsizetype d = half.size() / 2; d < half.size(); ++d) {
            for (Seat &seat : half[d].seats)
                seat.assigned_name.clear();
        }
        const QRectF area = presentation_frame(screen).content;
        const SeatingBoard final_board = layout_seating_board(full, full, area, screen.height(), QFont());
        const SeatingBoard during = layout_seating_board(half, full, area, screen.height(), QFont());
        QCOMPARE(during.pixel_size, final_board.pixel_size);
        // The scale has to hold as well as the type size, or the desks would jump each time a name
        // appears. The first desk is filled in both lists, so its block must come out identical.
        QCOMPARE(during.scale, final_board.scale);
        QVERIFY(during.desks.last().names.first().lines.isEmpty());
        QCOMPARE(during.desks.first().names.first(), final_board.desks.first().names.first());
    }

    void seat_shows_fixed_else_drawn_never_a_free_seat()
    {
        Desk desk = make_double_desk();
        // Both strings are set here and the first one wins; seat 1 has only the second and falls
        // back on it. Blocking that seat hides the name although the string is still there.
        desk.seats[0] = {QStringLiteral("Ida"), QStringLiteral("Tom"), false};
        desk.seats[1] = {QString(), QStringLiteral("Eva"), false};
        QCOMPARE(seat_shown_name(desk, 0), QStringLiteral("Ida"));
        QCOMPARE(seat_shown_name(desk, 1), QStringLiteral("Eva"));
        desk.seats[1].blocked = true;
        QCOMPARE(seat_shown_name(desk, 1), QString());
        // A double desk has seats 0 and 1. An index past the end gives an empty name, so it reads
        // like a free seat.
        QCOMPARE(seat_shown_name(desk, 2), QString());
    }

    // Two children of a duty: a line breaks before "und", never inside a name.
    void duty_pupils_break_between_names()
    {
        const QList<BoardDuty> duties{{QStringLiteral("Austeildienst"), QStringLiteral("Zeynep Öztürk und Maximilian Sommerfeld")}};
        // Narrow and short, so the pupils need two lines.
        const DutyBoard board = layout_duty_board(duties, QRectF(0, 0, 700, 200), 1080, QFont());
        // Both names contain a blank, so breaking at just any blank could separate a first name
        // from its surname. The conjunction moves down with the second name.
        QCOMPARE(board.rows.first().pupils.lines,
                 (QStringList{QStringLiteral("Zeynep Öztürk"), QStringLiteral("und Maximilian Sommerfeld")}));
    }
};

// Font metrics need a running QGuiApplication, which this macro sets up. The variant without a GUI
// would not do for these tests.
QTEST_MAIN(TestPresentationLayout)
#include "test_presentation_layout.moc"
