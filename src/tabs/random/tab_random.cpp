/*
 * Draws pupils at random from the current class, keeps the history of the draws and exports it as
 * text or PDF. draw_student repeats _draw_once, which has build_draw_pool collect the candidates,
 * picks one, runs the animation and then records the result. history_list and history_absent_ run
 * in parallel, one entry per draw, and have to be changed together. remaining_students carries the
 * cycle without repetition from draw to draw, and last_draw holds what take_back_last_draw needs
 * to undo one step. reset_tool_state clears all of this, while new participants or a cleared
 * history reset parts of it.
 */
#include "tabs/random/tab_random.h"

#include "logic/absence_store.h"
#include "logic/name_formatter.h"
#include "logic/pdf_layout.h"
#include "logic/random_source.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/draw_pool.h"
#include "tabs/random/history_export.h"
#include "tabs/random/participant_dialog.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {
const QString NO_DRAW_YET = QStringLiteral("Noch kein Kind ausgewählt.");
const QString LABEL_STYLE = QStringLiteral("font-weight: 500;");
} // namespace

TabRandom::TabRandom(QWidget *parent)
    : TabRandom(load_saved_classes(), parent)
{}

TabRandom::TabRandom(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : ClassTab(QStringLiteral("Zufällige Schülerauswahl"), parent)
{
    auto *filter_row = new QHBoxLayout;
    filter_row->setSpacing(8);
    filter_row->addWidget(make_styled_label(QStringLiteral("Geschlecht:"), LABEL_STYLE, this));
    gender_filter = new QComboBox(this);
    gender_filter->addItems({QString::fromUtf8(GENDER_FILTER_ALL), QString::fromUtf8(GENDER_FILTER_BOYS),
                             QString::fromUtf8(GENDER_FILTER_GIRLS)});
    filter_row->addWidget(gender_filter);
    checkbox_no_repeat = new QCheckBox(QStringLiteral("Ohne Wiederholung"), this);
    checkbox_no_repeat->setToolTip(QStringLiteral("Wenn aktiviert, wird jedes Kind erst erneut gezogen,\n"
                                                  "wenn alle anderen einmal an der Reihe waren."));
    filter_row->addWidget(checkbox_no_repeat);
    btn_participants = new QPushButton(QStringLiteral("Teilnehmer auswählen …"), this);
    filter_row->addWidget(btn_participants);
    filter_row->addStretch(1);
    main_layout->addLayout(filter_row);

    last_label =
        make_styled_label(NO_DRAW_YET, QStringLiteral("font-size: 14px; font-weight: 600; padding: 6px 0px;"), this);
    main_layout->addWidget(last_label);
    counter_label =
        make_styled_label(QString(), QStringLiteral("color: #555; font-size: 10pt; margin-bottom: 4px;"), this);
    main_layout->addWidget(counter_label);
    main_layout->addWidget(make_styled_label(QStringLiteral("Verlauf:"), LABEL_STYLE, this));
    history_list = new QListWidget(this);
    main_layout->addWidget(history_list, 1);

    auto *button_row = new QHBoxLayout;
    button_row->setSpacing(8);
    btn_draw = new QPushButton(QStringLiteral("Kind ziehen"), this);
    btn_clear = new QPushButton(QStringLiteral("Verlauf löschen"), this);
    btn_take_back = new QPushButton(QStringLiteral("Letzte Ziehung zurücknehmen"), this);
    btn_take_back->setToolTip(QStringLiteral("Nimmt die letzte Ziehung aus dem Verlauf; das Kind kommt in der\n"
                                             "laufenden Runde wieder an die Reihe."));
    btn_export_text = new QPushButton(QStringLiteral("Verlauf als Text speichern"), this);
    btn_export_pdf = new QPushButton(QStringLiteral("Verlauf als PDF speichern"), this);
    for (QPushButton *button : {btn_draw, btn_clear, btn_take_back, btn_export_text, btn_export_pdf})
        button_row->addWidget(button);
    button_row->addStretch(1);
    main_layout->addLayout(button_row);

    connect(btn_participants, &QPushButton::clicked, this, &TabRandom::open_participant_dialog);
    connect(btn_draw, &QPushButton::clicked, this, &TabRandom::draw_student);
    connect(btn_clear, &QPushButton::clicked, this, &TabRandom::clear_history);
    connect(btn_take_back, &QPushButton::clicked, this, &TabRandom::take_back_last_draw);
    connect(btn_export_text, &QPushButton::clicked, this, &TabRandom::export_history_text);
    connect(btn_export_pdf, &QPushButton::clicked, this, &TabRandom::export_history_pdf);

    participant_dialog_runner = [](ParticipantDialog &dialog) { return dialog.exec(); };
    animation_runner = [](DrawAnimationDialog &dialog) { dialog.exec(); };

    _update_counter_label();
    // Comes last because reset_tool_state writes into history_list, last_label and btn_take_back,
    // which must not be null if loading leads to a class change.
    load_classes_from(saved_classes);
}

// Participants and cycle hold pupils of the class in use until now; left in place, they would be
// drawn in the next one.
void TabRandom::reset_tool_state()
{
    allowed_students.reset();
    remaining_students.clear();
    draw_count = 0;
    _clear_draw_display();
    _update_counter_label();
}

// Empties the history but leaves draw_count, participants and cycle to the callers, which treat
// them differently. history_absent_ goes with the rows, or _absent_text would name pupils from
// draws that are no longer listed.
void TabRandom::_clear_draw_display()
{
    history_list->clear();
    history_absent_.clear();
    last_draw.reset();
    last_label->setText(NO_DRAW_YET);
    _update_take_back_button();
}

void TabRandom::_update_take_back_button()
{
    btn_take_back->setEnabled(last_draw.has_value() && history_list->count() > 0);
}

// Only a count of 1 gets the singular; 0 gives "0 Kinder". The count is kept apart from the rows:
// new participants empty the list but not draw_count, so 3 draws stay counted beside an empty
// history.
void TabRandom::_update_counter_label()
{
    counter_label->setText(draw_count == 1 ? QStringLiteral("Heute gezogen: 1 Kind")
                                           : QStringLiteral("Heute gezogen: %1 Kinder").arg(draw_count));
}

bool TabRandom::_matches_gender_filter(const Student &student) const
{
    return matches_gender_filter(student, gender_filter->currentText());
}

QString TabRandom::_student_display(const Student &student) const
{
    return format_student_name(student, current_class, &classes);
}

// Lets the teacher narrow the draw to some pupils of the class. Accepting ends the running cycle
// and empties the history even if the ticks are unchanged; cancelling changes nothing in this tab,
// though presets saved in the dialog stay saved.
void TabRandom::open_participant_dialog()
{
    if (!current_class) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"), QStringLiteral("Bitte zuerst eine Klasse auswählen."));
        return;
    }
    const StudentList students = classes.value(*current_class);
    if (students.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("In dieser Klasse sind keine Schüler gespeichert."));
        return;
    }
    // Presets are read afresh: another dialog may have changed them.
    const PresetMap presets = load_presets_for_class(*current_class);
    ParticipantDialog dialog(*current_class, students, allowed_students, presets, classes, this);
    if (participant_dialog_runner(dialog) != QDialog::Accepted)
        return;

    const StudentList selected = dialog.get_selected_students();
    // The old cycle may hold pupils who no longer take part.
    remaining_students.clear();
    _clear_draw_display();
    // The dialog shows the whole class as every box ticked; nothing ticked
    // also means everyone.
    const bool everyone = selected.isEmpty() || selected.size() == students.size();
    // Keeps allowed_students either absent or a real, non-empty part of the class. Of 24 pupils,
    // 24 or 0 ticks make it absent, and 6 ticks store these 6.
    if (everyone)
        allowed_students.reset();
    else
        allowed_students = selected;
    refresh_info_label();
    dialogs::information(this, QStringLiteral("Teilnehmer gesetzt"),
                         everyone ? QStringLiteral("Alle Schüler nehmen teil.")
                                  : QStringLiteral("Die Auswahl wurde gespeichert."));
}

