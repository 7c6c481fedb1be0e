/*
 * Runs the duty tab of a class: a table of duties with tick, amount and pupils, random assignment
 * of pupils to them, and export of the result as a PDF. The table is the working copy: edits are
 * read back from its cells and stored as the duty list, and an assignment run reads the same rows,
 * hands them to assign_duties and writes the names back into the matching rows. Beside it,
 * rotation_state holds the queues and last runs of the classes, and this tab writes it to disk
 * only while remember_rotation is on. The stored state has to be loaded before the classes,
 * because class loading is followed by a cleanup of that state.
 */
#include "tabs/dienste/tab_dienste.h"

#include "logic/absence_store.h"
#include "logic/name_formatter.h"
#include "logic/pdf_layout.h"
#include "logic/settings_manager.h"
#include "tabs/dienste/dienste_files.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString NO_CLASS_TITLE = QStringLiteral("Keine Klasse");
const QString NO_CLASS_TEXT = QStringLiteral("Bitte zuerst eine Klasse auswählen.");
const QString SAVE_FAILED_TITLE = QStringLiteral("Fehler beim Speichern");
// Ends in a line break because both saving methods append the error text directly to it.
const QString LIST_NOT_SAVED = QStringLiteral("Die Dienste-Liste konnte nicht gespeichert werden.\n\nFehler:\n");
const QString ROTATION_TITLE = QStringLiteral("Rotation merken");

// The name column follows its contents up to this width, so that one very
// long duty name cannot push the other columns out of sight, and is at least
// as wide as a long everyday name, so that a new one fits while typed.
constexpr int MAX_NAME_COLUMN_WIDTH = 320;
// In pixels. It is added once to a measured column, whose width already includes the cell's own
// margins, but twice to the bare text width of ROOMY_NAME.
constexpr int NAME_COLUMN_AIR = 16;
const QString ROOMY_NAME = QStringLiteral("Klassenbuchdienst");

// The stored switch is on for "1", "true", "yes" and "on" in any letter case;
// a whole number or a truth value counts by its text form, anything else as
// the default, on.
bool remember_setting_on()
{
    const ordered_json value = get_setting("dienste_remember_rotation", "1");
    QString text = QStringLiteral("1");
    // The text starts as "1", so a null, a fraction, a list or an object leaves the switch on. The
    // number 1 becomes "1" and true becomes "true", both on, while 2 becomes "2", matches no
    // accepted word and means off. Strings are not trimmed, so " on" with a leading space is off
    // too.
    if (value.is_string())
        text = to_qstring(value.get<std::string>());
    else if (value.is_number_integer() || value.is_boolean())
        text = to_qstring(value.dump());
    text = text.toLower();
    return text == u"1" || text == u"true" || text == u"yes" || text == u"on";
}

// The value is chosen before the caller connects to the box, so building a row does not count as a
// change by the teacher.
QComboBox *make_amount_combo(int amount, QWidget *parent)
{
    auto *combo = new LazyPopupComboBox(
        [](QComboBox *opened) {
            // A styled delegate lets the list entries take the padding and colours.
            opened->setItemDelegate(new QStyledItemDelegate(opened));
            opened->setStyleSheet(QStringLiteral(
                "QComboBox QAbstractItemView { background: #ffffff; color: #1F2937; border: 1px solid #B7CDF7; "
                "min-width: 80px; outline: 0; selection-background-color: #0056D2; selection-color: #ffffff; }"
                // With a background of their own the entries are drawn by the style
                // sheet, which is what honours the padding.
                "QComboBox QAbstractItemView::item { background: #ffffff; padding: 4px 8px; }"
                "QComboBox QAbstractItemView::item:selected { background: #0056D2; color: #ffffff; }"));
        },
        parent);
    combo->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // Amount 1 stands at index 0, so a shown amount of 3 selects index 2. This needs shown_amount
    // to give 1 to 5, as another index would leave the box without a selection. Readers of the
    // table parse the entry's text and not its index, so the entries must stay plain numbers.
    combo->setCurrentIndex(shown_amount(amount) - 1);
    combo->setMinimumWidth(80);
    return combo;
}

