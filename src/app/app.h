#pragma once

#include <QString>
#include <functional>

class QWidget;

// How run_qt_app starts the program. The program itself always starts with
// the defaults; the start-up benchmark runs the very same path against
// prepared data and ends it once the window is on screen.
struct StartOptions
{
    QString base_dir;              // folder holding assets/ and data/; empty: the program's own
    bool check_for_updates = true; // the delayed update check
    bool quit_when_shown = false;  // leave the event loop after the window's first paint
    // Called with the shown main window just before the event loop runs
    // (test programs that drive the real start).
    std::function<void(QWidget &window)> when_running;
};

// Builds the application (splash, main window) and runs the event loop;
// returns its exit code. When another running program holds the data folder,
// says so, asks that program to show its window and returns 0 without
// writing anything.
int run_qt_app(int argc, char **argv, const StartOptions &options = StartOptions());
