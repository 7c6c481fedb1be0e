/*
 * Builds printable HTML pages and turns them into PDF files. build_pdf_html wraps a tool's
 * fragments in the common style, logo, date and footer; the two exports lay such pages out through
 * the page-keeping functions, and the second can mix them with pages painted by a function. Both
 * exports pass a painting callback to one shared routine, which renders into a temporary folder,
 * reads the result back and writes it to the target only when it is complete. The logo path is
 * process-wide state, searched for once and then reused. The rest clears temporary folders left by
 * killed exports and reads subtitle lines from the settings.
 */
#include "logic/pdf_layout.h"

#include "logic/file_errors.h"
#include "logic/file_manager.h"
#include "logic/json_file.h"
#include "logic/page_keeping.h"
#include "logic/settings_manager.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// An empty path is a valid answer, namely that there is no logo, so a flag of its own records that
// the search has been made. Without it a missing logo would be searched for and announced again
// with each page built.
struct LogoState
{
    bool known = false;
    QString path;
};

// Callers get a reference to the one static object, so assigning through it changes what
// logo_path() returns.
LogoState &logo_state()
{
    static LogoState state;
    return state;
}

// The public functions take a null error pointer by default, so failure texts go through here
// instead of being assigned directly.
void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Rules in this order; Qt's rich text reads the ones it knows and skips the rest.
const char *const STYLE_SHEET = "body { font-family: -apple-system, Helvetica, Arial, sans-serif; font-size: 11pt; "
                                "margin: 0 20px 20px 20px; }\n"
                                ".logo { text-align: right; margin: -10px 0 4px 0; }\n"
                                ".logo img { display: inline-block; margin: 0; }\n"
                                "h1 { background-color: #ffeb96; padding: 6px 10px; border-radius: 6px; "
                                "font-size: 14pt; margin: 0 0 10px 0; }\n"
                                "h2 { margin-top: 10px; font-size: 12pt; }\n"
                                "p { margin-top: 4px; margin-bottom: 4px; }\n"
                                "table { width: 100%; border-collapse: collapse; }\n"
                                "th, td { padding: 6px; border-bottom: 1px solid #dddddd; text-align: left; }\n"
                                "ul, ol { margin-top: 4px; }\n"
                                ".footer { margin-top: 16px; font-size: 9pt; color: #777; "
                                "border-top: 1px solid #dddddd; padding-top: 4px; }\n";

} // namespace

QString find_logo_path()
{
    // isDir() follows symbolic links, so a linked assets folder counts as well.
    const QFileInfo assets_info(base_dir() + QStringLiteral("/assets"));
    if (!assets_info.isDir())
        return QString();
    const QString assets = assets_info.absoluteFilePath();
    // The two fixed names are tried in this order before the folder is listed, so another image
    // lying beside them cannot take their place.
    for (const QString &name : {QStringLiteral("tafelmond_logo.png"), QStringLiteral("logo.png")}) {
        const QString candidate = assets + u'/' + name;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // Unsorted keeps the file system's own order; an unreadable folder lists nothing.
    const QStringList entries =
        QDir(assets).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : entries) {
        // Only the comparison is in lower case; the path is built from the name as listed, because
        // "Bild.PNG" may not be found as "bild.png" on a case-sensitive file system.
        if (name.toLower().endsWith(QStringLiteral(".png")))
            return assets + u'/' + name;
    }
    return QString();
}

const QString &logo_path()
{
    LogoState &state = logo_state();
    if (!state.known) {
        state.path = find_logo_path();
        state.known = true;
        // This line is printed for a failed search too, with nothing after the colon.
        print_line(QStringLiteral("LOGO_PATH für PDFs: ") + state.path);
    }
    return state.path;
}

// References handed out earlier by logo_path() point to the same string, so they read as empty
// after this until the next search.
void reset_logo_path_for_tests()
{
    logo_state() = LogoState();
}

QString build_pdf_html(const QString &title, const QStringList &subtitle_lines, const QString &body_html)
{
    return build_pdf_html(title, subtitle_lines, body_html, QDate::currentDate());
}

