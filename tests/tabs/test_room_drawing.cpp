#include "tabs/seating/room_drawing.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

QFont sized(qreal pixels)
{
    QFont font;
    font.setPixelSize(int(pixels));
    return font;
}

// The space a seat of a desk of `width` × `height` with `seats` seats
// gives its name.
QSizeF seat_room(qreal width, qreal height, int seats)
{
    return seat_areas(QRectF(0, 0, width, height), seats)
        .first()
        .adjusted(SEAT_PADDING, SEAT_PADDING, -SEAT_PADDING, -SEAT_PADDING)
        .size();
}

bool fits(const QStringList &lines, qreal pixels, const QSizeF &room)
{
    const QFontMetricsF metrics(sized(pixels));
    for (const QString &line : lines) {
        if (metrics.horizontalAdvance(line) > room.width())
            return false;
    }
    return metrics.height() + metrics.lineSpacing() * (lines.size() - 1) <= room.height();
}

// The text the lines stand for, joined where they were broken.
QString joined(const QStringList &lines)
{
    if (lines.size() < 2)
        return lines.join(QString());
    return lines[0].endsWith(u'-') ? lines[0] + lines[1] : lines[0] + u' ' + lines[1];
}

} // namespace

class TestRoomDrawing : public QObject
{
    Q_OBJECT

private slots:
    // Name lengths in each display mode × desk sizes: every label stays
    // inside its seat at a size from the smallest to the largest, as large
    // as it can be; what does not fit is shortened with "…".
    void seat_labels_fit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("room");
        QTest::addColumn<QString>("shape"); // "one line", "two lines", "shortened"

        struct Name
        {
            const char *mode, *text;
        };
        const Name names[] = {
            {"first name", "Theo"},
            {"first name with initial", "Lena M."},
            {"last, first", "Kaiser, Theo"},
            {"full", "Kaiser, Theo (m)"},
            {"long first name", "Karl-Heinz"},
            {"long last, first", "Müller-Lüdenscheidt, Karl-Heinz"},
            {"long full", "Müller-Lüdenscheidt, Karl-Heinz (m)"},
            {"one long word", "Maximiliansmutter"},
            {"80 characters", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
        };
        struct Size
        {
            const char *desk;
            QSizeF room;
        };
        const Size sizes[] = {
            {"double desk", seat_room(DOUBLE_DESK_WIDTH, DESK_HEIGHT, 2)},
            {"single desk", seat_room(SINGLE_DESK_WIDTH, DESK_HEIGHT, 1)},
            {"wide desk from a plan file", seat_room(300, 60, 2)},
            {"flat desk", seat_room(100, 16, 2)},
        };
        for (const Size &size : sizes) {
            for (const Name &name : names) {
                QTest::addRow("%s, %s", size.desk, name.mode)
                    << QString::fromUtf8(name.text) << size.room << QString();
            }
        }
        // Shapes that must not change whatever the font: a short name on one
        // line at the largest size, "Nachname, Vorname" on two lines, long
        // double names shortened on an ordinary desk and whole on a wide one.
        const QSizeF pair = seat_room(DOUBLE_DESK_WIDTH, DESK_HEIGHT, 2);
        QTest::newRow("short name whole") << "Theo" << pair << "one line";
        QTest::newRow("last name over first name") << "Kaiser, Theo" << pair << "two lines";
        QTest::newRow("double name shortened") << "Müller-Lüdenscheidt, Karl-Heinz" << pair << "shortened";
        QTest::newRow("double name whole on a wide desk")
            << "Müller-Lüdenscheidt, Karl-Heinz" << seat_room(300, 60, 2) << "two lines";
    }
    void seat_labels_fit()
    {
        QFETCH(QString, name);
        QFETCH(QSizeF, room);
        QFETCH(QString, shape);
        const SeatLabel label = fit_seat_label(name, room, QFont());

        QVERIFY(!label.lines.isEmpty() && label.lines.size() <= 2);
        QVERIFY(label.pixel_size >= LABEL_MIN_PIXELS && label.pixel_size <= LABEL_MAX_PIXELS);
        const QFontMetricsF metrics(sized(label.pixel_size));
        for (const QString &line : label.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= room.width(), qPrintable(line));
        if (label.shortened) {
            QCOMPARE(label.pixel_size, LABEL_MIN_PIXELS);
            QVERIFY(label.lines.join(QString()).contains(u'…'));
            // Nothing shorter would have been needed at any size.
            QVERIFY(!fits({name}, LABEL_MIN_PIXELS, room));
        } else {
            QCOMPARE(joined(label.lines), name);
            // A desk flatter than one line of text shows its line clipped.
            if (room.height() >= QFontMetricsF(sized(LABEL_MIN_PIXELS)).height())
                QVERIFY(fits(label.lines, label.pixel_size, room));
            // As large as it can be: one size up it no longer fits, neither
            // on one line nor on these two.
            if (label.pixel_size < LABEL_MAX_PIXELS) {
                QVERIFY(!fits({name}, label.pixel_size + 1, room));
                QVERIFY(!fits(label.lines, label.pixel_size + 1, room));
            }
        }
        if (shape == u"one line") {
            QCOMPARE(label.lines, QStringList{name});
            QCOMPARE(label.pixel_size, LABEL_MAX_PIXELS);
        } else if (shape == u"two lines") {
            QCOMPARE(label.lines.size(), 2);
            QVERIFY(!label.shortened);
            QVERIFY(label.lines[0].endsWith(u','));
        } else if (shape == u"shortened") {
            QVERIFY(label.shortened);
            QCOMPARE(label.lines.size(), 2);
            QVERIFY(label.lines[0].startsWith(QStringLiteral("Mül")));
            QVERIFY(label.lines[1].startsWith(QStringLiteral("Kar")));
        }
    }

