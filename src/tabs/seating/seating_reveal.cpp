/*
 * Plays the reveal as a chain of delayed steps handed to the supplied schedule function. start()
 * queues the remaining blink stages and the beginning of the names; from there each name queues
 * the next call, and the call after the last name turns on the glow. Delayed steps go through
 * _later(), which checks that the object still exists and has not been stopped.
 */
#include "tabs/seating/seating_reveal.h"

#include <QPointer>

SeatingReveal::SeatingReveal(int step_count, Schedule schedule, QObject *parent)
    : QObject(parent)
    , step_count_(std::max(step_count, 0))
    , schedule_(std::move(schedule))
{}

// The steps capture a plain `this`, which is valid just because the guard is tested before they
// run.
void SeatingReveal::_later(int delay_ms, std::function<void()> step)
{
    // A step still pending when the timeline stopped or went does nothing.
    schedule_(delay_ms, [self = QPointer<SeatingReveal>(this), step = std::move(step)] {
        if (self && !self->stopped_)
            step();
    });
}

void SeatingReveal::_set_blink(int stage)
{
    blink_stage_ = stage;
    emit blink_stage_changed(stage);
}

void SeatingReveal::start()
{
    if (started_)
        return;
    started_ = true;
    _set_blink(1);
    for (const int stage : {2, 3})
        _later(BLINK_STEP_MS * (stage - 1), [this, stage] { _set_blink(stage); });
    _later(NAMES_START_MS, [this] {
        _set_blink(0);
        next_step_ = 0;
        emit names_started();
        _next_name();
    });
}

void SeatingReveal::stop() { stopped_ = true; }

void SeatingReveal::_next_name()
{
    if (next_step_ >= step_count_) {
        names_done_ = true;
        glow_ = true;
        // Off again even while the editor's report waits for an answer.
        _later(GLOW_MS, [this] {
            glow_ = false;
            emit glow_changed(false);
        });
        emit glow_changed(true);
        emit names_done();
        return;
    }
    // Advanced before the signal, so a slot handling step 0 already reads next_step() as 1.
    const int index = next_step_++;
    emit step_due(index);
    _later(NAME_STEP_MS, [this] { _next_name(); });
}
