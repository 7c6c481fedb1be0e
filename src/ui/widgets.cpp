/*
 * Makes plain-text labels, a drop-down that prepares its list late, and a label that shortens its
 * painted text. Each widget changes one Qt hook, runs its own step there and leaves the rest to
 * the base class.
 */
#include "ui/widgets.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <algorithm>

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
    // A QLabel guesses rich text by default; names from files must never be
    // read as markup (an <img> would open any file, even a pipe).
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

LazyPopupComboBox::LazyPopupComboBox(Prepare prepare, QWidget *parent)
    : QComboBox(parent)
    , prepare_(std::move(prepare))
{}

void LazyPopupComboBox::showPopup()
{
    if (prepare_) {
        // The function is taken out and the member cleared before the call, so a preparation that
        // opens the list again cannot run twice. A moved-from std::function has no defined
        // content, hence the explicit nullptr.
        const Prepare prepare = std::move(prepare_);
        prepare_ = nullptr;
        prepare(this);
    }
    QComboBox::showPopup();
}

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent, int minimum_characters)
    : QLabel(text, parent)
    , minimum_characters_(minimum_characters)
{
    setTextFormat(Qt::PlainText);
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QString start = text().left(minimum_characters_) + QStringLiteral("…");
    const QMargins margins = contentsMargins();
    const int least = fontMetrics().horizontalAdvance(start) + margins.left() + margins.right();
    // A short text keeps its whole width: "Ida" plus "…" is wider than "Ida" alone, so the smaller
    // value wins.
    return QSize(std::min(whole.width(), least), whole.height());
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // Only the frame is drawn here; QLabel's own painting would put the unshortened text
    // underneath.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
