// Makes the teacher's manual and the README pictures from the sources:
// drives the program's own windows offscreen with the sample class, renders
// them into PNGs, and lays the German chapters of kapitel/ out with those
// pictures as a PDF through the program's own PDF page and PDF output.
//
//   tafelmond_manual <source folder>
//
// Writes <source>/manual/bilder/*.png and
// <source>/assets/Anleitung_Zufallsgenerator.pdf. Needs pdftotext and
// pdftoppm (poppler-utils) for the page numbers and the PDF example.
//
// A tool is shown once its tab has the controls its chapter describes; until
// then its chapter says in one line that it follows with the next version.

#include "app/app_setup.h"
#include "logic/absence_store.h"
#include "logic/file_manager.h"
#include "logic/manual_chapters.h"
#include "logic/pdf_layout.h"
#include "logic/random_source.h"
#include "logic/settings_manager.h"
#include "main_window/help_window.h"
#include "logic/stored_seat_rules.h"
#include "main_window/main_window.h"
#include "presentation/presentation_window.h"
#include "presentation/presenter.h"
#include "scripted_dialogs.h"
#include "substitute/substitute_dialog.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/lists/tab_lists.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/participant_dialog.h"
#include "tabs/random/tab_random.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/seat_rules_box.h"
#include "tabs/seating/seating_canvas_dialog.h"
#include "ui/absence_dialog.h"
#include "ui/app_style.h"
#include "version.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Pictures are rendered at twice the screen resolution, so they stay sharp
// in print, and shown at two thirds of their screen size, so the 900 px wide
// main window fills the text width.
constexpr qreal RENDER_SCALE = 2.0;
constexpr qreal PRINT_SCALE = 2.0 / 3.0;
// Wider windows shrink to the width of the text on the page.
constexpr qreal TEXT_WIDTH = 600.0;

const QString MANUAL_TITLE = QStringLiteral("Anleitung");
const QString NOT_YET_BUILT = QStringLiteral("Dieses Werkzeug ist in dieser Programmversion noch nicht fertig; "
                                             "das Kapitel folgt mit der nächsten Version der Anleitung.");

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "tafelmond_manual: %s\n", qPrintable(text));
    std::exit(1);
}

