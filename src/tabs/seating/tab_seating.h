#pragma once

#include "ui/tab_contract.h"

#include <QWidget>

// "Sitzplan": chooses the class whose seating plan is edited.
class SeatingTab : public QWidget, public TabContract
{
    Q_OBJECT
public:
    explicit SeatingTab(QWidget *parent = nullptr);

    // Keeps the selected class when its pupils are unchanged; otherwise as
    // _reload_classes.
    void refresh_classes(const ClassMap &fresh) override;

public slots:
    // Reloads all classes and lists them sorted by code point.
    void _reload_classes();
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
