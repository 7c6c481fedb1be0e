#pragma once

#include "logic/file_manager.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Seating plans and their rules name pupils by the display name they had
// when they were made. After the display mode has changed ("Vorname" instead
// of "Nachname, Vorname") those names must still lead to the same children;
// this module recognises a written name under every display mode and turns
// it into the name shown now. The seating editor and the groups tool (which
// keeps the plan's forbidden pairs apart) both read names through it.

// A pupil's display name as the seating plan shows it.
using StudentFormatter = std::function<QString(const Student &)>;

// Formats the pupils of one class in the display mode the settings hold at
// the moment of each call, so an open editor follows a change of the mode.
// Pupils with one first name are told apart within this class only.
StudentFormatter display_name_formatter(const QString &class_name, const StudentList &students);

class PupilNames
{
public:
    PupilNames() = default;
    // `current` gives the names the plan shows now; every display mode's
    // name of each pupil is recognised as well.
    PupilNames(const QString &class_name, const StudentList &students, const StudentFormatter &current);

    // The current display name of each pupil, in class order.
    const QStringList &current() const { return current_; }

    // The pupil a written name stands for: the one pupil whose current
    // display name it is, else the one pupil who goes by it in any display
    // mode. Nothing when no pupil or several go by it. Blanks around the
    // name do not count.
    std::optional<int> pupil_of(const QString &name) const;

    // The current display name of the pupil `name` stands for; a name that
    // stands for nobody (a child of another class, or several children) is
    // kept as written.
    QString current_name(const QString &name) const;

private:
    QStringList current_;
    QHash<QString, QList<int>> by_current_; // trimmed current name -> pupils
    QHash<QString, QList<int>> by_any_;     // trimmed name in any mode -> pupils, each once
};
