#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QWidget;

// Every message box, file dialog, input dialog and every hand-over to the
// desktop (files, web pages) goes through here, so that tests can script the
// answers and read back exactly what a teacher would have seen.
namespace dialogs {

enum class MessageKind { Information, Warning, Critical, Question };

struct Message
{
    MessageKind kind = MessageKind::Information;
    QWidget *parent = nullptr;
    QString title;
    QString text;
    QString informative;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    // Web and e-mail addresses written in the text that are offered as links;
    // an e-mail address stands in the text without "mailto:".
    QList<QUrl> links;
    // Captions that replace Qt's own on some of the standard buttons
    // ("Ersetzen" on Yes); the answer is still the standard button.
    QList<QPair<QMessageBox::StandardButton, QString>> button_texts;
};

struct FileRequest
{
    QWidget *parent = nullptr;
    QString caption;
    QString proposed; // file name (or path) offered at first, as the caller gave it
    QString filter;
    // The folder the dialog opens in when `proposed` names none: the folder
    // used last in this run, else the user's documents folder.
    QString folder;
};

struct ItemRequest
{
    QWidget *parent = nullptr;
    QString title;
    QString label;
    QStringList items;
    int current = 0; // entry shown first
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual QMessageBox::StandardButton message(const Message &message) = 0;
    // Empty text when the user cancels.
    virtual QString open_file_name(const FileRequest &request) = 0;
    // `selected_filter` receives the entry of the filter list the user had
    // chosen (Qt's own text of it, such as "PDF-Dateien (*.pdf)").
    virtual QString save_file_name(const FileRequest &request, QString *selected_filter) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> text_input(QWidget *parent, const QString &title, const QString &label,
                                              const QString &text) = 0;
    // One entry of a fixed list (not editable); nothing when the user cancels.
    virtual std::optional<QString> item_input(const ItemRequest &request) = 0;
    // Hands a file or web address to the desktop's opener; false when the
    // desktop could not open it (no viewer, no browser).
    virtual bool open_url(const QUrl &url) = 0;
};

// Installs a backend (tests); nullptr restores the real dialogs.
void set_backend(Backend *backend);
Backend &backend();

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &informative = QString());
// An information box whose `links` open through open_link when clicked.
QMessageBox::StandardButton information_with_links(QWidget *parent, const QString &title, const QString &text,
                                                   const QList<QUrl> &links);
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton default_button = QMessageBox::NoButton);

// A question whose buttons say what they do ("Ersetzen", "Überspringen"):
// each is a standard button with its own caption, in the given order of
// standard buttons as Qt lays them out.
QMessageBox::StandardButton choice(QWidget *parent, const QString &title, const QString &text,
                                   const QList<QPair<QMessageBox::StandardButton, QString>> &buttons,
                                   QMessageBox::StandardButton default_button = QMessageBox::NoButton);

QString get_open_file_name(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
// The chosen path, with the chosen filter's ending appended when the name
// has no ending of its own ("Raum 214" becomes "Raum 214.json"). When that
// makes the name of a file that is already there, the teacher is asked
// before it is replaced; "Nein" opens the dialog again.
QString get_save_file_name(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter);
std::optional<QString> get_text(QWidget *parent, const QString &title, const QString &label,
                                const QString &text = QString());
std::optional<QString> get_item(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                                int current = 0);
bool open_url(const QUrl &url);
// Opens a web page (https) or a new e-mail (mailto) and tells the teacher in
// a warning which address could not be opened. Other schemes are refused.
void open_link(QWidget *parent, const QUrl &url);

// The text an address shows in a message: the e-mail address for mailto,
// the whole address otherwise.
QString link_text(const QUrl &url);
// The message text as rich text: escaped, line breaks kept, and each of the
// message's links as an anchor.
QString message_html(const Message &message);

// Where a file dialog opens: `proposed` when it holds a folder of its own,
// otherwise `proposed` inside `folder`.
QString start_path(const FileRequest &request);
// The folder file dialogs without a folder of their own start in: the one
// used last in this run, else the documents folder (the home folder when
// there is none).
QString default_folder();
// Forgets the folder used last (tests start from a clean run).
void forget_last_folder();

// The ending (".pdf") that a save dialog's chosen filter asks for: the
// first "*.xyz" of `selected`, else of the first entry of `filters` that
// names one; empty when none does (such as "Alle Dateien (*.*)" alone).
QString filter_ending(const QString &selected, const QString &filters);
// Whether the file name (not the folders) ends in an ending of its own:
// a dot and 1 to 5 letters or digits, at least one a letter. "Klasse 5.2"
// has none, "notizen.txt" has one.
bool has_file_ending(const QString &path);
// `path` with `ending` appended unless its name has an ending already.
QString with_file_ending(const QString &path, const QString &ending);

} // namespace dialogs
