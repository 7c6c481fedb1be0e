#include "tabs/groups/tab_groups.h"

#include "logic/name_formatter.h"
#include "logic/pdf_layout.h"
#include "logic/random_source.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString LABEL_STYLE = QStringLiteral("font-weight: 500;");
const QString DEFAULT_SIZE = QStringLiteral("3");
const QString DEFAULT_COUNT = QStringLiteral("4");

// The drop-down list of a number chooser: white, with a blue selection.
const QString CHOOSER_LIST_STYLE =
    QStringLiteral("QListView { background-color: #ffffff; color: #1F2937; border: 1px solid #B7CDF7; }\n"
                   "QListView::item { padding: 4px 8px; }\n"
                   "QListView::item:selected { background-color: #0056D2; color: #ffffff; }");

QComboBox *make_number_chooser(int from, int to, const QString &selected, QWidget *parent)
{
    auto *combo = new LazyPopupComboBox(
        [](QComboBox *opened) {
            opened->view()->setMinimumWidth(80);
            opened->view()->setStyleSheet(CHOOSER_LIST_STYLE);
        },
        parent);
    for (int value = from; value <= to; ++value)
        combo->addItem(QString::number(value));
    combo->setCurrentText(selected);
    combo->setMinimumWidth(80);
    return combo;
}

// A row of its own that can be shown and hidden as a whole.
QWidget *make_chooser_row(const QString &label, QComboBox *combo, QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(make_styled_label(label, LABEL_STYLE, row));
    layout->addWidget(combo);
    layout->addStretch(1);
    return row;
}

} // namespace

TabGroups::TabGroups(QWidget *parent)
    : TabGroups(load_saved_classes(), parent)
{}

TabGroups::TabGroups(const QList<ClassRecord> &saved_classes, QWidget *parent)
    : ClassTab(QStringLiteral("Gruppen zufällig bilden"), parent)
{
    auto *mode_row = new QHBoxLayout;
    mode_row->setSpacing(8);
    mode_row->addWidget(make_styled_label(QStringLiteral("Art der Gruppierung:"), LABEL_STYLE, this));
    mode_combo = new QComboBox(this);
    mode_combo->addItems({QStringLiteral("Gruppengröße wählen"), QStringLiteral("Anzahl Gruppen wählen")});
    mode_row->addWidget(mode_combo);
    mode_row->addStretch(1);
    main_layout->addLayout(mode_row);

    size_widget = new QWidget(this);
    group_size_combo = make_number_chooser(2, 8, DEFAULT_SIZE, size_widget);
    make_chooser_row(QStringLiteral("Gruppengröße (Schüler pro Gruppe):"), group_size_combo, size_widget);
    main_layout->addWidget(size_widget);

    count_widget = new QWidget(this);
    group_count_combo = make_number_chooser(2, 12, DEFAULT_COUNT, count_widget);
    make_chooser_row(QStringLiteral("Anzahl Gruppen:"), group_count_combo, count_widget);
    main_layout->addWidget(count_widget);
    count_widget->hide();

    auto *names_row = new QHBoxLayout;
    names_row->setSpacing(8);
    names_row->addWidget(
        make_styled_label(QStringLiteral("Gruppennamen (optional, kommasepariert):"), LABEL_STYLE, this));
    group_names_input = new QLineEdit(this);
    group_names_input->setPlaceholderText(QStringLiteral("z.B. 1b, 2b, 3b"));
    names_row->addWidget(group_names_input, 1);
    main_layout->addLayout(names_row);

    auto *button_row = new QHBoxLayout;
    button_row->setSpacing(8);
    btn_build = new QPushButton(QStringLiteral("Gruppen bilden"), this);
    btn_export_pdf = new QPushButton(QStringLiteral("Als PDF speichern"), this);
    button_row->addWidget(btn_build);
    button_row->addWidget(btn_export_pdf);
    button_row->addStretch(1);
    main_layout->addLayout(button_row);

    main_layout->addWidget(
        make_styled_label(QStringLiteral("Ergebnis:"), QStringLiteral("font-weight: 600; margin-top: 8px;"), this));
    groups_list = new QListWidget(this);
    main_layout->addWidget(groups_list, 1);

    connect(mode_combo, &QComboBox::currentIndexChanged, this, &TabGroups::on_mode_changed);
    connect(btn_build, &QPushButton::clicked, this, &TabGroups::build_groups);
    connect(btn_export_pdf, &QPushButton::clicked, this, &TabGroups::export_groups_pdf);

    load_classes_from(saved_classes);
}

