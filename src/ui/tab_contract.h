#pragma once

#include "logic/file_manager.h"

#include <optional>

class QComboBox;

// What the main window needs of every tool tab to remember and restore the
// class chosen on it. Making an entry of class_combo current runs the tab's
// own reaction to a class change.
class TabContract
{
public:
    virtual ~TabContract() = default;

    std::optional<QString> current_class; // absent when no class is chosen
    ClassMap classes;                     // the classes the tab loaded
    QComboBox *class_combo = nullptr;     // the tab's class chooser

    // Takes the class records as they are saved now (read once for all tabs
    // after the class list window saved some); each tab reads them by its own
    // rule into its own copy. While the chosen class still exists the tab
    // keeps it chosen, with all of its state when its pupils are the same in
    // the same order, its results reset as on a class change otherwise.
    // Without that class it behaves exactly as its own reload does.
    virtual void refresh_classes(const QList<ClassRecord> &records) = 0;
};