QStringList TabRandom::info_label_notes() const
{
    if (!allowed_students)
        return {};
    return {QStringLiteral("%1 ausgewählt").arg(allowed_students->size())};
}

void TabRandom::draw_student()
{
    // A loop rather than recursion, so a long chain of "Noch ein Kind" cannot
    // grow the stack; a refused draw ends the chain.
    while (_draw_once()) {
    }
}

// Makes one draw from start to record. A refusal shows its message and returns false before
// history, counter and last_draw are touched, which also ends the loop in draw_student.
bool TabRandom::_draw_once()
{
    if (!current_class) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"), QStringLiteral("Bitte zuerst eine Klasse auswählen."));
        return false;
    }
    const StudentList students = classes.value(*current_class);
    if (students.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("In dieser Klasse sind keine Schüler gespeichert."));
        return false;
    }
    const bool no_repeat = checkbox_no_repeat->isChecked();
    const StudentList participants = allowed_students.value_or(students);
    // Absent pupils are never drawn, nor shown in the reveal; in a cycle
    // they stay due until they are back.
    const StudentList absent = absent_today();
    const DrawPool drawn = build_draw_pool(
        participants, remaining_students, no_repeat,
        [this](const Student &student) { return _matches_gender_filter(student); }, absent);
    // There is no default case, so a compiler can warn when a new refusal is left unhandled. Both
    // refusals return here because the pick below needs at least one pupil in the pool.
    switch (drawn.refusal) {
    case PoolRefusal::None:
        break;
    case PoolRefusal::NoParticipants:
        dialogs::information(this, QStringLiteral("Keine passenden Schüler"),
                             QStringLiteral("Mit der aktuellen Auswahl sind keine Schüler verfügbar."));
        return false;
    case PoolRefusal::NoneMatchesFilter:
        dialogs::information(this, QStringLiteral("Keine passenden Schüler"),
                             QStringLiteral("Mit dem aktuellen Geschlechtsfilter sind keine Schüler verfügbar."));
        return false;
    }

    const Student chosen = drawn.pool.at(random_index(int(drawn.pool.size())));
    // The pupil leaves the cycle before the animation starts, and the place is kept for taking the
    // draw back: B drawn from A, B, C gives 1 and leaves A, C. With repetition nothing is removed
    // here and -1 says so.
    const qsizetype cycle_index = no_repeat ? remove_first_equal(remaining_students, chosen) : -1;
    const QString name = _student_display(chosen);
    // The whole pool flickers by in the animation: its names are formatted in one pass.
    const QStringList candidates = format_student_names(drawn.pool, current_class, &classes);
    const bool next = _run_animation(candidates, name) == u"next";

    // The draw counts however the animation was closed.
    last_label->setText(QStringLiteral("Ausgewählt: ") + name);
    history_list->addItem(name);
    // The list the pool was built with is stored, not a fresh query, so the entry still fits this
    // draw if absences change later.
    history_absent_.append(absent);
    last_draw = LastDraw{chosen, cycle_index};
    ++draw_count;
    _update_counter_label();
    _update_take_back_button();
    return next;
}

