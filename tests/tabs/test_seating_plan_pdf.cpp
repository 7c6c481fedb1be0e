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

QString run_tool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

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
    const QString html = run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression pattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return std::nullopt;
}

// Pixels of the page, rendered small.
QImage rendered_page(const QString &pdf)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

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
        QGraphicsScene scene(0, 0, 800, 450);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sitzplan_7b.pdf"));
        QString error;
        QVERIFY(!write_seating_pdf(scene, path, &error));
        QCOMPARE(error, QStringLiteral("Die Szene enthält keine zeichnbaren Elemente."));
        QVERIFY(!QFileInfo::exists(path));
        // A failure leaves an earlier file whole.
        QVERIFY(write_bytes(path, "%PDF-alt"));
        QVERIFY(!write_seating_pdf(scene, path, &error));
        QCOMPARE(read_bytes(path), QByteArray("%PDF-alt"));
    }

    void missing_folder()
    {
        QGraphicsScene scene;
        add_desk(scene, make_single_desk(), {20, 20}, QStringLiteral("Anna"));
        QTemporaryDir dir;
        QString error;
        QVERIFY(!write_seating_pdf(scene, dir.filePath(QStringLiteral("fehlt/plan.pdf")), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Der Ordner „")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("fehlt"))));
    }

    void one_wide_desk_starts_at_the_top()
    {
        // A desk far wider than high fills the page's width; its height is
        // small and stays at the top, not in the middle.
        QGraphicsScene scene(0, 0, 800, 450);
        Desk wide = make_desk(QStringLiteral("desk"), 2, 700, 40);
        add_desk(scene, wide, {300, 300}, QStringLiteral("Anna"), QStringLiteral("Ben"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        QString error;
        QVERIFY2(write_seating_pdf(scene, path, &error), qPrintable(error));
        const PageInfo info = page_info(path);
        QCOMPARE(info.pages, 1);
        QVERIFY2(info.size.width() > info.size.height(), "landscape");
        const auto lines = pdf_lines(path);
        QVERIFY(lines);
        QVERIFY(lines->join(u'\n').contains(QStringLiteral("Anna | Ben")));
        const auto anna = word_box(path, QStringLiteral("Anna"));
        QVERIFY(anna);
        QVERIFY2(anna->center().y() < info.size.height() * 0.2, qPrintable(QString::number(anna->center().y())));
        // The whole width is used: the label sits near the page's middle.
        const auto bar = word_box(path, QStringLiteral("|"));
        QVERIFY(bar);
        QVERIFY(std::abs(bar->center().x() - info.size.width() / 2) < info.size.width() * 0.1);
    }

    void a_tall_plan_starts_at_the_left()
    {
        QGraphicsScene scene(0, 0, 800, 450);
        add_desk(scene, make_double_desk(), {0, 0}, QStringLiteral("Anna"), QStringLiteral("Ben"));
        add_desk(scene, make_double_desk(), {0, 1500}, QStringLiteral("Cem"), QStringLiteral("Dora"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        QVERIFY(write_seating_pdf(scene, path));
        const PageInfo info = page_info(path);
        const auto cem = word_box(path, QStringLiteral("Cem"));
        QVERIFY(cem);
        QVERIFY2(cem->center().x() < info.size.width() * 0.15, qPrintable(QString::number(cem->center().x())));
        QVERIFY(cem->center().y() > info.size.height() * 0.8);
    }

    void full_room_on_one_page()
    {
        QGraphicsScene scene(0, 0, 800, 450);
        for (int d = 0; d < 15; ++d) {
            add_desk(scene, make_double_desk(), default_desk_position(d), QStringLiteral("K%1a").arg(d),
                     QStringLiteral("K%1b").arg(d));
        }
        // A desk dragged out of the room is on the page as well.
        DeskItem *outside = add_desk(scene, make_single_desk(), {1400, 900}, QStringLiteral("Zoë"));
        outside->setRotation(45);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sitzplan_7b.pdf"));
        QVERIFY(write_seating_pdf(scene, path));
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
        desk->setSelected(true);
        QTemporaryDir dir;
        const QString selected = dir.filePath(QStringLiteral("selected.pdf"));
        const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY(write_seating_pdf(scene, selected));
        desk->setSelected(false);
        QVERIFY(write_seating_pdf(scene, plain));
        const QColor green(QStringLiteral("#22c55e"));
        QVERIFY(pixels_near(rendered_page(selected), green) > 50);
        QCOMPARE(pixels_near(rendered_page(plain), green), 0);
        // Nothing but the desk is drawn: the page corners stay white.
        const QImage page = rendered_page(plain);
        QCOMPARE(page.pixelColor(page.width() - 3, page.height() - 3), QColor(Qt::white));
    }
};

QTEST_MAIN(TestSeatingPlanPdf)
#include "test_seating_plan_pdf.moc"