void wait_ms(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QPushButton *required_button(QWidget *root, const QString &text)
{
    QPushButton *found = button(root, text);
    if (!found)
        fail(QStringLiteral("Schaltfläche „%1“ nicht gefunden.").arg(text));
    return found;
}

// Runs `open`, which shows a modal dialog and returns once it is closed.
// While the dialog is up, `inside` gets it; afterwards the dialog is closed
// if `inside` left it open.
void with_modal(const std::function<void()> &open, const std::function<void(QDialog *)> &inside)
{
    QWidget *const before = QApplication::activeModalWidget();
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (seen || !dialog || dialog == before)
            return;
        seen = true;
        poll.stop();
        settle();
        inside(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    open();
    poll.stop();
    if (!seen)
        fail(QStringLiteral("Der erwartete Dialog ist nicht erschienen."));
}

// The rendered pictures, by name.
class Pictures
{
public:
    explicit Pictures(const QString &folder)
        : folder_(folder)
    {
        QDir().mkpath(folder);
    }

    void take(const QString &name, QWidget *widget)
    {
        widget->ensurePolished();
        settle();
        QImage image(widget->size() * RENDER_SCALE, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(RENDER_SCALE);
        image.fill(widget->palette().window().color());
        widget->render(&image);
        // Without a window frame offscreen, a thin line keeps the window apart
        // from the page.
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1.0));
        painter.drawRect(QRectF(0.5, 0.5, widget->width() - 1.0, widget->height() - 1.0));
        painter.end();
        save(name, image);
    }

    void save(const QString &name, const QImage &image)
    {
        const QString path = file(name);
        if (!image.save(path, "PNG"))
            fail(QStringLiteral("%1 kann nicht geschrieben werden.").arg(path));
        sizes_[name] = image.deviceIndependentSize().toSize();
        std::printf("Bild: %s\n", qPrintable(path));
    }

    bool has(const QString &name) const { return sizes_.contains(name); }
    QString file(const QString &name) const { return folder_ + u'/' + name + QStringLiteral(".png"); }
    QSize size(const QString &name) const { return sizes_.value(name); }

private:
    QString folder_;
    QMap<QString, QSize> sizes_;
};

// A presentation as the class sees it: opened with `vollbild`, rendered at a
// projector's 1280 × 800, framed so the white picture stands apart from the
// page, and closed again.
void take_presentation(Pictures &pictures, const QString &name, MainWindow &window, QPushButton *vollbild)
{
    vollbild->click();
    settle();
    PresentationWindow *shown = window.presenter->window();
    if (!shown)
        fail(QStringLiteral("„Vollbild“ zeigt nichts an."));
    shown->resize(1280, 800);
    settle();
    QImage image(shown->size(), QImage::Format_RGB32);
    shown->render(&image);
    QPainter painter(&image);
    painter.setPen(QColor(0x9e, 0x9e, 0x9e));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.end();
    pictures.save(name, image);
    shown->close();
    settle();
}

QWidget *tab_by_caption(MainWindow &window, const QString &caption)
{
    for (int i = 0; i < window.tabs->count(); ++i) {
        if (window.tabs->tabText(i) == caption)
            return window.tabs->widget(i);
    }
    fail(QStringLiteral("Reiter „%1“ nicht gefunden.").arg(caption));
}

void show_tab(MainWindow &window, const QString &caption)
{
    window.tabs->setCurrentWidget(tab_by_caption(window, caption));
    settle();
}

// Every tab reloads its classes the way a teacher would.
void reload_all_tabs(MainWindow &window)
{
    for (int i = 0; i < window.tabs->count(); ++i) {
        QWidget *tab = window.tabs->widget(i);
        for (const QString &caption : {QStringLiteral("Klassen neu laden"), QStringLiteral("Aktualisieren")}) {
            if (QPushButton *reload = button(tab, caption))
                reload->click();
        }
    }
    settle();
}

// The upper half of the first page, where a short result stands; with
// `whole`, the whole page (the landscape seating plan).
QImage render_pdf_page(const QString &pdf, const QString &scratch, bool whole = false)
{
    const QString prefix = scratch + QStringLiteral("/seite");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                                QStringLiteral("-singlefile"), pdf, prefix});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        fail(QStringLiteral("pdftoppm ist nicht verfügbar oder schlug fehl (Paket poppler-utils)."));
    QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull())
        fail(QStringLiteral("pdftoppm lieferte kein Bild."));
    page = page.copy(0, 0, page.width(), whole ? page.height() : page.height() / 2)
               .convertToFormat(QImage::Format_RGB32);
    // A frame marks the edge of the white page.
    QPainter painter(&page);
    painter.setPen(QColor(0x9e, 0x9e, 0x9e));
    painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return page;
}

// Which tools the program on this build offers, found by the controls their
// chapters describe.
struct Tools
{
    bool duties = false;
    bool seating = false;        // the seating editor
    bool seating_assign = false; // its random seating
    bool seating_files = false;  // plan files
    bool seating_pdf = false;    // the plan as PDF
};

bool action_enabled(QWidget *root, const QString &text)
{
    for (const QAction *action : root->findChildren<QAction *>()) {
        if (action->text() == text)
            return action->isEnabled();
    }
    return false;
}

Tools find_tools(MainWindow &window)
{
    Tools tools;
    tools.duties = button(tab_by_caption(window, QStringLiteral("Klassendienste")),
                          QStringLiteral("Dienste zufällig zuweisen")) != nullptr;
    tools.seating = button(tab_by_caption(window, QStringLiteral("Sitzplan")),
                           QStringLiteral("Sitzplan-Editor öffnen…")) != nullptr;
    return tools;
}

