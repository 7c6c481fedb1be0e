/*
 * Checks how a desk item of the seating plan keeps its data, words its label and tooltip, paints
 * itself and answers its context menu. Small helpers build seats and desks; the painting tests
 * then put an item into a scene, change it through its setters and read single pixels of the
 * rendered image. Those pixel positions hold only for the fixed offset that the render helper
 * uses. Items that enter a scene are created with new because the scene owns and deletes them; the
 * others live on the stack and get a null editor.
 */
#include "tabs/seating/desk_item.h"
#include "tabs/seating/seating_plan.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QtTest>
#include <memory>

namespace {
// A seat with a pupil set by hand. The name goes through UTF-8, so umlauts and emoji in the test
// tables arrive whole; the other fields keep the defaults of Seat.
Seat fixed(const char *name)
{
    Seat seat;
    seat.fixed_name = QString::fromUtf8(name);
    return seat;
}
Seat drawn(const char *name)
{
    Seat seat;
    seat.assigned_name = QString::fromUtf8(name);
    return seat;
}
// Sets both names beside the blocked flag, a mix with which the tests can prove that blocking wins
// over either name.
Seat blocked_with(const char *fixed_name, const char *assigned_name)
{
    Seat seat;
    seat.fixed_name = QString::fromUtf8(fixed_name);
    seat.assigned_name = QString::fromUtf8(assigned_name);
    seat.blocked = true;
    return seat;
}

// Kind and width follow from the number of seats: one gives a single desk, every other count the
// double kind and width, so the row with three seats also runs on a double desk. The seats replace
// those from make_desk as they are, contradictory ones included.
Desk desk_with(const QList<Seat> &seats, bool only_one = false)
{
    Desk desk = make_desk(QString::fromLatin1(seats.size() == 1 ? DESK_KIND_SINGLE : DESK_KIND_DOUBLE),
                          int(seats.size()), seats.size() == 1 ? SINGLE_DESK_WIDTH : DOUBLE_DESK_WIDTH);
    desk.seats = seats;
    desk.only_one_seat = only_one;
    return desk;
}

// A separator appears as an empty text and takes up an index of its own. The tests that trigger
// entries by position have to count it.
QStringList menu_texts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text();
    return texts;
}

// The desk drawn 1:1 at (10, 10) on white, as the view would draw it.
QImage render(QGraphicsScene &scene, int width = 140)
{
    // Source and target have the same size, so nothing is scaled and scene point (x, y) lands on
    // pixel (x + 10, y + 10). A 100 x 40 desk at the origin covers pixels 10 to 109 across and 10
    // to 49 down; a 160 wide desk needs a wider image than the default to show its right end.
    QImage image(width, 70, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, width, 70), QRectF(-10, -10, width, 70));
    // The painter has to finish with the image before the image leaves the function.
    painter.end();
    return image;
}

