#pragma once

#include "ui/tab_contract.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class SeatingCanvasDialog;

// "Sitzplan": chooses a class and opens the seating-plan editor for it.
class SeatingTab : public QWidget, public TabContract
{
    Q_OBJECT
public:
    // Reads the saved classes itself.
    explicit SeatingTab(QWidget *parent = nullptr);
    // Takes the classes read once at start.
    explicit SeatingTab(const QList<ClassRecord> &saved_classes, QWidget *parent = nullptr);

    // Builds the tab's own class map from records read elsewhere and lists
    // the classes sorted by code point.
    void load_classes_from(const QList<ClassRecord> &records);

    QPushButton *btn_reload = nullptr;
    QPushButton *btn_open_canvas = nullptr;
    QLabel *info_label = nullptr;

    // How the editor is run; tests replace it so that no nested event loop
    // is needed.
    std::function<void(SeatingCanvasDialog &)> canvas_runner;

    // Takes the records by this tab's rule; keeps the selected class when
    // its pupils are unchanged, otherwise selects the first as a reload does.
    void refresh_classes(const QList<ClassRecord> &records) override;

signals:
    // The editor for the chosen class is about to run; it lives until it closes.
    void editor_opened(SeatingCanvasDialog *editor);

public slots:
    // Reads all classes afresh and lists them sorted by code point.
    void _reload_classes();
    // Opens the editor for the chosen class; only this sets current_class.
    void open_canvas();
};

class TabSeating : public SeatingTab
{
    Q_OBJECT
public:
    using SeatingTab::SeatingTab;
};

// The class name of a class record as the seating tab reads it: the first
// non-empty of class_name, klasse, name, class. Nothing when none is usable.
std::optional<QString> seating_record_name(const ordered_json &record);
// The pupils: the first non-empty list of students, schueler, liste, children.
StudentList seating_record_students(const ordered_json &record);
// The same, sharing the pupils the record has already read when they stand under students.
StudentList seating_record_students(const ClassRecord &record);