// The parts are joined as they come, without parsing or escaping. The footer has to stay the last
// block of the body, because the exports recognise it by its position and its text.
QString build_pdf_html(const QString &title, const QStringList &subtitle_lines, const QString &body_html,
                       const QDate &date)
{
    // With no subtitle lines the whole paragraph is left out, so no empty gap appears under the
    // date.
    QString subtitle_block;
    if (!subtitle_lines.isEmpty())
        subtitle_block =
            QStringLiteral("<p>") + subtitle_lines.join(QStringLiteral("<br>\n")) + QStringLiteral("</p>\n");

    QString logo_block;
    const QString &logo = logo_path();
    if (!logo.isEmpty()) {
        // The path comes from a file name, so it is escaped like any other file text.
        logo_block = QStringLiteral("<div class=\"logo\"><img src=\"file://%1\" width=\"110\"></div>\n")
                         .arg(logo.toHtmlEscaped());
    }

    QString html;
    html += QStringLiteral("<html>\n<head>\n<meta charset=\"utf-8\">\n<style>\n");
    html += QString::fromUtf8(STYLE_SHEET);
    html += QStringLiteral("</style>\n</head>\n<body>\n");
    html += logo_block;
    html += QStringLiteral("<h1>") + title + QStringLiteral("</h1>\n");
    // Day and month are padded to two digits: 5 March 2024 becomes "Stand: 05.03.2024".
    html +=
        QStringLiteral("<p><i>Stand: ") + date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("</i></p>\n");
    html += subtitle_block;
    html += body_html + u'\n';
    // The exports pass this same constant as the footer text to look for. If the two differed, the
    // footer would be laid out as ordinary text and could take a page of its own.
    html += QStringLiteral("<div class=\"footer\">") + QString::fromUtf8(PDF_FOOTER_TEXT) + QStringLiteral("</div>\n");
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

// Looks at the two ends only and does not parse the file. The header must be at the very first
// byte, while white space after the end mark is trimmed first, so a file ending in "%%EOF" and a
// line break passes.
bool is_complete_pdf(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

bool target_folder_exists(const QString &path, QString *error)
{
    // A relative path is resolved against the current directory, so a bare file name is checked
    // against that directory.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    set_error(error, QStringLiteral("Der Ordner „%1“ existiert nicht.").arg(QDir::toNativeSeparators(folder)));
    return false;
}

namespace {

// Renders into a scratch file and checks the result; only a complete PDF
// replaces the file at `path`, in one step. Qt's document printing reports
// no failures of its own, so `render` says whether painting went through.
bool write_pdf_through_scratch(const QString &path, QString *error,
                               const std::function<bool(QPrinter &printer, QString *error)> &render)
{
    // Checked before anything is rendered, so a wrong target costs no work and the atomic writer
    // never gets the chance to create the folder.
    if (!target_folder_exists(path, error))
        return false;

    // Successful calls do not reset errno, so it is cleared here; otherwise the message could
    // describe an older failure.
    errno = 0;
    // The object deletes the folder and its content when it goes out of scope, so each return
    // below cleans up after itself.
    QTemporaryDir scratch(pdf_scratch_template());
    if (!scratch.isValid()) {
        // Copied at once, since the calls that build the message may change errno themselves.
        const int scratch_errno = errno;
        set_error(error, QStringLiteral("Für den PDF-Export konnte kein temporärer Ordner angelegt werden: %1")
                             .arg(describe_write_failure(QDir::tempPath() + QStringLiteral("/tafelmond.pdf"),
                                                         scratch_errno, scratch.errorString())));
        return false;
    }
    const QString rendered = scratch.filePath(QStringLiteral("seite.pdf"));
    {
        // The inner block ends the printer's life before the file is opened for reading.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rendered);
        // The callback has already put its own description into *error, so nothing is added here.
        if (!render(printer, error))
            return false;
    }

    QFile file(rendered);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        set_error(error, QStringLiteral("Die erzeugte PDF-Datei konnte nicht gelesen werden: %1")
                             .arg(describe_read_failure(rendered, errno, file.errorString())));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The printer does not report failed writes, so the file is checked whole:
    // a PDF cut short by a full disk lacks the end-of-file mark of its trailer.
    if (!is_complete_pdf(bytes)) {
        set_error(error, QStringLiteral("Die PDF-Datei konnte nicht vollständig erzeugt werden. Vielleicht ist "
                                        "nicht genug Speicherplatz frei."));
        return false;
    }
    // The bytes are written anew at the target instead of the file being moved there, so the
    // temporary folder may lie on another file system.
    return write_file_atomically(path, bytes, error);
}

QString printer_failed_text()
{
    return QStringLiteral("Der PDF-Drucker meldete einen Fehler beim Erzeugen der Seite.");
}

} // namespace

bool export_html_to_pdf(const QString &html, const QString &path, QString *error)
{
    return write_pdf_through_scratch(path, error, [&html](QPrinter &printer, QString *render_error) {
        QTextDocument document;
        document.setHtml(html);
        // Sections kept on one page, no page without content.
        const bool painted = print_keeping_sections(document, printer, QString::fromUtf8(PDF_FOOTER_TEXT));
        // Both are asked: the return value tells whether painting could start, the printer's state
        // whether an error came up on the way.
        if (!painted || printer.printerState() == QPrinter::Error) {
            set_error(render_error, printer_failed_text());
            return false;
        }
        return true;
    });
}

// One painter stays active over all parts, which is what puts them into one file. Between parts
// the page layout is changed, a new page begun and the painter's state reset; a failure at any
// step ends the export before the target is touched.
bool export_pdf_parts(const QList<PdfPart> &parts, const QString &path, QString *error)
{
    return write_pdf_through_scratch(path, error, [&parts](QPrinter &printer, QString *render_error) {
        if (parts.isEmpty()) {
            set_error(render_error, QStringLiteral("Es gibt nichts, was in die PDF-Datei käme."));
            return false;
        }
        // Page texts take the margins of Qt's rich-text printing, painted
        // pages the printer's own, as in the files of their tools.
        const QPageLayout painted_layout = printer.pageLayout();
        // This changes the printer itself, so its own layout is saved on the line above and the
        // changed one is read back below.
        set_rich_text_margins(printer);
        const QPageLayout text_layout = printer.pageLayout();
        // Works on a copy, so the orientation of one part does not carry over into the two stored
        // layouts.
        const auto layout_for = [&](const PdfPart &part) {
            QPageLayout layout = part.paint ? painted_layout : text_layout;
            layout.setOrientation(part.orientation);
            return layout;
        };

        // Must come before begin(), which opens the first page with the layout set at that moment.
        printer.setPageLayout(layout_for(parts.first()));
        QPainter painter;
        if (!painter.begin(&printer)) {
            set_error(render_error, printer_failed_text());
            return false;
        }
        // Counts the pages finished so far. After one painted page the next page text starts at
        // number 2; if it fills two pages, the count goes to 3 and the part after it begins as
        // page 4.
        int pages = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const PdfPart &part = parts.at(i);
            // The first part uses the page opened by begin(); a new page here as well would leave
            // an empty one at the front.
            if (i > 0) {
                // A new layout applies from the next page on.
                printer.setPageLayout(layout_for(part));
                if (!printer.newPage()) {
                    painter.end();
                    set_error(render_error, printer_failed_text());
                    return false;
                }
            }
            // The painter starts each part on the page as it is now.
            const QRect page(0, 0, printer.width(), printer.height());
            // Transformation, window and clipping may still be those of the previous part. Window
            // and viewport get the same rectangle, so one painter unit is one printer pixel, also
            // after a change between portrait and landscape.
            painter.resetTransform();
            painter.setViewport(page);
            painter.setWindow(page);
            painter.setClipping(false);
            if (part.paint) {
                // Pen, font and other settings made by the painting function are undone
                // afterwards, so they do not leak into the next part.
                painter.save();
                const bool painted = part.paint(painter, printer, render_error);
                painter.restore();
                if (!painted) {
                    painter.end();
                    return false;
                }
                // A painting function fills exactly one page by its contract; one that began
                // further pages would put the later page numbers out of step.
                ++pages;
            } else {
                QTextDocument document;
                document.setHtml(part.html);
                pages +=
                    paint_keeping_sections(document, printer, painter, QString::fromUtf8(PDF_FOOTER_TEXT), pages + 1);
            }
        }
        // Ending the painter finishes the document, so the printer's state is asked only after
        // that.
        if (!painter.end() || printer.printerState() == QPrinter::Error) {
            set_error(render_error, printer_failed_text());
            return false;
        }
        return true;
    });
}

namespace {
// Used both for naming new folders and for recognising leftovers. If it changes, the former value
// has to stay among the recognised prefixes, or folders already left behind would never be
// removed.
constexpr auto SCRATCH_PREFIX = "tafelmond-pdf-";
// Earlier versions let Qt name the folder after the application.
constexpr auto OLD_SCRATCH_PREFIX = "Tafelmond Zufallsgenerator-";
constexpr qint64 SCRATCH_MIN_AGE_SECONDS = 60 * 60;

// The folder's own time and its files' times: a file being written keeps
// the folder young.
QDateTime last_touched(const QFileInfo &folder, const QFileInfoList &entries)
{
    // A folder's own time changes when entries are added or removed, not when a file in it grows.
    // With the folder at 10:00 and its file at 10:50 the result is 10:50, so at 11:05 it counts as
    // 15 minutes old.
    QDateTime newest = folder.lastModified();
    for (const QFileInfo &entry : entries) {
        const QDateTime touched = entry.lastModified();
        if (touched > newest)
            newest = touched;
    }
    return newest;
}
} // namespace

// QTemporaryDir replaces the six X with characters that make the name unique; the clean-up expects
// exactly six letters or digits after the prefix.
QString pdf_scratch_template()
{
    return QDir::tempPath() + u'/' + QString::fromLatin1(SCRATCH_PREFIX) + QStringLiteral("XXXXXX");
}

int remove_stale_pdf_scratch_folders(const QString &temp_folder, const QDateTime &now, qint64 min_age_seconds)
{
    // Anchored at both ends: "tafelmond-pdf-aB3xYz" matches, while "tafelmond-pdf-backup1" has
    // seven characters after the prefix and is left alone.
    static const QRegularExpression own_name(QStringLiteral("^(%1|%2)[A-Za-z0-9]{6}$")
                                                 .arg(QRegularExpression::escape(QString::fromLatin1(SCRATCH_PREFIX)),
                                                      QRegularExpression::escape(
                                                          QString::fromLatin1(OLD_SCRATCH_PREFIX))));
    int removed = 0;
    const QDir temp(temp_folder);
    // The wildcards only narrow the listing and ignore case by default; the expression above makes
    // the real decision.
    const QFileInfoList candidates =
        temp.entryInfoList({QString::fromLatin1(SCRATCH_PREFIX) + u'*', QString::fromLatin1(OLD_SCRATCH_PREFIX) + u'*'},
                           QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : candidates) {
        // isDir() follows links, so links are ruled out separately; otherwise files in a folder
        // elsewhere could be deleted through one.
        if (!own_name.match(folder.fileName()).hasMatch() || folder.isSymLink() || !folder.isDir() ||
            folder.ownerId() != uint(::getuid()))
            continue;
        const QDir dir(folder.absoluteFilePath());
        // Hidden and system entries are listed too, so that sockets, pipes or broken links are
        // noticed and keep the folder from being removed.
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The export writes single files only; anything else was not made by it.
        const bool only_files = std::all_of(entries.begin(), entries.end(), [](const QFileInfo &entry) {
            return !entry.isSymLink() && entry.isFile();
        });
        // With a limit of 3600 seconds, a folder touched 1800 seconds ago stays. A time later than
        // `now` gives a negative age and stays too. An empty folder passes the file check and is
        // judged by its own time.
        if (!only_files || last_touched(folder, entries).secsTo(now) < min_age_seconds)
            continue;
        bool emptied = true;
        // remove() stands before the && so that the remaining files are still tried after one
        // could not be deleted.
        for (const QFileInfo &entry : entries)
            emptied = QFile::remove(entry.absoluteFilePath()) && emptied;
        // rmdir() removes only an empty folder, so a file that appeared after the listing keeps it
        // in place.
        if (emptied && temp.rmdir(folder.fileName())) {
            ++removed;
            print_line(QStringLiteral("Übrig gebliebener Ordner eines PDF-Exports entfernt: ") +
                       QDir::toNativeSeparators(folder.absoluteFilePath()));
        }
    }
    return removed;
}

int remove_stale_pdf_scratch_folders()
{
    return remove_stale_pdf_scratch_folders(QDir::tempPath(), QDateTime::currentDateTime(), SCRATCH_MIN_AGE_SECONDS);
}

// The labels are markup and the names plain text, so only the names are escaped; build_pdf_html
// inserts these lines as they are.
QStringList teacher_school_subtitle_lines()
{
    QStringList lines;
    // Trimmed before the test, so a name made only of blanks counts as not set.
    const QString teacher = setting_text("teacher_name").trimmed();
    if (!teacher.isEmpty())
        lines << QStringLiteral("<b>Lehrkraft:</b> ") + teacher.toHtmlEscaped();
    const QString school = setting_text("school_name").trimmed();
    if (!school.isEmpty())
        lines << QStringLiteral("<b>Schule:</b> ") + school.toHtmlEscaped();
    return lines;
}
