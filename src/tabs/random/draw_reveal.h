#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// The reveal of one draw, as a timeline of its own: names of the pool flicker
// past, first fast and then slower, then the chosen name stays. The dialog on
// the teacher's screen and the presentation on the projector both follow its
// signals, so both show the same name at the same moment.
//
// Timeline from start(): nothing for the first 80 ms; then 18 random names,
// one every 80 ms; then 6 more, one every 180 ms; one slow step later (about
// 2.7 s after the start) the chosen name.
class DrawReveal : public QObject
{
    Q_OBJECT
public:
    // An empty candidate list flickers the chosen name alone.
    DrawReveal(const QStringList &candidates, const QString &chosen, QObject *parent = nullptr);

    static constexpr int FAST_INTERVAL_MS = 80;
    static constexpr int SLOW_INTERVAL_MS = 180;
    static constexpr int STEPS_FAST = 18;
    static constexpr int STEPS_SLOW = 6;

    const QStringList &candidates() const { return candidates_; }
    const QString &chosen() const { return chosen_; }
    // The name shown now: empty before the first step, the chosen one once revealed.
    const QString &current_name() const { return current_; }
    int step() const { return step_; }
    bool is_revealed() const { return revealed_; }
    bool is_running() const;
    // Drives the steps; the interval tells the rhythm.
    QTimer *timer() const { return timer_; }

    void start();
    // Ends the timeline where it is; nothing further is emitted.
    void stop();
    // One step, as the timer takes it (tests take them directly).
    void tick();

signals:
    // A random name of the pool, during the flicker.
    void flickered(const QString &name);
    // The chosen name, at the end; the timeline has stopped.
    void revealed(const QString &name);

private:
    QStringList candidates_;
    QString chosen_;
    QString current_;
    QTimer *timer_ = nullptr;
    int step_ = 0;
    bool revealed_ = false;
};
