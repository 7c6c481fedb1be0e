#pragma once

// Builds the application (splash, main window) and runs the event loop;
// returns its exit code.
int run_qt_app(int argc, char **argv);
