#include "tabs/random/draw_animation_dialog.h"

#include "tabs/random/draw_reveal.h"
#include "ui/widgets.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int NAME_FONT_PX = 28;
// Smallest type a long name shrinks to before it wraps instead.
constexpr int MIN_NAME_FONT_PX = 18;
constexpr int NAME_MARGIN_TOP = 6;
// Dialog margins, card margins and card border on both sides of the name.
constexpr int NAME_SURROUND = 2 * 30 + 2 * 24 + 2 * 1;

QString name_style(int font_px)
{
    return QStringLiteral("font-size: %1px; font-weight: 700; color: #0056D2; margin-top: %2px;")
        .arg(font_px)
        .arg(NAME_MARGIN_TOP);
}

int widest(const QFont &font, const QStringList &names)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &name : names)
        width = std::max(width, metrics.horizontalAdvance(name));
    return width;
}
} // namespace

DrawAnimationDialog::DrawAnimationDialog(QWidget *parent, const QStringList &candidates_in, const QString &chosen_in)
    : QDialog(parent)
    , candidates(candidates_in.isEmpty() ? QStringList{chosen_in} : candidates_in)
    , chosen(chosen_in)
{
    setWindowTitle(QStringLiteral("Zufallsauswahl"));
    // Modal to the main window only: a presentation window of its own on the
    // projector still takes its keys ("Noch ein Kind", closing) meanwhile.
    setWindowModality(Qt::WindowModal);
    resize(480, 260); // grown in _fit_to_names when a name needs more room

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->setSpacing(16);

    // The white card look belongs to the card alone: a rule for every
    // QWidget would frame each label inside it too.
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(
        QStringLiteral("QWidget#card { background-color: #ffffff; border-radius: 12px; border: 1px solid #E5E7EB; }"));
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(24, 24, 24, 24);
    card_layout->setSpacing(12);

    auto *heading = make_styled_label(QStringLiteral("Und gezogen wird …"),
                                      QStringLiteral("font-size: 16px; font-weight: 600; color: #374151;"), card);
    heading->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(heading);

    name_label = make_styled_label(QString(), name_style(NAME_FONT_PX), card);
    name_label->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(name_label);

    auto *sparkles =
        make_styled_label(QStringLiteral("✨ ✨ ✨"), QStringLiteral("font-size: 22px; margin-top: 4px;"), card);
    sparkles->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(sparkles);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    btn_stop = new QPushButton(QStringLiteral("Fertig"), card);
    btn_stop->setStyleSheet(QStringLiteral("padding: 6px 18px; font-weight: 500; background-color: #E5E7EB; "
                                           "color: #111827; border-radius: 6px;"));
    btn_next = new QPushButton(QStringLiteral("Noch ein Kind"), card);
    // Until the reveal the button looks inactive (greyed blue, muted text),
    // so nobody clicks it in vain while the names flicker.
    btn_next->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 18px; font-weight: 500; "
                                           "background-color: #0056D2; color: white; border-radius: 6px; } "
                                           "QPushButton:disabled { background-color: #A9BCDA; color: #EEF2F8; }"));
    btn_next->setEnabled(false);
    buttons->addWidget(btn_stop);
    buttons->addWidget(btn_next);
    card_layout->addLayout(buttons);

    // The card fills the space inside the margins, so it stays centred and
    // does not jump in size while names of different lengths flicker past.
    outer->addWidget(card);
    _fit_to_names();

    connect(btn_stop, &QPushButton::clicked, this, &DrawAnimationDialog::_on_stop_clicked);
    connect(btn_next, &QPushButton::clicked, this, &DrawAnimationDialog::_on_next_clicked);

    reveal = new DrawReveal(candidates, chosen, this);
    connect(reveal, &DrawReveal::flickered, name_label, &QLabel::setText);
    connect(reveal, &DrawReveal::revealed, this, [this](const QString &name) {
        name_label->setText(name);
        btn_next->setEnabled(true);
    });
    reveal->start();
}

void DrawAnimationDialog::_fit_to_names()
{
    QStringList names = candidates;
    names.append(chosen);
    name_label->ensurePolished();
    QFont font = name_label->font();

    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int screen_width = screen ? screen->availableGeometry().width() : 1024;
    const int room = std::max(200, screen_width * 9 / 10 - NAME_SURROUND);

    int width = widest(font, names);
    if (width > room) {
        const int font_px = std::max(MIN_NAME_FONT_PX, NAME_FONT_PX * room / width);
        name_label->setStyleSheet(name_style(font_px));
        font.setPixelSize(font_px);
        width = widest(font, names);
    }
    if (width > room) {
        name_label->setWordWrap(true);
        width = room;
    }
    const QFontMetrics metrics(font);
    int height = 0;
    for (const QString &name : names)
        height = std::max(
            height,
            metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap, name).height());
    name_label->setMinimumSize(width, height + NAME_MARGIN_TOP);
    // One size for the whole animation, never below the usual 480 x 260.
    setFixedSize(sizeHint().expandedTo(QSize(480, 260)));
}

void DrawAnimationDialog::done(int result)
{
    reveal->stop();
    QDialog::done(result);
}

void DrawAnimationDialog::_on_stop_clicked()
{
    result_action = QStringLiteral("stop");
    reject();
}

void DrawAnimationDialog::_on_next_clicked()
{
    if (!btn_next->isEnabled())
        return;
    result_action = QStringLiteral("next");
    accept();
}
