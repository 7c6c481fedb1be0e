#pragma once

#include "presentation/presentation_window.h"

#include <optional>

// The seating for the class: the room with its desks and names, scaled to
// fill the screen, the board at the top as in the editor; no selection, no
// editing. The reveal of "Zufällig zuweisen" plays here as in the editor.
class SeatingPresentation : public PresentationWindow
{
    Q_OBJECT
public:
    explicit SeatingPresentation(QWidget *parent = nullptr);

    // The room as the editor shows it now. `final_desks`: the same desks
    // with the names a running reveal will end with (the names' size holds
    // still while they appear); `blink_stage` and `glow` as the reveal
    // shows the desks.
    void show_room(const QList<Desk> &desks, const QList<Desk> &final_desks, int blink_stage, bool glow);

    const QList<Desk> &desks() const { return desks_; }
    int blink_stage() const { return blink_stage_; }
    bool glow() const { return glow_; }
    const SeatingBoard &board() const;

    inline static const QString NO_DESKS_HINT = QStringLiteral("Noch keine Tische im Raum.");

protected:
    void paint_content(QPainter &painter, const QRectF &content) override;
    void size_changed() override { board_.reset(); }

private:
    QList<Desk> desks_;
    QList<Desk> final_desks_;
    int blink_stage_ = 0;
    bool glow_ = false;
    mutable std::optional<SeatingBoard> board_;
};
