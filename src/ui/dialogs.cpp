#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>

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
    return QMessageBox::NoIcon;
}

class QtBackend final : public Backend
{
public:
    QMessageBox::StandardButton message(const Message &m) override
    {
        QMessageBox box(icon_for(m.kind), m.title, m.text, m.buttons, m.parent);
        box.setTextFormat(Qt::PlainText);
        if (!m.informative.isEmpty()) {
            box.setInformativeText(m.informative);
            // QMessageBox gives the informative text its own label, which guesses rich text.
            if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                label->setTextFormat(Qt::PlainText);
        }
        if (m.default_button != QMessageBox::NoButton)
            box.setDefaultButton(m.default_button);
        const int result = box.exec();
        return QMessageBox::StandardButton(result);
    }

    QString open_file_name(const FileRequest &r) override
    {
        return QFileDialog::getOpenFileName(r.parent, r.caption, r.proposed, r.filter);
    }

    QString save_file_name(const FileRequest &r) override
    {
        return QFileDialog::getSaveFileName(r.parent, r.caption, r.proposed, r.filter);
    }

    std::optional<QString> text_input(QWidget *parent, const QString &title, const QString &label,
                                      const QString &text) override
    {
        bool ok = false;
        const QString value = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return value;
    }

    void open_url(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

Backend *&installed()
{
    static Backend *current = nullptr;
    return current;
}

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

void set_backend(Backend *backend) { installed() = backend; }

Backend &backend()
{
    static QtBackend qt_backend;
    return installed() ? *installed() : qt_backend;
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons, const QString &informative)
{
    return show(MessageKind::Information, parent, title, text, buttons, QMessageBox::NoButton, informative);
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

QString get_open_file_name(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return backend().open_file_name({parent, caption, dir, filter});
}

QString get_save_file_name(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    return backend().save_file_name({parent, caption, proposed, filter});
}

std::optional<QString> get_text(QWidget *parent, const QString &title, const QString &label, const QString &text)
{
    return backend().text_input(parent, title, label, text);
}

void open_url(const QUrl &url) { backend().open_url(url); }

} // namespace dialogs