// The table's light grid, without a style sheet: a style sheet on the table
// would send every cell widget through its rules, which costs more at start
// than building the whole tab.
class LightGridStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // A style hint is an int, so the colour travels as a packed RGB value that the table view
    // turns back into a colour. Every other hint must go on to the base style, or the table would
    // lose the look of the application.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_Table_GridLineColor)
            return int(qRgb(0xcc, 0xcc, 0xcc));
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// An existing item is reused, so its flags and selection stay; otherwise the table takes ownership
// of the new one. Either way the model reports the change, which is how filling in pupils reaches
// duty_plan_changed.
void set_cell_text(QTableWidget *table, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

// A cell widget is stretched over its whole cell, so the check box sits in a layout that centres
// it instead of standing at the left edge. Readers of the table look for this type with
// qobject_cast and then go through its checkbox member; putting a bare check box into the cell
// would make them take the row as active.
ActiveCell::ActiveCell(bool active, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    checkbox = new QCheckBox(this);
    checkbox->setChecked(active);
    layout->addWidget(checkbox);
}

TabDienste::TabDienste(QWidget *parent)
    : TabDienste(load_saved_classes(), parent)
{}

TabDienste::TabDienste(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : ClassTab(QStringLiteral("Klassendienste"), parent)
{
    // Needed before _build_ui, which sets the check box from it. The duty list likewise has to be
    // there before the table is filled from it.
    remember_rotation = remember_setting_on();
    _load_services_list();
    rotation_state = RotationState();
    _build_ui();
    // Comes before load_classes_from, because after_classes_loaded matches the stored positions
    // with the class lists and reset_tool_state shows the last run from this state. Loaded later,
    // the queues would miss that matching.
    _load_rotation_state_from_file();
    load_classes_from(saved_classes);
}

TabDienste::~TabDienste()
{
    // The table is a child widget and is destroyed only after this destructor's body, when the
    // TabDienste part of the object is already gone. Cutting the connections keeps a late signal
    // of the model from calling into it.
    if (tbl_dienste)
        tbl_dienste->model()->disconnect(this);
}

void TabDienste::showEvent(QShowEvent *event)
{
    ClassTab::showEvent(event);
    // Only a shown table measures its texts in the font it draws them with.
    _fit_columns();
}

void TabDienste::_build_ui()
{
    main_layout->addWidget(make_styled_label(QStringLiteral("Dienste und Zuweisungen"),
                                             QStringLiteral("margin-top: 8px; font-weight: 600;"), this));

    tbl_dienste = new QTableWidget(this);
    tbl_dienste->setColumnCount(4);
    tbl_dienste->setHorizontalHeaderLabels(
        {QStringLiteral("Dienst"), QStringLiteral("Aktiv"), QStringLiteral("Anzahl"), QStringLiteral("Schüler/in")});
    tbl_dienste->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tbl_dienste->setAlternatingRowColors(true);
    tbl_dienste->verticalHeader()->setVisible(false);
    // A proxy style takes ownership of the style it wraps, so it gets a new instance of the same
    // name; wrapping QApplication::style() itself would tie the application's style to this table.
    // QWidget::setStyle takes no ownership, hence the parent set on the next line. Should the
    // factory return null, the proxy falls back to the default style.
    auto *grid_style = new LightGridStyle(QStyleFactory::create(QApplication::style()->name()));
    grid_style->setParent(tbl_dienste);
    tbl_dienste->setStyle(grid_style);
    tbl_dienste->horizontalHeader()->setSectionResizeMode(COL_PUPILS, QHeaderView::Stretch);
    main_layout->addWidget(tbl_dienste, 1);
    // Filled before the connections below are made, so putting in the stored rows neither triggers
    // duty_plan_changed nor writes the list back to its file.
    _init_dienste_tabelle();
    absent_label = make_styled_label(QString(), QStringLiteral("color: #555;"), this);
    absent_label->setWordWrap(true);
    absent_label->hide();
    main_layout->addWidget(absent_label);

    btn_zuweisen = new QPushButton(QStringLiteral("Dienste zufällig zuweisen"), this);
    btn_bereinigen = new QPushButton(QStringLiteral("Dienste bereinigen"), this);
    btn_export_pdf = new QPushButton(QStringLiteral("Dienstplan als PDF speichern"), this);
    btn_add_service = new QPushButton(QStringLiteral("Dienst hinzufügen"), this);
    btn_save_list = new QPushButton(QStringLiteral("Dienste-Liste speichern"), this);
    btn_restore_defaults = new QPushButton(QStringLiteral("Standarddienste wiederherstellen"), this);
    btn_restore_defaults->setToolTip(QStringLiteral("Fügt die ursprünglichen Standarddienste wieder hinzu,\n"
                                                    "falls sie aus der Liste gelöscht wurden."));
    checkbox_rotation = new QCheckBox(QStringLiteral("Rotation merken"), this);
    checkbox_rotation->setToolTip(QStringLiteral("Wenn aktiviert, merkt sich das Programm, welche Kinder bereits\n"
                                                 "einen Dienst hatten, bis alle einmal dran waren."));
    // Two rows, the class's duties above the list's upkeep, so the window
    // still fits a 1024 pixel wide projector.
    const std::initializer_list<std::initializer_list<QWidget *>> rows{
        {btn_zuweisen, btn_bereinigen, btn_export_pdf},
        {btn_add_service, btn_save_list, btn_restore_defaults, checkbox_rotation}};
    btn_fullscreen = make_fullscreen_button(this);
    // The first row is recognised by the address of its first element, since an initializer_list
    // has no comparison of its own. A row put in front of it in the list would therefore get the
    // fullscreen button instead.
    for (const auto &widgets : rows) {
        auto *button_row = new QHBoxLayout;
        button_row->setSpacing(8);
        for (QWidget *widget : widgets)
            button_row->addWidget(widget);
        button_row->addStretch(1);
        // Beside the class's duties, at the right.
        if (widgets.begin() == rows.begin()->begin())
            button_row->addWidget(btn_fullscreen);
        main_layout->addLayout(button_row);
    }

    // Connected to the model and not to the table, so these changes still come through while
    // _add_service and _restore_default_services block the table's signals. Ticks and amounts live
    // in cell widgets, not in the model, and so do not pass this way.
    QAbstractItemModel *model = tbl_dienste->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TabDienste::duty_plan_changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TabDienste::duty_plan_changed);
    connect(model, &QAbstractItemModel::dataChanged, this, &TabDienste::duty_plan_changed);
    connect(model, &QAbstractItemModel::modelReset, this, &TabDienste::duty_plan_changed);
    connect(btn_zuweisen, &QPushButton::clicked, this, &TabDienste::_zuweisen);
    connect(btn_bereinigen, &QPushButton::clicked, this, &TabDienste::_bereinigen);
    connect(btn_export_pdf, &QPushButton::clicked, this, &TabDienste::export_pdf);
    connect(btn_add_service, &QPushButton::clicked, this, &TabDienste::_add_service);
    connect(btn_save_list, &QPushButton::clicked, this, &TabDienste::_save_services_list);
    connect(btn_restore_defaults, &QPushButton::clicked, this, &TabDienste::_restore_default_services);
    // The stored state first, the handler after: building the tab stores nothing.
    checkbox_rotation->setChecked(remember_rotation);
    connect(checkbox_rotation, &QCheckBox::stateChanged, this, &TabDienste::_on_rotation_checkbox_changed);
    // Filled already: only the teacher's edits of a name reach the file.
    connect(tbl_dienste, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Assignment runs and clearing write the pupils' column of the same table; without this
        // check each of those cells would save the duty list again.
        if (item->column() != COL_NAME)
            return;
        _autosave_services_list();
        _fit_columns();
    });
}

