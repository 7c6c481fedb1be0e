/*
 * Checks a seating plan exported to PDF by building small graphics scenes with desks, writing them
 * to temporary folders and reading the result back from outside. The helpers run the Poppler
 * command-line tools pdfinfo, pdftotext and pdftoppm, so those must be on the path; they yield
 * page size, word boxes and pixels, while pdf_lines supplies the plain text. A test fills a scene,
 * calls write_seating_pdf and then compares positions or colours on the finished page. Teacher and
 * school are settings shared by the whole test object, so a test that changes them has to clear
 * them again.
 */
#include "pdf_text.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/seating_plan_pdf.h"
#include "test_env.h"

#include <QGraphicsScene>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Gives back the tool's standard output, or an empty string if it cannot start, runs longer than
// two minutes or exits with a non-zero code. Callers need no error path of their own: their
// patterns find nothing in empty text.
QString run_tool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The defaults stand for "not read": zero pages and an invalid size of -1 x -1. A failed pdfinfo
// run therefore fails both the page count check and the landscape check, since -1 is not greater
// than -1.
struct PageInfo
{
    int pages = 0;
    QSizeF size; // points
};

PageInfo page_info(const QString &pdf)
{
    PageInfo info;
    const QString text = run_tool(QStringLiteral("pdfinfo"), {pdf});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    // Output such as "Page size: 842 x 595 pts" gives QSizeF(842, 595). Width comes first, which
    // the landscape checks depend on.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    if (size.hasMatch())
        info.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

// Where a word stands on the page, in points from the top-left corner.
std::optional<QRectF> word_box(const QString &pdf, const QString &word)
{
    // With -bbox pdftotext writes one word element with its coordinates per word, and the final
    // "-" sends that to standard output, where run_tool collects it.
    const QString html = run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression pattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The whole word must be equal, and the first hit on the page wins. Test names therefore
        // have to be single words without characters that are escaped in HTML.
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return std::nullopt;
}

// Pixels of the page, rendered small.
QImage rendered_page(const QString &pdf)
{
    // The folder and the PNG vanish when the function returns. That is fine because the QImage
    // constructor has loaded the pixels into memory by then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // The -singlefile option keeps the page number out of the file name, so the result is exactly
    // prefix plus ".png". At 40 dpi a page 842 points wide becomes about 468 pixels wide. If
    // rendering fails, the image is null and pixels_near counts 0.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Each channel may differ by up to 29, which leaves room for blended edges. For #22c55e (34, 197,
// 94) this accepts red 5 to 63, green 168 to 226 and blue 65 to 123, so white and black stay out.
int pixels_near(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
                std::abs(c.blue() - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

PlanPageHeader header()
{
    return plan_page_header(QStringLiteral("7b"), QDate(2025, 3, 5));
}

// The left name goes in as an assigned name and the right one as a fixed name, so a double desk
// covers both kinds. On a desk with one seat the right name is ignored. The scene owns the
// returned item, so the pointer must not be deleted or used after the scene is gone.
DeskItem *add_desk(QGraphicsScene &scene, Desk desk, QPointF pos, const QString &left, const QString &right = {})
{
    desk.pos = pos;
    desk.seats[0].assigned_name = left;
    if (desk.seat_count() > 1)
        desk.seats[1].fixed_name = right;
    auto *item = new DeskItem(nullptr, desk);
    scene.addItem(item);
    return item;
}

} // namespace

class TestSeatingPlanPdf : public QObject
{
    Q_OBJECT

private slots:
    void nothing_to_draw()
    {
        // The scene has an area but no items; a scene rectangle alone must not count as something
        // to draw.
        QGraphicsScene scene(0, 0, 800, 450);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sitzplan_7b.pdf"));
        QString error;
        QVERIFY(!write_seating_pdf(scene, header(), path, &error));
        QCOMPARE(error, QStringLiteral("Die Szene enthält keine zeichnbaren Elemente."));
        QVERIFY(!QFileInfo::exists(path));
        // A failure leaves an earlier file whole.
        QVERIFY(write_bytes(path, "%PDF-alt"));
        QVERIFY(!write_seating_pdf(scene, header(), path, &error));
        QCOMPARE(read_bytes(path), QByteArray("%PDF-alt"));
    }

    void missing_folder()
    {
        QGraphicsScene scene;
        add_desk(scene, make_single_desk(), {20, 20}, QStringLiteral("Anna"));
        QTemporaryDir dir;
        QString error;
        QVERIFY(!write_seating_pdf(scene, header(), dir.filePath(QStringLiteral("fehlt/plan.pdf")), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Der Ordner „")), qPrintable(error));
        // The export reports the missing folder and must not create it.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("fehlt"))));
    }

    // The page says what it is: "Sitzplan {class}", the date, teacher and
    // school; below, the front of the room with the board, then the desks.
    void header_and_board_above_the_desks()
    {
        // Angle brackets and ampersands in the school and class names show that the text is
        // printed literally and not read as rich text.
        set_setting("teacher_name", "Frau Özdemir");
        set_setting("school_name", "Grundschule <am> See");
        QGraphicsScene scene(0, 0, 800, 450);
        add_desk(scene, make_double_desk(), {300, 200}, QStringLiteral("Anna"), QStringLiteral("Ben"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        const PlanPageHeader page = plan_page_header(QStringLiteral("7b & <i>c</i>"), QDate(2025, 3, 5));
        QCOMPARE(page.title, QStringLiteral("Sitzplan 7b & <i>c</i>"));
        QCOMPARE(page.date_line, QStringLiteral("Stand: 05.03.2025"));
        QCOMPARE(page.details, (QStringList{"Lehrkraft: Frau Özdemir", "Schule: Grundschule <am> See"}));
        QString error;
        QVERIFY2(write_seating_pdf(scene, page, path, &error), qPrintable(error));
        const PageInfo info = page_info(path);
        QCOMPARE(info.pages, 1);
        QVERIFY2(info.size.width() > info.size.height(), "landscape");

        const auto lines = pdf_lines(path);
        QVERIFY(lines);
        // Blank lines are dropped and runs of spaces collapsed, so the comparisons below depend on
        // the order of the text and not on the gaps between columns.
        QStringList filled;
        for (const QString &line : *lines) {
            if (!line.trimmed().isEmpty())
                filled << line.simplified();
        }
        // Guards the indexes 0 to 3 used next; the message shows what was really extracted.
        QVERIFY2(filled.size() >= 4, qPrintable(filled.join(u'\n')));
        QCOMPARE(filled[0], QStringLiteral("Sitzplan 7b & <i>c</i> Stand: 05.03.2025"));
        QCOMPARE(filled[1], QStringLiteral("Lehrkraft: Frau Özdemir Schule: Grundschule <am> See"));
        QCOMPARE(filled[2], QStringLiteral("Tafel"));
        QCOMPARE(filled[3], QStringLiteral("Anna Ben"));

        // Each name in its own half of the desk, the board above them.
        const auto title = word_box(path, QStringLiteral("Sitzplan"));
        const auto board = word_box(path, QStringLiteral("Tafel"));
        const auto anna = word_box(path, QStringLiteral("Anna"));
        const auto ben = word_box(path, QStringLiteral("Ben"));
        // The boxes are optionals and are dereferenced below, so a word that was not found has to
        // stop the test here.
        QVERIFY(title && board && anna && ben);
        // y grows downwards from the top edge, so a smaller bottom than the other box's top means
        // "stands above".
        QVERIFY(title->bottom() < board->top());
        QVERIFY(board->bottom() < anna->top());
        QVERIFY(anna->right() < ben->left());
        QVERIFY(std::abs(anna->center().y() - ben->center().y()) < 1.0);
        // Nothing is cut off at the bottom or the right.
        QVERIFY(ben->right() < info.size.width());

        // Without teacher and school there is no line for them.
        set_setting("teacher_name", "");
        set_setting("school_name", "");
        // Without a class the title is just "Sitzplan". No date is passed either, so the check
        // below stops at "Stand: " and does not compare the day.
        QVERIFY(write_seating_pdf(scene, plan_page_header(QString()), path));
        const auto plain = pdf_lines(path);
        QVERIFY(plain);
        const QString text = plain->join(u'\n');
        QVERIFY(!text.contains(QStringLiteral("Lehrkraft")));
        QVERIFY(!text.contains(QStringLiteral("Schule")));
        QVERIFY(text.simplified().startsWith(QStringLiteral("Sitzplan Stand: ")));
    }

    // A name too long for its half is shortened with "…" on paper too and
    // never runs into the neighbour's half.
    void long_names_stay_in_their_half()
    {
        // Desks across the whole room: the page shows it at about its size.
        QGraphicsScene scene(0, 0, 800, 450);
        add_desk(scene, make_double_desk(), {20, 200}, QStringLiteral("Müller-Lüdenscheidt, Karl-Heinz"),
                 QStringLiteral("Ben"));
        add_desk(scene, make_double_desk(), {680, 380}, QStringLiteral("Cem"), QStringLiteral("Dora"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        QVERIFY(write_seating_pdf(scene, header(), path));
        const auto lines = pdf_lines(path);
        QVERIFY(lines);
        QVERIFY2(lines->join(u'\n').contains(QStringLiteral("…")), qPrintable(lines->join(u'\n')));
        const QString html = run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        const auto ben = word_box(path, QStringLiteral("Ben"));
        QVERIFY(ben);
        // Captures the right edge of a word that begins with "Mül" or "Kar"; the part after xMax
        // skips the remaining attribute up to the end of the tag.
        const QRegularExpression words(QStringLiteral("xMax=\"([\\d.]+)\"[^>]*>(Mül|Kar)"));
        int seen = 0;
        for (auto it = words.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            QVERIFY2(m.captured(1).toDouble() < ben->left(), qPrintable(m.captured(0)));
            ++seen;
        }
        // Without this count the loop would also pass if it matched nothing. Two hits mean that
        // the start of both the surname and the first name survived the shortening.
        QCOMPARE(seen, 2);
    }

    // Desks 1500 units apart vertically force a small scale, which leaves much of the landscape
    // width empty. The drawing must stay at the left instead of being centred: on a page 842
    // points wide, the middle of "Cem" has to lie left of about 126.
    void a_tall_plan_starts_at_the_left()
    {
        QGraphicsScene scene(0, 0, 800, 450);
        add_desk(scene, make_double_desk(), {0, 0}, QStringLiteral("Anna"), QStringLiteral("Ben"));
        add_desk(scene, make_double_desk(), {0, 1500}, QStringLiteral("Cem"), QStringLiteral("Dora"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        QVERIFY(write_seating_pdf(scene, header(), path));
        const PageInfo info = page_info(path);
        const auto cem = word_box(path, QStringLiteral("Cem"));
        QVERIFY(cem);
        QVERIFY2(cem->center().x() < info.size.width() * 0.15, qPrintable(QString::number(cem->center().x())));
        QVERIFY(cem->center().y() > info.size.height() * 0.8);
    }

    void full_room_on_one_page()
    {
        QGraphicsScene scene(0, 0, 800, 450);
        // The letter after the number keeps the names distinct in a text search: "K1a" does not
        // occur inside "K11a", whereas a bare "K1" would.
        for (int d = 0; d < 15; ++d) {
            add_desk(scene, make_double_desk(), default_desk_position(d), QStringLiteral("K%1a").arg(d),
                     QStringLiteral("K%1b").arg(d));
        }
        // A desk dragged out of the room is on the page as well.
        DeskItem *outside = add_desk(scene, make_single_desk(), {1400, 900}, QStringLiteral("Zoë"));
        outside->setRotation(45);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sitzplan_7b.pdf"));
        QVERIFY(write_seating_pdf(scene, header(), path));
        const PageInfo info = page_info(path);
        QCOMPARE(info.pages, 1);
        QVERIFY(info.size.width() > info.size.height());
        const auto lines = pdf_lines(path);
        QVERIFY(lines);
        const QString text = lines->join(u'\n');
        for (int d = 0; d < 15; ++d) {
            QVERIFY2(text.contains(QStringLiteral("K%1a").arg(d)), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("K%1b").arg(d)));
        }
        // Turned text comes out one letter per line.
        QVERIFY2(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("Zoë")),
                 qPrintable(text));
    }

    void selected_desk_is_outlined_green()
    {
        QGraphicsScene scene(0, 0, 800, 450);
        DeskItem *desk = add_desk(scene, make_double_desk(), {20, 20}, QStringLiteral("Anna"));
        // The same scene is exported twice and differs only in the selection, so the green pixels
        // can be put down to the selected desk.
        desk->setSelected(true);
        QTemporaryDir dir;
        const QString selected = dir.filePath(QStringLiteral("selected.pdf"));
        const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY(write_seating_pdf(scene, header(), selected));
        desk->setSelected(false);
        QVERIFY(write_seating_pdf(scene, header(), plain));
        const QColor green(QStringLiteral("#22c55e"));
        QVERIFY(pixels_near(rendered_page(selected), green) > 50);
        QCOMPARE(pixels_near(rendered_page(plain), green), 0);
        // Nothing but the header, the board and the desk is drawn: the page
        // corners stay white.
        const QImage page = rendered_page(plain);
        QCOMPARE(page.pixelColor(page.width() - 3, page.height() - 3), QColor(Qt::white));

        // A permanently free seat is hatched on paper as on screen.
        const QColor hatch(QStringLiteral("#9e9e9e"));
        // Blended edges of text and lines may already fall within this grey's range of 129 to 187,
        // so the hatching is measured as an increase over this count. The page image is in memory
        // and is not affected when the PDF is overwritten below.
        const int before = pixels_near(page, hatch);
        // Index 1 is the right seat, which has no name here.
        desk->set_blocked(1, true);
        QVERIFY(write_seating_pdf(scene, header(), plain));
        QVERIFY2(pixels_near(rendered_page(plain), hatch) > before + 20,
                 qPrintable(QStringLiteral("%1 / %2").arg(before).arg(pixels_near(rendered_page(plain), hatch))));
    }

private:
    // Teacher and school come from the settings of this base folder.
    TempBase base_;
};

// Supplies main() and the application object the scenes need. The class with Q_OBJECT is defined
// in a source file and not in a header, so its generated moc code has to be included after it.
QTEST_MAIN(TestSeatingPlanPdf)
#include "test_seating_plan_pdf.moc"
