/*
 * Hands the command line to run_qt_app with the default options.
 */
#include "app/app.h"

int main(int argc, char **argv) { return run_qt_app(argc, argv); }