void TabDienste::_init_dienste_tabelle()
{
    // Row numbers and positions in dienste_liste agree here, but not for good: once the table has
    // a nameless row, _services_in_table skips it and later entries move up. Code should not index
    // one by the other afterwards.
    tbl_dienste->setRowCount(int(dienste_liste.size()));
    for (int row = 0; row < dienste_liste.size(); ++row) {
        const ServiceEntry &entry = dienste_liste.at(row);
        _create_service_row(row, entry.name, entry.active, entry.amount);
    }
    _fit_columns();
}

void TabDienste::_create_service_row(int row, const QString &name, bool active, int amount)
{
    // The row has to exist already; the table owns the items and widgets from here on. Setting the
    // name makes the table emit itemChanged, so code that adds rows after _build_ui blocks the
    // table's signals around this call.
    tbl_dienste->setItem(row, COL_NAME, new QTableWidgetItem(name));
    // Made inside the table's viewport: moving a widget there later costs a
    // second round of style and font updates.
    auto *active_cell = new ActiveCell(active, tbl_dienste->viewport());
    tbl_dienste->setCellWidget(row, COL_ACTIVE, active_cell);
    QComboBox *amount_combo = make_amount_combo(amount, tbl_dienste->viewport());
    tbl_dienste->setCellWidget(row, COL_AMOUNT, amount_combo);
    set_cell_text(tbl_dienste, row, COL_PUPILS, QString());
    // Set up with their values first, so only the teacher's changes save.
    connect(active_cell->checkbox, &QCheckBox::toggled, this, &TabDienste::_autosave_services_list);
    connect(amount_combo, &QComboBox::currentIndexChanged, this, &TabDienste::_autosave_services_list);
}

