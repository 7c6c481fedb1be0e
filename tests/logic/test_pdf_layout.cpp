/*
 * Checks the HTML page that PDF exports are built from and the PDF files written from it. The logo
 * tests place files in an assets folder under a fresh TempBase and follow the chosen path from the
 * lookup into the markup and the finished file. The logo path is remembered between calls, so it
 * is reset around each test. Finished PDFs are judged from outside, through their extracted text
 * and the output of pdfimages, and failing exports must report an error and leave the disk as it
 * was.
 */
#include "logic/pdf_layout.h"
#include "test_env.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>
#include "pdf_text.h"
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Number of images pdfimages finds in a PDF, -1 when the tool fails.
int pdf_image_count(const QString &pdf)
{
    // A tool that does not start, takes longer than two minutes or exits with an error gives -1,
    // which no test expects as a count.
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    // Empty parts are skipped so that the final line break does not count as a line: three lines
    // of output mean one image.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return int(lines.size()) - 2; // two header lines
}

// Extracted text can be indented to mimic the page, so outer spaces are ignored; apart from them
// the whole line must match.
bool has_trimmed_line(const QStringList &lines, const QString &wanted)
{
    for (const QString &line : lines) {
        if (line.trimmed() == wanted)
            return true;
    }
    return false;
}

void write_png(const QString &path)
{
    // Saving an image does not create folders, so the assets folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QVERIFY(image.save(path, "PNG"));
}

#ifdef Q_OS_UNIX
// Collects what the process writes to standard output in between.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        // Text still buffered from before belongs to the real output; without this flush it would
        // end up in the capture file.
        std::fflush(stdout);
        file_.open();
        // Keeps a second descriptor for the real output, since the dup2 call after it points the
        // standard one at the temporary file.
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(file_.handle(), STDOUT_FILENO);
    }
    // Brings the output back even when a failed check leaves the test before finish() is called.
    ~StdoutCapture() { restore(); }
    // Output is restored first, which also flushes the last text into the file. A separate QFile
    // then reads from the start, independent of the write position the captured output has
    // reached.
    QByteArray finish()
    {
        restore();
        QFile read_back(file_.fileName());
        read_back.open(QIODevice::ReadOnly);
        return read_back.readAll();
    }

private:
    void restore()
    {
        // A negative value means the output is already back, so finish() followed by the
        // destructor restores it just once.
        if (saved_ < 0)
            return;
        // Must happen while the descriptor still points at the file; later the buffered text would
        // go to the real output and be absent from the capture.
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    // Descriptor of the real standard output during a capture, -1 otherwise.
    int saved_ = -1;
};
#endif

} // namespace

// Tests with a matching _data slot run once for each of its rows; the others run once.
class TestPdfLayout : public QObject
{
    Q_OBJECT

private slots:
    // The remembered logo path would otherwise carry over from one row to the next, although each
    // row works with its own base folder.
    void init() { reset_logo_path_for_tests(); }
    void cleanup() { reset_logo_path_for_tests(); }

