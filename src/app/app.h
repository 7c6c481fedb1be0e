#pragma once

#include <QString>

// How run_qt_app starts the program. The program itself always starts with
// the defaults; the start-up benchmark runs the very same path against
// prepared data and ends it once the window is on screen.
struct StartOptions
{
    QString base_dir;              // folder holding assets/ and data/; empty: the program's own
    bool check_for_updates = true; // the delayed update check
    bool quit_when_shown = false;  // leave the event loop after the window's first paint
};

// Builds the application (splash, main window) and runs the event loop;
// returns its exit code.
int run_qt_app(int argc, char **argv, const StartOptions &options = StartOptions());
