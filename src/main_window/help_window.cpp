/*
 * Shows the manual in a window of its own, with a search row on top, the list of chapters on the
 * left and the open chapter on the right. The constructor fills the chapters, the contents list
 * and the plain texts in the same order, so one index serves all three. Chapters are switched
 * through show_chapter, which loads the HTML and then marks the hits of the current search again.
 * Searching counts hits in the plain texts of the whole manual, while marks and jumps are worked
 * out in the document on screen.
 */
#include "main_window/help_window.h"

#include "logic/settings_manager.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"
#include "version.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The pictures are rendered at twice the screen size of the windows they show.
constexpr int PICTURE_SCALE = 2;
// The limit on screen, applied after the division by PICTURE_SCALE.
constexpr int MAX_PICTURE_WIDTH = 640;

const char *const CHAPTER_STYLE = "h2 { font-size: 16pt; color: #1f2937; margin-bottom: 8px; }\n"
                                  "h3 { font-size: 12pt; color: #1f2937; margin-top: 14px; margin-bottom: 4px; }\n"
                                  "p, li { margin-top: 3px; margin-bottom: 3px; }\n"
                                  "table { border-collapse: collapse; margin-top: 4px; margin-bottom: 4px; }\n"
                                  "th { background-color: #f3f4f6; text-align: left; }\n"
                                  "th, td { border: 1px solid #dddddd; padding: 4px; }\n";

// "Treffer" is the same in singular and plural, but "Kapitel" is not: 1 and 1 give "1 Treffer in 1
// Kapitel", 5 and 2 give "5 Treffer in 2 Kapiteln".
QString hits_text(int hits, int chapters)
{
    const QString found = hits == 1 ? QStringLiteral("1 Treffer") : QStringLiteral("%1 Treffer").arg(hits);
    const QString where =
        chapters == 1 ? QStringLiteral("in 1 Kapitel") : QStringLiteral("in %1 Kapiteln").arg(chapters);
    return found + u' ' + where;
}

} // namespace

// Qt::Window makes this a separate window even when it has a parent.
HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Hilfe – %1").arg(QString::fromUtf8(APP_NAME)));
    resize(980, 720);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto *search_row = new QHBoxLayout;
    search_row->setSpacing(8);
    search_row->addWidget(make_styled_label(QStringLiteral("Suchen:"), QStringLiteral("font-weight: 500;"), this));
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("Wort in der Anleitung"));
    search_input->setClearButtonEnabled(true);
    search_row->addWidget(search_input, 1);
    btn_find_next = new QPushButton(QStringLiteral("Weitersuchen"), this);
    search_row->addWidget(btn_find_next);
    search_status = make_styled_label(QString(), QStringLiteral("color: #555;"), this);
    search_row->addWidget(search_status, 1);
    btn_open_pdf = new QPushButton(QStringLiteral("Als PDF öffnen"), this);
    search_row->addWidget(btn_open_pdf);
    layout->addLayout(search_row);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    contents_list = new QListWidget(splitter);
    contents_list->setMinimumWidth(200);
    browser = new QTextBrowser(splitter);
    // Links go to the desktop's browser; the help window never leaves the manual.
    browser->setOpenLinks(false);
    // The style sheet takes effect when HTML is set, so it has to be in place before the first
    // chapter is shown.
    browser->document()->setDefaultStyleSheet(QString::fromUtf8(CHAPTER_STYLE));
    splitter->addWidget(contents_list);
    splitter->addWidget(browser);
    // Extra width goes to the chapter when the window grows; the contents list keeps its width.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto *button_row = new QHBoxLayout;
    button_row->addStretch(1);
    btn_close = new QPushButton(QStringLiteral("Schließen"), this);
    button_row->addWidget(btn_close);
    layout->addLayout(button_row);

    // The search runs at each change of the text, while Enter and the button move on from hit to
    // hit.
    connect(search_input, &QLineEdit::textChanged, this, &HelpWindow::search);
    connect(search_input, &QLineEdit::returnPressed, this, &HelpWindow::find_next);
    connect(btn_find_next, &QPushButton::clicked, this, &HelpWindow::find_next);
    connect(contents_list, &QListWidget::currentRowChanged, this, &HelpWindow::_on_contents_row_changed);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpWindow::_on_link);
    connect(btn_open_pdf, &QPushButton::clicked, this, &HelpWindow::open_pdf);
    connect(btn_close, &QPushButton::clicked, this, &QWidget::close);

    const QString folder = resource_path({QStringLiteral("manual"), QStringLiteral("kapitel")});
    // Must be set before the chapters are read, because the callback below builds the picture
    // paths from it.
    pictures_folder_ = resource_path({QStringLiteral("manual"), QStringLiteral("bilder")});
    QString error;
    // The running program has every tool the manual describes.
    chapters = read_manual_chapters(
        folder, [](const QString &) { return true; },
        [this](const QString &name, const QString &caption) { return _picture_html(name, caption); }, QString(),
        &error);
    for (const ManualChapter &chapter : chapters) {
        contents_list->addItem(chapter.title);
        // The search runs over the text without markup, so a word such as "table" does not match a
        // tag.
        plain_texts_ << QTextDocumentFragment::fromHtml(chapter.html).toPlainText();
    }
    // The contents as wide as their longest title, the chapter the rest.
    const int contents_width = qMax(contents_list->minimumWidth(),
                                    contents_list->sizeHintForColumn(0) + 2 * contents_list->frameWidth() + 12);
    // Done after the loop, since the width is measured on the titles in the list.
    splitter->setSizes({contents_width, width() - contents_width});
    // Without chapters the search has nothing to work on and is switched off. The PDF button stays
    // usable, and the text shown points to it.
    if (chapters.isEmpty()) {
        search_input->setEnabled(false);
        btn_find_next->setEnabled(false);
        browser->setPlainText(QStringLiteral("Die Anleitung ist hier nicht zu finden. %1\n\n"
                                             "Mit „Als PDF öffnen“ öffnest du sie als PDF-Datei oder auf der "
                                             "Webseite des Programms.")
                                  .arg(error));
        return;
    }
    show_chapter(0);
}