void TabDienste::_fit_columns()
{
    // The pupils' column keeps stretching over the rest of the width.
    for (const int col : {COL_NAME, COL_ACTIVE, COL_AMOUNT})
        tbl_dienste->resizeColumnToContents(col);
    // A little air after the longest name, which otherwise touches the grid.
    const int roomy = tbl_dienste->fontMetrics().horizontalAdvance(ROOMY_NAME) + 2 * NAME_COLUMN_AIR;
    // Say ROOMY_NAME measures 120 pixels, so roomy is 120 + 32 = 152. A name column measured at 90
    // becomes 106 and is raised to 152, one at 200 becomes 216, and one at 400 becomes 416 and is
    // cut to 320. The cap is applied last and wins over roomy. Since the column is measured afresh
    // above, the air does not add up over repeated calls.
    tbl_dienste->setColumnWidth(
        COL_NAME, std::min(std::max(tbl_dienste->columnWidth(COL_NAME) + NAME_COLUMN_AIR, roomy), MAX_NAME_COLUMN_WIDTH));
}

void TabDienste::reset_tool_state()
{
    // Clearing comes first because _show_last_run writes only the rows it finds in a stored run
    // and returns early when there is none. In the other order it would wipe what was just shown;
    // without it, old names would stay in the remaining rows.
    _leeren();
    _show_last_run();
    _refresh_absent_label();
}

void TabDienste::absences_changed()
{
    // The assignments shown stay until the next run.
    _refresh_absent_label();
}

// Used for the label under the table and for the PDF, so both name the absent pupils alike. An
// empty text means nobody is absent, and the label is then hidden.
QString TabDienste::_absent_text() const
{
    const StudentList absent = absent_today();
    if (absent.isEmpty())
        return QString();
    const StudentNameFormatter format(current_class, &classes);
    QStringList names;
    for (const Student &student : absent)
        names.append(format(student));
    return absent_line(names);
}

void TabDienste::_refresh_absent_label()
{
    const QString text = _absent_text();
    absent_label->setText(text);
    absent_label->setVisible(!text.isEmpty());
}

void TabDienste::after_classes_loaded()
{
    // Stored queues, rounds and last runs refer to pupils by position, so they have to be brought
    // in line with the lists just loaded before a position is looked up.
    _cleanup_rotation_state();
}

// --- duty list ---------------------------------------------------------------

void TabDienste::_load_services_list()
{
    dienste_liste = load_services_list();
}

