#include "tabs/lists/tab_lists.h"

#include "logic/name_formatter.h"
#include "logic/settings_manager.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Until the first class is saved, the import starts beside the sample list,
// so a first try needs no list of one's own.
QString import_start_folder(bool has_saved_classes)
{
    if (has_saved_classes)
        return QString();
    const QFileInfo sample(resource_path({QStringLiteral("assets"), QStringLiteral("Beispielklasse.csv")}));
    return sample.isFile() ? sample.absolutePath() : QString();
}

} // namespace

TabLists::TabLists(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    layout->addWidget(make_title_label(QStringLiteral("Klassenlisten verwalten"), this));

    auto *name_row = new QHBoxLayout;
    name_row->setSpacing(8);
    name_row->addWidget(make_styled_label(QStringLiteral("Klassenname:"), QStringLiteral("font-weight: 500;"), this));
    class_name_input = new QLineEdit(this);
    class_name_input->setPlaceholderText(QStringLiteral("Name der Klasse (z.B. 3a)"));
    name_row->addWidget(class_name_input, 1);
    auto *import_button = new QPushButton(QStringLiteral("CSV importieren"), this);
    name_row->addWidget(import_button);
    layout->addLayout(name_row);

    layout->addWidget(make_styled_label(QStringLiteral("Schülerliste (Vorschau):"),
                                        QStringLiteral("font-weight: 600; margin-top: 8px;"), this));
    list_widget = new QListWidget(this);
    layout->addWidget(list_widget);

    auto *save_button = new QPushButton(QStringLiteral("Klasse speichern"), this);
    layout->addWidget(save_button);

    layout->addWidget(make_styled_label(QStringLiteral("Gespeicherte Klassen:"),
                                        QStringLiteral("font-weight: 600; margin-top: 8px;"), this));
    auto *saved_row = new QHBoxLayout;
    saved_row->setSpacing(8);
    saved_classes_combo = new QComboBox(this);
    saved_row->addWidget(saved_classes_combo, 1);
    auto *load_button = new QPushButton(QStringLiteral("Gewählte Klasse laden"), this);
    saved_row->addWidget(load_button);
    layout->addLayout(saved_row);

    connect(import_button, &QPushButton::clicked, this, &TabLists::import_csv);
    connect(save_button, &QPushButton::clicked, this, &TabLists::save_class_clicked);
    connect(load_button, &QPushButton::clicked, this, &TabLists::load_selected_saved_class);

    reload_saved_classes();
}

QString TabLists::_student_display(const Student &student) const
{
    const QString name = class_name_input->text().trimmed();
    if (name.isEmpty())
        return format_student_name(student, std::nullopt, nullptr);
    ClassMap map;
    map.insert(name, students);
    return format_student_name(student, name, &map);
}

void TabLists::import_csv()
{
    const QString path =
        dialogs::get_open_file_name(this, QStringLiteral("CSV Datei auswählen"),
                                    import_start_folder(!classes.isEmpty()), QStringLiteral("CSV Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    StudentList imported;
    QString error;
    if (!load_csv(path, imported, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler"), QStringLiteral("CSV konnte nicht gelesen werden:\n") + error);
        return;
    }
    if (imported.isEmpty()) {
        // The previous list stays loaded, so preview and list agree.
        dialogs::warning(this, QStringLiteral("Hinweis"), QStringLiteral("Keine Schüler in der CSV gefunden."));
        return;
    }
    students = imported;
    update_student_list();
}

void TabLists::update_student_list()
{
    list_widget->clear();
    const QString name = class_name_input->text().trimmed();
    if (name.isEmpty()) {
        list_widget->addItems(format_student_names(students, std::nullopt, nullptr));
        return;
    }
    const ClassMap map{{name, students}};
    list_widget->addItems(format_student_names(students, name, &map));
}

void TabLists::save_class_clicked()
{
    const QString name = class_name_input->text().trimmed();
    if (name.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Fehlende Angabe"), QStringLiteral("Bitte einen Klassennamen eingeben."));
        return;
    }
    if (students.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("Es sind keine Schüler zum Speichern geladen."));
        return;
    }
    const QString problem = class_name_problem(name);
    if (!problem.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Ungültiger Klassenname"),
                         problem + QStringLiteral("\nBitte einen anderen Klassennamen eingeben."));
        return;
    }
    QString error;
    if (!save_class(name, students, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim Speichern"),
                          QStringLiteral("Die Klasse '%1' konnte nicht gespeichert werden:\n%2").arg(name, error));
        return;
    }
    emit class_saved(name);
    dialogs::information(this, QStringLiteral("Gespeichert"), QStringLiteral("Klasse '%1' wurde gespeichert.").arg(name));
    reload_saved_classes();
}

void TabLists::reload_saved_classes()
{
    saved_classes_combo->clear();
    classes = load_saved_classes();
    for (const ClassRecord &record : classes)
        saved_classes_combo->addItem(record.display_name());
}

void TabLists::load_selected_saved_class()
{
    const int index = saved_classes_combo->currentIndex();
    if (index < 0 || index >= classes.size())
        return;
    const ClassRecord &record = classes[index];
    class_name_input->setText(record.class_name().value_or(QString()));
    students = record.students();
    update_student_list();
}
