#pragma once

#include "ui/absence_dialog.h"
#include "ui/tab_contract.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Base of the random-draw, groups and duties tabs: the yellow title, the
// class row, and loading and changing the class. A tab adds its own controls
// to main_layout and resets its own results in reset_tool_state().
class ClassTab : public QWidget, public TabContract
{
    Q_OBJECT
public:
    ClassTab(const QString &title, QWidget *parent);

    QVBoxLayout *main_layout = nullptr;
    QLabel *info_label = nullptr;
    // The class row, for a tab that adds a button of its own to it.
    QHBoxLayout *class_row_layout = nullptr;
    // "Beispielklasse laden": shown beside the hint while no class is saved
    // and the sample list is there; made the first time it is needed.
    QPushButton *sample_button = nullptr;
    // "Abwesend …": who is absent today in the current class; after
    // "Klassen neu laden", before the info label.
    QPushButton *btn_absent = nullptr;

    // Runs the absence dialog; tests put in their own.
    AbsenceDialogRunner absence_dialog_runner = run_absence_dialog;

    // Takes the classes from records read once for every tab (the main window
    // reads them at start): resets the tab, lists the classes in the store's
    // order and selects the first one. The tab keeps its own copy.
    void load_classes_from(const QList<ClassRecord> &records);

    // Keeps the chosen class whenever it is still in `records`, and the
    // tab's results too when its pupils are unchanged (otherwise they are
    // reset as on a class change); without it, load_classes_from(records).
    void refresh_classes(const QList<ClassRecord> &records) override;

signals:
    // "Beispielklasse laden" was clicked; the main window saves the sample
    // class and hands it to every tab.
    void sample_class_requested();

public slots:
    // Reads every saved class afresh and selects the first one.
    void load_classes();
    void on_class_changed(int index);
    // "Abwesend …": marks who is absent today in the current class. Every
    // tab showing the class hears of it through the absence store.
    void edit_absent();

protected:
    // Called on every load and every class change, after current_class is set.
    virtual void reset_tool_state() {}
    // Called on every loading of the classes (load_classes,
    // load_classes_from, refresh_classes) once `classes` holds them, before
    // a class is selected or kept.
    virtual void after_classes_loaded() {}
    // Called when the absences of the current class changed (on any tab),
    // after the info label has been updated.
    virtual void absences_changed() {}
    // What the info label adds before the number absent, e.g. "6 ausgewählt".
    virtual QStringList info_label_notes() const { return {}; }

    // Writes the info label: the class's size, the notes and how many are
    // absent today. Without a class it is left as it is.
    void refresh_info_label();
    // The current class's pupils marked absent today, in class order.
    StudentList absent_today() const;
    // The current class's pupils; warns ("Keine Klasse", "Keine Schüler")
    // and gives nothing without a class or without pupils.
    std::optional<StudentList> class_pupils_or_warn();

private:
    // The end of every load, once `classes` and the chooser are filled.
    void _select_first_class();
    void _show_sample_button(bool show);
};
