#pragma once

#include <QDialog>
#include <QStringList>

class DrawReveal;
class QLabel;
class QPushButton;

// Reveals a pupil who has already been drawn: names of the pool flicker past,
// fast and then slower, before the chosen name stays. The timing is the
// DrawReveal's, which a presentation on the projector may follow too. The
// tab reads result_action afterwards: "next" asks for another draw at once.
class DrawAnimationDialog : public QDialog
{
    Q_OBJECT
public:
    DrawAnimationDialog(QWidget *parent, const QStringList &candidates, const QString &chosen);

    QStringList candidates; // never empty: falls back to the chosen name
    QString chosen;
    QString result_action = QStringLiteral("stop");

    // Started with the dialog; it ends with the dialog, however that is closed.
    DrawReveal *reveal = nullptr;
    QLabel *name_label = nullptr;
    QPushButton *btn_stop = nullptr;
    QPushButton *btn_next = nullptr;

    void done(int result) override;

public slots:
    // "Noch ein Kind", once the name is revealed; before that it does nothing.
    void _on_next_clicked();

private slots:
    void _on_stop_clicked();

private:
    // Fixes the dialog's size for the longest name: shrinks the type, and
    // wraps, where a name is wider than the screen allows.
    void _fit_to_names();
};
