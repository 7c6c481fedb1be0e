#pragma once

#include <QProxyStyle>

class QFontMetrics;

// The desktop's own style with one correction: rows of lists and tables are
// as tall as the font's lines, and in common fonts the dots and accents of
// capitals ("Ömer", "Ünal", "Élodie") reach above the line, so the row cut
// them off. Rows get that much room above and below the text.
class AppStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};

// How far the accents of capital letters reach above the font's ascent, in
// pixels; 0 when they stay inside it.
int capital_accent_overshoot(const QFontMetrics &metrics);

// Installs AppStyle for the whole program; call once after the application
// object exists.
void apply_app_style();
