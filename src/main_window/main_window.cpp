/*
 * Builds the main window: a title row with five buttons above four tool tabs, and ties them to the
 * settings and the class files. The constructor creates the widgets, hands one reading of the
 * classes to the tabs and then calls restore_state(), which needs the finished tabs. closeEvent()
 * writes the same settings back through save_state(). Changes to the classes, from the lists
 * dialog or the sample class, go through _refresh_tab_classes(), so the tabs take their new
 * records from one reading. _tab_contracts() pairs each tab with its settings key for restoring,
 * saving and refreshing.
 */
#include "main_window/main_window.h"

#include "logic/settings_manager.h"
#include "main_window/help_window.h"
#include "main_window/settings_dialog.h"
#include "main_window/update_prompt.h"
#include "tabs/dienste/tab_dienste.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/lists/tab_lists.h"
#include "tabs/random/tab_random.h"
#include "tabs/seating/tab_seating.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The order matters: the tabs must exist before their signals are connected, and restore_state()
// has to come after both, since it selects a tab and a class in each combo box.
MainWindow::MainWindow(const QString &version_text, const MainWindowOptions &options, QWidget *parent)
    : QWidget(parent), version(version_text), options_(options)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the name or
    // version is not taken for a place marker.
    const QString title = QStringLiteral("%1 – Version %2").arg(QString::fromUtf8(APP_NAME), version);
    setWindowTitle(title);
    resize(900, 650);

    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(10, 10, 10, 10);
    main_layout->setSpacing(8);

    auto *title_row = new QHBoxLayout;
    title_row->setSpacing(8);
    // The title gives way to the buttons on a narrow screen.
    title_label = new ElidingLabel(title, this);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 4px 8px;"));
    title_row->addWidget(title_label);
    title_row->addStretch(1);
    btn_lists = new QPushButton(QStringLiteral("Listen verwalten"), this);
    btn_substitute = new QPushButton(QStringLiteral("Vertretungsmappe …"), this);
    btn_substitute->setToolTip(QStringLiteral("Eine PDF-Datei für die Vertretung: Klassenliste, Sitzplan, "
                                              "Dienste, Gruppen und Hinweise"));
    btn_settings = new QPushButton(QStringLiteral("Einstellungen"), this);
    btn_help = new QPushButton(QStringLiteral("Hilfe"), this);
    btn_about = new QPushButton(QStringLiteral("Über…"), this);
    for (QPushButton *button : {btn_lists, btn_substitute, btn_settings, btn_help, btn_about})
        title_row->addWidget(button);
    connect(btn_lists, &QPushButton::clicked, this, &MainWindow::open_lists_window);
    connect(btn_substitute, &QPushButton::clicked, this, &MainWindow::open_substitute_pack);
    connect(btn_settings, &QPushButton::clicked, this, &MainWindow::open_settings);
    connect(btn_help, &QPushButton::clicked, this, &MainWindow::open_help);
    connect(btn_about, &QPushButton::clicked, this, &MainWindow::show_about);
    main_layout->addLayout(title_row);

    tabs = new QTabWidget(this);
    {
        // One reading of the class files for all four tabs; each keeps its own copy.
        const QList<ClassRecord> saved_classes = load_saved_classes();
        tab_random = new TabRandom(saved_classes);
        tab_groups = new TabGroups(saved_classes);
        tab_seating = new TabSeating(saved_classes);
        tab_dienste = new TabDienste(saved_classes);
    }
    // The empty tabs offer the sample class; once saved, every tab shows it.
    for (ClassTab *tab : std::initializer_list<ClassTab *>{tab_random, tab_groups, tab_dienste}) {
        // load_sample_class() returns false when there is nothing new to show, and then the tabs
        // are left as they are. On success the refresh reaches the seating tab too, because it
        // runs over _tab_contracts() and not over this loop's list.
        connect(tab, &ClassTab::sample_class_requested, this, [this] {
            if (load_sample_class(this))
                _refresh_tab_classes();
        });
    }
    tabs->addTab(tab_random, QStringLiteral("Zufallsauswahl"));
    tabs->addTab(tab_groups, QStringLiteral("Gruppen bilden"));
    tabs->addTab(tab_seating, QStringLiteral("Sitzplan"));
    tabs->addTab(tab_dienste, QStringLiteral("Klassendienste"));
    main_layout->addWidget(tabs);
    // Connected only after the tabs are added: QTabWidget makes the first added tab current and
    // emits currentChanged(0). An earlier connection would store 0 as last_tab_index before
    // restore_state() has read the tab of the last run.
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::_on_tab_changed);

    restore_state();

    // The check starts 1.5 s after construction, once the event loop is running, so it does not
    // hold up the window. With this as the timer's receiver, nothing is called if the window is
    // destroyed before then.
    if (options_.check_for_updates)
        QTimer::singleShot(1500, this, &MainWindow::_check_for_updates);
}