QList<ServiceEntry> TabDienste::_services_in_table() const
{
    // Collects the rows that have a name, top to bottom. Nameless rows are left out, so the result
    // can be shorter than the table, and it can be empty, which both callers treat as a reason not
    // to save.
    QList<ServiceEntry> taken;
    for (int row = 0; row < tbl_dienste->rowCount(); ++row) {
        const QTableWidgetItem *name_item = tbl_dienste->item(row, COL_NAME);
        if (!name_item)
            continue;
        ServiceEntry entry;
        entry.name = name_item->text().trimmed();
        if (entry.name.isEmpty())
            continue;
        const auto *holder = qobject_cast<ActiveCell *>(tbl_dienste->cellWidget(row, COL_ACTIVE));
        entry.active = !holder || !holder->checkbox || holder->checkbox->isChecked();
        const auto *combo = qobject_cast<QComboBox *>(tbl_dienste->cellWidget(row, COL_AMOUNT));
        // Stays false when the cell has no amount box, so a missing box and an unreadable text
        // both end in amount 2. _read_duty_rows falls back to 0 instead: a stored list needs a
        // usable amount, while a run should not hand out places nobody asked for.
        bool ok = false;
        const int amount = combo ? combo->currentText().toInt(&ok) : 2;
        entry.amount = ok ? amount : 2;
        taken.append(entry);
    }
    return taken;
}

void TabDienste::_save_services_list()
{
    const QList<ServiceEntry> taken = _services_in_table();
    if (taken.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Dienste"),
                         QStringLiteral("Es konnten keine Dienstnamen gefunden werden.\n"
                                        "Bitte trage zuerst mindestens einen Dienst ein."));
        return;
    }
    // Taken over before writing, so the list in memory follows the table even when the file cannot
    // be written.
    dienste_liste = taken;
    QString error;
    if (!save_services_list(taken, &error)) {
        dialogs::critical(this, SAVE_FAILED_TITLE, LIST_NOT_SAVED + error);
        // The teacher has just been told, so the automatic saves stay quiet until one succeeds.
        // This button itself reports every failure.
        list_failure_shown_ = true;
        return;
    }
    list_failure_shown_ = false;
    dialogs::information(this, QStringLiteral("Dienste gespeichert"),
                         QStringLiteral("Die aktuelle Dienste-Liste wurde dauerhaft gespeichert."));
}

void TabDienste::_autosave_services_list()
{
    const QList<ServiceEntry> taken = _services_in_table();
    // A table without any name keeps the last list; the button says why.
    if (taken.isEmpty())
        return;
    dienste_liste = taken;
    QString error;
    // A success clears the flag so that a later failure is reported again. With an unwritable
    // file, three edits in a row give one message; if the fourth is saved and the fifth fails,
    // there is a second one.
    if (save_services_list(taken, &error)) {
        list_failure_shown_ = false;
        return;
    }
    if (list_failure_shown_)
        return;
    list_failure_shown_ = true;
    dialogs::critical(this, SAVE_FAILED_TITLE, LIST_NOT_SAVED + error);
}

void TabDienste::_add_service()
{
    // A longer list would not be read back at the next start.
    if (tbl_dienste->rowCount() >= MAX_SERVICES) {
        dialogs::warning(this, QStringLiteral("Zu viele Dienste"),
                         QStringLiteral("Die Liste kann höchstens %1 Dienste aufnehmen.").arg(MAX_SERVICES));
        return;
    }
    const int row = tbl_dienste->rowCount();
    {
        // Nameless, the new row is saved once its name is typed.
        const QSignalBlocker quiet(tbl_dienste);
        // Only the table's own signals are blocked. The model still announces the new row, so the
        // view and duty_plan_changed follow it.
        tbl_dienste->insertRow(row);
        _create_service_row(row, QString(), true, 1);
    }
    // The block has ended by now, and it must have: the name typed into the editor is saved, and
    // the columns are fitted, only through the table's itemChanged signal.
    QTableWidgetItem *name = tbl_dienste->item(row, COL_NAME);
    tbl_dienste->setCurrentItem(name);
    tbl_dienste->scrollToItem(name);
    tbl_dienste->setFocus();
    tbl_dienste->editItem(name);
}

