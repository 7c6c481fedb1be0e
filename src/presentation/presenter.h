#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class PresentationWindow;
class QPushButton;
class QWidget;
class TabDienste;
class TabGroups;
class TabRandom;
class SeatingTab;

// Connects the tools' "Vollbild" buttons to their presentations: one
// presentation at a time, opened beside the main window, fed with the tool's
// result and following it live. A second press of the same button closes it;
// a button of another tool replaces it. The main window closes it when it
// closes itself. Space or Enter on a presentation asks its tool for the next
// result: the next pupil, new groups, a new seating (not a new duty run: it
// would move every child on in the rotation).
class Presenter : public QObject
{
    Q_OBJECT
public:
    explicit Presenter(QWidget *main_window);

    void attach(TabRandom *tab);
    void attach(TabGroups *tab);
    void attach(TabDienste *tab);
    // The seating's "Vollbild" is in its editor; the presentation closes with it.
    void attach(SeatingTab *tab);

    // The open presentation, or null.
    PresentationWindow *window() const;
    void close_presentation();

    // Opens the presentation `make` builds, for the tool of `button`; closes
    // it instead when that tool's presentation is open already.
    void toggle(QPushButton *button, const std::function<PresentationWindow *()> &make);

private:
    QWidget *main_window_;
    QPointer<PresentationWindow> window_;
    QPointer<QPushButton> button_;
};

// The heading of a tool's presentation: "{tool} · {class}", or the tool alone.
QString presentation_heading(const QString &tool, const std::optional<QString> &class_name);