// restore_state() and save_state() both take the keys from here, so a class is read back under the
// key it was written with. A new tool tab needs an entry here, or it is neither restored, saved
// nor refreshed.
QList<QPair<TabContract *, const char *>> MainWindow::_tab_contracts() const
{
    return {{tab_random, "last_class_random"},
            {tab_groups, "last_class_groups"},
            {tab_seating, "last_class_seating"},
            {tab_dienste, "last_class_dienste"}};
}

// Each stored value is checked on its own, and one that no longer fits is skipped, leaving what
// the constructor set up. A class deleted since the last run or a damaged geometry therefore does
// not stop the rest from being restored.
void MainWindow::restore_state()
{
    // A value that cannot be read as a number counts as 0, the first tab. A number outside the
    // range, such as 7 with four tabs, changes nothing.
    const int index = json_as_int(get_setting("last_tab_index", 0)).value_or(0);
    if (index >= 0 && index < tabs->count())
        tabs->setCurrentIndex(index);

    for (const auto &[tab, key] : _tab_contracts()) {
        const QString name = setting_text(key).trimmed();
        // An empty name is what save_state() writes for a tab without a class. The check against
        // classes also keeps an entry that is only a hint in the combo box from being chosen as a
        // class.
        if (name.isEmpty() || !tab->class_combo || !tab->classes.contains(name))
            continue;
        // findText() gives -1 when the combo box has no such entry. Setting that index would clear
        // the selection, hence the check below.
        const int entry = tab->class_combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0)
            tab->class_combo->setCurrentIndex(entry);
    }

    const ordered_json geometry = get_setting("window_geometry");
    if (geometry.is_object()) {
        // A missing member takes its fallback, while one that is present but unreadable gives no
        // value and the whole rectangle is dropped. So {"x": 100, "y": 50} opens at 100, 50 with
        // 900 × 650, but text in "w" leaves the constructor's size in place.
        auto member = [&geometry](const char *key, int fallback) -> std::optional<int> {
            const auto it = geometry.find(key);
            return it == geometry.end() ? std::optional<int>(fallback) : json_as_int(*it);
        };
        const auto x = member("x", 0), y = member("y", 0), w = member("w", 900), h = member("h", 650);
        if (x && y && w && h)
            setGeometry(*x, *y, *w, *h);
        // The rectangle above is the normal one; the window opens maximised
        // over it, so "restore" brings it back.
        const auto maximized = geometry.find("maximized");
        if (maximized != geometry.end() && maximized->is_boolean() && maximized->get<bool>())
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Stores what restore_state() reads, under the same keys. The batch must live until the end of the
// function, since it holds the single settings calls together.
void MainWindow::save_state()
{
    const SettingsBatch batch; // one write for the whole state
    // A maximised window stores the size it returns to when restored.
    const bool maximized = isMaximized();
    // geometry() of a maximised window is the whole screen. Storing that would leave "restore"
    // with no smaller size to return to.
    QRect area = maximized ? normalGeometry() : geometry();
    if (!area.isValid()) // Qt lost the normal rectangle: the current one is better than none
        area = geometry();
    ordered_json rect = ordered_json::object();
    rect["x"] = area.x();
    rect["y"] = area.y();
    rect["w"] = area.width();
    rect["h"] = area.height();
    rect["maximized"] = maximized;
    set_setting("window_geometry", rect);
    set_setting("last_tab_index", tabs->currentIndex());
    // A tab without a current class stores an empty string, which replaces the class of an earlier
    // run; restore_state() skips it.
    for (const auto &[tab, key] : _tab_contracts())
        set_setting(key, to_std(tab->current_class.value_or(QString())));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    save_state();
    // The help window is a window of its own; left open it would keep the
    // program running after its main window is gone.
    if (help_window)
        help_window->close();
    event->accept();
}

// Stores the tab at each switch, not only on closing. It also runs when restore_state() selects a
// tab other than the first, and then writes back the value just read.
void MainWindow::_on_tab_changed(int index) { set_setting("last_tab_index", index); }

void MainWindow::_check_for_updates()
{
    UpdateCheckOptions check_options;
    check_options.extra_ca_certificates = options_.extra_ca_certificates;
    // The returned check is not kept: it is a child of this window and deletes itself when it has
    // ended.
    check_for_update(this, version, options_.update_url, QString::fromUtf8(APP_NAME), check_options);
}

// The dialog lives on the stack and exec() blocks until it is closed, so the lambda may hold a
// reference to the local flag. However many classes are saved meanwhile, the tabs are refreshed
// once, afterwards.
void MainWindow::open_lists_window()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Klassenlisten verwalten"));
    dialog.resize(700, 600);
    auto *layout = new QVBoxLayout(&dialog);
    auto *lists = new TabLists(&dialog);
    layout->addWidget(lists);
    bool saved = false;
    connect(lists, &TabLists::class_saved, &dialog, [&saved] { saved = true; });
    dialog.exec();
    // New or changed classes reach every tab; a tab whose class is unchanged
    // keeps its work.
    if (saved)
        _refresh_tab_classes();
}