// An index out of range is ignored; this covers the -1 that the list reports when it has no
// current row.
void HelpWindow::show_chapter(int index)
{
    if (index < 0 || index >= chapters.size())
        return;
    current_ = index;
    {
        // Selecting the row would otherwise call _on_contents_row_changed. The block ends right
        // after the selection, so later clicks get through.
        const QSignalBlocker blocker(contents_list);
        contents_list->setCurrentRow(index);
    }
    // Replaces the whole document, and with it the places of the old marks and the cursor. The
    // marks are therefore built anew, and the view goes to the first hit if there is one.
    browser->setHtml(chapters.at(index).html);
    _mark_matches();
    const QList<int> positions = match_positions();
    if (!positions.isEmpty())
        _go_to_match(positions.first());
}

void HelpWindow::_on_contents_row_changed(int row)
{
    // The chapter already open is not loaded again, which would lose the reader's place in it.
    if (row != current_)
        show_chapter(row);
}

// The start of each hit in the open chapter, from top to bottom. Without flags find() ignores
// case, as the counting in search() does.
QList<int> HelpWindow::match_positions() const
{
    QList<int> positions;
    if (search_text_.isEmpty())
        return positions;
    QTextCursor cursor(browser->document());
    while (true) {
        // The cursor returned has the hit selected, and the next find() starts behind that
        // selection, so the loop moves on and ends with a null cursor.
        cursor = browser->document()->find(search_text_, cursor);
        if (cursor.isNull())
            break;
        positions.append(cursor.selectionStart());
    }
    return positions;
}

// Extra selections lie over the document and leave its text and the reader's cursor alone. Setting
// them replaces the earlier ones, so an empty list removes the marks.
void HelpWindow::_mark_matches()
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat yellow;
    yellow.setBackground(QColor(0xff, 0xeb, 0x96));
    for (const int position : match_positions()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(browser->document());
        mark.cursor.setPosition(position);
        // The first setPosition sets the anchor and this one extends the selection; a hit is as
        // long as the search text.
        mark.cursor.setPosition(position + int(search_text_.size()), QTextCursor::KeepAnchor);
        mark.format = yellow;
        marks.append(mark);
    }
    browser->setExtraSelections(marks);
}

// Leaves the hit selected, which find_next relies on: it goes on from the end of the selection.
void HelpWindow::_go_to_match(int position)
{
    QTextCursor cursor(browser->document());
    cursor.setPosition(position);
    cursor.setPosition(position + int(search_text_.size()), QTextCursor::KeepAnchor);
    browser->setTextCursor(cursor);
    // The place a third down the view, with its context above it.
    QScrollBar *bar = browser->verticalScrollBar();
    // The cursor's rectangle is relative to the visible part. With the bar at 1000, the hit 400
    // below the top edge and a view 600 high, the bar goes to 1000 + 400 - 200 = 1200, and the hit
    // stands 200 below the edge. Near the ends the bar stops at its own limits.
    bar->setValue(bar->value() + browser->cursorRect().top() - browser->viewport()->height() / 3);
}

