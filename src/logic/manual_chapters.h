#pragma once

#include <QList>
#include <QString>
#include <functional>

// The teacher's manual as it is written: one German HTML file per chapter in
// manual/kapitel (00_einleitung.html first, without a title of its own; every
// other file opens with its <h2> title) and the pictures of the program in
// manual/bilder. Both the printed manual and the help window read it here.
//
// Besides HTML a chapter may hold:
//   <bild name="hauptfenster">caption</bild>   a picture of manual/bilder with its caption
//   <!-- braucht: werkzeug -->                 the chapter shows a tool a build may lack
//   <!-- wenn: werkzeug --> … <!-- sonst --> … <!-- ende -->   text for with / without the tool

inline constexpr const char *MANUAL_INTRO_FILE = "00_einleitung.html";
inline constexpr const char *MANUAL_INTRO_TITLE = "Einleitung";

struct ManualChapter
{
    QString file;  // file name in the chapter folder
    QString title; // the <h2> title; MANUAL_INTRO_TITLE for the introduction
    QString html;  // pictures and tool passages already expanded
};

using ToolCheck = std::function<bool(const QString &tool)>;
using PictureHtml = std::function<QString(const QString &name, const QString &caption)>;

// The chapter's <h2> title, or empty when it has none.
QString manual_chapter_title(const QString &text);

// The tool a chapter needs ("<!-- braucht: … -->"), or empty.
QString manual_chapter_needs(const QString &text);

// Keeps the "wenn" text of every tool passage whose tool `has_tool` knows,
// the "sonst" text (or nothing) of the others.
QString expand_tool_passages(QString text, const ToolCheck &has_tool);

// Replaces every <bild> with what `picture_html` makes of its name and
// caption (the caption trimmed, as written: it may hold markup).
QString expand_pictures(const QString &text, const PictureHtml &picture_html);

// Reads the chapters of `folder`: the introduction first, the others in the
// order of their file names. A chapter that needs a tool `has_tool` does not
// know is its title and `missing_tool_note` in italics. Empty with a German
// description in *error when the folder holds no readable chapters; a
// chapter file without a title is skipped.
QList<ManualChapter> read_manual_chapters(const QString &folder, const ToolCheck &has_tool,
                                          const PictureHtml &picture_html, const QString &missing_tool_note,
                                          QString *error = nullptr);
