#pragma once

#include "ui/tab_contract.h"

#include <QWidget>

class QLabel;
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

    // Takes the classes from records read once for every tab (the main window
    // reads them at start) and selects the first one. The tab keeps its own copy.
    void load_classes_from(const QList<ClassRecord> &records);

public slots:
    // Reads every saved class afresh and selects the first one.
    void load_classes();
    void on_class_changed(int index);

protected:
    // Called on every load and every class change, after current_class is set.
    virtual void reset_tool_state() {}
    // Called after the classes are loaded, before the first class is selected.
    virtual void after_classes_loaded() {}
};
