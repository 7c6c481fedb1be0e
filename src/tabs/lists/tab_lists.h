#pragma once

#include "logic/file_manager.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;

// The window content of "Klassenlisten verwalten": import a CSV list, preview
// it, save it as a class, and load saved classes again.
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

    QString _student_display(const Student &student) const;

public slots:
    void import_csv();
    void save_class_clicked();
    void load_selected_saved_class();
    void reload_saved_classes();
    void update_student_list();

signals:
    // A class file was written; the tool tabs take the new classes when the
    // window closes.
    void class_saved(const QString &class_name);
};
