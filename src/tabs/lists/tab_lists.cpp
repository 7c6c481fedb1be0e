/*
 * Runs the tab that imports class lists, previews them, saves them as classes and loads saved ones
 * back. Importing and loading both fill `students`, which the preview shows and the save button
 * writes under the name in the input field. Only the choice to take all classes of a file bypasses
 * this and saves them directly. Before a class is written, replace_question finds out whether one
 * would be overwritten, unless the teacher has already agreed to replace all. After the tab has
 * saved, class_saved informs the listeners, and reload_saved_classes brings the combo box and
 * `classes` up to date.
 */
#include "tabs/lists/tab_lists.h"

#include "logic/name_formatter.h"
#include "logic/settings_manager.h"
#include "tabs/lists/list_import.h"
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
    // If the sample file is missing, the result is empty, so the dialog is not sent to a folder
    // that may not exist.
    return sample.isFile() ? sample.absolutePath() : QString();
}

QString sample_class_path()
{
    return resource_path({QStringLiteral("assets"), QStringLiteral("Beispielklasse.csv")});
}

const QString REPLACE_TITLE = QStringLiteral("Klasse ersetzen?");

void report_no_pupils(QWidget *parent, const QString &file_name)
{
    dialogs::warning(parent, QStringLiteral("Hinweis"),
                     QStringLiteral("In „%1“ wurden keine Schüler gefunden.\nErwartet wird je Kind eine Zeile mit "
                                    "Name und Vorname: mit den Überschriften „Nachname“ und „Vorname“ oder ohne "
                                    "Überschriften in der Reihenfolge Name;Vorname;Geschlecht.")
                         .arg(file_name));
}

// Gives the line offered for a class, e.g. "5a (27 Kinder)". import_csv finds the chosen class
// again by this text, so it has to tell the entries apart.
QString class_choice_text(const ClassCount &entry)
{
    const QString name = entry.name.isEmpty() ? QStringLiteral("Ohne Klassenangabe") : entry.name;
    return QStringLiteral("%1 (%2)").arg(name, children_text(entry.pupils));
}

} // namespace

// An empty result tells the caller to save without asking. A question comes back only if the class
// file exists and holds a JSON object. The stored pupils are counted for it, so the teacher sees
// how much would be replaced, e.g. "Die Klasse '3a' gibt es schon (24 Kinder). Ersetzen?"
std::optional<QString> replace_question(const QString &class_name)
{
    const QString path = get_class_file_path(class_name);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    std::optional<ordered_json> stored = read_json_file(path);
    if (!stored || !stored->is_object())
        return std::nullopt; // the store moves an unreadable file aside before it writes
    const qsizetype pupils = ClassRecord(std::move(*stored)).students().size();
    return QStringLiteral("Die Klasse '%1' gibt es schon (%2). Ersetzen?").arg(class_name, children_text(pupils));
}