// Drives the program through a first use with the sample class and renders
// what the chapters show.
void take_pictures(Pictures &pictures, const QString &sample_csv, const QString &scratch, Tools &tools)
{
    ScriptedDialogs answers;
    reseed_random(20261215);

    MainWindowOptions options;
    options.check_for_updates = false;
    MainWindow window(QString::fromUtf8(APP_VERSION), options);
    window.resize(900, 650);
    window.show();
    settle();
    tools = find_tools(window);

    // First start: no class yet; the tabs offer the sample class.
    pictures.take(QStringLiteral("start_leer"), &window);

    // The sample class through the class list window, as a teacher does it.
    with_modal([&] { window.btn_lists->click(); },
               [&](QDialog *dialog) {
                   auto *lists = dialog->findChild<TabLists *>();
                   if (!lists)
                       fail(QStringLiteral("Fenster „Klassenlisten verwalten“ ohne Inhalt."));
                   lists->class_name_input->setText(QStringLiteral("4b"));
                   answers.queue_open_file(sample_csv);
                   required_button(lists, QStringLiteral("Liste importieren …"))->click();
                   settle();
                   pictures.take(QStringLiteral("listen_verwalten"), dialog);
                   required_button(lists, QStringLiteral("Klasse speichern"))->click();
               });
    reload_all_tabs(window);

    // Random draw: the reveal, then a few more draws for the history.
    show_tab(window, QStringLiteral("Zufallsauswahl"));
    TabRandom *random = window.tab_random;
    random->checkbox_no_repeat->setChecked(true);
    // Two children are ill today: marked once here, every tool leaves them
    // out, and the pictures of all tabs show it.
    with_modal([&] { random->btn_absent->click(); },
               [&](QDialog *dialog) {
                   auto *absence = qobject_cast<AbsenceDialog *>(dialog);
                   if (!absence)
                       fail(QStringLiteral("Dialog „Heute abwesend“ nicht gefunden."));
                   for (int row = 0; row < absence->list->count(); ++row) {
                       QListWidgetItem *item = absence->list->item(row);
                       if (item->text() == u"Emir" || item->text() == u"Clara")
                           item->setCheckState(Qt::Checked);
                   }
                   settle();
                   pictures.take(QStringLiteral("abwesend"), dialog);
                   absence->accept();
               });
    with_modal([&] { required_button(random, QStringLiteral("Kind ziehen"))->click(); },
               [&](QDialog *dialog) {
                   wait_ms(3200); // until the chosen name stays
                   pictures.take(QStringLiteral("ziehung"), dialog);
               });
    const auto run_animation = random->animation_runner;
    random->animation_runner = [](DrawAnimationDialog &) {};
    for (int i = 0; i < 4; ++i)
        random->btn_draw->click();
    random->animation_runner = run_animation;
    pictures.take(QStringLiteral("hauptfenster"), &window);
    take_presentation(pictures, QStringLiteral("beamer_ziehung"), window, random->btn_fullscreen);

    // Participants and a saved favourite.
    with_modal([&] { random->btn_participants->click(); },
               [&](QDialog *dialog) {
                   auto *participants = qobject_cast<ParticipantDialog *>(dialog);
                   if (!participants)
                       fail(QStringLiteral("Teilnehmer-Dialog nicht gefunden."));
                   participants->select_none();
                   for (int row = 0; row < participants->list->count(); row += 2)
                       participants->list->item(row)->setCheckState(Qt::Checked);
                   answers.queue_text(QStringLiteral("Lesegruppe"));
                   participants->btn_save_preset->click();
                   // The saved favourite chosen in the list, as when it is applied later.
                   participants->preset_combo->setCurrentIndex(
                       participants->preset_combo->findText(QStringLiteral("Lesegruppe")));
                   settle();
                   pictures.take(QStringLiteral("teilnehmer"), dialog);
               });

    // Settings, with the names the PDF pages print.
    set_setting("teacher_name", "Frau Sommer");
    set_setting("school_name", "Grundschule am Mondsee");
    with_modal([&] { window.btn_settings->click(); },
               [&](QDialog *dialog) { pictures.take(QStringLiteral("einstellungen"), dialog); });

    // Groups by number with names, under a seat rule and mixed, and the PDF
    // of the result. The rule stands in a stored seating plan for the
    // moment; the seating editor below starts from an empty room again.
    const QString plan = stored_plan_path(QStringLiteral("4b"));
    ordered_json rule_plan = ordered_json::object();
    rule_plan["desks"] = ordered_json::array();
    rule_plan["forbidden_pairs"] = ordered_json::array({ordered_json::array({"Ben", "Jonas"})});
    QString plan_error;
    if (!write_json_file(plan, rule_plan, 2, &plan_error))
        fail(plan_error);
    show_tab(window, QStringLiteral("Gruppen bilden"));
    TabGroups *groups = window.tab_groups;
    groups->mode_combo->setCurrentIndex(1);
    groups->group_count_combo->setCurrentText(QStringLiteral("4"));
    groups->group_names_input->setText(QStringLiteral("Füchse, Eulen, Igel, Biber"));
    groups->seat_rules_check->setChecked(true);
    groups->mix_check->setChecked(true);
    groups->btn_build->click();
    window.resize(900, 900);
    pictures.take(QStringLiteral("gruppen"), &window);
    window.resize(900, 650);
    take_presentation(pictures, QStringLiteral("beamer_gruppen"), window, groups->btn_fullscreen);
    const QString groups_pdf = scratch + QStringLiteral("/Gruppen_4b.pdf");
    answers.queue_save_file(groups_pdf);
    groups->btn_export_pdf->click();
    pictures.save(QStringLiteral("pdf_gruppen"), render_pdf_page(groups_pdf, scratch));
    QFile::remove(plan);

    if (tools.seating) {
        QWidget *seating = tab_by_caption(window, QStringLiteral("Sitzplan"));
        show_tab(window, QStringLiteral("Sitzplan"));
        pictures.take(QStringLiteral("sitzplan"), &window);
        with_modal([&] { required_button(seating, QStringLiteral("Sitzplan-Editor öffnen…"))->click(); },
                   [&](QDialog *editor) {
                       for (int i = 0; i < 12; ++i)
                           required_button(editor, QStringLiteral("2er-Tisch"))->click();
                       auto *view = editor->findChild<QGraphicsView *>();
                       if (!view || !view->scene())
                           fail(QStringLiteral("Sitzplan-Editor ohne Zeichenfläche."));
                       // Three rows of four double desks facing the board.
                       int index = 0;
                       for (QGraphicsItem *desk : view->scene()->items(Qt::AscendingOrder)) {
                           if (desk->parentItem())
                               continue;
                           desk->setPos(60 + (index % 4) * 190, 70 + (index / 4) * 130);
                           desk->setSelected(false);
                           ++index;
                       }
                       // One neighbour rule: the first and third name of the list.
                       const auto choosers = editor->findChildren<QComboBox *>();
                       QPushButton *add_rule = button(editor, QStringLiteral("Regel hinzufügen"));
                       if (add_rule && choosers.size() >= 2) {
                           choosers[0]->setCurrentIndex(0);
                           choosers[1]->setCurrentIndex(2);
                           add_rule->click();
                       }
                       // One fixed seat: the left seat of the first desk; a seat
                       // kept free (a broken chair) in the middle row, and a
                       // single desk at the back for the child who loses it.
                       auto *canvas = qobject_cast<SeatingCanvasDialog *>(editor);
                       if (canvas) {
                           const QList<DeskItem *> desks = canvas->desk_items();
                           if (!desks.isEmpty()) {
                               answers.queue_item(QStringLiteral("Zeynep"));
                               answers.queue_item(QStringLiteral("[Kein fester Platz]"));
                               canvas->edit_fixed_seats_for_desk(desks.last());
                           }
                           if (desks.size() >= 6)
                               desks[5]->set_blocked(1, true);
                           canvas->add_single_desk();
                           canvas->desk_items().first()->setPos(60, 400);
                           // The row at the board is made of front desks, and
                           // one child needs a front seat.
                           for (DeskItem *desk : canvas->desk_items()) {
                               if (desk->pos().y() < 100)
                                   desk->set_front(true);
                           }
                           canvas->rules_box->combo_front_child->setCurrentIndex(5);
                           canvas->rules_box->btn_add_front_rule->click();
                       }
                       QPushButton *assign = button(editor, QStringLiteral("Zufällig zuweisen"));
                       tools.seating_assign = assign && assign->isEnabled();
                       tools.seating_files = action_enabled(editor, QStringLiteral("Sitzplan speichern…"));
                       tools.seating_pdf = action_enabled(editor, QStringLiteral("Sitzplan als PDF speichern…"));
                       if (tools.seating_assign) {
                           // Emir and Clara are absent: a plan for today leaves them out.
                           answers.queue_button(QMessageBox::No);
                           assign->click();
                           wait_ms(3500); // blink, names one by one, glow
                       }
                       pictures.take(QStringLiteral("sitzplan_editor"), editor);
                       if (canvas)
                           take_presentation(pictures, QStringLiteral("beamer_sitzplan"), window,
                                             canvas->btn_fullscreen);
                       if (canvas && tools.seating_pdf) {
                           const QString plan_pdf = scratch + QStringLiteral("/Sitzplan_4b.pdf");
                           answers.queue_save_file(plan_pdf);
                           canvas->print_plan();
                           pictures.save(QStringLiteral("pdf_sitzplan"), render_pdf_page(plan_pdf, scratch, true));
                       }
                   });
    }

    if (tools.duties) {
        QWidget *duties = tab_by_caption(window, QStringLiteral("Klassendienste"));
        show_tab(window, QStringLiteral("Klassendienste"));
        required_button(duties, QStringLiteral("Dienste zufällig zuweisen"))->click();
        settle();
        pictures.take(QStringLiteral("klassendienste"), &window);
    }

    // The substitute pack of the sample class, two children absent today.
    {
        const StudentList pupils = window.tab_random->classes.value(QStringLiteral("4b"));
        if (pupils.size() >= 6)
            AbsenceStore::instance().set_absent(QStringLiteral("4b"), {pupils[3], pupils[5]});
        with_modal([&] { window.btn_substitute->click(); },
                   [&](QDialog *dialog) {
                       auto *pack = qobject_cast<SubstituteDialog *>(dialog);
                       if (!pack)
                           fail(QStringLiteral("Dialog „Vertretungsmappe“ nicht gefunden."));
                       pack->notes_edit->setPlainText(
                           QStringLiteral("Mathe: Buch S. 34, Aufgaben 1–5.\nHausaufgabe: Arbeitsheft S. 12.\n"
                                          "Das Material liegt im Schrank links."));
                       settle();
                       pictures.take(QStringLiteral("vertretungsmappe"), dialog);
                       const QString pack_pdf = scratch + QStringLiteral("/Vertretung_4b.pdf");
                       answers.queue_save_file(pack_pdf);
                       pack->btn_save->click();
                       pictures.save(QStringLiteral("pdf_vertretung"), render_pdf_page(pack_pdf, scratch));
                   });
        AbsenceStore::instance().set_absent(QStringLiteral("4b"), {});
    }

    show_tab(window, QStringLiteral("Zufallsauswahl"));
    window.close();
}

