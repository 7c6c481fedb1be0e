#pragma once

#include "logic/manual_chapters.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

// The manual inside the program: its chapters (manual/kapitel with the
// pictures of manual/bilder under the program's folder, as installed with
// the assets) with a contents list and a search, and the printed manual as
// PDF one click away. A window of its own beside the main window, so the
// teacher can read and work at the same time.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    QList<ManualChapter> chapters;
    QLineEdit *search_input = nullptr;
    QPushButton *btn_find_next = nullptr;
    QLabel *search_status = nullptr;
    QListWidget *contents_list = nullptr;
    QTextBrowser *browser = nullptr;
    QPushButton *btn_open_pdf = nullptr;
    QPushButton *btn_close = nullptr;

    // Index into chapters of the chapter shown; -1 when there is none.
    int current_chapter() const { return current_; }
    // Where the search text stands in the chapter shown, as the browser's
    // text positions, in order.
    QList<int> match_positions() const;

public slots:
    void show_chapter(int index);
    // Keeps the chapters holding `text` (any letter case) in the contents,
    // marks every place in the chapter shown and goes to the first.
    void search(const QString &text);
    // The next place, on into the next chapter that holds the text.
    void find_next();
    // The printed manual in the desktop's PDF viewer, or the web page when
    // there is none.
    void open_pdf();

private:
    void _on_contents_row_changed(int row);
    void _on_link(const QUrl &url);
    void _mark_matches();
    void _go_to_match(int position);
    QString _picture_html(const QString &name, const QString &caption) const;

    QString pictures_folder_;
    QStringList plain_texts_; // each chapter as plain text, for the search
    QString search_text_;
    int current_ = -1;
};