    // All names of a room share one size: the largest at which every name
    // stands whole, but never below the smallest allowed.
    void one_size_for_the_room()
    {
        auto named = [](const char *left, const char *right) {
            Desk desk = make_double_desk();
            desk.seats[0].fixed_name = QString::fromUtf8(left);
            desk.seats[1].assigned_name = QString::fromUtf8(right);
            return desk;
        };
        const QFont font;
        QList<Desk> room{named("Theo", "Ida"), make_single_desk()};
        QCOMPARE(room_label_size(room, font, 11), LABEL_MAX_PIXELS);
        QCOMPARE(room_label_size({}, font, 11), LABEL_MAX_PIXELS);

        room << named("Kaiser, Theo", "Köhler, Malte");
        const qreal size = room_label_size(room, font, 11);
        QVERIFY(size < LABEL_MAX_PIXELS && size >= 11);
        for (const Desk &desk : room) {
            for (const SeatLabel &label : desk_seat_labels(desk, QRectF(QPointF(), desk.size), font, size, size)) {
                QVERIFY(!label.shortened);
                QVERIFY(label.lines.isEmpty() || label.pixel_size == size);
            }
        }

        // A name too long for any size keeps the room at the smallest.
        room << named("Müller-Lüdenscheidt, Karl-Heinz", "");
        QCOMPARE(room_label_size(room, font, 10.2), 11.0);
        QCOMPARE(room_label_size(room, font, 13), 13.0);
        QCOMPARE(room_label_size(room, font, 40), LABEL_MAX_PIXELS);
    }

    // 8 pt wherever the room is shown: one scene unit shown 0.75 pt large
    // (100 % zoom at 96 dpi) asks for at least 10.67 units.
    void smallest_size_follows_the_zoom()
    {
        QCOMPARE(label_minimum_pixels(0.75), 8.0 / 0.75);
        QCOMPARE(label_minimum_pixels(1.5), 8.0 / 1.5);
        QCOMPARE(label_minimum_pixels(0.0), LABEL_MIN_PIXELS);
        const SeatLabel label =
            fit_seat_label(QStringLiteral("Müller-Lüdenscheidt, Karl-Heinz"), QSizeF(44, 34), QFont(), 10.67);
        QCOMPARE(label.pixel_size, 11.0);
    }

    void empty_names_draw_nothing()
    {
        QCOMPARE(fit_seat_label(QString(), QSizeF(44, 34), QFont()), SeatLabel());
        QCOMPARE(fit_seat_label(QStringLiteral("   "), QSizeF(44, 34), QFont()), SeatLabel());
    }

    void seats_split_the_desk_evenly()
    {
        QCOMPARE(seat_areas(QRectF(0, 0, 100, 40), 2),
                 (QList<QRectF>{QRectF(0, 0, 50, 40), QRectF(50, 0, 50, 40)}));
        QCOMPARE(seat_areas(QRectF(0, 0, 70, 40), 1), QList<QRectF>{QRectF(0, 0, 70, 40)});
        QCOMPARE(seat_areas(QRectF(0, 0, 90, 40), 3).last(), QRectF(60, 0, 30, 40));
        QVERIFY(seat_areas(QRectF(0, 0, 80, 40), 0).isEmpty());
    }

    // The board stands centred at the top of the room, above the row where
    // the editor puts new desks.
    void board_at_the_front()
    {
        const QRectF room(0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        const QRectF bar = board_bar_rect(room);
        QVERIFY(room.contains(bar));
        QCOMPARE(bar.center().x(), room.center().x());
        QVERIFY(bar.bottom() < default_desk_position(0).y());

        QImage image(int(ROOM_WIDTH), 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw_board_bar(&painter, bar);
        painter.end();
        QCOMPARE(image.pixelColor(int(bar.left()) + 4, int(bar.center().y())), QColor(QStringLiteral("#35524a")));
        QCOMPARE(image.pixelColor(int(bar.left()) - 4, int(bar.center().y())), QColor(Qt::white));
    }
};

QTEST_MAIN(TestRoomDrawing)
#include "test_room_drawing.moc"
