#pragma once

#include <QList>

class QScreen;

// The screen a presentation belongs on: `current` while it is still there and
// does not hold the main window; else the first screen that does not hold the
// main window (the projector beside the laptop); else, with a single screen,
// the main window's own. Null only when there is no screen at all.
QScreen *presentation_screen(const QList<QScreen *> &screens, QScreen *main_screen, QScreen *current = nullptr);
