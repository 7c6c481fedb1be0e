#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <utility>

// The offscreen platform with the given screens (name, place and size),
// e.g. a laptop and a projector beside it. Call in main() before the
// application object exists; the configuration file lives until the
// process ends.
void use_offscreen_screens(const QList<std::pair<QString, QRect>> &screens);

// The laptop screen and the projector to its right, as the presentation
// tests use them.
inline const QRect LAPTOP_SCREEN(0, 0, 1280, 800);
inline const QRect PROJECTOR_SCREEN(1280, 0, 1920, 1080);
