#include "ui/widgets.h"

#include <QLabel>

QLabel *make_title_label(const QString &text, QWidget *parent)
{
    return make_styled_label(text,
                             QStringLiteral("font-size: 18px; font-weight: bold; padding: 6px 10px; "
                                            "border-radius: 8px; background-color: #ffeb96;"),
                             parent);
}

QLabel *make_styled_label(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}
