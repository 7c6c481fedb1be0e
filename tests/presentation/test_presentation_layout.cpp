// How the presentations set names on a projector: sizes from the screen and
// the content, tested as tables over two common projector screens. The rule
// from the back row: every name at least 1/30 of the screen height for
// classes up to 32, never below 1/60, never cut; the drawn name at least
// 1/10 unless it is very long.

#include "presentation/presentation_layout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

namespace {

const QList<QSize> SCREENS{QSize(1280, 800), QSize(1920, 1080)};

// Sixty characters, once with blanks and hyphens, once a single word.
const QString LONG_NAME = QStringLiteral("Maximilian-Alexander Müller-Lüdenscheidt von Hohenzollern-Sig");
const QString LONG_WORD = QString(60, u'W');

// Display names as a class list gives them, long and short mixed.
QStringList class_names(int count)
{
    static const QStringList first{
        "Mia",   "Maximilian", "Zeynep", "Ben",    "Charlotte", "Noah",   "Emma",   "Konstantin",
        "Ida",   "Alexander",  "Lina",   "Elias",  "Friederike", "Paul",  "Hanna",  "Jonas",
        "Sophie", "Leon",      "Marie",  "Luis",   "Clara",     "Felix",  "Lea",    "Anton",
        "Frieda", "Karl",      "Greta",  "Oskar",  "Mila",      "Theo",   "Nele",   "Jakob"};
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(first.at(i % first.size()) + u' ' + QChar(u'A' + (i * 7) % 26) + u'.');
    return names;
}

QString squashed(QString text)
{
    text.remove(u' ');
    text.remove(QChar(0x00a0));
    return text;
}

// Nothing of the text is lost, changed or replaced by "…".
bool whole(const TextBlock &block, const QString &text)
{
    return squashed(block.lines.join(QString())) == squashed(text) && !block.lines.join(QString()).contains(u'…');
}

qreal widest_line(const TextBlock &block, const QFont &font)
{
    const QFontMetricsF metrics(at_pixels(font, block.pixel_size));
    qreal widest = 0.0;
    for (qsizetype i = 0; i < block.lines.size(); ++i)
        widest = std::max(widest, (i > 0 ? block.indent : 0.0) + metrics.horizontalAdvance(block.lines.at(i)));
    return widest;
}

QFont bold_font()
{
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

class TestPresentationLayout : public QObject
{
    Q_OBJECT

private slots:
    void shares_of_the_screen_height()
    {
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
        for (const QSize &screen : SCREENS + QList<QSize>{QSize(1024, 768)}) {
            const PresentationFrame frame = presentation_frame(screen);
            QVERIFY(QRectF(QPointF(0, 0), QSizeF(screen)).contains(frame.content));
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
        if (lines > 0)
            QCOMPARE(block.lines.size(), lines);
        else
            QVERIFY(block.lines.size() >= 2);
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
        for (int i = 0; i < pupils; ++i)
            board_groups[i % groups].names.append(names.at(i));

        const QRectF area = presentation_frame(screen).content;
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
            for (int other = 0; other < c; ++other)
                QVERIFY(!card.rect.intersects(board.cards.at(other).rect));
            QVERIFY(whole(card.heading, board_groups.at(c).heading));
            QCOMPARE(card.names.size(), board_groups.at(c).names.size());
            for (int n = 0; n < card.names.size(); ++n) {
                const TextBlock &name = card.names.at(n);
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
        if (!extra.isEmpty())
            names[1] = extra;
        for (int i = 0; i < pupils; ++i)
            board_groups[i % groups].names.append(names.at(i));

        const QRectF area = presentation_frame(screen).content;
        const GroupBoard board = layout_group_board(board_groups, area, screen.height(), QFont());
        QVERIFY(board.fits);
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
            for (int before = 0; before < d; ++before)
                QVERIFY(!row.rect.adjusted(0, 0.01, 0, -0.01).intersects(board.rows.at(before).rect));
            QVERIFY(whole(row.duty, board_duties.at(d).duty));
            QVERIFY2(whole(row.pupils, board_duties.at(d).pupils), qPrintable(row.pupils.lines.join(u'|')));
            QFont bold = QFont();
            bold.setBold(true);
            QVERIFY(widest_line(row.duty, bold) <= board.duty_column);
            QVERIFY(board.duty_column + widest_line(row.pupils, QFont()) <= row.rect.width() + 0.01);
            QVERIFY(row.pupils.height + 2 * board.row_padding <= row.rect.height() + 0.01);
        }
    }

    // Two children of a duty: a line breaks before "und", never inside a name.
    void duty_pupils_break_between_names()
    {
        const QList<BoardDuty> duties{{QStringLiteral("Austeildienst"), QStringLiteral("Zeynep Öztürk und Maximilian Sommerfeld")}};
        // Narrow and short, so the pupils need two lines.
        const DutyBoard board = layout_duty_board(duties, QRectF(0, 0, 700, 200), 1080, QFont());
        QCOMPARE(board.rows.first().pupils.lines,
                 (QStringList{QStringLiteral("Zeynep Öztürk"), QStringLiteral("und Maximilian Sommerfeld")}));
    }
};

QTEST_MAIN(TestPresentationLayout)
#include "test_presentation_layout.moc"