void TabDienste::_restore_default_services()
{
    // Names are compared trimmed but with their letter case, so a default duty the teacher has
    // renamed counts as missing and is added again beside the renamed one. Rows that are switched
    // off count as present.
    QSet<QString> present;
    for (int row = 0; row < tbl_dienste->rowCount(); ++row) {
        if (const QTableWidgetItem *item = tbl_dienste->item(row, COL_NAME)) {
            const QString name = item->text().trimmed();
            if (!name.isEmpty())
                present.insert(name);
        }
    }
    QStringList missing;
    for (const QString &name : default_service_names()) {
        if (!present.contains(name))
            missing.append(name);
    }
    if (missing.isEmpty()) {
        dialogs::information(this, QStringLiteral("Keine fehlenden Dienste"),
                             QStringLiteral("Alle Standarddienste sind bereits in der Liste vorhanden."));
        return;
    }
    {
        // Without the block, each name put in would save the list through itemChanged, once per
        // restored duty and with the batch half done. One save at the end covers them all, and the
        // columns are fitted by hand because the handler did not run.
        const QSignalBlocker quiet(tbl_dienste);
        for (const QString &name : missing) {
            const int row = tbl_dienste->rowCount();
            tbl_dienste->insertRow(row);
            _create_service_row(row, name, false, 2);
        }
    }
    _fit_columns();
    // The rows are saved with the list at once, like every other change.
    dialogs::information(this, QStringLiteral("Standarddienste ergänzt"),
                         QStringLiteral("Die folgenden Standarddienste wurden wieder hinzugefügt:\n") +
                             missing.join(QStringLiteral(", ")) +
                             QStringLiteral("\n\nDu kannst sie nun bei Bedarf aktivieren."));
    _autosave_services_list();
}

// --- assignment and rotation ---------------------------------------------------

QList<DutyRow> TabDienste::_read_duty_rows() const
{
    // Unlike _services_in_table this keeps an entry for every table row, even without a name or a
    // name cell. The picks come back by index and _zuweisen writes them to the row of the same
    // number, so skipping a row here would shift all names below it.
    QList<DutyRow> rows;
    for (int row = 0; row < tbl_dienste->rowCount(); ++row) {
        DutyRow duty;
        const QTableWidgetItem *name_item = tbl_dienste->item(row, COL_NAME);
        if (!name_item) {
            duty.has_name_cell = false;
            rows.append(duty);
            continue;
        }
        duty.name = name_item->text().trimmed();
        const auto *holder = qobject_cast<ActiveCell *>(tbl_dienste->cellWidget(row, COL_ACTIVE));
        duty.active = !holder || !holder->checkbox || holder->checkbox->isChecked();
        const auto *combo = qobject_cast<QComboBox *>(tbl_dienste->cellWidget(row, COL_AMOUNT));
        bool ok = false;
        const int target = combo ? combo->currentText().toInt(&ok) : 0;
        duty.target = ok ? target : 0;
        rows.append(duty);
    }
    return rows;
}

void TabDienste::_zuweisen()
{
    if (!current_class) {
        dialogs::warning(this, NO_CLASS_TITLE, NO_CLASS_TEXT);
        return;
    }
    const StudentList students = classes.value(*current_class);
    if (students.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler:innen"),
                         QStringLiteral("In dieser Klasse sind keine Schüler:innen gespeichert."));
        return;
    }
    // Absent pupils get no duty today and keep their places in the queues.
    const StudentList absent = absent_today();
    // Holds positions because the queues work with positions. A pupil counts as absent when an
    // equal record is in the absent list: in a class of four with the second and fourth away, skip
    // is {1, 3}.
    QSet<int> skip;
    for (int position = 0; position < students.size(); ++position) {
        if (absent.contains(students.at(position)))
            skip.insert(position);
    }
    // Checked before the run, so that the names on the table and the remembered last run are not
    // replaced by empty ones.
    if (skip.size() == students.size()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler:innen"),
                         QStringLiteral("Alle Schüler:innen dieser Klasse sind heute als abwesend markiert."));
        return;
    }
    const std::vector<std::optional<QList<int>>> picks = assign_duties(
        remember_rotation ? &rotation_state : nullptr, *current_class, students, _read_duty_rows(), shuffle, skip);
    // The class's first names are counted once for every pupil picked.
    const StudentNameFormatter format(current_class, &classes);
    for (int row = 0; row < int(picks.size()); ++row) {
        // No value and an empty list differ: without a value the cell keeps its text, while an
        // empty list joins to an empty text and clears the cell. Picks {2, 0} give the third
        // pupil's name, then the first's, joined by " und " in the order drawn.
        if (!picks[size_t(row)])
            continue;
        QStringList names;
        for (const int position : *picks[size_t(row)])
            names.append(format(students.at(position)));
        set_cell_text(tbl_dienste, row, COL_PUPILS, names.join(QStringLiteral(" und ")));
    }
    // The run has changed the queues, the round and the last run in rotation_state. With the
    // switch off it was given a null state, so there is nothing new to write.
    if (remember_rotation)
        _save_rotation_state_to_file();
    _fit_columns();
}

