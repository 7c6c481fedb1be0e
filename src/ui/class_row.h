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

// A class chooser sized for a fixed number of characters rather than by
// measuring every class name when it is first shown, which costs a school
// with a thousand classes noticeable time at start. The chooser stretches
// anyway; its popup still fits the longest name.
void make_combo_cheap_to_size(QComboBox *combo);

// The class row's reading of saved class records (every tab but the seating
// tab): the class name (or "Unbenannt") to its pupils; a later record of the
// same name replaces the pupils of an earlier one.
ClassMap class_map_from(const QList<ClassRecord> &records);
// The chooser's entries for the same records: one per record, in the store's
// order, so a name saved twice is listed twice.
QStringList class_names_of(const QList<ClassRecord> &records);

// Fills `classes` and `combo` from the records as the two functions above
// read them. The combo's signals stay quiet.
void fill_classes(const QList<ClassRecord> &records, ClassMap &classes, QComboBox *combo);

// "Schüler in dieser Klasse: {count}", followed by the notes and
// "{absent} abwesend" (when anyone is absent today) in one bracket:
// "Schüler in dieser Klasse: 27 (6 ausgewählt, 2 abwesend)".
QString class_count_text(int count, int absent = 0, const QStringList &notes = {});
