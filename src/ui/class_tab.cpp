/*
 * Keeps one current class per tab, and makes the info label and the tab's own results follow it.
 * Records fill `classes` and the chooser first; then either the first class is selected or the one
 * chosen before is kept. on_class_changed() sets current_class, resets the tab and rewrites the
 * label, in that order. Derived tabs join in through the virtual hooks, and the absence store's
 * signal leads back to the same label code.
 */
#include "ui/class_tab.h"

#include "logic/absence_store.h"
#include "logic/settings_manager.h"
#include "ui/class_row.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ClassTab::ClassTab(const QString &title, QWidget *parent) : QWidget(parent)
{
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(10, 10, 10, 10);
    main_layout->setSpacing(10);
    main_layout->addWidget(make_title_label(title, this));
    const ClassRow row = make_class_row(this);
    class_combo = row.combo;
    info_label = row.info_label;
    class_row_layout = row.layout;
    btn_absent = new QPushButton(QString::fromUtf8(ABSENT_BUTTON_TEXT), this);
    btn_absent->setToolTip(QStringLiteral("Wer heute fehlt, wird nicht gezogen und bekommt keine Gruppe und\n"
                                          "keinen Dienst; der Sitzplan fragt vor dem Zuweisen nach."));
    // Inserting at the label's own index pushes the label one place on, so the button stands
    // before it.
    row.layout->insertWidget(row.layout->indexOf(info_label), btn_absent);
    main_layout->addLayout(row.layout);
    connect(row.reload_button, &QPushButton::clicked, this, &ClassTab::load_classes);
    connect(class_combo, &QComboBox::currentIndexChanged, this, &ClassTab::on_class_changed);
    connect(btn_absent, &QPushButton::clicked, this, &ClassTab::edit_absent);
    // Absences marked on any tab count here at once.
    connect(&AbsenceStore::instance(), &AbsenceStore::changed, this, [this](const QString &class_name) {
        // The signal names one class, so a tab showing another class, or none, ignores it.
        if (!current_class || *current_class != class_name)
            return;
        refresh_info_label();
        absences_changed();
    });
}

void ClassTab::load_classes()
{
    load_classes_from(load_saved_classes());
}

void ClassTab::load_classes_from(const QList<ClassRecord> &records)
{
    // Filling the chooser sends no signal, so the tab changes only when _select_first_class() runs
    // on_class_changed() itself.
    fill_classes(records, classes, class_combo);
    _select_first_class();
}

void ClassTab::refresh_classes(const QList<ClassRecord> &records)
{
    // Built beside `classes`, because the old pupils are still needed for the comparison below.
    ClassMap fresh = class_map_from(records);
    if (!current_class || !fresh.contains(*current_class)) {
        load_classes_from(records);
        return;
    }
    // The chosen class is still there: it stays chosen. Its results stay
    // too when its pupils are the same; otherwise they are reset as on any
    // class change.
    const QString kept = *current_class;
    // Must be worked out before the move below, which overwrites the old pupils and empties
    // `fresh`.
    const bool unchanged = classes.contains(kept) && fresh.value(kept) == classes.value(kept);
    {
        // Without the blocker, clear() and addItems() would report index changes and reset the
        // results that are to be kept.
        const QSignalBlocker blocker(class_combo);
        classes = std::move(fresh);
        class_combo->clear();
        class_combo->addItems(class_names_of(records));
        // A name listed twice is found at its first entry; both entries read the same pupils from
        // `classes`.
        class_combo->setCurrentIndex(class_combo->findText(kept, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    after_classes_loaded();
    // The chooser was silent above, so the reset for changed pupils has to be called here.
    if (!unchanged)
        on_class_changed(class_combo->currentIndex());
}

void ClassTab::_select_first_class()
{
    // Drops the old class first, so that after_classes_loaded() never runs with a class from the
    // previous list. It also clears the label, so the hint has to be set after it.
    on_class_changed(-1);
    const bool empty = class_combo->count() == 0;
    _show_sample_button(empty);
    if (empty) {
        info_label->setText(QString::fromUtf8(NO_CLASSES_HINT));
        return;
    }
    after_classes_loaded();
    class_combo->setCurrentIndex(0);
    // setCurrentIndex() sends no signal when the chooser already stands on entry 0, so the change
    // is run directly. If the signal does fire, the reset simply runs twice.
    on_class_changed(0);
}

void ClassTab::on_class_changed(int index)
{
    // Qt reports -1 when the chooser has no current entry.
    if (index < 0 || class_combo->count() == 0) {
        current_class.reset();
        info_label->clear();
    } else {
        current_class = class_combo->currentText();
    }
    // The reset comes before the label, whose notes are supplied by the tab and should describe
    // the state after it.
    reset_tool_state();
    refresh_info_label();
}

void ClassTab::refresh_info_label()
{
    if (!current_class)
        return;
    const int count = int(classes.value(*current_class).size());
    info_label->setText(class_count_text(count, int(absent_today().size()), info_label_notes()));
}

StudentList ClassTab::absent_today() const
{
    if (!current_class)
        return {};
    return AbsenceStore::instance().absent(*current_class, classes.value(*current_class));
}

std::optional<StudentList> ClassTab::class_pupils_or_warn()
{
    // An empty result means the teacher has already been warned, so a caller just returns.
    if (!current_class) {
        dialogs::warning(this, QStringLiteral("Keine Klasse"), QStringLiteral("Bitte zuerst eine Klasse auswählen."));
        return std::nullopt;
    }
    const StudentList students = classes.value(*current_class);
    if (students.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Keine Schüler"),
                         QStringLiteral("In dieser Klasse sind keine Schüler gespeichert."));
        return std::nullopt;
    }
    return students;
}

void ClassTab::edit_absent()
{
    const std::optional<StudentList> students = class_pupils_or_warn();
    if (!students)
        return;
    // The store tells every tab, this one included, when the marks change.
    edit_absences(this, *current_class, *students, classes, absence_dialog_runner);
}

void ClassTab::_show_sample_button(bool show)
{
    // Without the sample file the button stays hidden even when no class is saved.
    show = show && QFileInfo(resource_path({QStringLiteral("assets"), QStringLiteral("Beispielklasse.csv")})).isFile();
    if (show && !sample_button) {
        sample_button = new QPushButton(QStringLiteral("Beispielklasse laden"), this);
        sample_button->setToolTip(QStringLiteral("Speichert die mitgelieferte Liste mit erfundenen Kindern als "
                                                 "Klasse „Beispielklasse“, zum Ausprobieren."));
        class_row_layout->addWidget(sample_button);
        connect(sample_button, &QPushButton::clicked, this, &ClassTab::sample_class_requested);
    }
    if (sample_button)
        sample_button->setVisible(show);
}