void MainWindow::open_substitute_pack()
{
    // The pages are held as QWidget, so the cast has to look across to the TabContract side of the
    // object. It gives null for a page that is no TabContract, and the random tab stands in.
    auto *tab = dynamic_cast<TabContract *>(tabs->currentWidget());
    if (!tab)
        tab = tab_random;
    SubstituteSources sources;
    sources.classes = tab->classes;
    if (tab->class_combo) {
        // Only classes: an empty seating tab lists a hint instead.
        for (int i = 0; i < tab->class_combo->count(); ++i) {
            if (sources.classes.contains(tab->class_combo->itemText(i)))
                sources.class_names << tab->class_combo->itemText(i);
        }
        // The seating tab chooses without making the class its current one.
        sources.current_class = tab->class_combo->currentText();
    }
    // The combo box text may be a hint or empty. The tab's current class is used instead, and
    // without one the name stays empty.
    if (!sources.classes.contains(sources.current_class))
        sources.current_class = tab->current_class.value_or(QString());
    if (sources.class_names.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"),
                         QStringLiteral("Es ist noch keine Klasse gespeichert.\n"
                                        "Bitte zuerst unter 'Listen verwalten' eine Klasse anlegen."));
        return;
    }
    // The dialog gets a function and not a list, so it can ask for the groups of whichever class
    // is chosen there. Only the tab's pointer is captured; the function must not be called after
    // the tab is gone.
    sources.groups = [groups = tab_groups](const QString &class_name) { return groups->built_groups(class_name); };
    substitute_dialog_runner(this, sources);
}

void MainWindow::_refresh_tab_classes()
{
    // One reading of the class files for all four tabs, as at start.
    const QList<ClassRecord> records = load_saved_classes();
    for (const auto &entry : _tab_contracts())
        entry.first->refresh_classes(records);
}

void MainWindow::open_settings()
{
    // An accepted dialog does not mean a successful save, because SettingsDialog accepts in both
    // cases. Hence the second check on saved before the success message.
    SettingsDialog dialog(this);
    // A failed save was reported by the dialog; its values apply all the same.
    if (dialog.exec() == QDialog::Accepted && dialog.saved) {
        dialogs::information(this, QStringLiteral("Einstellungen gespeichert"),
                             QStringLiteral("Die Einstellungen wurden gespeichert.\n"
                                            "Sie wirken sich auf alle Namensanzeigen und PDF-Exporte aus."));
    }
}

// Later calls reuse the same window, so its state is kept between openings. show() alone would
// leave an already open window behind the others; raise() and activateWindow() bring it to the
// front and give it the focus.
void MainWindow::open_help()
{
    if (!help_window)
        help_window = new HelpWindow(this);
    help_window->show();
    help_window->raise();
    help_window->activateWindow();
}

void MainWindow::show_about()
{
    const QString name = QString::fromUtf8(APP_NAME);
    const QString website = QString::fromUtf8(WEBSITE_URL);
    const QString email = QString::fromUtf8(FEEDBACK_EMAIL);
    // The list holds the addresses of the two links in the text. The mail address is shown plain
    // there but needs the mailto: scheme here to open a mail program.
    dialogs::information_with_links(this, QStringLiteral("Über %1").arg(name),
                                    QStringLiteral("%1\nVersion %2\n\n"
                                                   "Zufallsauswahl, Gruppen, Sitzpläne und Klassendienste für den "
                                                   "Unterricht.\n\n"
                                                   "Webseite: %3\n"
                                                   "Rückmeldungen und Fragen: %4")
                                        .arg(name, version, website, email),
                                    {QUrl(website), QUrl(QStringLiteral("mailto:") + email)});
}
