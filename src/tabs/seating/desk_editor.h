#pragma once

#include <QString>
#include <functional>

class DeskItem;

// What a desk asks of the editor it stands in: the dialogs behind its
// context menu, changes the teacher can undo, and a word when its names
// change. The seating editor is one; a desk without an editor does the
// changes itself and opens no dialogs.
class DeskEditor
{
public:
    virtual ~DeskEditor() = default;

    // The fixed-seat question for each seat of the desk.
    virtual void edit_fixed_seats_for_desk(DeskItem *desk) = 0;
    // "Plätze dauerhaft frei lassen" for the desk.
    virtual void edit_blocked_seats_for_desk(DeskItem *desk) = 0;
    // Runs `change` as one step of the undo history, named `step`.
    virtual void record_change(const QString &step, const std::function<void()> &change) = 0;
    // Removes the desk as one step, once the event at hand (its own menu)
    // has been handled.
    virtual void remove_desk_later(int desk_id) = 0;
    // The names on one desk changed; all names of a room share one size.
    virtual void _labels_changed() = 0;
};
