#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;

// Reveals a pupil who has already been drawn: names of the pool flicker past,
// fast and then slower, before the chosen name stays. The tab reads
// result_action afterwards: "next" asks for another draw at once.
class DrawAnimationDialog : public QDialog
{
    Q_OBJECT
public:
    DrawAnimationDialog(QWidget *parent, const QStringList &candidates, const QString &chosen);

    QStringList candidates; // never empty: falls back to the chosen name
    QString chosen;
    QString result_action = QStringLiteral("stop");

    QTimer *timer = nullptr;
    QLabel *name_label = nullptr;
    QPushButton *btn_stop = nullptr;
    QPushButton *btn_next = nullptr;

    // The animation ends with the dialog, however it was closed.
    void done(int result) override;

private slots:
    void _on_tick();
    void _on_stop_clicked();
    void _on_next_clicked();

private:
    // Fixes the dialog's size for the longest name: shrinks the type, and
    // wraps, where a name is wider than the screen allows.
    void _fit_to_names();

    static constexpr int FAST_INTERVAL_MS = 80;
    static constexpr int SLOW_INTERVAL_MS = 180;

    int _step = 0;
    const int _steps_fast = 18;
    const int _steps_slow = 6;

    // Tests drive the animation tick by tick instead of waiting for the timer.
    friend class TestDrawAnimationDialog;
};
