/*
 * Routes message boxes, file and input dialogs and the opening of addresses through one
 * replaceable backend. The free functions pack their arguments into a Message, FileRequest or
 * ItemRequest and hand it to backend(), which is the installed backend or else the Qt one. Two
 * values are shared for the whole run: the installed backend and the folder used last. File
 * dialogs start from that folder and update it after a choice, and save names also pass through
 * the rules for file endings further down.
 */
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <algorithm>

namespace dialogs {

namespace {

QMessageBox::Icon icon_for(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Critical:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can point
    // out a new kind that has no icon yet.
    return QMessageBox::NoIcon;
}

// Room for the window title beside the title bar's icon and buttons.
constexpr int TITLE_BAR_EXTRA = 160;
// Wide enough for a typical name in a text input.
constexpr int TEXT_INPUT_CHARS = 36;
// The input dialog's margins on both sides of its text field.
constexpr int TEXT_INPUT_MARGINS = 2 * 11;

// Makes the box's addresses clickable. The links go through open_link, never
// straight to the desktop, so only web and e-mail addresses are opened.
void show_links(QMessageBox &box, const Message &m)
{
    // Qt's internal object name for the box's text label, so the lookup can fail; the text then
    // stays plain and the addresses can still be read.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return; // stays plain text
    box.setTextFormat(Qt::RichText);
    box.setText(message_html(m));
    // With this off, the label emits linkActivated instead of opening the address itself, which is
    // what brings each click to open_link().
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The box is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards. Strict parsing turns a malformed address into an empty
    // URL, which open_link() ignores.
    QObject::connect(label, &QLabel::linkActivated, &box,
                     [&box](const QString &link) { open_link(&box, QUrl(link, QUrl::StrictMode)); });
}

class QtBackend final : public Backend
{
public:
    QMessageBox::StandardButton message(const Message &m) override
    {
        QMessageBox box(icon_for(m.kind), m.title, m.text, m.buttons, m.parent);
        // Shows characters such as < in a class or file name literally; show_links() switches to
        // rich text only after escaping the text.
        box.setTextFormat(Qt::PlainText);
        if (!m.links.isEmpty())
            show_links(box, m);
        if (!m.informative.isEmpty())
            box.setInformativeText(m.informative);
        // Qt guesses the informative text's format on its own.
        if (auto *informative = box.findChild<QWidget *>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setProperty("textFormat", int(Qt::PlainText));
        for (const auto &[standard, caption] : m.button_texts) {
            // button() gives null for a standard button the box does not have, so a caption for it
            // is skipped.
            if (QAbstractButton *button = box.button(standard))
                button->setText(caption);
        }
        // With NoButton, Qt picks the default button itself.
        if (m.default_button != QMessageBox::NoButton)
            box.setDefaultButton(m.default_button);
        const int result = box.exec();
        return QMessageBox::StandardButton(result);
    }

    QString open_file_name(const FileRequest &r) override
    {
        return QFileDialog::getOpenFileName(r.parent, r.caption, start_path(r), r.filter);
    }

    QString save_file_name(const FileRequest &r, QString *selected_filter) override
    {
        return QFileDialog::getSaveFileName(r.parent, r.caption, start_path(r), r.filter, selected_filter);
    }

    std::optional<QString> text_input(QWidget *parent, const QString &title, const QString &label,
                                      const QString &text) override
    {
        QInputDialog dialog(parent);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextValue(text);
        // Qt's own size cuts the title short ("Favori… ichern"). The dialog
        // takes its size from its layout, so the text field is widened.
        const QFontMetrics metrics = dialog.fontMetrics();
        // The wider of two needs. With a title of 200 pixels and an average character of 7, that
        // is max(200 + 160, 7 * 36) = 360, and the field gets at least 360 - 22 = 338.
        const int width =
            std::max(metrics.horizontalAdvance(title) + TITLE_BAR_EXTRA, metrics.averageCharWidth() * TEXT_INPUT_CHARS);
        if (auto *edit = dialog.findChild<QLineEdit *>())
            edit->setMinimumWidth(width - TEXT_INPUT_MARGINS);
        // Cancelling gives nothing, while confirming an empty field gives an empty string; callers
        // can tell the two apart.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> item_input(const ItemRequest &r) override
    {
        bool ok = false;
        // Only `ok` tells a choice from a cancel, not the returned text. The `false` before it
        // keeps the list from being edited.
        const QString value = QInputDialog::getItem(r.parent, r.title, r.label, r.items, r.current, false, &ok);
        if (!ok)
            return std::nullopt;
        return value;
    }

    bool open_url(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Returned by reference, so callers assign to and clear the one stored value. It lives in memory
// only and starts empty in each run.
QString &last_folder()
{
    static QString folder;
    return folder;
}

// Remembers the folder of a chosen file for the next dialog of this run.
QString remember_folder(const QString &chosen)
{
    // A cancelled dialog gives an empty path and leaves the remembered folder as it was. For
    // "/a/b/liste.csv" the folder kept is "/a/b".
    if (!chosen.isEmpty())
        last_folder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

// A reference to the pointer itself, so that set_backend() can assign through it.
Backend *&installed()
{
    static Backend *current = nullptr;
    return current;
}

// Shared by the plain boxes; `links` and `button_texts` stay empty, so the text stays plain and
// the buttons keep Qt's captions.
QMessageBox::StandardButton show(MessageKind kind, QWidget *parent, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                                 const QString &informative)
{
    Message m;
    m.kind = kind;
    m.parent = parent;
    m.title = title;
    m.text = text;
    m.informative = informative;
    m.buttons = buttons;
    m.default_button = default_button;
    return backend().message(m);
}

} // namespace

// The pointer is stored without taking ownership: the backend must outlive its use here, until
// another one or nullptr is installed.
void set_backend(Backend *backend) { installed() = backend; }

Backend &backend()
{
    // Created on the first call and kept for the rest of the run; an installed backend takes
    // precedence on every call.
    static QtBackend qt_backend;
    return installed() ? *installed() : qt_backend;
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons, const QString &informative)
{
    return show(MessageKind::Information, parent, title, text, buttons, QMessageBox::NoButton, informative);
}

QMessageBox::StandardButton information_with_links(QWidget *parent, const QString &title, const QString &text,
                                                   const QList<QUrl> &links)
{
    Message m;
    m.kind = MessageKind::Information;
    m.parent = parent;
    m.title = title;
    m.text = text;
    m.links = links;
    return backend().message(m);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text)
{
    return show(MessageKind::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton, QString());
}

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text)
{
    return show(MessageKind::Critical, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton, QString());
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    return show(MessageKind::Question, parent, title, text, buttons, default_button, QString());
}

QMessageBox::StandardButton choice(QWidget *parent, const QString &title, const QString &text,
                                   const QList<QPair<QMessageBox::StandardButton, QString>> &buttons,
                                   QMessageBox::StandardButton default_button)
{
    Message m;
    m.kind = MessageKind::Question;
    m.parent = parent;
    m.title = title;
    m.text = text;
    // A Message starts with Ok, which would otherwise appear as an extra button beside the
    // caller's own.
    m.buttons = QMessageBox::NoButton;
    for (const auto &entry : buttons)
        m.buttons |= entry.first;
    m.button_texts = buttons;
    m.default_button = default_button;
    return backend().message(m);
}

QString get_open_file_name(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // The fields follow the order in FileRequest: parent, caption, proposed, filter, folder. A
    // cancelled dialog's empty path passes through remember_folder() unchanged.
    return remember_folder(backend().open_file_name({parent, caption, dir, filter, default_folder()}));
}

QString get_save_file_name(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    QString offered = proposed;
    // Repeats only after a refused replacement; cancelling or an accepted name leaves the loop.
    for (;;) {
        // Fresh in each round, so a filter chosen earlier cannot decide the ending of a later
        // name.
        QString selected;
        const QString chosen =
            backend().save_file_name({parent, caption, offered, filter, default_folder()}, &selected);
        if (chosen.isEmpty())
            return QString();
        // "Klasse 5.2" saved under "PDF-Dateien (*.pdf)" becomes "Klasse 5.2.pdf", because ".2"
        // holds no letter and does not count as an ending.
        const QString path = with_file_ending(chosen, filter_ending(selected, filter));
        // The dialog asked about the name as typed; the name with its
        // ending is asked about here.
        if (path != chosen && QFileInfo::exists(path)) {
            // "Nein" is the default button, and any answer other than Yes keeps the existing file.
            const auto answer =
                question(parent, caption,
                         QStringLiteral("Die Datei „%1“ gibt es in diesem Ordner schon.\nSoll sie ersetzt werden?")
                             .arg(QFileInfo(path).fileName()),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                // Offers the completed name. If it is accepted as it stands, `path` equals
                // `chosen`, and the question about replacing is left to the file dialog.
                offered = path;
                continue;
            }
        }
        return remember_folder(path);
    }
}

std::optional<QString> get_text(QWidget *parent, const QString &title, const QString &label, const QString &text)
{
    return backend().text_input(parent, title, label, text);
}

std::optional<QString> get_item(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                                int current)
{
    return backend().item_input({parent, title, label, items, current});
}

bool open_url(const QUrl &url)
{
    return backend().open_url(url);
}

void open_link(QWidget *parent, const QUrl &url)
{
    // QUrl stores the scheme in lower case, so "HTTPS:" matches too. A scheme that fits neither
    // branch, plain http included, is dropped without a message.
    const QString scheme = url.scheme();
    if (scheme == u"https") {
        if (!open_url(url))
            warning(parent, QStringLiteral("Webseite nicht geöffnet"),
                    QStringLiteral("Die Webseite konnte nicht im Browser geöffnet werden.\n"
                                   "Bitte diese Adresse selbst im Browser öffnen:\n") +
                        link_text(url));
    } else if (scheme == u"mailto") {
        if (!open_url(url))
            warning(parent, QStringLiteral("E-Mail nicht geöffnet"),
                    QStringLiteral("Das E-Mail-Programm konnte nicht geöffnet werden.\n"
                                   "Bitte selbst eine E-Mail an diese Adresse schreiben:\n") +
                        link_text(url));
    }
}

QString link_text(const QUrl &url)
{
    // The path of a mailto address leaves out the scheme and also a query, such as a preset
    // subject.
    return url.scheme() == u"mailto" ? url.path() : url.toString();
}

QString message_html(const Message &message)
{
    // Escaped piece by piece, so an address never lands inside markup.
    const QString &text = message.text;
    QString html;
    qsizetype pos = 0;
    // Each round takes the link that appears earliest at or after `pos`, whatever its place in the
    // list. With matches at 30 and 10, the one at 10 is taken first; if it is 15 characters long,
    // the search goes on from 25 and then finds the one at 30. At the same position the link
    // listed first wins. A link that is not in the text is left out.
    for (;;) {
        qsizetype found = -1;
        QUrl hit;
        for (const QUrl &url : message.links) {
            const QString shown = link_text(url);
            // An empty text would match at `pos` with length 0, and the loop would never move on.
            const qsizetype at = shown.isEmpty() ? -1 : text.indexOf(shown, pos);
            if (at >= 0 && (found < 0 || at < found)) {
                found = at;
                hit = url;
            }
        }
        if (found < 0)
            break;
        const QString shown = link_text(hit);
        html += text.mid(pos, found - pos).toHtmlEscaped();
        // The target is the full encoded address, while the visible text stays as written in the
        // message. Both values go into one arg() call, so a percent sequence in the address is not
        // taken for a place marker.
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(QString::fromUtf8(hit.toEncoded()).toHtmlEscaped(), shown.toHtmlEscaped());
        pos = found + shown.size();
    }
    // The rest after the last link, or the whole text when none was found.
    html += text.mid(pos).toHtmlEscaped();
    // Done after the escaping, or the tags would be shown as text. Newlines are replaced rather
    // than added to, since pre-wrap would turn each one left over into a second break; pre-wrap
    // itself keeps runs of spaces.
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"white-space: pre-wrap;\">%1</div>").arg(html);
}

QString start_path(const FileRequest &request)
{
    // Without a proposal the dialog opens in the folder itself. An absolute proposal ignores
    // `folder`, and a relative one is joined to it: "Plan.pdf" with "/tmp" gives "/tmp/Plan.pdf".
    if (request.proposed.isEmpty())
        return request.folder;
    if (QFileInfo(request.proposed).isAbsolute())
        return request.proposed;
    return QDir(request.folder).filePath(request.proposed);
}

QString default_folder()
{
    const QString last = last_folder();
    // Checked on every call, because the folder may have been deleted or its drive removed since
    // it was remembered.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void forget_last_folder()
{
    last_folder().clear();
}

namespace {
// The first "*.xyz" pattern of one filter entry that names a real ending.
QString entry_ending(const QString &entry)
{
    // The last pair of brackets counts, so a description may hold brackets of its own: "Bilder
    // (neu) (*.png *.jpg)" gives ".png". Without a pair the whole entry is read as patterns.
    const qsizetype open = entry.lastIndexOf(u'(');
    const qsizetype close = entry.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : entry;
    for (const QString &pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
        if (!pattern.startsWith(QStringLiteral("*.")))
            continue;
        const QString ending = pattern.mid(1);
        // The "x" stands in for a file name, since a name that starts with its only dot has no
        // ending. "*.*" becomes "x.*" and is refused because of the star.
        if (has_file_ending(QStringLiteral("x") + ending))
            return ending;
    }
    return QString();
}
} // namespace

QString filter_ending(const QString &selected, const QString &filters)
{
    // The chosen entry may name no ending: "Alle Dateien (*.*)" out of "PDF-Dateien (*.pdf);;Alle
    // Dateien (*.*)" falls through to the list and gives ".pdf".
    const QString own = entry_ending(selected);
    if (!own.isEmpty())
        return own;
    for (const QString &entry : filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QString ending = entry_ending(entry);
        if (!ending.isEmpty())
            return ending;
    }
    return QString();
}

bool has_file_ending(const QString &path)
{
    // Both kinds of separator count. With neither, the result is -1 and the name starts at 0; a
    // dot in a folder name is never looked at.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QStringView name = QStringView(path).mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false; // no dot, or only a hidden file's leading one
    const QStringView ending = name.mid(dot + 1);
    // A name that ends in a dot has no ending, and neither has "Brief.Entwurf", whose last part is
    // 7 characters long.
    if (ending.isEmpty() || ending.size() > 5)
        return false;
    bool letter = false;
    for (const QChar c : ending) {
        // Compared by range rather than with isLetter(), which would also accept umlauts;
        // "Liste.für" therefore has no ending.
        const bool ascii_letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!ascii_letter && !(c >= u'0' && c <= u'9'))
            return false;
        letter = letter || ascii_letter;
    }
    // Digits alone look like a number in the name, such as a class "5.2" or a date, while "mp3"
    // passes through its letters.
    return letter;
}

QString with_file_ending(const QString &path, const QString &ending)
{
    // An ending the teacher typed wins over the filter: "Plan.txt" stays "Plan.txt" even when
    // ".pdf" is asked for.
    if (ending.isEmpty() || has_file_ending(path))
        return path;
    return path + ending;
}

} // namespace dialogs