// The help window as the teacher sees it after searching for the favourites.
// It reads the chapters and the pictures just made from the program's folder,
// as the program does.
void take_help_picture(Pictures &pictures, const QString &source)
{
    for (const QString &folder : {QStringLiteral("kapitel"), QStringLiteral("bilder")}) {
        const QString from = source + QStringLiteral("/manual/") + folder;
        const QString to = base_dir() + QStringLiteral("/manual/") + folder;
        QDir().mkpath(to);
        for (const QString &file : QDir(from).entryList(QDir::Files))
            QFile::copy(from + u'/' + file, to + u'/' + file);
    }
    HelpWindow help;
    help.show();
    settle();
    help.search_input->setText(QStringLiteral("Favorit"));
    for (int i = 0; i < help.chapters.size(); ++i) {
        if (help.chapters.at(i).title == u"Zufallsauswahl")
            help.show_chapter(i);
    }
    settle();
    pictures.take(QStringLiteral("hilfe"), &help);
    help.close();
}

bool tool_built(const Tools &tools, const QString &name)
{
    if (name == u"klassendienste")
        return tools.duties;
    if (name == u"sitzplan")
        return tools.seating;
    if (name == u"sitzplan_zuweisen")
        return tools.seating_assign;
    if (name == u"sitzplan_dateien")
        return tools.seating_files;
    if (name == u"sitzplan_pdf")
        return tools.seating_pdf;
    fail(QStringLiteral("Unbekanntes Werkzeug „%1“ in einem Kapitel.").arg(name));
}

