#pragma once

#include "ui/dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// A dialog backend for tests: records every message, file dialog, input
// dialog and opened address, and answers from queues the test fills.
// Installs itself on construction and uninstalls on destruction; file
// dialogs start from a clean run (no folder remembered).
//
// Plain messages whose only button is OK need no queued answer. A question,
// file dialog or input dialog without a queued answer is recorded as a
// problem and answered with "cancel"; answers left unused are problems too.
class ScriptedDialogs final : public dialogs::Backend
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void queue_button(QMessageBox::StandardButton button) { buttons_.enqueue(button); }
    void queue_open_file(const QString &path) { open_files_.enqueue(path); }
    // The save dialog's answer, chosen with the filter list's entry
    // `filter`; by default the first entry, as a save dialog opens.
    void queue_save_file(const QString &path, const QString &filter = QString()) { save_files_.enqueue({path, filter}); }
    void queue_text(const std::optional<QString> &text) { texts_.enqueue(text); }
    // An item answer must be one of the offered entries (or nothing: cancel).
    void queue_item(const std::optional<QString> &item) { items_.enqueue(item); }
    // Whether the desktop manages to open the next address; it does when
    // nothing is queued.
    void queue_open_result(bool opened) { open_results_.enqueue(opened); }

    // Called while a message is "shown", before it is answered.
    std::function<void(const dialogs::Message &)> on_message;

    QList<dialogs::Message> messages;
    QList<dialogs::FileRequest> open_requests;
    QList<dialogs::FileRequest> save_requests;
    QStringList text_prompts; // "title|label|text"
    QList<dialogs::ItemRequest> item_requests;
    QList<QUrl> opened_urls;

    // Empty when every question was answered from the queues and every
    // queued answer was used; otherwise a description of what went wrong.
    QString problems() const;
    void clear();

    // Convenience for assertions: "kind|title|text".
    static QString describe(const dialogs::Message &m);
    QStringList described() const;

    QMessageBox::StandardButton message(const dialogs::Message &m) override;
    QString open_file_name(const dialogs::FileRequest &request) override;
    QString save_file_name(const dialogs::FileRequest &request, QString *selected_filter) override;
    std::optional<QString> text_input(QWidget *parent, const QString &title, const QString &label,
                                      const QString &text) override;
    std::optional<QString> item_input(const dialogs::ItemRequest &request) override;
    bool open_url(const QUrl &url) override;

private:
    QQueue<QMessageBox::StandardButton> buttons_;
    QQueue<QString> open_files_;
    QQueue<std::pair<QString, QString>> save_files_; // path, chosen filter
    QQueue<std::optional<QString>> texts_;
    QQueue<std::optional<QString>> items_;
    QQueue<bool> open_results_;
    QStringList unexpected_;
};
