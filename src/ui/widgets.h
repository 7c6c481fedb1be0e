#pragma once

#include <QString>

class QLabel;
class QWidget;

// The yellow title label that opens the tool tabs and the class list window.
QLabel *make_title_label(const QString &text, QWidget *parent = nullptr);

// A label with the given style sheet. It shows its text as plain text, never
// as markup, so it may carry names from files; a caller that wants rich text
// sets it explicitly and escapes every name it puts in.
QLabel *make_styled_label(const QString &text, const QString &style, QWidget *parent = nullptr);

inline constexpr const char *NO_CLASSES_HINT =
    "Keine gespeicherten Klassen gefunden.\nBitte zuerst unter 'Listen verwalten' eine Klasse anlegen.";
