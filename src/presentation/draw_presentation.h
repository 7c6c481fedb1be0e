#pragma once

#include "presentation/presentation_window.h"

#include <QPointer>

class DrawReveal;

// The random draw for the class: the drawn name centred, as large as it
// fits, the counter small below. A running reveal flickers here in step with
// the dialog on the teacher's screen; Space or Enter asks for the next pupil.
class DrawPresentation : public PresentationWindow
{
    Q_OBJECT
public:
    explicit DrawPresentation(QWidget *parent = nullptr);

    // The draw as the tab shows it: the last drawn name (empty: none yet)
    // and the counter line. Ends following a reveal.
    void show_draw(const QString &name, const QString &counter);
    // Follows `reveal` from where it stands until it reveals its name.
    void follow(DrawReveal *reveal);

    QString shown_name() const { return name_; }
    QString counter() const { return counter_; }
    bool is_flickering() const { return flickering_; }
    // The name as laid out for the window's size now.
    TextBlock name_block() const;
    QRectF name_rect() const;

    inline static const QString NO_DRAW_HINT = QStringLiteral("Noch kein Kind gezogen.");

protected:
    void paint_content(QPainter &painter, const QRectF &content) override;
    void size_changed() override;

private:
    struct Layout
    {
        TextBlock name;
        QRectF name_area;
        QRectF counter_area;
    };
    Layout _layout() const;
    QFont _name_font() const;

    QString name_;
    QString counter_;
    bool flickering_ = false;
    QPointer<DrawReveal> reveal_;
    // While names flicker past they share one size, the size the longest of
    // them fits at, so the type does not jump from name to name.
    QStringList flicker_names_;
    mutable int flicker_pixels_ = 0;
};
