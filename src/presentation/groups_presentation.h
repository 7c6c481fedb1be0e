#pragma once

#include "presentation/presentation_window.h"

#include <optional>

// The groups for the class: every group a card in a grid that fills the
// screen, its name as heading and its members below, all at one size.
class GroupsPresentation : public PresentationWindow
{
    Q_OBJECT
public:
    explicit GroupsPresentation(QWidget *parent = nullptr);

    // The groups as the tab shows them; none: the hint.
    void show_groups(const QList<BoardGroup> &groups);
    const QList<BoardGroup> &groups() const { return groups_; }
    // The cards as laid out for the window's size now.
    const GroupBoard &board() const;

    inline static const QString NO_GROUPS_HINT = QStringLiteral("Noch keine Gruppen gebildet.");

protected:
    void paint_content(QPainter &painter, const QRectF &content) override;
    void size_changed() override { board_.reset(); }

private:
    QList<BoardGroup> groups_;
    mutable std::optional<GroupBoard> board_;
};