// Reads the supplied list and saves it as a class without a preview. True means that the class has
// been written; a declined replacement returns false just like an error, but without a message.
// There is no tab to refresh here, so a caller that shows the saved classes has to reload them
// itself.
bool load_sample_class(QWidget *parent)
{
    const QString name = QStringLiteral("Beispielklasse");
    StudentList pupils;
    QString error;
    if (!load_class_list(sample_class_path(), pupils, &error) || pupils.isEmpty()) {
        // load_class_list also succeeds for a list without pupils and then leaves no error text,
        // so the message needs one of its own.
        if (error.isEmpty())
            error = QStringLiteral("Die mitgelieferte Liste enthält keine Kinder.");
        dialogs::critical(parent, QStringLiteral("Beispielklasse nicht geladen"),
                          QStringLiteral("Die Beispielklasse konnte nicht geladen werden:\n%1").arg(error));
        return false;
    }
    if (const auto question = replace_question(name)) {
        if (dialogs::question(parent, REPLACE_TITLE, *question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return false;
    }
    if (!save_class(name, pupils, &error)) {
        dialogs::critical(parent, QStringLiteral("Fehler beim Speichern"),
                          QStringLiteral("Die Klasse '%1' konnte nicht gespeichert werden:\n%2").arg(name, error));
        return false;
    }
    return true;
}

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
    auto *import_button = new QPushButton(QStringLiteral("Liste importieren …"), this);
    name_row->addWidget(import_button);
    layout->addLayout(name_row);

    layout->addWidget(make_styled_label(QStringLiteral("Schülerliste (Vorschau):"),
                                        QStringLiteral("font-weight: 600; margin-top: 8px;"), this));
    list_widget = new QListWidget(this);
    layout->addWidget(list_widget);
    info_label = make_styled_label(QString(), QStringLiteral("color: #555;"), this);
    info_label->setWordWrap(true);
    info_label->hide(); // until there is something to say
    layout->addWidget(info_label);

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

    // Fills the combo box and so has to wait until it exists. It also loads `classes`, by which
    // import_csv decides where its file dialog starts.
    reload_saved_classes();
}

// The map holds the pupils loaded at the moment under the name typed in the field. The formatter
// thus works with this list, which may not be saved yet, and not with a stored class of the same
// name.
QString TabLists::_student_display(const Student &student) const
{
    const QString name = class_name_input->text().trimmed();
    if (name.isEmpty())
        return format_student_name(student, std::nullopt, nullptr);
    ClassMap map;
    map.insert(name, students);
    return format_student_name(student, name, &map);
}

// Asks for the file, then if need be for the sheet and the class, and touches the tab only at the
// end. A cancelled dialog or an unreadable file on the way leaves the pupils, the name field and
// the preview as they were. The choice of all classes leaves this path and goes to
// _save_all_classes.
void TabLists::import_csv()
{
    const QString path = dialogs::get_open_file_name(this, QStringLiteral("Klassenliste auswählen"),
                                                     import_start_folder(!classes.isEmpty()),
                                                     QStringLiteral("Klassenlisten (*.csv *.txt *.xlsx *.ods)"));
    if (path.isEmpty())
        return;
    const QString file_name = QFileInfo(path).fileName();
    const auto refuse = [this, &file_name](const QString &problem) {
        dialogs::critical(this, QStringLiteral("Fehler"),
                          QStringLiteral("Die Datei „%1“ konnte nicht gelesen werden:\n%2").arg(file_name, problem));
    };
    QString error;
    std::optional<ImportFile> file = read_import_file(path, &error);
    if (!file) {
        refuse(error);
        return;
    }
    // A file can be read without an error and still hold no sheet, while the code below needs at
    // least one.
    if (file->sheets.isEmpty()) {
        report_no_pupils(this, file_name);
        return;
    }
    qsizetype sheet = 0;
    if (file->sheets.size() > 1) {
        QStringList names;
        // names.size() is the number of sheets handled so far, so a third sheet without a name is
        // offered as "Tabelle 3".
        for (const ImportSheet &candidate : std::as_const(file->sheets))
            names << (candidate.name.isEmpty() ? QStringLiteral("Tabelle %1").arg(names.size() + 1) : candidate.name);
        const std::optional<QString> chosen = dialogs::get_item(
            this, QStringLiteral("Tabellenblatt wählen"),
            QStringLiteral("„%1“ hat mehrere Tabellenblätter. Welches enthält die Klassenliste?").arg(file_name), names);
        if (!chosen)
            return;
        // indexOf gives -1 for a text that is not in the list; the lower bound of 0 keeps the
        // index valid.
        sheet = std::max<qsizetype>(names.indexOf(*chosen), 0);
    }
    // The sheet is moved out of the file, so its rows are only available through the table from
    // here on. Format, encoding and separator remain in *file for the info line.
    const std::optional<ImportTable> table = analyse_sheet(std::move(file->sheets[sheet]), &error);
    if (!table) {
        refuse(error);
        return;
    }

    std::optional<QString> class_name;
    // An entry with an empty name stands for the rows without a class and counts as a choice too.
    // One class plus such rows is therefore enough for the question to appear.
    if (table->classes.size() > 1) {
        QStringList items;
        qsizetype named = 0, pupils = 0;
        for (const ClassCount &entry : table->classes) {
            items << class_choice_text(entry);
            // Only named classes enter the totals, because _save_all_classes leaves the other
            // pupils out. With 5a (20), 5b (22) and 3 pupils without a class, the last item reads
            // "Alle Klassen (42 Kinder)" and the question speaks of 2 classes.
            if (!entry.name.isEmpty()) {
                ++named;
                pupils += entry.pupils;
            }
        }
        const QString all = QStringLiteral("Alle Klassen (%1)").arg(children_text(pupils));
        items << all;
        const std::optional<QString> chosen = dialogs::get_item(
            this, QStringLiteral("Klasse wählen"),
            QStringLiteral("In „%1“ stehen %2 Klassen. Welche Klasse soll übernommen werden?").arg(file_name).arg(named),
            items);
        if (!chosen)
            return;
        // Handled before the lookup below, because this item has no counterpart in table->classes.
        if (*chosen == all) {
            _save_all_classes(*table, file_name);
            return;
        }
        // The items before the last one follow the order of table->classes, so the position of the
        // text is also the position of the class.
        class_name = table->classes[std::max<qsizetype>(items.indexOf(*chosen), 0)].name;
    } else if (table->classes.size() == 1) {
        // With a single entry there is nothing to ask. If its name is empty, pupils_of selects the
        // rows without a class, and the name field is left alone below.
        class_name = table->classes.first().name;
    }

    StudentList imported = pupils_of(*table, class_name);
    if (imported.isEmpty()) {
        // The previous list stays loaded, so preview and list agree.
        report_no_pupils(this, file_name);
        return;
    }
    // Must happen before the preview is rebuilt, as update_student_list reads the name from this
    // field. If the file names no class, whatever the teacher typed stays.
    if (class_name && !class_name->isEmpty())
        class_name_input->setText(*class_name);
    students = std::move(imported);
    update_student_list();
    _show_info(import_info_text(file_name, *file, *table, students.size()));
}

// Saves the named classes one by one in the order of the table, without touching the loaded pupils
// or the preview list. Unsuitable names and skipped classes are passed over and listed at the end.
// A failed write stops the run, but the classes written before it stay saved.
void TabLists::_save_all_classes(const ImportTable &table, const QString &file_name)
{
    QList<ClassCount> named;
    qsizetype pupils = 0, without_class = 0;
    QStringList names;
    for (const ClassCount &entry : table.classes) {
        if (entry.name.isEmpty()) {
            without_class += entry.pupils;
            continue;
        }
        named << entry;
        names << entry.name;
        pupils += entry.pupils;
    }
    if (dialogs::question(this, QStringLiteral("Alle Klassen speichern"),
                          QStringLiteral("Aus „%1“ werden %2 Klassen gespeichert, zusammen %3:\n%4\n\nFortfahren?")
                              .arg(file_name)
                              .arg(named.size())
                              .arg(children_text(pupils), names.join(QStringLiteral(", ")))) != QMessageBox::Yes)
        return;

    // Once the teacher chooses "Alle ersetzen", this stays set for the rest of the run and spares
    // further questions. The names are still checked for each class.
    bool replace_all = false;
    QStringList saved, skipped, refused;
    for (const ClassCount &entry : std::as_const(named)) {
        // Comes before replace_question, which already makes a file path out of the name.
        const QString problem = class_name_problem(entry.name);
        if (!problem.isEmpty()) {
            refused << QStringLiteral("„%1“: %2").arg(entry.name, problem);
            continue;
        }
        if (!replace_all) {
            if (const auto question = replace_question(entry.name)) {
                const QMessageBox::StandardButton answer =
                    dialogs::choice(this, REPLACE_TITLE, *question,
                                    {{QMessageBox::Yes, QStringLiteral("Ersetzen")},
                                     {QMessageBox::No, QStringLiteral("Überspringen")},
                                     {QMessageBox::YesToAll, QStringLiteral("Alle ersetzen")}},
                                    QMessageBox::No);
                if (answer == QMessageBox::YesToAll) {
                    // Any answer other than the two that replace counts as skipping, so a class is
                    // never overwritten without consent.
                    replace_all = true;
                } else if (answer != QMessageBox::Yes) {
                    skipped << entry.name;
                    continue;
                }
            }
        }
        QString error;
        // The same table is filtered anew for each class, so each list holds only its own pupils
        // and is sorted by itself.
        if (!save_class(entry.name, pupils_of(table, entry.name), &error)) {
            QString text = QStringLiteral("Die Klasse '%1' konnte nicht gespeichert werden:\n%2").arg(entry.name, error);
            if (!saved.isEmpty())
                text += QStringLiteral("\n\nSchon gespeichert: %1").arg(saved.join(QStringLiteral(", ")));
            // Classes from earlier rounds of the loop may already be written, so the combo box has
            // to be refreshed on this way out too.
            reload_saved_classes();
            dialogs::critical(this, QStringLiteral("Fehler beim Speichern"), text);
            return;
        }
        saved << entry.name;
        // Sent for each class right after it is written, so listeners also learn of those saved
        // before a later failure.
        emit class_saved(entry.name);
    }
    reload_saved_classes();

    QStringList lines;
    // Also reached when nothing was saved, for instance when the teacher skipped each class; the
    // line then reads "0 Klassen gespeichert".
    lines << (saved.size() == 1 ? QStringLiteral("1 Klasse gespeichert")
                                : QStringLiteral("%1 Klassen gespeichert").arg(saved.size()));
    if (!skipped.isEmpty())
        lines << QStringLiteral("Übersprungen: %1").arg(skipped.join(QStringLiteral(", ")));
    if (!refused.isEmpty())
        lines << QStringLiteral("Nicht gespeichert, weil der Klassenname nicht als Dateiname taugt:\n%1")
                     .arg(refused.join(u'\n'));
    if (without_class > 0)
        lines << (without_class == 1 ? QStringLiteral("1 Kind ohne Klassenangabe wurde nicht gespeichert.")
                                     : QStringLiteral("%1 Kinder ohne Klassenangabe wurden nicht gespeichert.")
                                           .arg(without_class));
    dialogs::information(this, QStringLiteral("Gespeichert"), lines.join(u'\n'));
    _show_info(QStringLiteral("„%1“: %2 gespeichert")
                            .arg(file_name, saved.size() == 1 ? QStringLiteral("1 Klasse")
                                                              : QStringLiteral("%1 Klassen").arg(saved.size())));
}

// Has to be called after `students` changes. The name field is not connected to it, so typing
// another name does not redraw the preview by itself.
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

// Saves the loaded pupils under the typed name, without the blanks around it. Each test returns
// before anything is written, and the pupils stay loaded whatever the outcome. The question about
// replacing comes last, so it is only put for a save that could go ahead.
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
    if (const auto question = replace_question(name)) {
        // "No" is the preselected button, so confirming with the Enter key alone does not replace
        // the class.
        if (dialogs::question(this, REPLACE_TITLE, *question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
    }
    QString error;
    if (!save_class(name, students, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim Speichern"),
                          QStringLiteral("Die Klasse '%1' konnte nicht gespeichert werden:\n%2").arg(name, error));
        return;
    }
    // Only sent once save_class has reported success, and before the message opens, so listeners
    // need not wait for the teacher to close it.
    emit class_saved(name);
    dialogs::information(this, QStringLiteral("Gespeichert"), QStringLiteral("Klasse '%1' wurde gespeichert.").arg(name));
    reload_saved_classes();
}

// The combo box gets one entry per record in the order of `classes`, because
// load_selected_saved_class uses the position in the box directly as an index. Whatever was
// selected before is lost when the box is cleared.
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
    // The index is -1 as long as no class is saved.
    if (index < 0 || index >= classes.size())
        return;
    // Refers into `classes`, so the list must not be reloaded before the last use of the record
    // below.
    const ClassRecord &record = classes[index];
    // Set before the preview is built, which reads this field. A record without a class name
    // empties it, and save_class_clicked then asks for a name before it writes.
    class_name_input->setText(record.class_name().value_or(QString()));
    students = record.students();
    update_student_list();
    _show_info(
        QStringLiteral("Gespeicherte Klasse „%1“: %2").arg(record.display_name(), children_text(students.size())));
}

// An empty text hides the label, so the layout keeps no gap for it.
void TabLists::_show_info(const QString &text)
{
    info_label->setText(text);
    info_label->setVisible(!text.isEmpty());
}
