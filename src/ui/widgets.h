#pragma once

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <functional>

class QWidget;

// The yellow title label that opens the tool tabs and the class list window.
QLabel *make_title_label(const QString &text, QWidget *parent = nullptr);

// A label with the given style sheet. It shows its text as plain text, never
// as markup, so it may carry names from files; a caller that wants rich text
// sets it explicitly and escapes every name it puts in.
QLabel *make_styled_label(const QString &text, const QString &style, QWidget *parent = nullptr);

inline constexpr const char *NO_CLASSES_HINT =
    "Keine gespeicherten Klassen gefunden.\nBitte zuerst unter 'Listen verwalten' eine Klasse anlegen.";

// A drop-down whose list is dressed (style sheet, delegate, width) only when
// it first opens. A combo's list is a window of its own with a style of its
// own; building it for every drop-down of a tab would cost more at start
// than the tab itself, and nobody sees it before it opens.
class LazyPopupComboBox : public QComboBox
{
public:
    using Prepare = std::function<void(QComboBox *)>;
    LazyPopupComboBox(Prepare prepare, QWidget *parent = nullptr);

    void showPopup() override;

private:
    Prepare prepare_;
};

// A one-line plain-text label that gives way when its row runs short of
// room: it then shows the start of its text ending in "…" (text() stays
// whole). It never asks for less than its first `minimum_characters`.
class ElidingLabel : public QLabel
{
public:
    explicit ElidingLabel(const QString &text, QWidget *parent = nullptr, int minimum_characters = 12);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int minimum_characters_;
};
