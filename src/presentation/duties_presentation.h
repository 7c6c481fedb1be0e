#pragma once

#include "presentation/presentation_window.h"

#include <optional>

// The duty plan for the class: one row per duty, the duty bold on the left,
// its pupils beside it, as large as the rows fit the screen.
class DutiesPresentation : public PresentationWindow
{
    Q_OBJECT
public:
    explicit DutiesPresentation(QWidget *parent = nullptr);

    // The duties that have pupils now; none: the hint.
    void show_duties(const QList<BoardDuty> &duties);
    const QList<BoardDuty> &duties() const { return duties_; }
    const DutyBoard &board() const;

    inline static const QString NO_DUTIES_HINT = QStringLiteral("Noch keine Dienste verteilt.");

protected:
    void paint_content(QPainter &painter, const QRectF &content) override;
    void size_changed() override { board_.reset(); }

private:
    QList<BoardDuty> duties_;
    mutable std::optional<DutyBoard> board_;
};