void TabGroups::reset_tool_state()
{
    groups_list->clear();
    last_groups.clear();
    last_request = GroupRequest();
}

void TabGroups::on_mode_changed(int index)
{
    // The shown result stays: it is only replaced by the next build.
    size_widget->setVisible(index == 0);
    count_widget->setVisible(index != 0);
}

QStringList TabGroups::_get_group_names() const
{
    return parse_group_names(group_names_input->text());
}

void TabGroups::build_groups()
{
    if (!current_class) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"), QStringLiteral("Bitte zuerst eine Klasse auswählen."));
        return;
    }
    StudentList pool = classes.value(*current_class);
    if (pool.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("In dieser Klasse sind keine Schüler gespeichert."));
        return;
    }
    shuffle_pool(pool, random_engine());

    const bool by_size = mode_combo->currentIndex() == 0;
    const GroupRequest request{by_size ? GroupMode::BySize : GroupMode::ByCount,
                               by_size ? group_size_combo->currentText() : group_count_combo->currentText()};
    const GroupDivision division = divide_pool(pool, request.mode, chooser_number(request.value_text, by_size ? 3 : 4));
    switch (division.refusal) {
    case GroupRefusal::None:
        break;
    case GroupRefusal::SizeNotPositive:
        dialogs::warning(this, QStringLiteral("Fehler"), QStringLiteral("Die Gruppengröße muss größer als 0 sein."));
        return;
    case GroupRefusal::CountNotPositive:
        dialogs::warning(this, QStringLiteral("Fehler"),
                         QStringLiteral("Die Anzahl der Gruppen muss größer als 0 sein."));
        return;
    }
    switch (division.notice) {
    case GroupNotice::None:
        break;
    case GroupNotice::SizeAboveClass:
        dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Die Gruppengröße ist größer als die Anzahl der Schüler.\n"
                                            "Es wird eine Gruppe mit allen Schülern gebildet."));
        break;
    case GroupNotice::CountAboveClass:
        dialogs::information(this, QStringLiteral("Hinweis"),
                             QStringLiteral("Die Anzahl der Gruppen ist größer als die Anzahl der Schüler.\n"
                                            "Es wird eine Gruppe pro Schüler gebildet."));
        break;
    }

    last_groups = division.groups;
    last_request = request;
    _show_groups();
}

void TabGroups::_show_groups()
{
    const QStringList names = _get_group_names();
    // The class's first names are counted once for all members.
    const StudentNameFormatter format(current_class, &classes);
    groups_list->clear();
    for (qsizetype i = 0; i < last_groups.size(); ++i) {
        const int g = int(i + 1);
        groups_list->addItem(group_header(names, g) + u':');
        for (const Student &member : last_groups.at(i))
            groups_list->addItem(QStringLiteral("  - ") + format(member));
        groups_list->addItem(QString());
    }
}

QString TabGroups::_build_export_html() const
{
    const QStringList names = _get_group_names();
    const StudentNameFormatter format(current_class, &classes);
    QList<NamedGroup> groups;
    groups.reserve(last_groups.size());
    for (qsizetype i = 0; i < last_groups.size(); ++i) {
        NamedGroup group;
        group.header = group_header(names, int(i + 1));
        for (const Student &member : last_groups.at(i))
            group.members.append(format(member));
        groups.append(group);
    }
    return build_groups_pdf_html(current_class.value_or(QString()), group_mode_text(last_request), groups);
}

void TabGroups::export_groups_pdf()
{
    if (!current_class) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"), QStringLiteral("Bitte zuerst eine Klasse auswählen."));
        return;
    }
    if (last_groups.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Gruppen"),
                         QStringLiteral("Es wurden noch keine Gruppen gebildet.\n"
                                        "Bitte zuerst auf 'Gruppen bilden' klicken."));
        return;
    }
    const QString proposed = QStringLiteral("Gruppen_") + *current_class + QStringLiteral(".pdf");
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Gruppen als PDF speichern"), proposed,
                                                     QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!export_html_to_pdf(_build_export_html(), path, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim PDF-Export"),
                          QStringLiteral("Die PDF-Datei konnte nicht erstellt werden:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export erfolgreich"),
                         QStringLiteral("Die Gruppen wurden als PDF gespeichert:\n") + path);
}