// Compares each channel by itself and ignores alpha. The default of 2 absorbs rounding in
// gradients and blending; the hatching test passes 40 to catch blended line pixels too.
bool near(QColor actual, QColor expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString show(QColor c)
{
    return c.name(QColor::HexRgb);
}

// Body points of a 160 x 40 desk in image coordinates, clear of the names,
// which stand in the middle of each half.
const QPoint UPPER_BODY(16, 18);
// With the offset of 10, the two points are (6, 8) and (6, 32) on the desk, either side of its
// middle at y = 20. A fill that runs from light to dark therefore gives two different colours.
const QPoint LOWER_BODY(16, 42);
// Middle of the top edge: the outline's centre line at y = 1.5 covers the
// whole pixel row 1 for every outline width in use.
const QPoint TOP_EDGE(60, 11);
// Just outside the body's top edge, where only the glow ring reaches.
const QPoint ABOVE_EDGE(60, 9);
} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data is not a test itself
// but fills the table for the slot of the same name without that ending.
class TestDeskItem : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a desk with its one-line label: the names joined by " | ", with blanks at the
    // outer ends trimmed. Two empty seats therefore leave only "|".
    void label_line_data()
    {
        QTest::addColumn<Desk>("desk");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty single desk") << desk_with({Seat()}) << "";
        QTest::newRow("empty double desk") << desk_with({Seat(), Seat()}) << "|";
        QTest::newRow("both named") << desk_with({fixed("Anna"), drawn("Ben")}) << "Anna | Ben";
        QTest::newRow("left only") << desk_with({fixed("Anna"), Seat()}) << "Anna |";
        QTest::newRow("right only") << desk_with({Seat(), drawn("Ben")}) << "| Ben";
        // The seat holds both names, fixed "Anna" and drawn "Cem"; the label shows the fixed one.
        QTest::newRow("fixed before drawn") << desk_with({Seat{"Anna", "Cem", false}, Seat()}) << "Anna |";
        QTest::newRow("allein, left named") << desk_with({fixed("Anna"), Seat()}, true) << "Anna (allein) |";
        QTest::newRow("allein, right named") << desk_with({Seat(), drawn("Ben")}, true) << "| Ben (allein)";
        QTest::newRow("allein, both named")
            << desk_with({fixed("Anna"), drawn("Ben")}, true) << "Anna (allein) | Ben (allein)";
        // The addition "(allein)" hangs on a name, so a desk without names gets none although the
        // setting is on.
        QTest::newRow("allein, empty desk") << desk_with({Seat(), Seat()}, true) << "|";
        QTest::newRow("free seat hides its names") << desk_with({blocked_with("Anna", "Cem"), fixed("Ben")}) << "| Ben";
        QTest::newRow("allein on a single desk adds nothing") << desk_with({fixed("Anna")}, true) << "Anna";
        QTest::newRow("single named") << desk_with({drawn("Zoë 😀")}) << "Zoë 😀";
        // The setting is on but adds nothing, as it counts for desks with exactly two seats. The
        // empty middle seat keeps both its separators, hence the two blanks between them.
        QTest::newRow("three seats") << desk_with({fixed("A"), Seat(), drawn("C")}, true) << "A |  | C";
        QTest::newRow("no seats") << make_desk(QStringLiteral("desk"), 0) << "";
    }
    // Asks the free function and the item for the same label, so the two cannot drift apart.
    void label_line()
    {
        QFETCH(Desk, desk);
        QFETCH(QString, label);
        QCOMPARE(desk_label(desk), label);
        DeskItem item(nullptr, desk);
        QCOMPARE(item.label(), label);
    }

    void new_desks_and_their_data()
    {
        DeskItem single(nullptr, QStringLiteral("single"), 1, 70, 40);
        QCOMPARE(single.label(), QString());
        QCOMPARE(single.flags(), QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
        // The bounds reach 2 beyond the 70 x 40 body on every side: 70 + 2 + 2 = 74 and 40 + 2 + 2
        // = 44.
        QCOMPARE(single.boundingRect(), QRectF(-2, -2, 74, 44));
        QCOMPARE(single.type(), int(DeskItem::Type));
        // Without a size the desk falls back to 80 x 40.
        DeskItem plain(nullptr, QStringLiteral("desk"), 2);
        QCOMPARE(plain.rect(), QRectF(0, 0, 80, 40));
        QCOMPARE(plain.label(), QStringLiteral("|"));
        QCOMPARE(plain.seats(), QList<Seat>(2));
        QVERIFY(!plain.only_one_seat());
        QCOMPARE(plain.blink_stage(), 0);
        QVERIFY(!plain.glow_active());
        // The names are drawn by the desk itself.
        QVERIFY(plain.childItems().isEmpty());

        // The plain data round-trips, position and rotation included; a free
        // seat never keeps a fixed pupil.
        Desk desk = desk_with({blocked_with("Anna", ""), fixed("Ben")}, true);
        desk.pos = QPointF(123.5, -40);
        // More than a full turn on purpose: 405 has to come back as 405, not reduced to 45.
        desk.rotation = 405;
        DeskItem item(nullptr, desk);
        QCOMPARE(item.pos(), QPointF(123.5, -40));
        QCOMPARE(item.rotation(), 405.0);
        // The item drops the fixed name of the blocked seat when it takes over the data, so the
        // expected desk must lose "Anna" before the comparison.
        desk.seats[0].fixed_name.clear();
        QCOMPARE(item.desk(), desk);
    }

    void setters_guard_the_seat_index()
    {
        DeskItem item(nullptr, QStringLiteral("double"), 2, 100, 40);
        const Desk before = item.desk();
        // Valid indices are 0 and 1 here. The loop tries one below, the first one past the end and
        // one far out; every setter must leave the whole desk as it was.
        for (int seat : {-1, 2, 1000}) {
            item.set_fixed_name(seat, QStringLiteral("Anna"));
            item.set_assigned_name(seat, QStringLiteral("Ben"));
            item.set_blocked(seat, true);
            item.set_seat(seat, fixed("Cem"));
        }
        QCOMPARE(item.desk(), before);
        QCOMPARE(item.fixed_name(5), QString());
        QVERIFY(!item.is_blocked(-1));

        item.set_fixed_name(1, QStringLiteral("Anna"));
        item.set_assigned_name(0, QStringLiteral("Ben"));
        QCOMPARE(item.label(), QStringLiteral("Ben | Anna"));
        item.set_blocked(0, true);
        QCOMPARE(item.label(), QStringLiteral("| Anna"));
        item.set_blocked(0, false);
        // Only drawn names are cleared. Seat 0 is open again by now, so "Ben" would show in the
        // label if he were still there, while the fixed "Anna" stays.
        item.clear_assigned();
        QCOMPARE(item.label(), QStringLiteral("| Anna"));
        QCOMPARE(item.assigned_name(0), QString());
        QCOMPARE(item.fixed_name(1), QStringLiteral("Anna"));

        // With no seats even index 0 is out of range, and clearing has nothing to walk over.
        DeskItem none(nullptr, QStringLiteral("desk"), 0);
        none.set_fixed_name(0, QStringLiteral("Anna"));
        none.clear_assigned();
        QCOMPARE(none.label(), QString());
    }

    // Each seat shows its own name in its own part of the desk; the
    // tooltip holds every name whole.
    void each_seat_its_own_label_and_the_tooltip()
    {
        Desk desk = desk_with({fixed("Müller-Lüdenscheidt, Karl-Heinz"), drawn("Ida")});
        DeskItem item(nullptr, desk);
        const QList<SeatLabel> labels = item.seat_labels();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[1].lines, QStringList{"Ida"});
        QCOMPARE(labels[1].pixel_size, LABEL_MAX_PIXELS);
        // The long name does not fit its half even on two lines. It is split after the comma,
        // surname first, and only the beginnings are compared because the place of the cut depends
        // on the font.
        QVERIFY(labels[0].shortened);
        QCOMPARE(labels[0].lines.size(), 2);
        QVERIFY(labels[0].lines[0].startsWith(QStringLiteral("Mül")));
        QVERIFY(labels[0].lines[1].startsWith(QStringLiteral("Kar")));
        QCOMPARE(item.tooltip_text(),
                 QStringLiteral("Linker Platz: Müller-Lüdenscheidt, Karl-Heinz (fester Platz)\nRechter Platz: Ida"));
        // The tooltip shows names as they are, never as markup.
        item.set_assigned_name(1, QStringLiteral("<b>Ida</b>"));
        // The item's Qt tooltip is rich text and carries the name escaped, while tooltip_text()
        // gives the plain wording, as the next comparison with "<b>Ida</b>" shows.
        QVERIFY(item.toolTip().contains(QStringLiteral("&lt;b&gt;Ida&lt;/b&gt;")));

        item.set_blocked(0, true);
        item.set_only_one_seat(true);
        QVERIFY(item.seat_labels()[0].lines.isEmpty());
        QCOMPARE(item.tooltip_text(), QStringLiteral("Linker Platz: bleibt dauerhaft frei\nRechter Platz: <b>Ida</b>\n"
                                                     "„Nebenplatz freilassen“ ist eingeschaltet."));
        // A name found room for "(allein)" beside it; a long one does without.
        item.set_assigned_name(1, QStringLiteral("Ida"));
        QCOMPARE(item.seat_labels()[1].lines.join(u' '), QStringLiteral("Ida (allein)"));
        item.set_assigned_name(1, QStringLiteral("Kaiser, Theo"));
        // Both lines go to the name and "(allein)" is left out. That does not count as shortened,
        // since no part of the name itself is lost.
        QCOMPARE(item.seat_labels()[1].lines, (QStringList{"Kaiser,", "Theo"}));
        QVERIFY(!item.seat_labels()[1].shortened);

        DeskItem single(nullptr, desk_with({Seat()}));
        QCOMPARE(single.tooltip_text(), QStringLiteral("Platz: frei"));
    }

    // A permanently free seat is hatched; a normal empty seat is not.
    void free_seat_is_hatched()
    {
        QGraphicsScene scene;
        auto *desk = new DeskItem(nullptr, QStringLiteral("double"), 2, 100, 40);
        scene.addItem(desk);
        // Counts pixels whose channels lie within 40 of 158, that is 118 to 198; the plain body at
        // 245 falls outside. Columns 16 to 55 are 6 to 45 on the desk, inside the left half and
        // clear of the outline and of the middle at 50.
        auto grey_pixels = [&](int from_x, int to_x) {
            const QImage image = render(scene);
            int count = 0;
            for (int y = 16; y < 46; ++y) {
                for (int x = from_x; x < to_x; ++x)
                    count += near(image.pixelColor(x, y), QColor("#9e9e9e"), 40);
            }
            return count;
        };
        QCOMPARE(grey_pixels(16, 56), 0);
        desk->set_blocked(0, true);
        // The area holds 40 x 30 = 1200 pixels, so more than 60 asks for hatching on over a
        // twentieth of it without tying the test to its exact pattern.
        QVERIFY(grey_pixels(16, 56) > 60);
        QCOMPARE(grey_pixels(66, 106), 0); // the other half stays plain
        // While blinking all desks look alike.
        desk->set_blink_stage(1);
        QCOMPARE(grey_pixels(16, 56), 0);
    }

    void fills_and_outlines_in_each_state()
    {
        QGraphicsScene scene;
        auto *desk = new DeskItem(nullptr, QStringLiteral("double"), 2, 160, 40);
        scene.addItem(desk);
        struct Expect
        {
            const char *state;
            QColor upper, lower, edge;
        };
        const QColor grey("#F5F5F5"), blue("#E3F2FD"), cream("#FFF8E1");
        const QColor dark("#444444"), purple("#9c27b0"), green("#22c55e"), amber("#FFC107");
        const QColor yellow("#FFEB3B");
        // Renders afresh for each state and names the state and the colour found when a comparison
        // fails. The width of 190 holds the 160 wide desk with its margins.
        auto check = [&](const Expect &e) {
            const QImage image = render(scene, 190);
            const QColor upper = image.pixelColor(UPPER_BODY), lower = image.pixelColor(LOWER_BODY),
                         edge = image.pixelColor(TOP_EDGE);
            QVERIFY2(near(upper, e.upper), qPrintable(QStringLiteral("%1: upper %2").arg(e.state, show(upper))));
            QVERIFY2(near(lower, e.lower), qPrintable(QStringLiteral("%1: lower %2").arg(e.state, show(lower))));
            // An invalid colour means that the edge is not compared; the row for blink stage 1
            // uses this.
            if (e.edge.isValid())
                QVERIFY2(near(edge, e.edge), qPrintable(QStringLiteral("%1: edge %2").arg(e.state, show(edge))));
        };

        check({"normal", grey, grey, dark});
        desk->set_assigned_name(1, QStringLiteral("Ben"));
        check({"drawn", cream, cream, dark});
        desk->set_fixed_name(0, QStringLiteral("Anna"));
        // One fixed name turns the whole body blue although the other seat is drawn: fixed
        // outranks drawn.
        check({"fixed and drawn", blue, blue, dark});
        desk->toggle_only_one_seat();
        check({"only one seat", blue, blue, purple});
        desk->setSelected(true);
        check({"selected", blue, blue, green});
        desk->set_blink_stage(2);
        check({"blink 2, selected", yellow.lighter(110), yellow.darker(110), green});
        desk->setSelected(false);
        // The setting for one seat is still on, yet the edge is amber. So the order for the
        // outline is selection, then blinking, then the single-seat setting, then the dark
        // default.
        check({"blink 2", yellow.lighter(110), yellow.darker(110), amber});
        desk->set_blink_stage(1);
        check({"blink 1", QColor(Qt::white), QColor(Qt::white).darker(110), QColor()});
        desk->set_blink_stage(0);
        desk->toggle_only_one_seat();
        check({"back to normal", blue, blue, dark});

        // The glow ring lies just outside the body.
        QCOMPARE(render(scene).pixelColor(ABOVE_EDGE), QColor(Qt::white));
        // The pixel checked lies 1 above the body, inside the margin of 2 that the bounds add.
        // Switching the glow off must leave it pure white again.
        desk->set_glow(true);
        QVERIFY(near(render(scene).pixelColor(ABOVE_EDGE), QColor("#80DEEA")));
        desk->set_glow(false);
        QCOMPARE(render(scene).pixelColor(ABOVE_EDGE), QColor(Qt::white));
    }

    // A front desk carries a short bar in the board's colour above its top
    // edge; it belongs to the desk's bounds, so the plan PDF shows it too.
    void front_desk_carries_its_marker()
    {
        QGraphicsScene scene;
        auto *desk = new DeskItem(nullptr, QStringLiteral("double"), 2, 100, 40);
        scene.addItem(desk);
        const QPoint marker(60, 5); // 4.5 above the desk's middle, in the rendered image
        const QColor board(QStringLiteral("#35524a"));
        QCOMPARE(render(scene).pixelColor(marker), QColor(Qt::white));
        desk->set_front(true);
        QCOMPARE(render(scene).pixelColor(marker), board);
        // The bounds have to grow with the marker, because the scene takes its own extent from the
        // bounds of its items; a bar outside them could be cut off.
        QVERIFY(desk->boundingRect().contains(front_marker_rect(desk->rect())));
        QVERIFY(scene.itemsBoundingRect().top() <= -FRONT_MARKER_GAP - FRONT_MARKER_HEIGHT);
        QVERIFY(desk->tooltip_text().endsWith(QStringLiteral("\nVorne-Tisch")));
        // It stays through the blink of the reveal.
        desk->set_blink_stage(2);
        QCOMPARE(render(scene).pixelColor(marker), board);
        desk->set_blink_stage(0);
        desk->set_front(false);
        QCOMPARE(render(scene).pixelColor(marker), QColor(Qt::white));
        QVERIFY(!desk->tooltip_text().contains(QStringLiteral("Vorne")));
    }

    void blink_hides_the_names()
    {
        QGraphicsScene scene;
        auto *desk = new DeskItem(nullptr, QStringLiteral("single"), 1, 100, 40);
        scene.addItem(desk);
        // Full block characters give a solid dark area in the middle, so the result does not hang
        // on where thin strokes of letters fall.
        desk->set_fixed_name(0, QStringLiteral("██████"));
        // Finds the darkest grey in pixel row 30, the middle of the desk, between desk columns 10
        // and 89 and so away from the outline. Below 60 means that the name is painted; above 200
        // leaves only the light fill.
        auto darkest = [&] {
            const QImage image = render(scene);
            int lowest = 255;
            for (int x = 20; x < 100; ++x)
                lowest = std::min(lowest, qGray(image.pixel(x, 30)));
            return lowest;
        };
        QVERIFY(darkest() < 60);
        desk->set_blink_stage(3);
        QVERIFY(darkest() > 200);
        desk->set_blink_stage(0);
        QVERIFY(darkest() < 60);
    }

    void context_menu_entries_per_desk_kind()
    {
        DeskItem single(nullptr, QStringLiteral("single"), 1, 70, 40);
        QMenu single_menu;
        single.fill_context_menu(&single_menu);
        QCOMPARE(menu_texts(single_menu),
                 (QStringList{"Feste Plätze bearbeiten…", "Plätze dauerhaft frei lassen…", "Vorne-Tisch",
                              "Zufallszuweisungen für diesen Tisch löschen", "", "Tisch entfernen"}));

        // A double desk has one entry more than a single one, at index 1, which moves the entries
        // after it down by one.
        DeskItem pair(nullptr, QStringLiteral("double"), 2, 100, 40);
        pair.set_fixed_name(0, QStringLiteral("Anna"));
        pair.set_assigned_name(1, QStringLiteral("Ben"));
        QMenu menu;
        pair.fill_context_menu(&menu);
        QCOMPARE(menu_texts(menu),
                 (QStringList{"Feste Plätze bearbeiten…", "Nebenplatz freilassen (2er-Tisch)",
                              "Plätze dauerhaft frei lassen…", "Vorne-Tisch",
                              "Zufallszuweisungen für diesen Tisch löschen", "", "Tisch entfernen"}));
        // This entry is a plain action although it switches a state: triggering it once turns the
        // setting on, and triggering it again further down turns it off.
        QVERIFY(!menu.actions()[1]->isCheckable());
        menu.actions()[1]->trigger();
        QVERIFY(pair.only_one_seat());
        QCOMPARE(pair.label(), QStringLiteral("Anna (allein) | Ben (allein)"));
        // Index 4 deletes the drawn names of this desk: "Ben" goes, the fixed "Anna" and the
        // setting for one seat stay.
        menu.actions()[4]->trigger();
        QCOMPARE(pair.label(), QStringLiteral("Anna (allein) |"));
        QCOMPARE(pair.fixed_name(0), QStringLiteral("Anna"));
        menu.actions()[1]->trigger();
        QVERIFY(!pair.only_one_seat());
        QCOMPARE(pair.label(), QStringLiteral("Anna |"));
        // "Vorne-Tisch" is a toggle that shows its state.
        QVERIFY(menu.actions()[3]->isCheckable());
        QVERIFY(!menu.actions()[3]->isChecked());
        menu.actions()[3]->trigger();
        QVERIFY(pair.front());
        // Filling a second menu shows that the tick is taken from the desk's state when the menu
        // is filled.
        QMenu again;
        pair.fill_context_menu(&again);
        QVERIFY(again.actions()[3]->isChecked());
        again.actions()[3]->trigger();
        QVERIFY(!pair.front());
        // Without an editor the dialog entries and "Tisch entfernen" do nothing.
        menu.actions()[0]->trigger();
        menu.actions()[2]->trigger();
        // "Tisch entfernen" stands at index 6 because the separator holds index 5.
        menu.actions()[6]->trigger();
        // Lets queued events run first, so that anything an entry might have put off would happen
        // before the last check.
        QCoreApplication::processEvents();
        QCOMPARE(pair.fixed_name(0), QStringLiteral("Anna"));
    }

    void turns_about_its_top_left_corner()
    {
        DeskItem desk(nullptr, QStringLiteral("double"), 2, 100, 40);
        desk.setPos(200, 100);
        desk.setRotation(45);
        QCOMPARE(desk.mapToScene(QPointF(0, 0)), QPointF(200, 100));
        // At 45 degrees the end of the 100 long top edge moves 100 / √2 ≈ 70.71 both right and
        // down, from (200, 100) to about (270.71, 170.71). Turning about the middle would also
        // move the corner checked before.
        const QPointF right_end = desk.mapToScene(QPointF(100, 0));
        QVERIFY(qAbs(right_end.x() - (200 + 100 / std::sqrt(2.0))) < 1e-9);
        QVERIFY(qAbs(right_end.y() - (100 + 100 / std::sqrt(2.0))) < 1e-9);
    }
};

// Creates a QApplication, which menus and text drawing need, and runs the slots. The moc file is
// included below because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestDeskItem)
#include "test_desk_item.moc"
