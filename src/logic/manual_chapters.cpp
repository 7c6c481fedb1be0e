/*
 * Turns a folder of HTML files into the chapters of the manual. Each file is read within a size
 * bound, its title and the tool it needs are taken from the raw text, then passages depending on
 * tools are resolved and picture elements replaced. What tools exist and how a picture looks is
 * left to the two callbacks, so the code here works on text alone.
 */
#include "logic/manual_chapters.h"

#include "logic/json_file.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// A chapter is a few kilobytes of text; anything near this is not one.
constexpr qint64 MAX_CHAPTER_BYTES = 1024 * 1024;

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString manual_chapter_title(const QString &text)
{
    // Takes the shortest match, so the first heading counts, even if it spans lines. Markup inside
    // the heading stays in the title.
    static const QRegularExpression title_re(QStringLiteral("<h2>(.*?)</h2>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const auto match = title_re.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString manual_chapter_needs(const QString &text)
{
    static const QRegularExpression needs_re(QStringLiteral("<!--\\s*braucht:\\s*(\\w+)\\s*-->"));
    const auto match = needs_re.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString expand_tool_passages(QString text, const ToolCheck &has_tool)
{
    static const QRegularExpression passage_re(
        QStringLiteral("<!--\\s*wenn:\\s*(\\w+)\\s*-->(.*?)(?:<!--\\s*sonst\\s*-->(.*?))?<!--\\s*ende\\s*-->"),
        QRegularExpression::DotMatchesEverythingOption);
    qsizetype from = 0;
    for (auto m = passage_re.match(text, from); m.hasMatch(); m = passage_re.match(text, from)) {
        // Without an alternative part the third capture is empty, so the passage disappears when
        // the tool is missing.
        const QString kept = has_tool(m.captured(1)) ? m.captured(2) : m.captured(3);
        text.replace(m.capturedStart(), m.capturedLength(), kept);
        from = m.capturedStart(); // a passage inside the kept text comes next

    }
    return text;
}

QString expand_pictures(const QString &text, const PictureHtml &picture_html)
{
    static const QRegularExpression picture_re(QStringLiteral("<bild name=\"(\\w+)\">(.*?)</bild>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    QString out;
    // End of the last picture handled. The text between pictures is copied from there, and since
    // matching runs on the untouched input, what picture_html returns is not searched again.
    qsizetype last = 0;
    auto it = picture_re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += picture_html(m.captured(1), m.captured(2).trimmed());
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QList<ManualChapter> read_manual_chapters(const QString &folder, const ToolCheck &has_tool,
                                          const PictureHtml &picture_html, const QString &missing_tool_note,
                                          QString *error)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files | QDir::Readable, QDir::Name);
    const QString intro_file = QString::fromUtf8(MANUAL_INTRO_FILE);
    // The introduction leads whatever its name sorts as, and only if the folder holds it.
    if (files.removeAll(intro_file) > 0)
        files.prepend(intro_file);

    QList<ManualChapter> chapters;
    for (const QString &file : files) {
        QByteArray bytes;
        // An unreadable or oversized file is left out without a message, so the other chapters
        // still appear.
        if (!read_file_bounded(folder + u'/' + file, MAX_CHAPTER_BYTES, bytes))
            continue;
        const QString text = QString::fromUtf8(bytes);
        ManualChapter chapter{file, QString(), QString()};
        if (file == intro_file) {
            chapter.title = QString::fromUtf8(MANUAL_INTRO_TITLE);
        } else {
            chapter.title = manual_chapter_title(text);
            // A file without a title is not taken as a chapter; the introduction is exempt because
            // its title is fixed.
            if (chapter.title.isEmpty())
                continue;
            const QString needs = manual_chapter_needs(text);
            if (!needs.isEmpty() && !has_tool(needs)) {
                // The chapter stays listed under its title, with the note in place of its text.
                chapter.html =
                    QStringLiteral("<h2>%1</h2>\n<p><i>%2</i></p>\n").arg(chapter.title, missing_tool_note);
                chapters.append(chapter);
                continue;
            }
        }
        // Passages are resolved first, so no picture is made for text that is dropped.
        chapter.html = expand_pictures(expand_tool_passages(text, has_tool), picture_html);
        chapters.append(chapter);
    }
    // Also reached when the folder is missing or all its files were skipped. With at least one
    // chapter, *error is not touched.
    if (chapters.isEmpty())
        set_error(error, QStringLiteral("Im Ordner „%1“ liegen keine Kapitel der Anleitung.")
                             .arg(QDir::toNativeSeparators(folder)));
    return chapters;
}
