#pragma once

#include "logic/file_manager.h"
#include "ui/class_tab.h"

#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class DrawAnimationDialog;
class ParticipantDialog;

// "Zufallsauswahl": draws one pupil at a time from a saved class, optionally
// from chosen participants only, by gender, with or without repetition.
class TabRandom : public ClassTab
{
    Q_OBJECT
public:
    // Reads the saved classes itself.
    explicit TabRandom(QWidget *parent = nullptr);
    // Takes the classes read once at start.
    explicit TabRandom(const QList<ClassRecord> &saved_classes, QWidget *parent = nullptr);

    // Draw state; all of it is reset on every class change.
    std::optional<StudentList> allowed_students; // absent: the whole class; never empty
    StudentList remaining_students;              // the current cycle without repetition
    int draw_count = 0;

    // The last draw, while it can still be taken back (one level): the
    // pupil, and where it left remaining_students (-1: it did not).
    struct LastDraw
    {
        Student student;
        qsizetype cycle_index = -1;
    };
    std::optional<LastDraw> last_draw;

    QComboBox *gender_filter = nullptr;
    QCheckBox *checkbox_no_repeat = nullptr;
    QLabel *last_label = nullptr;
    QLabel *counter_label = nullptr;
    QListWidget *history_list = nullptr;
    QPushButton *btn_participants = nullptr;
    QPushButton *btn_draw = nullptr;
    QPushButton *btn_clear = nullptr;
    QPushButton *btn_take_back = nullptr;
    QPushButton *btn_export_text = nullptr;
    QPushButton *btn_export_pdf = nullptr;

    // How the modal dialogs are run; tests replace these so that no nested
    // event loop (and no 2.7 s animation) is needed. The participant runner
    // returns the dialog result; the tab reads the animation's result_action.
    std::function<int(ParticipantDialog &)> participant_dialog_runner;
    std::function<void(DrawAnimationDialog &)> animation_runner;

public slots:
    void open_participant_dialog();
    // Draws once, and again for as long as the animation asks for "next".
    void draw_student();
    void clear_history();
    // "Letzte Ziehung zurücknehmen": the last entry leaves the history, the
    // pupil goes back into the running cycle and the counter goes down.
    void take_back_last_draw();
    void export_history_text();
    void export_history_pdf();

protected:
    void reset_tool_state() override;
    // "6 ausgewählt" while only chosen participants take part.
    QStringList info_label_notes() const override;

private:
    // One draw; true when the teacher asked for the next pupil at once.
    bool _draw_once();
    // "stop" when the animation could not be shown.
    QString _run_animation(const QStringList &candidates, const QString &chosen);
    void _update_counter_label();
    void _update_take_back_button();
    void _clear_draw_display();
    // "Abwesend: …" for the exports: everybody left out of any draw in the
    // history because absent, in class order; empty when nobody was.
    QString _absent_text() const;
    bool _matches_gender_filter(const Student &student) const;
    QString _student_display(const Student &student) const;
    QString _build_history_text() const;
    QStringList _history_entries() const;

    // Per history entry, who was absent at that draw.
    QList<StudentList> history_absent_;
};
