#pragma once

#include "logic/file_manager.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The class row shared by the random-draw, groups and duties tabs:
// "Klasse:", the chooser, "Klassen neu laden" and the info label.
struct ClassRow
{
    QHBoxLayout *layout = nullptr;
    QComboBox *combo = nullptr;
    QPushButton *reload_button = nullptr;
    QLabel *info_label = nullptr;
};

ClassRow make_class_row(QWidget *parent);

// Fills `classes` and `combo` from the saved class files, in the store's
// order; a later class of the same name replaces the pupils of an earlier
// one while the chooser lists both. The combo's signals stay quiet.
// Returns false when there is no saved class at all.
bool fill_classes(ClassMap &classes, QComboBox *combo);

// The saved classes as the class row reads them: the class name (or
// "Unbenannt") to its pupils; a later record of the same name wins.
ClassMap read_saved_class_map();
ClassMap class_map_from(const QList<ClassRecord> &records);

// The names of `classes` in the order the class store delivers their files:
// by file name, which is the class name followed by ".json".
QStringList class_names_in_store_order(const ClassMap &classes);

// "Schüler in dieser Klasse: {count}"
QString class_count_text(int count);
