#include "ui/app_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QStyleOptionViewItem>

namespace {
// The capitals of German, Turkish, French and Scandinavian names that carry
// marks above the letter; the tallest decides.
const QString ACCENTED_CAPITALS = QStringLiteral("ÄÖÜÅÂÉÈÊÎÔÛÇŞİ");
} // namespace

int capital_accent_overshoot(const QFontMetrics &metrics)
{
    const QRect ink = metrics.tightBoundingRect(ACCENTED_CAPITALS);
    return qMax(0, -ink.top() - metrics.ascent());
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_ItemViewItem)
        return result;
    const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    if (!item)
        return result;
    // Measured once per font: a long list asks for every row's size.
    static QHash<QString, int> overshoot_by_font;
    const QString key = item->font.key();
    auto it = overshoot_by_font.constFind(key);
    if (it == overshoot_by_font.constEnd())
        it = overshoot_by_font.insert(key, capital_accent_overshoot(QFontMetrics(item->font)));
    // The text is centred in its row: room above it means as much below,
    // plus a pixel each side so the marks do not touch the row's edge.
    if (*it > 0)
        result.rheight() += 2 * (*it + 1);
    return result;
}

void apply_app_style()
{
    QApplication::setStyle(new AppStyle);
}
