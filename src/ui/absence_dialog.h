#pragma once

#include "logic/file_manager.h"

#include <QDialog>
#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

// "Heute abwesend": the class's pupils as tick boxes, ticked = absent today.
// The same dialog opens from every tool.
class AbsenceDialog : public QDialog
{
    Q_OBJECT
public:
    AbsenceDialog(const QString &class_name, const StudentList &students, const StudentList &absent,
                  const ClassMap &classes, QWidget *parent = nullptr);

    // The ticked pupils, in class order.
    StudentList absent_students() const;

    QListWidget *list = nullptr;
    QPushButton *btn_all_present = nullptr;

public slots:
    void mark_all_present();

private:
    StudentList students_;
};

// Runs the dialog modally; nothing when the teacher cancels.
using AbsenceDialogRunner = std::function<std::optional<StudentList>(
    QWidget *parent, const QString &class_name, const StudentList &students, const StudentList &absent,
    const ClassMap &classes)>;
std::optional<StudentList> run_absence_dialog(QWidget *parent, const QString &class_name,
                                              const StudentList &students, const StudentList &absent,
                                              const ClassMap &classes);

// The whole "Abwesend …" button: asks through `runner` and stores the answer
// for today, warning the teacher when it cannot be written. True when the
// marks changed.
bool edit_absences(QWidget *parent, const QString &class_name, const StudentList &students, const ClassMap &classes,
                   const AbsenceDialogRunner &runner = run_absence_dialog);

// "Abwesend …": the label of every tool's button for it.
inline constexpr const char *ABSENT_BUTTON_TEXT = "Abwesend …";
