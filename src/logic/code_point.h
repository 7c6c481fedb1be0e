#pragma once

#include <QStringView>

// True when `a` comes before `b` comparing code point by code point (not
// UTF-16 unit by unit, not by locale), without converting either text.
bool code_point_less(QStringView a, QStringView b);