// Counts the hits per chapter, hides the chapters without one, and then shows a hit, if possible
// in the chapter already open.
void HelpWindow::search(const QString &text)
{
    // Blanks around the word are dropped, so a text of blanks alone counts as no search.
    search_text_ = text.trimmed();
    int hits = 0;
    int holding = 0;
    int first_holding = -1;
    QList<int> counts;
    for (qsizetype i = 0; i < plain_texts_.size(); ++i) {
        const int count = search_text_.isEmpty() ? 0 : int(plain_texts_.at(i).count(search_text_, Qt::CaseInsensitive));
        counts << count;
        hits += count;
        if (count > 0) {
            ++holding;
            if (first_holding < 0)
                first_holding = int(i);
        }
    }
    // Without a hit every chapter stays listed: an empty contents list would
    // leave the teacher with nothing to click.
    for (qsizetype i = 0; i < counts.size(); ++i)
        contents_list->setRowHidden(int(i), hits > 0 && counts.at(i) == 0);

    if (search_text_.isEmpty())
        search_status->clear();
    else
        search_status->setText(hits == 0 ? QStringLiteral("Kein Treffer") : hits_text(hits, holding));

    // The chapter is left only when it has no hit and another one has. show_chapter does the
    // marking and the jump itself, hence the return.
    if (hits > 0 && (current_ < 0 || counts.value(current_) == 0)) {
        show_chapter(first_holding);
        return;
    }
    // Reached when the open chapter has hits, or when there are none anywhere. Without one the old
    // marks vanish and the view returns to the chapter's start, as it does when the search field
    // is emptied.
    _mark_matches();
    const QList<int> positions = match_positions();
    if (!positions.isEmpty())
        _go_to_match(positions.first());
    else
        browser->moveCursor(QTextCursor::Start);
}

void HelpWindow::find_next()
{
    if (search_text_.isEmpty() || current_ < 0)
        return;
    // With a hit selected this starts behind it; otherwise it starts at the cursor, for instance
    // where the reader last clicked.
    const QTextCursor next = browser->document()->find(search_text_, browser->textCursor().selectionEnd());
    if (!next.isNull()) {
        _go_to_match(next.selectionStart());
        return;
    }
    // On to the next chapter holding the text, round to the first again.
    for (qsizetype step = 1; step <= plain_texts_.size(); ++step) {
        // With 5 chapters and number 3 open, the order is 4, 0, 1, 2, 3. The last step comes back
        // to the open chapter, so a text found there alone starts again at its first hit.
        const int index = int((current_ + step) % plain_texts_.size());
        if (plain_texts_.at(index).contains(search_text_, Qt::CaseInsensitive)) {
            show_chapter(index);
            return;
        }
    }
}

// Links with another scheme, or with none, do nothing.
void HelpWindow::_on_link(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"http" || scheme == u"mailto")
        dialogs::open_link(this, url);
}

QString HelpWindow::_picture_html(const QString &name, const QString &caption) const
{
    const QString path = pictures_folder_ + u'/' + name + QStringLiteral(".png");
    // Asks the reader for the size without loading the picture. A file that is missing or
    // unreadable gives an invalid size, and then the caption stands alone.
    const QSize size = QImageReader(path).size();
    const QString caption_html =
        QStringLiteral("<span style=\"font-size: 9pt; color: #555555;\">%1</span>").arg(caption);
    if (!size.isValid())
        return QStringLiteral("<p align=\"center\">%1</p>").arg(caption_html);
    // A picture of 1600 x 1000 would be 800 wide, is limited to 640 and gets the height 1000 * 640
    // / 1600 = 400; one of 1000 x 600 is shown at 500 x 300.
    const int width = qMin(size.width() / PICTURE_SCALE, MAX_PICTURE_WIDTH);
    // A size with width 0 still counts as valid, so the divisor is kept at 1 or more.
    const int height = size.height() * width / qMax(size.width(), 1);
    return QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"><br>%4</p>")
        .arg(QUrl::fromLocalFile(path).toString().toHtmlEscaped())
        .arg(width)
        .arg(height)
        .arg(caption_html);
}

void HelpWindow::open_pdf()
{
    const QString manual = resource_path({QStringLiteral("assets"), QStringLiteral("Anleitung_Zufallsgenerator.pdf")});
    // Without the PDF beside the program, its web page is opened instead.
    if (!QFileInfo::exists(manual)) {
        dialogs::open_link(this, QUrl(QString::fromUtf8(WEBSITE_URL)));
        return;
    }
    // If the file is there but cannot be opened, the message gives its path in the notation of the
    // system, so that the user can find it.
    if (!dialogs::open_url(QUrl::fromLocalFile(manual))) {
        dialogs::warning(this, QStringLiteral("Anleitung nicht geöffnet"),
                         QStringLiteral("Die Anleitung konnte nicht geöffnet werden. Vermutlich ist kein Programm "
                                        "zum Anzeigen von PDF-Dateien eingerichtet.\n"
                                        "Bitte die Datei selbst öffnen:\n") +
                             QDir::toNativeSeparators(manual));
    }
}
