/*
 * Stands in for the real dialogs by answering from queues. Each call is first recorded in a public
 * list, then takes the oldest answer from the queue of its kind. A call that finds no answer it
 * needs, or one that was not offered, leaves a note in unexpected_. problems() joins those notes
 * with the answers left over, so a test calls it after its last dialog.
 */
#include "scripted_dialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    dialogs::set_backend(this);
    dialogs::forget_last_folder();
}

ScriptedDialogs::~ScriptedDialogs()
{
    // The backend is reset to null whichever object was installed, so two of these should not
    // overlap in time.
    dialogs::set_backend(nullptr);
    dialogs::forget_last_folder();
}

// Reads the queues without emptying them, so it can be called repeatedly; clear() is what starts
// afresh.
QString ScriptedDialogs::problems() const
{
    QStringList out = unexpected_;
    if (!buttons_.isEmpty())
        out << QStringLiteral("%1 queued button answer(s) never asked for").arg(buttons_.size());
    if (!open_files_.isEmpty())
        out << QStringLiteral("%1 queued open-file answer(s) never asked for").arg(open_files_.size());
    if (!save_files_.isEmpty())
        out << QStringLiteral("%1 queued save-file answer(s) never asked for").arg(save_files_.size());
    if (!texts_.isEmpty())
        out << QStringLiteral("%1 queued text answer(s) never asked for").arg(texts_.size());
    if (!items_.isEmpty())
        out << QStringLiteral("%1 queued item answer(s) never asked for").arg(items_.size());
    if (!open_results_.isEmpty())
        out << QStringLiteral("%1 queued open result(s) never asked for").arg(open_results_.size());
    return out.join(QStringLiteral("; "));
}

// Leaves on_message and the installed backend in place.
void ScriptedDialogs::clear()
{
    messages.clear();
    open_requests.clear();
    save_requests.clear();
    text_prompts.clear();
    item_requests.clear();
    opened_urls.clear();
    buttons_.clear();
    open_files_.clear();
    save_files_.clear();
    texts_.clear();
    items_.clear();
    open_results_.clear();
    unexpected_.clear();
}

QString ScriptedDialogs::describe(const dialogs::Message &m)
{
    // Indexed by the numeric value of m.kind, so the order here must follow that enumeration.
    static const char *const kinds[] = {"information", "warning", "critical", "question"};
    // The three-argument arg() replaces all places in one pass, so a "%1" inside a title or text
    // stays as it is.
    return QStringLiteral("%1|%2|%3").arg(QString::fromLatin1(kinds[int(m.kind)]), m.title, m.text);
}

QStringList ScriptedDialogs::described() const
{
    QStringList out;
    for (const auto &m : messages)
        out << describe(m);
    return out;
}

QMessageBox::StandardButton ScriptedDialogs::message(const dialogs::Message &m)
{
    messages.append(m);
    // Runs before the queue is looked at, so the hook can still queue the answer to this very
    // message.
    if (on_message)
        on_message(m);
    // A queued button goes to the next message of any sort, even a plain OK one, so queue answers
    // in the order the messages appear.
    if (!buttons_.isEmpty())
        return buttons_.dequeue();
    // Compares the whole button set: OK together with Cancel counts as a question.
    if (m.buttons == QMessageBox::Ok)
        return QMessageBox::Ok;
    unexpected_ << QStringLiteral("unanswered question: ") + describe(m);
    return m.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Cancel;
}

QString ScriptedDialogs::open_file_name(const dialogs::FileRequest &request)
{
    open_requests.append(request);
    if (open_files_.isEmpty()) {
        unexpected_ << QStringLiteral("unanswered open-file dialog: ") + request.caption;
        return QString();
    }
    return open_files_.dequeue();
}

QString ScriptedDialogs::save_file_name(const dialogs::FileRequest &request, QString *selected_filter)
{
    save_requests.append(request);
    if (save_files_.isEmpty()) {
        unexpected_ << QStringLiteral("unanswered save-file dialog: ") + request.caption;
        return QString();
    }
    const auto [path, filter] = save_files_.dequeue();
    // With a null pointer the queued filter is dropped without being checked.
    if (selected_filter) {
        // "A (*.a);;B (*.b)" gives two entries; an empty queued filter then picks "A (*.a)".
        const QStringList entries = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        if (!filter.isEmpty() && !entries.contains(filter))
            unexpected_ << QStringLiteral("filter answer not offered: ") + filter;
        *selected_filter = filter.isEmpty() ? entries.value(0) : filter;
    }
    return path;
}

std::optional<QString> ScriptedDialogs::text_input(QWidget *, const QString &title, const QString &label,
                                                   const QString &text)
{
    text_prompts << title + u'|' + label + u'|' + text;
    if (texts_.isEmpty()) {
        unexpected_ << QStringLiteral("unanswered text input: ") + title;
        return std::nullopt;
    }
    // A queued nullopt is a deliberate cancel and, unlike an empty queue, is not noted as a
    // problem.
    return texts_.dequeue();
}

std::optional<QString> ScriptedDialogs::item_input(const dialogs::ItemRequest &request)
{
    item_requests.append(request);
    if (items_.isEmpty()) {
        unexpected_ << QStringLiteral("unanswered item selection: ") + request.title;
        return std::nullopt;
    }
    const std::optional<QString> answer = items_.dequeue();
    if (answer && !request.items.contains(*answer)) {
        // A list that is not editable cannot give any other text.
        unexpected_ << QStringLiteral("item answer not offered: ") + *answer;
        return std::nullopt;
    }
    return answer;
}

bool ScriptedDialogs::open_url(const QUrl &url)
{
    opened_urls.append(url);
    // An empty queue means success here and is not noted as a problem.
    return open_results_.isEmpty() ? true : open_results_.dequeue();
}