// The chapter's picture with its caption, scaled for the printed page.
QString printed_picture(const Pictures &pictures, const QString &name, const QString &caption)
{
    if (!pictures.has(name))
        fail(QStringLiteral("Ein Kapitel verlangt das Bild „%1“, das nicht erzeugt wurde.").arg(name));
    const QSizeF size(pictures.size(name));
    const QSize shown = (size * std::min(PRINT_SCALE, TEXT_WIDTH / size.width())).toSize();
    return QStringLiteral("<p align=\"center\"><img src=\"file://%1\" width=\"%2\" height=\"%3\"><br>"
                          "<span style=\"font-size: 9pt; color: #555555;\">%4</span></p>")
        .arg(pictures.file(name).toHtmlEscaped())
        .arg(shown.width())
        .arg(shown.height())
        .arg(caption);
}

QString chapter_styles(QString html)
{
    html.replace(QStringLiteral("<h2>"), QStringLiteral("<h2 style=\"page-break-before: always; font-size: 16pt; "
                                                        "color: #1f2937; margin-top: 0px; margin-bottom: 8px;\">"));
    html.replace(
        QStringLiteral("<h3>"),
        QStringLiteral("<h3 style=\"font-size: 12pt; color: #1f2937; margin-top: 14px; margin-bottom: 4px;\">"));
    return html;
}

