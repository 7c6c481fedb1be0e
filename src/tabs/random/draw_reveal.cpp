#include "tabs/random/draw_reveal.h"

#include "logic/random_source.h"

#include <QTimer>

DrawReveal::DrawReveal(const QStringList &candidates, const QString &chosen, QObject *parent)
    : QObject(parent)
    , candidates_(candidates.isEmpty() ? QStringList{chosen} : candidates)
    , chosen_(chosen)
    , timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, &DrawReveal::tick);
}

bool DrawReveal::is_running() const { return timer_->isActive(); }

void DrawReveal::start()
{
    if (revealed_)
        return;
    timer_->start(step_ < STEPS_FAST ? FAST_INTERVAL_MS : SLOW_INTERVAL_MS);
}

void DrawReveal::stop() { timer_->stop(); }

void DrawReveal::tick()
{
    if (revealed_)
        return;
    ++step_;
    // The slow rhythm starts after the last fast name: the running timer
    // restarts, so the next step comes a slow interval later.
    if (step_ == STEPS_FAST && timer_->isActive())
        timer_->start(SLOW_INTERVAL_MS);
    if (step_ <= STEPS_FAST + STEPS_SLOW) {
        current_ = candidates_.at(random_index(int(candidates_.size())));
        emit flickered(current_);
        return;
    }
    timer_->stop();
    revealed_ = true;
    current_ = chosen_;
    emit revealed(current_);
}
