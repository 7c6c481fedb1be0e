#pragma once

#include "logic/settings_manager.h"

#include <QIcon>

class QWidget;

// Names the application object and gives it the program icon and the desktop
// id, so the main window and every dialog carry the icon and the desktop
// matches the running window to its menu entry.
void apply_application_identity();

// The program icon in all its sizes, built into the program.
QIcon application_icon();

// An installed program keeps its data in the user's data folder. When that
// folder cannot be created or written (read-only home, full disk), tells the
// teacher once and returns false; nothing is written anywhere else instead.
// A portable program creates data/ only when it first writes.
bool check_data_folder(QWidget *parent, const AppLocations &locations);
