/*
 * Lets the teacher tick absent pupils and hands the result to the absence store. The dialog itself
 * saves nothing: it shows the marks it was given and reports the ticks, relying on row n of the
 * list standing for pupil n. edit_absences() reads the current marks, asks through a replaceable
 * runner, and stores the answer if it differs.
 */
#include "ui/absence_dialog.h"

#include "logic/absence_store.h"
#include "logic/name_formatter.h"
#include "ui/dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AbsenceDialog::AbsenceDialog(const QString &class_name, const StudentList &students, const StudentList &absent,
                             const ClassMap &classes, QWidget *parent)
    : QDialog(parent)
    , students_(students)
{
    setWindowTitle(QStringLiteral("Heute abwesend – %1").arg(class_name));
    setModal(true);
    resize(380, 520);

    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("Wer fehlt heute? Abwesende Kinder werden heute nicht gezogen und "
                                           "bekommen keine Gruppe und keinen Dienst; beim Sitzplan fragt das "
                                           "Programm nach."),
                            this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    const StudentNameFormatter format(class_name, &classes);
    for (const Student &student : students_) {
        auto *item = new QListWidgetItem(format(student), list);
        // Replaces the item's default flags, so a row can be ticked but not selected, edited or
        // dragged out of its place.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(absent.contains(student) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The reset role neither accepts nor rejects, so the dialog stays open after clearing the
    // ticks and Cancel still discards the change.
    btn_all_present = buttons->addButton(QStringLiteral("Alle anwesend"), QDialogButtonBox::ResetRole);
    layout->addWidget(buttons);
    connect(btn_all_present, &QPushButton::clicked, this, &AbsenceDialog::mark_all_present);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AbsenceDialog::mark_all_present()
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Unchecked);
}

// Pupils are found by row number, not by label, so two rows with the same text stay distinct.
// Sorting the list widget would break this link.
StudentList AbsenceDialog::absent_students() const
{
    StudentList result;
    for (int row = 0; row < list->count() && row < students_.size(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            result.append(students_.at(row));
    }
    return result;
}

std::optional<StudentList> run_absence_dialog(QWidget *parent, const QString &class_name,
                                              const StudentList &students, const StudentList &absent,
                                              const ClassMap &classes)
{
    AbsenceDialog dialog(class_name, students, absent, classes, parent);
    // Cancelling gives no value, whereas accepting without ticks gives an empty list, meaning that
    // everybody is present.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.absent_students();
}

bool edit_absences(QWidget *parent, const QString &class_name, const StudentList &students, const ClassMap &classes,
                   const AbsenceDialogRunner &runner)
{
    AbsenceStore &store = AbsenceStore::instance();
    const StudentList before = store.absent(class_name, students);
    const auto chosen = runner(parent, class_name, students, before, classes);
    // Confirming unchanged marks counts as no change: nothing is written and the caller need not
    // update.
    if (!chosen || *chosen == before)
        return false;
    QString error;
    // A failed write leads to a warning but still returns true, because, as the message says, the
    // marks apply until the program ends.
    if (!store.set_absent(class_name, *chosen, &error)) {
        dialogs::warning(parent, QStringLiteral("Fehler beim Speichern"),
                         QStringLiteral("Die Abwesenheit konnte nicht gespeichert werden:\n%1\n\n"
                                        "Sie gilt trotzdem, bis das Programm beendet wird.")
                             .arg(error));
    }
    return true;
}