void TabDienste::_leeren()
{
    // Empties the display only; duty names, ticks, amounts and the queues stay as they are.
    for (int row = 0; row < tbl_dienste->rowCount(); ++row)
        set_cell_text(tbl_dienste, row, COL_PUPILS, QString());
}

void TabDienste::_show_last_run()
{
    if (!remember_rotation || !current_class)
        return;
    // Points into rotation_state, so it holds only as long as no class is added or removed there;
    // nothing below does so.
    const ClassQueues *entry = rotation_state.find(*current_class);
    if (!entry || entry->last_run.empty())
        return;
    const StudentList students = classes.value(*current_class);
    const StudentNameFormatter format(current_class, &classes);
    // Rows find their run by name, top to bottom, so a duty listed twice
    // gets its two runs back in order.
    std::vector<bool> shown(entry->last_run.size(), false);
    for (int row = 0; row < tbl_dienste->rowCount(); ++row) {
        const QTableWidgetItem *name_item = tbl_dienste->item(row, COL_NAME);
        if (!name_item)
            continue;
        const QString name = name_item->text().trimmed();
        // Each stored row is used once. With a last run of A, B, A and two table rows named A, the
        // first row takes entry 0 and the second, finding that one used, takes entry 2. A duty
        // renamed since the run finds no entry and stays empty.
        for (size_t i = 0; i < entry->last_run.size(); ++i) {
            if (shown[i] || entry->last_run[i].duty != name)
                continue;
            shown[i] = true;
            QStringList names;
            // The positions can come from a file, so one outside the class list is left out
            // instead of being looked up, which at() does not allow.
            for (const int position : entry->last_run[i].pupils) {
                if (position >= 0 && position < students.size())
                    names.append(format(students.at(position)));
            }
            set_cell_text(tbl_dienste, row, COL_PUPILS, names.join(QStringLiteral(" und ")));
            break;
        }
    }
    _fit_columns();
}

