#pragma once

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
};

struct FileRequest
{
    QWidget *parent = nullptr;
    QString caption;
    QString proposed; // folder or file name offered at first
    QString filter;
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
    virtual QString save_file_name(const FileRequest &request) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> text_input(QWidget *parent, const QString &title, const QString &label,
                                              const QString &text) = 0;
    // One entry of a fixed list (not editable); nothing when the user cancels.
    virtual std::optional<QString> item_input(const ItemRequest &request) = 0;
    // Hands a file or web address to the desktop's opener.
    virtual void open_url(const QUrl &url) = 0;
};

// Installs a backend (tests); nullptr restores the real dialogs.
void set_backend(Backend *backend);
Backend &backend();

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &informative = QString());
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton default_button = QMessageBox::NoButton);

QString get_open_file_name(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString get_save_file_name(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter);
std::optional<QString> get_text(QWidget *parent, const QString &title, const QString &label,
                                const QString &text = QString());
std::optional<QString> get_item(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                                int current = 0);
void open_url(const QUrl &url);

} // namespace dialogs