QString build_manual_html(const QList<ManualChapter> &chapters, const QMap<QString, int> &pages, const QString &intro,
                          const QDate &date)
{
    QString toc = QStringLiteral("<h3>Inhalt</h3>\n<table>\n");
    for (const ManualChapter &chapter : chapters) {
        const int page = pages.value(chapter.title, 0);
        // Two digits while the pages are unknown, so the contents keep their length.
        toc += QStringLiteral("<tr><td>%1</td><td style=\"text-align: right; width: 40px;\">%2</td></tr>\n")
                   .arg(chapter.title, page > 0 ? QString::number(page) : QStringLiteral("00"));
    }
    toc += QStringLiteral("</table>\n");

    QString body = intro + toc;
    for (const ManualChapter &chapter : chapters)
        body += chapter_styles(chapter.html);
    return build_pdf_html(MANUAL_TITLE,
                          {QStringLiteral("<b>%1</b>, Version %2")
                               .arg(QString::fromUtf8(APP_NAME).toHtmlEscaped(), QString::fromUtf8(APP_VERSION))},
                          body, date);
}

// The page on which each chapter starts: chapters begin on a new page, so a
// chapter's title is the first line of its page.
QMap<QString, int> chapter_pages(const QString &pdf, const QList<ManualChapter> &chapters)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        fail(QStringLiteral("pdftotext ist nicht verfügbar oder schlug fehl (Paket poppler-utils)."));
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    QMap<QString, int> found;
    for (int i = 0; i < pages.size(); ++i) {
        for (const QString &line : pages[i].split(u'\n')) {
            const QString text = line.trimmed();
            if (text.isEmpty())
                continue;
            for (const ManualChapter &chapter : chapters) {
                if (text == chapter.title && !found.contains(chapter.title))
                    found[chapter.title] = i + 1;
            }
            break;
        }
    }
    return found;
}

