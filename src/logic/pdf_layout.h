#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;

// The common printable page of every PDF the tools export, and its rendering.

// Looks for the logo under BASE_DIR/assets: tafelmond_logo.png, then logo.png,
// then the first *.png (any case) in the order the folder lists it. Empty when
// there is none or the folder cannot be read.
QString find_logo_path();

// The logo used on every page, looked up once on first call (the program calls
// it at start) and announced on standard output; not looked up again.
const QString &logo_path();

// Tests only: the next logo_path() looks again.
void reset_logo_path_for_tests();

// The grey line at the end of every page text.
inline constexpr const char *PDF_FOOTER_TEXT = "Erstellt mit Tafelmond – Zufallsgenerator";

// Wraps a tool's content into the common page. Title, subtitle lines and body
// are HTML fragments inserted as they are: callers escape their own data.
QString build_pdf_html(const QString &title, const QStringList &subtitle_lines, const QString &body_html);
// The same page dated `date` instead of today.
QString build_pdf_html(const QString &title, const QStringList &subtitle_lines, const QString &body_html,
                       const QDate &date);

// Renders a page into a PDF file at `path`, replacing an existing file. A
// heading's section is kept on one page when it fits on one, and no page is
// printed with nothing but the footer on it (logic/page_keeping.h). On any
// failure it can detect returns false with a description in *error and leaves
// an existing file at `path` untouched.
bool export_html_to_pdf(const QString &html, const QString &path, QString *error = nullptr);

// One part of a PDF made of several, beginning on a page of its own: a page
// text of the common page, laid out as export_html_to_pdf does, or a page
// painted by a function (the seating plan). Each part has its own page
// orientation, so portrait and landscape pages share one file.
struct PdfPart
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString html; // a page from build_pdf_html, used when `paint` is empty
    // Paints one page on the printer's current page, the painter active on
    // the printer; false with a German description in *error.
    std::function<bool(QPainter &painter, QPrinter &printer, QString *error)> paint;
};

// Renders the parts, in order, into one PDF file at `path`, as
// export_html_to_pdf renders one page text: written whole or not at all.
// The page numbers at the feet of the page texts count the pages of the
// whole file. False with a description in *error.
bool export_pdf_parts(const QList<PdfPart> &parts, const QString &path, QString *error = nullptr);

// A whole PDF file: its header at the start and its trailer's end-of-file
// mark at the end, so a file cut short is never taken for a finished one.
bool is_complete_pdf(const QByteArray &bytes);

// "<b>Lehrkraft:</b> …" and "<b>Schule:</b> …" from the settings, each only
// when set; the names are escaped.
QStringList teacher_school_subtitle_lines();

// Files the user chose go only into folders that already exist (the atomic
// writer would create missing ones). False with a German description otherwise.
bool target_folder_exists(const QString &path, QString *error = nullptr);

// PDFs are rendered in a scratch folder of their own in the system's
// temporary folder, named from this pattern (for QTemporaryDir), and removed
// when the export ends.
QString pdf_scratch_template();

// A program killed during an export leaves its scratch folder behind. This
// removes, in `temp_folder`, only folders the program made: named like its
// scratch folders (today's name or the one earlier versions used), real
// folders of this user holding nothing but files, and untouched for at
// least `min_age_seconds` before `now`, so an export running in another
// copy of the program is never disturbed. Prints one line per folder
// removed; returns how many were removed.
int remove_stale_pdf_scratch_folders(const QString &temp_folder, const QDateTime &now, qint64 min_age_seconds);

// The program's own clean-up at start: the system's temporary folder,
// folders older than an hour.
int remove_stale_pdf_scratch_folders();