void TabDienste::_bereinigen()
{
    if (!current_class) {
        dialogs::warning(this, NO_CLASS_TITLE, NO_CLASS_TEXT);
        return;
    }
    const auto answer =
        dialogs::question(this, QStringLiteral("Dienste bereinigen"),
                          QStringLiteral("Möchtest du alle Dienstzuweisungen dieser Klasse zurücksetzen?\n"
                                         "Die gespeicherte Rotation wird ebenfalls gelöscht,\n"
                                         "sodass alle Kinder wieder neu eingesetzt werden können."),
                          QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    _leeren();
    // Only the current class is removed; the others keep their queues. The entry holds the last
    // run as well, so _show_last_run has nothing left to put back into the cleared cells.
    rotation_state.remove(*current_class);
    if (remember_rotation)
        _save_rotation_state_to_file();
}

void TabDienste::_on_rotation_checkbox_changed(int state)
{
    const bool on = state == Qt::Checked;
    if (!on) {
        // Only what is remembered is worth a question.
        const bool remembered = !rotation_state.classes.empty() || QFileInfo::exists(rotation_file());
        // Memory and file are both looked at because they can differ: after a failed save a
        // rotation may exist in memory alone. No is the preselected answer, since this concerns
        // all classes and not just the one shown.
        if (remembered && dialogs::question(this, ROTATION_TITLE,
                                            QStringLiteral("Die gemerkte Reihenfolge aller Klassen wird gelöscht. "
                                                           "Fortfahren?"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            // Putting the tick back would otherwise call this handler again as if the teacher had
            // switched remembering on, storing the setting and looking for a rotation set aside.
            const QSignalBlocker quiet(checkbox_rotation);
            checkbox_rotation->setChecked(true);
            return;
        }
    }
    remember_rotation = on;
    set_setting("dienste_remember_rotation", remember_rotation ? "1" : "0");
    if (!remember_rotation) {
        rotation_state = RotationState();
        // Kept aside for the day, in case the box was cleared by mistake.
        QString error;
        // A failure here is only reported. The switch stays off and the memory stays empty.
        if (!set_rotation_aside(QDate::currentDate(), &error))
            dialogs::warning(this, ROTATION_TITLE,
                             QStringLiteral("Die gemerkte Reihenfolge konnte nicht beiseitegelegt werden:\n") +
                                 error);
        return;
    }
    // Ticked again the same day: the rotation set aside comes back, and the
    // queues start anew otherwise.
    if (restore_rotation_set_aside(QDate::currentDate())) {
        // The file holds positions from the time it was set aside. The class lists may have
        // changed since, so the cleanup has to follow before the queues are used.
        _load_rotation_state_from_file();
        _cleanup_rotation_state();
    }
}

void TabDienste::_load_rotation_state_from_file()
{
    rotation_state = load_rotation_state();
}

bool TabDienste::_save_rotation_state_to_file()
{
    QString error;
    if (save_rotation_state(rotation_state, &error)) {
        // A success makes the message available again, so a new failure after it is reported once
        // more.
        rotation_failure_shown_ = false;
        return true;
    }
    // The queues stay in memory and are written again after the next run;
    // one message says so, not one per click.
    if (!rotation_failure_shown_) {
        rotation_failure_shown_ = true;
        dialogs::warning(this, SAVE_FAILED_TITLE,
                         QStringLiteral("Die Reihenfolge der Dienste konnte nicht gespeichert werden. Sie bleibt "
                                        "erhalten, solange das Programm läuft, und wird nach jeder Zuweisung erneut "
                                        "gespeichert; gelingt das bis zum Beenden nicht, beginnt die Rotation beim "
                                        "nächsten Start mit dem zuletzt gespeicherten Stand.\n\nFehler:\n") +
                             error);
    }
    return false;
}

void TabDienste::_cleanup_rotation_state()
{
    cleanup_rotation_state(rotation_state, classes);
}

// --- duty plan export ------------------------------------------------------------

DutyPlan TabDienste::get_current_dienstplan() const
{
    // Built from the cells and not from the rotation, so it shows what the table shows, including
    // text typed in by hand, and works with remembering switched off. Rows with an empty name or
    // without pupils are passed on too; add_to_duty_plan deals with them.
    DutyPlan plan;
    for (int row = 0; row < tbl_dienste->rowCount(); ++row) {
        const QTableWidgetItem *name_item = tbl_dienste->item(row, COL_NAME);
        if (!name_item)
            continue;
        const QTableWidgetItem *pupils_item = tbl_dienste->item(row, COL_PUPILS);
        add_to_duty_plan(plan, name_item->text().trimmed(), pupils_item ? pupils_item->text().trimmed() : QString());
    }
    return plan;
}

QString TabDienste::_generate_pdf_html(const DutyPlan &dienstplan) const
{
    // The absent pupils are worked out anew at export, while the duties are those standing in the
    // table, possibly from a run made before somebody was marked absent.
    return build_duty_plan_html(current_class, dienstplan, _absent_text());
}

void TabDienste::export_pdf()
{
    if (!current_class) {
        dialogs::warning(this, NO_CLASS_TITLE, NO_CLASS_TEXT);
        return;
    }
    // Taken before the file dialog opens, so the PDF holds the plan as it stood when the button
    // was clicked.
    const DutyPlan plan = get_current_dienstplan();
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Dienstplan als PDF speichern"),
                                                     QStringLiteral("Dienstplan_%1.pdf").arg(*current_class),
                                                     QStringLiteral("PDF Dateien (*.pdf)"));
    // An empty path means the dialog was cancelled, which ends the export without a message.
    if (path.isEmpty())
        return;
    QString error;
    if (!export_html_to_pdf(_generate_pdf_html(plan), path, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim PDF-Export"),
                          QStringLiteral("Die PDF-Datei konnte nicht erstellt werden:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("PDF gespeichert"),
                         QStringLiteral("Der Dienstplan wurde erfolgreich gespeichert:\n") + path);
}