    // An empty expected name means that no logo is found. The rows fix the order of choice:
    // tafelmond_logo.png, then logo.png, then another picture ending in .png.
    void logo_choice_data()
    {
        QTest::addColumn<bool>("with_assets");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");

        QTest::newRow("program logo wins over logo.png")
            << true << QStringList{"andere.png", "logo.png", "tafelmond_logo.png"} << "tafelmond_logo.png";
        QTest::newRow("logo.png wins over other pictures") << true << QStringList{"aaa.png", "logo.png"} << "logo.png";
        // The extension is compared without regard to case, but the path keeps the spelling found
        // on disk.
        QTest::newRow("any png, extension in capitals")
            << true << QStringList{"notiz.txt", "Schulwappen.PNG"} << "Schulwappen.PNG";
        // "bild.png.txt" has the wrong ending and "png" has no dot, so neither passes as a
        // picture.
        QTest::newRow("no png at all") << true << QStringList{"notiz.txt", "bild.png.txt", "png"} << QString();
        QTest::newRow("empty assets folder") << true << QStringList{} << QString();
        QTest::newRow("no assets folder") << false << QStringList{} << QString();
    }
    void logo_choice()
    {
        QFETCH(bool, with_assets);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        TempBase base;
        const QString assets = base.path() + QStringLiteral("/assets");
        if (with_assets)
            QVERIFY(QDir().mkpath(assets));
        // One byte of content is enough, because the lookup goes by file name and does not open
        // the picture.
        for (const QString &name : files)
            QVERIFY(write_bytes(assets + u'/' + name, "x"));

        // Asks for the lookup directly; the HTML built below must then carry the same path, or no
        // logo block at all.
        const QString found = find_logo_path();
        QCOMPARE(found, expected.isEmpty() ? QString() : assets + u'/' + expected);

        const QString html = build_pdf_html(QStringLiteral("Titel"), {}, QString());
        const qsizetype logo_at = html.indexOf(QStringLiteral("<div class=\"logo\">"));
        if (expected.isEmpty()) {
            QCOMPARE(logo_at, -1);
            // The page begins with the title bar.
            QVERIFY(QRegularExpression(QStringLiteral("<body>\\s*<h1>Titel</h1>")).match(html).hasMatch());
        } else {
            const QString block =
                QStringLiteral("<div class=\"logo\"><img src=\"file://%1\" width=\"110\"></div>").arg(found);
            QVERIFY2(html.contains(block), qPrintable(html));
            QVERIFY(logo_at < html.indexOf(QStringLiteral("<h1>")));
        }
    }

    // Three steps: the first call looks for a logo and prints the result, later calls repeat that
    // answer silently, and a reset makes the next call look and print again. An empty result is
    // remembered just like a found path.
    void logo_looked_up_once_and_announced()
    {
#ifndef Q_OS_UNIX
        QSKIP("standard output is captured through POSIX descriptors");
#else
        TempBase base;
        {
            // The inner braces end each capture before the next step, so standard output is back
            // to normal in between.
            StdoutCapture capture;
            QCOMPARE(logo_path(), QString());
            QCOMPARE(capture.finish(), QByteArray("LOGO_PATH für PDFs: \n"));
        }

        // A logo put in place later is not used until the next start.
        const QString logo = base.path() + QStringLiteral("/assets/logo.png");
        write_png(logo);
        {
            StdoutCapture capture;
            QCOMPARE(logo_path(), QString());
            // Building a page uses the remembered answer too, so the new picture must not appear
            // in the markup either.
            QVERIFY(!build_pdf_html(QStringLiteral("T"), {}, QString()).contains(QStringLiteral("<img")));
            QCOMPARE(capture.finish(), QByteArray());
        }

        reset_logo_path_for_tests();
        {
            StdoutCapture capture;
            QCOMPARE(logo_path(), logo);
            QCOMPARE(capture.finish(), QStringLiteral("LOGO_PATH für PDFs: %1\n").arg(logo).toUtf8());
        }
#endif
    }

