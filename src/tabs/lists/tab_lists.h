#pragma once

#include "logic/file_manager.h"
#include "logic/import_table.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The window content of "Klassenlisten verwalten": import a class list (CSV,
// text, Excel or LibreOffice, one class or a whole school), preview it, save
// it as a class, and load saved classes again.
class TabLists : public QWidget
{
    Q_OBJECT
public:
    explicit TabLists(QWidget *parent = nullptr);

    StudentList students;         // the loaded list
    QList<ClassRecord> classes;   // saved classes, in chooser order
    QLineEdit *class_name_input = nullptr;
    QListWidget *list_widget = nullptr;
    QComboBox *saved_classes_combo = nullptr;
    QLabel *info_label = nullptr; // what the last import read, or which class was loaded

    QString _student_display(const Student &student) const;

public slots:
    // "Liste importieren …"
    void import_csv();
    void save_class_clicked();
    void load_selected_saved_class();
    void reload_saved_classes();
    void update_student_list();

signals:
    // A class file was written; the tool tabs take the new classes when the
    // window closes.
    void class_saved(const QString &class_name);

private:
    // The line under the preview; hidden while empty.
    void _show_info(const QString &text);
    // "Alle Klassen": every class of the file saved in one step.
    void _save_all_classes(const ImportTable &table, const QString &file_name);
};

// The sample list shipped with the program saved as the class
// "Beispielklasse", for a first try without a list of one's own. Asks before
// replacing a class of that name; says why when it fails. True when saved.
bool load_sample_class(QWidget *parent);

// The question before a saved class is replaced, naming how many pupils it
// has now: "Die Klasse '5a' gibt es schon (27 Kinder). Ersetzen?" Nothing when
// no readable class of that name is saved.
std::optional<QString> replace_question(const QString &class_name);