QDate manual_date()
{
    // A fixed date makes repeated builds give the same text.
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).date() : QDate::currentDate();
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen, on a screen the size of a classroom computer's, so that
    // dialogs which fit themselves to the screen keep their normal size.
    QTemporaryFile screen_config(QDir::tempPath() + QStringLiteral("/tafelmond_manual_XXXXXX.json"));
    if (!screen_config.open())
        fail(QStringLiteral("Kein temporärer Ordner."));
    screen_config.write(R"({"screens": [{"name": "Bildschirm", "x": 0, "y": 0, "width": 1920, "height": 1200,)"
                        R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screen_config.flush();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screen_config.fileName()));
    QApplication app(argc, argv);
    apply_application_identity();
    apply_app_style();
    QTranslator qt_translator;
    if (qt_translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_translator);

    if (argc != 2)
        fail(QStringLiteral("Aufruf: tafelmond_manual <Quellordner>"));
    const QString source = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString sample_csv = source + QStringLiteral("/assets/Beispielklasse.csv");
    if (!QFileInfo::exists(sample_csv))
        fail(sample_csv + QStringLiteral(" fehlt."));

    // The program runs on a fresh, empty data folder with the real assets.
    QTemporaryDir scratch;
    QTemporaryDir base;
    if (!scratch.isValid() || !base.isValid())
        fail(QStringLiteral("Kein temporärer Ordner."));
    QDir().mkpath(base.filePath(QStringLiteral("assets")));
    for (const QString &asset :
         {QStringLiteral("tafelmond_logo.png"), QStringLiteral("splash.png"), QStringLiteral("Beispielklasse.csv")})
        QFile::copy(source + QStringLiteral("/assets/") + asset, base.filePath(QStringLiteral("assets/")) + asset);
    set_base_dir(base.path());
    reset_logo_path_for_tests();

    Pictures pictures(source + QStringLiteral("/manual/bilder"));
    Tools tools;
    take_pictures(pictures, sample_csv, scratch.path(), tools);
    take_help_picture(pictures, source);

    const QString chapter_folder = source + QStringLiteral("/manual/kapitel");
    QString error;
    QList<ManualChapter> chapters = read_manual_chapters(
        chapter_folder, [&tools](const QString &tool) { return tool_built(tools, tool); },
        [&pictures](const QString &name, const QString &caption) { return printed_picture(pictures, name, caption); },
        NOT_YET_BUILT, &error);
    if (chapters.isEmpty())
        fail(error);
    const qsizetype files = QDir(chapter_folder).entryList({QStringLiteral("*.html")}, QDir::Files).size();
    if (chapters.size() != files)
        fail(QStringLiteral("Nicht jedes Kapitel in kapitel/ ist lesbar und hat eine Überschrift <h2>."));
    if (chapters.first().file != QString::fromUtf8(MANUAL_INTRO_FILE))
        fail(QStringLiteral("kapitel/%1 fehlt.").arg(QString::fromUtf8(MANUAL_INTRO_FILE)));
    const QString intro = chapters.takeFirst().html;

    // Lay out with placeholders, read where the chapters begin, lay out again
    // with those page numbers, and check that they still hold.
    const QString pdf = source + QStringLiteral("/assets/Anleitung_Zufallsgenerator.pdf");
    const QDate date = manual_date();
    QMap<QString, int> pages;
    for (int round = 0; round < 3; ++round) {
        if (!export_html_to_pdf(build_manual_html(chapters, pages, intro, date), pdf, &error))
            fail(QStringLiteral("PDF konnte nicht erzeugt werden: ") + error);
        const QMap<QString, int> found = chapter_pages(pdf, chapters);
        if (found.size() != chapters.size())
            fail(QStringLiteral("Nicht jedes Kapitel beginnt auf einer eigenen Seite."));
        if (found == pages) {
            std::printf("Anleitung: %s\n", qPrintable(pdf));
            return 0;
        }
        pages = found;
    }
    fail(QStringLiteral("Die Seitenzahlen des Inhaltsverzeichnisses stehen nicht fest."));
}