    // Subtitle lines share a single paragraph, joined by a line break tag. Without any lines the
    // paragraph is left out rather than written empty.
    void page_structure_data()
    {
        QTest::addColumn<QStringList>("subtitles");
        QTest::addColumn<QString>("subtitle_paragraph");

        QTest::newRow("two subtitle lines") << QStringList{"<b>Klasse:</b> 7b", "<b>Schule:</b> Süd"}
                                            << QStringLiteral("<p><b>Klasse:</b> 7b<br>\n<b>Schule:</b> Süd</p>");
        QTest::newRow("one subtitle line")
            << QStringList{"<b>Klasse:</b> 5a"} << QStringLiteral("<p><b>Klasse:</b> 5a</p>");
        QTest::newRow("no subtitle lines") << QStringList{} << QString();
    }
    void page_structure()
    {
        QFETCH(QStringList, subtitles);
        QFETCH(QString, subtitle_paragraph);
        TempBase base; // no assets: no logo

        // The date is taken before and after the build, so the test still holds when midnight
        // passes in between.
        const QDate before = QDate::currentDate();
        const QString html =
            build_pdf_html(QStringLiteral("Gruppen <i>neu</i>"), subtitles, QStringLiteral("<ul><li>Ä</li></ul>"));
        const QDate after = QDate::currentDate();

        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Title and body are markup, not text.
        const qsizetype title_at = html.indexOf(QStringLiteral("<h1>Gruppen <i>neu</i></h1>"));
        QVERIFY2(title_at >= 0, qPrintable(html));

        // The pattern captures just the date, for example 05.03.2025, so it can be parsed and
        // compared as a real date.
        const QRegularExpressionMatch date =
            QRegularExpression(QStringLiteral("<p><i>Stand: (\\d{2}\\.\\d{2}\\.\\d{4})</i></p>")).match(html);
        QVERIFY2(date.hasMatch(), qPrintable(html));
        const QDate shown = QDate::fromString(date.captured(1), QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(shown == before || shown == after, qPrintable(date.captured(1)));

        const qsizetype body_at = html.indexOf(QStringLiteral("<ul><li>Ä</li></ul>"));
        const qsizetype footer_at =
            html.indexOf(QStringLiteral("<div class=\"footer\">Erstellt mit Tafelmond – Zufallsgenerator</div>"));
        // Fixes the order on the page: title, date, body, footer.
        QVERIFY(title_at < date.capturedStart() && date.capturedEnd() <= body_at && body_at < footer_at);

        if (subtitle_paragraph.isEmpty()) {
            // Only the date line is a paragraph.
            QCOMPARE(html.count(QStringLiteral("<p")), 1);
        } else {
            const qsizetype subtitle_at = html.indexOf(subtitle_paragraph);
            QVERIFY2(subtitle_at >= 0, qPrintable(html));
            // The subtitle paragraph belongs between the date line and the body.
            QVERIFY(date.capturedEnd() <= subtitle_at && subtitle_at < body_at);
        }
    }

    // Passes a fixed date as the last argument, since today's date would show the leading zeros
    // only on some days: 5 March must give 05.03., not 5.3.
    void date_has_two_digit_day_and_month()
    {
        TempBase base;
        const QString html = build_pdf_html(QStringLiteral("T"), {}, QString(), QDate(2025, 3, 5));
        QVERIFY2(html.contains(QStringLiteral("<p><i>Stand: 05.03.2025</i></p>")), qPrintable(html));
    }

    // A null string leaves the setting unwritten, while an empty or blank one is written. Both
    // cases must give no line.
    void teacher_and_school_lines_data()
    {
        QTest::addColumn<QString>("teacher"); // null: not set
        QTest::addColumn<QString>("school");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing set") << QString() << QString() << QStringList{};
        QTest::newRow("blank values") << QStringLiteral("   ") << QStringLiteral("") << QStringList{};
        QTest::newRow("only school, trimmed")
            << QString() << QStringLiteral("  Grundschule Süd ") << QStringList{"<b>Schule:</b> Grundschule Süd"};
        // Names are plain text, so their special characters are escaped here. The page builder
        // takes subtitles as ready markup and would not do it later.
        QTest::newRow("both, escaped") << QStringLiteral("<b>Tom</b>") << QStringLiteral("A & B")
                                       << QStringList{"<b>Lehrkraft:</b> &lt;b&gt;Tom&lt;/b&gt;",
                                                      "<b>Schule:</b> A &amp; B"};
    }
    void teacher_and_school_lines()
    {
        QFETCH(QString, teacher);
        QFETCH(QString, school);
        QFETCH(QStringList, expected);
        TempBase base;
        // isNull() and not isEmpty(), so that the row with blank values really stores them.
        if (!teacher.isNull())
            set_setting("teacher_name", teacher.toStdString());
        if (!school.isNull())
            set_setting("school_name", school.toStdString());
        QCOMPARE(teacher_school_subtitle_lines(), expected);
    }

    // The target already exists with other content, so the export also has to replace a file. The
    // text read back shows that tags are gone and that umlauts, ß and the long dash survive the
    // way into the PDF.
    void export_writes_readable_pdf()
    {
        TempBase base;
        const QString target = base.path() + QStringLiteral("/export/Seite.pdf");
        QVERIFY(write_bytes(target, "alter Inhalt"));

        const QString html =
            build_pdf_html(QStringLiteral("Prüfung – Übersicht"), {QStringLiteral("<b>Klasse:</b> 7b")},
                           QStringLiteral("<p>Jürgen Müller, Özlem, Straße</p>"));
        QString error;
        QVERIFY2(export_html_to_pdf(html, target, &error), qPrintable(error));

        const QByteArray bytes = read_bytes(target);
        // The old content starts with "alter", so this also proves that the file was replaced.
        QVERIFY(bytes.startsWith("%PDF-"));
        const auto lines = pdf_lines(target);
        QVERIFY2(lines, "pdftotext failed");
        QVERIFY(has_trimmed_line(*lines, QStringLiteral("Prüfung – Übersicht")));
        QVERIFY(has_trimmed_line(*lines, QStringLiteral("Stand: ") +
                                             QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        // The line was passed in with bold tags; in the PDF only the words remain.
        QVERIFY(has_trimmed_line(*lines, QStringLiteral("Klasse: 7b")));
        QVERIFY(has_trimmed_line(*lines, QStringLiteral("Jürgen Müller, Özlem, Straße")));
        QVERIFY2(has_trimmed_line(*lines, QStringLiteral("Erstellt mit Tafelmond – Zufallsgenerator")),
                 qPrintable(lines->join(u'\n')));
    }

    // The row without a logo shows that the page brings no other image along, so the one image
    // found in the other row is the logo.
    void logo_is_drawn_into_pdf_data()
    {
        QTest::addColumn<bool>("with_logo");
        QTest::newRow("with logo") << true;
        QTest::newRow("without logo") << false;
    }
    void logo_is_drawn_into_pdf()
    {
        QFETCH(bool, with_logo);
        TempBase base;
        if (with_logo)
            write_png(base.path() + QStringLiteral("/assets/tafelmond_logo.png"));
        const QString target = base.path() + QStringLiteral("/Logo.pdf");
        QString error;
        QVERIFY2(
            export_html_to_pdf(build_pdf_html(QStringLiteral("Titel"), {}, QStringLiteral("<p>x</p>")), target, &error),
            qPrintable(error));
        QCOMPARE(pdf_image_count(target), with_logo ? 1 : 0);
    }

    // An export does not create the folder it should write into. It fails, names the folder in the
    // message and leaves nothing behind.
    void export_into_missing_folder_fails()
    {
        TempBase base;
        const QString folder = base.path() + QStringLiteral("/gibt_es_nicht");
        QString error;
        QVERIFY(!export_html_to_pdf(build_pdf_html(QStringLiteral("T"), {}, QString()),
                                    folder + QStringLiteral("/a.pdf"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(QStringLiteral("gibt_es_nicht")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The target path is taken by a folder. The export has to fail without removing or replacing
    // it, and the file inside shows that the content was not touched.
    void export_onto_folder_keeps_it_and_fails()
    {
        TempBase base;
        const QString target = base.path() + QStringLiteral("/ordner.pdf");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(write_bytes(target + QStringLiteral("/drin.txt"), "bleibt"));
        QString error;
        QVERIFY(!export_html_to_pdf(build_pdf_html(QStringLiteral("T"), {}, QString()), target, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(read_bytes(target + QStringLiteral("/drin.txt")), QByteArray("bleibt"));
    }
};

// Laying out and drawing pages needs fonts and painting, hence the main with a GUI application.
QTEST_MAIN(TestPdfLayout)
#include "test_pdf_layout.moc"
