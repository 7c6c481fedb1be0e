#pragma once

#include <QList>
#include <algorithm>
#include <functional>

// A clock the test moves by hand: steps scheduled through `schedule()` run
// when `advance_to` passes their time, in time order (ties in the order they
// were scheduled). Reveal timelines and the seating editor take it in place
// of real timers.
class TestClock
{
public:
    std::function<void(int, std::function<void()>)> schedule()
    {
        return [this](int delay_ms, std::function<void()> step) {
            pending_.append({now_ + delay_ms, sequence_++, std::move(step)});
        };
    }

    void advance_to(int time)
    {
        for (;;) {
            auto next = std::min_element(pending_.begin(), pending_.end(), [](const Entry &a, const Entry &b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == pending_.end() || next->due > time)
                break;
            const Entry entry = *next;
            pending_.erase(next);
            now_ = entry.due;
            entry.step();
        }
        now_ = time;
    }

    int now() const { return now_; }
    int pending() const { return int(pending_.size()); }

private:
    struct Entry
    {
        int due;
        int sequence;
        std::function<void()> step;
    };
    QList<Entry> pending_;
    int now_ = 0;
    int sequence_ = 0;
};
