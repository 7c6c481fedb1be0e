#pragma once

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
    // "Beispielklasse laden": shown beside the hint while no class is saved
    // and the sample list is there; made the first time it is needed.
    QPushButton *sample_button = nullptr;

    // Takes the classes from records read once for every tab (the main window
    // reads them at start): resets the tab, lists the classes in the store's
    // order and selects the first one. The tab keeps its own copy.
    void load_classes_from(const QList<ClassRecord> &records);

    // Keeps the chosen class and the tab's results when that class is
    // unchanged in `records`; otherwise load_classes_from(records).
    void refresh_classes(const QList<ClassRecord> &records) override;

signals:
    // "Beispielklasse laden" was clicked; the main window saves the sample
    // class and hands it to every tab.
    void sample_class_requested();

public slots:
    // Reads every saved class afresh and selects the first one.
    void load_classes();
    void on_class_changed(int index);

protected:
    // Called on every load and every class change, after current_class is set.
    virtual void reset_tool_state() {}
    // Called by load_classes and load_classes_from after the classes are
    // read, before the first class is selected.
    virtual void after_classes_loaded() {}

private:
    // The end of every load, once `classes` and the chooser are filled.
    void _select_first_class();
    void _show_sample_button(bool show);

    QHBoxLayout *class_row_ = nullptr;
};