// Shows the reveal and returns the teacher's answer. A std::exception is turned into "stop",
// because the pupil may already have left the cycle and the history entry is still to be written;
// _draw_once then finishes normally and the chain ends.
QString TabRandom::_run_animation(const QStringList &candidates, const QString &chosen)
{
    try {
        DrawAnimationDialog dialog(this, candidates, chosen);
        animation_runner(dialog);
        return dialog.result_action;
    } catch (const std::exception &) {
        // The pupil is already chosen: without the reveal the draw still counts.
        return QStringLiteral("stop");
    }
}

// Asks first if there are entries, with No as the default; with an empty history it resets the
// counter without a question.
void TabRandom::clear_history()
{
    const int entries = history_list->count();
    if (entries > 0) {
        const QString drawn = entries == 1 ? QStringLiteral("1 Ziehung") : QStringLiteral("%1 Ziehungen").arg(entries);
        const auto answer = dialogs::question(
            this, QStringLiteral("Verlauf löschen"),
            QStringLiteral("Der Verlauf mit %1 wird gelöscht und „Heute gezogen“ beginnt wieder bei 0. Fortfahren?")
                .arg(drawn),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // The cycle and the participants stay, so a draw without repetition
    // carries on after clearing.
    _clear_draw_display();
    draw_count = 0;
    _update_counter_label();
}

// Undoes the last draw wherever it was recorded: row, absences, cycle, label and counter. With A,
// C left and B stored with index 1, the insert gives A, B, C again. std::min keeps the index
// within the list, since inserting beyond its end is not allowed.
void TabRandom::take_back_last_draw()
{
    const int entries = history_list->count();
    if (!last_draw || entries == 0)
        return;
    // takeItem hands the row over to the caller, so it has to be deleted here.
    delete history_list->takeItem(entries - 1);
    history_absent_.removeLast();
    // Back where it was, so the cycle is as it was before this draw; a draw
    // that had started a new cycle leaves it whole again.
    if (last_draw->cycle_index >= 0)
        remaining_students.insert(std::min(last_draw->cycle_index, remaining_students.size()), last_draw->student);
    // Emptying this bars a second step back and makes the button grey out below.
    last_draw.reset();
    draw_count = std::max(0, draw_count - 1);
    // entries is the count before the removal, so the new last row is entries - 2: of 3 rows, row
    // 2 is gone and row 1 is shown. With 1 entry the starting text returns.
    last_label->setText(entries > 1 ? QStringLiteral("Ausgewählt: ") + history_list->item(entries - 2)->text()
                                    : NO_DRAW_YET);
    _update_counter_label();
    _update_take_back_button();
}

// Walks the class rather than the stored lists, which gives class order and one mention per pupil:
// absent at draws 1 and 3 is still one name. Pupils no longer in the class record do not appear,
// and without a class the text is empty.
QString TabRandom::_absent_text() const
{
    if (!current_class)
        return QString();
    const StudentNameFormatter format(current_class, &classes);
    QStringList names;
    for (const Student &student : classes.value(*current_class)) {
        const bool was_absent = std::any_of(history_absent_.cbegin(), history_absent_.cend(),
                                            [&student](const StudentList &absent) { return absent.contains(student); });
        if (was_absent)
            names.append(format(student));
    }
    return absent_line(names);
}

QStringList TabRandom::_history_entries() const
{
    QStringList entries;
    for (int row = 0; row < history_list->count(); ++row)
        entries.append(history_list->item(row)->text());
    return entries;
}

// Filter and check box are read now, so the report shows their present state even if earlier draws
// were made with another.
QString TabRandom::_build_history_text() const
{
    return build_history_text(current_class, gender_filter->currentText(), checkbox_no_repeat->isChecked(),
                              _history_entries(), _absent_text());
}

// An empty history is refused before a file name is asked for. An empty path is taken as cancelled
// and ends without a message, and success is reported only after write_text_file returned true.
void TabRandom::export_history_text()
{
    if (history_list->count() == 0) {
        dialogs::information(this, QStringLiteral("Kein Verlauf"),
                             QStringLiteral("Es gibt noch keinen Verlauf, der gespeichert werden könnte."));
        return;
    }
    const QString proposed = current_class ? QStringLiteral("Zufallsauswahl_%1.txt").arg(*current_class)
                                           : QStringLiteral("Zufallsauswahl.txt");
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Verlauf als Text speichern"), proposed,
                                                     QStringLiteral("Textdateien (*.txt);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!write_text_file(path, _build_history_text(), &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim Speichern"),
                          QStringLiteral("Die Datei konnte nicht gespeichert werden:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export erfolgreich"),
                         QStringLiteral("Der Verlauf wurde als Textdatei gespeichert:\n") + path);
}

// Follows the same steps as export_history_text with another writer. The page gets the class,
// entries and absences, but not the gender filter or the mode.
void TabRandom::export_history_pdf()
{
    if (history_list->count() == 0) {
        dialogs::information(this, QStringLiteral("Kein Verlauf"),
                             QStringLiteral("Es gibt noch keinen Verlauf, der als PDF exportiert werden könnte."));
        return;
    }
    const QString proposed = current_class ? QStringLiteral("Zufallsauswahl_%1.pdf").arg(*current_class)
                                           : QStringLiteral("Zufallsauswahl.pdf");
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Verlauf als PDF speichern"), proposed,
                                                     QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!export_html_to_pdf(build_history_pdf_html(current_class, _history_entries(), _absent_text()), path, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim PDF-Export"),
                          QStringLiteral("Die PDF-Datei konnte nicht erstellt werden:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export erfolgreich"),
                         QStringLiteral("Der Verlauf wurde als PDF gespeichert:\n") + path);
}
