/*
 * Picks the screen by comparing pointers with the given list, so a `current` or `main_screen` no
 * longer listed is never returned.
 */
#include "presentation/screen_placement.h"

QScreen *presentation_screen(const QList<QScreen *> &screens, QScreen *main_screen, QScreen *current)
{
    if (current && current != main_screen && screens.contains(current))
        return current;
    for (QScreen *screen : screens) {
        if (screen != main_screen)
            return screen;
    }
    if (main_screen && screens.contains(main_screen))
        return main_screen;
    return screens.isEmpty() ? nullptr : screens.first();
}
