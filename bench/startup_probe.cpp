// bench_startup <base folder>: the program's own start (the function main
// calls) against the classes prepared in <base folder>/data, without the
// update check, leaving the event loop once the main window has painted.
#include "app/app.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: bench_startup <Basisordner>\n");
        return 2;
    }
    StartOptions options;
    options.base_dir = QString::fromLocal8Bit(argv[1]);
    options.check_for_updates = false;
    options.quit_when_shown = true;
    return run_qt_app(argc, argv, options);
}
