#pragma once

#include <QObject>
#include <functional>

// The reveal of a random seating, as a timeline of its own: all desks blink
// white, yellow, white; then the drawn names appear one after another; at
// the end all desks glow briefly. The editor and a presentation on the
// projector follow its signals, so both show the same step at the same
// moment; the timing lives here alone.
//
// Times from start(): blink stage 1 at once, 2 at 120 ms, 3 at 240 ms; at
// 360 ms stage 0, the earlier names go and the first name shows; a further
// name every 80 ms; 80 ms after the last one the glow comes on, and goes off
// 320 ms later. Five names: 360, 440, 520, 600, 680 ms, glow 760 to 1080 ms.
class SeatingReveal : public QObject
{
    Q_OBJECT
public:
    // Runs `step` after `delay_ms`; tests put a clock of their own here.
    using Schedule = std::function<void(int delay_ms, std::function<void()> step)>;

    SeatingReveal(int step_count, Schedule schedule, QObject *parent = nullptr);

    static constexpr int BLINK_STEP_MS = 120;  // stages 1, 2, 3 at 0, 120, 240
    static constexpr int NAMES_START_MS = 360; // names from here ...
    static constexpr int NAME_STEP_MS = 80;    // ... one every 80 ms
    static constexpr int GLOW_MS = 320;

    int step_count() const { return step_count_; }
    // The next name to show: -1 while the desks blink, step_count() once all show.
    int next_step() const { return next_step_; }
    int blink_stage() const { return blink_stage_; }
    bool glowing() const { return glow_; }
    // From start() until every name shows (the glow may still follow).
    bool is_running() const { return started_ && !stopped_ && !names_done_; }

    void start();
    // Ends the timeline where it is: nothing further is emitted.
    void stop();

signals:
    void blink_stage_changed(int stage);
    // At the end of the blink: the names of an earlier seating go.
    void names_started();
    // Step `index` of the draw shows its name now.
    void step_due(int index);
    void glow_changed(bool on);
    // Every name shows; emitted after the glow came on.
    void names_done();

private:
    void _later(int delay_ms, std::function<void()> step);
    void _next_name();
    void _set_blink(int stage);

    int step_count_ = 0;
    Schedule schedule_;
    int next_step_ = -1;
    int blink_stage_ = 0;
    bool glow_ = false;
    bool started_ = false;
    bool stopped_ = false;
    bool names_done_ = false;
};
