/*
 * Shows a modal form in which a teacher picks a class, ticks the parts of the pack and adds notes,
 * then saves the result as a PDF. Picking a class gathers its data once into data_; the boxes,
 * their hints and the export work from that copy until a class is picked again. The notes field
 * belongs to the class named in notes_class_, so its text has to be stored before the field is
 * filled for the next class. Signals are blocked while a class is loaded into the widgets, and the
 * save button is brought up to date once at the end.
 */
#include "substitute/substitute_dialog.h"

#include "ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// What a part brings, for the tooltip of a box that can be ticked.
QString part_description(PackPart part)
{
    switch (part) {
    case PackPart::ClassList:
        return QStringLiteral("Alle Kinder der Klasse, nummeriert, auf der ersten Seite");
    case PackPart::SeatingPlan:
        return QStringLiteral("Der gespeicherte Sitzplan mit der zuletzt gezogenen Sitzordnung, auf einer "
                              "eigenen Seite im Querformat");
    case PackPart::Duties:
        return QStringLiteral("Der Dienstplan der letzten Verteilung");
    case PackPart::Groups:
        return QStringLiteral("Die Gruppen, die zuletzt für diese Klasse gebildet wurden");
    case PackPart::Absent:
        return QStringLiteral("Die heute abwesenden Kinder, in der Klassenliste markiert");
    }
    return QString();
}

// The reason a part is left out, short enough to stand beside its box.
QString part_missing_short(const PackData &data, PackPart part)
{
    // part_missing_reason alone decides whether a part is missing; the switch below just picks
    // shorter words for the same case.
    if (part_missing_reason(data, part).isEmpty())
        return QString();
    switch (part) {
    case PackPart::ClassList:
        return QStringLiteral("keine Kinder gespeichert");
    case PackPart::SeatingPlan:
        switch (data.seating.state) {
        case PackSeating::State::NoDesks:
            return QStringLiteral("Sitzplan ohne Tische");
        case PackSeating::State::Unreadable:
            return QStringLiteral("Sitzplan nicht lesbar");
        // Of the named states just None gets here: for Loaded the reason is empty and the function
        // has already returned.
        default:
            return QStringLiteral("kein Sitzplan gespeichert");
        }
    case PackPart::Duties:
        return QStringLiteral("keine Dienste verteilt");
    case PackPart::Groups:
        return QStringLiteral("keine Gruppen gebildet");
    case PackPart::Absent:
        return QStringLiteral("heute niemand abwesend");
    }
    return QString();
}

// The format is set explicitly because QLabel otherwise guesses it and would render a text that
// looks like HTML as rich text.
QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Creates the widgets before on_class_changed runs for the first time, since that method writes to
// the boxes, the hints, the notes field and the save button.
SubstituteDialog::SubstituteDialog(const SubstituteSources &sources, QWidget *parent)
    : QDialog(parent)
    , sources_(sources)
{
    setWindowTitle(QStringLiteral("Vertretungsmappe"));
    setModal(true);
    resize(520, 560);

    auto *layout = new QVBoxLayout(this);
    auto *hint = plain_label(QStringLiteral("Eine PDF-Datei mit allem, was eine Vertretung braucht, um die Klasse "
                                            "zu übernehmen."),
                             this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *class_row = new QHBoxLayout;
    class_row->addWidget(plain_label(QStringLiteral("Klasse:"), this));
    class_combo = new QComboBox(this);
    // Filling the empty combo box makes index 0 current and emits currentIndexChanged. The slot is
    // connected at the end of the constructor, so that signal cannot reach on_class_changed before
    // the other widgets exist.
    class_combo->addItems(sources_.class_names);
    class_combo->setMinimumWidth(200);
    class_row->addWidget(class_combo, 1);
    layout->addLayout(class_row);

    auto *parts_box = new QGroupBox(QStringLiteral("Inhalt"), this);
    auto *parts_layout = new QVBoxLayout(parts_box);
    for (const PackPart part : all_pack_parts()) {
        auto *row = new QHBoxLayout;
        auto *box = new QCheckBox(pack_part_label(part), parts_box);
        auto *why = plain_label(QString(), parts_box);
        why->setStyleSheet(QStringLiteral("color: #777777;"));
        row->addWidget(box);
        row->addWidget(why, 1);
        parts_layout->addLayout(row);
        // QMap keeps its keys sorted, so later loops over part_boxes run in the order of the
        // PackPart enumerators.
        part_boxes.insert(part, box);
        part_hints.insert(part, why);
        connect(box, &QCheckBox::toggled, this, &SubstituteDialog::_refresh_save_button);
    }
    layout->addWidget(parts_box);

    layout->addWidget(plain_label(QStringLiteral("Hinweise für die Vertretung:"), this));
    notes_edit = new QPlainTextEdit(this);
    notes_edit->setPlaceholderText(QStringLiteral("z. B. Stoff der Stunde, Hausaufgaben, wer Hilfe braucht, "
                                                  "wo das Material liegt"));
    notes_edit->setTabChangesFocus(true);
    layout->addWidget(notes_edit, 1);
    connect(notes_edit, &QPlainTextEdit::textChanged, this, &SubstituteDialog::_limit_notes);

    auto *buttons = new QDialogButtonBox(this);
    btn_save = buttons->addButton(QStringLiteral("PDF speichern …"), QDialogButtonBox::AcceptRole);
    btn_close = buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    // Saving reports for itself and closes the dialog only when it worked.
    connect(btn_save, &QPushButton::clicked, this, &SubstituteDialog::save_pdf);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::reject);

    connect(class_combo, &QComboBox::currentIndexChanged, this, &SubstituteDialog::on_class_changed);
    const int current = class_combo->findText(sources_.current_class, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Index 0 is already current, so setting it again would emit no signal and the slot is called
    // directly. With 5a and 5b in the list, 5b is found at 1 and goes through the signal; 5a at 0,
    // or an unknown name at -1, loads the first class. An empty list passes on -1, the state
    // without a class.
    if (current > 0)
        class_combo->setCurrentIndex(current); // runs on_class_changed
    else
        on_class_changed(class_combo->currentIndex());
}

void SubstituteDialog::on_class_changed(int index)
{
    // Has to come first, while the field still holds the text of the class in notes_class_. On the
    // first call that name is empty and nothing is stored.
    _store_notes();
    const QString name = index >= 0 ? class_combo->itemText(index) : QString();
    data_ = name.isEmpty() ? PackData() : gather_pack_data(name, sources_.classes.value(name), sources_.groups);
    for (auto it = part_boxes.cbegin(); it != part_boxes.cend(); ++it) {
        const QString missing =
            name.isEmpty() ? QStringLiteral("Keine Klasse gewählt.") : part_missing_reason(data_, it.key());
        QCheckBox *box = it.value();
        // Without the blocker each changed tick would run _refresh_save_button in the middle of
        // the loop. Ticks are not carried over from the previous class: a part with data starts
        // ticked, one without is unticked and disabled.
        const QSignalBlocker block(box);
        box->setEnabled(missing.isEmpty());
        box->setChecked(missing.isEmpty());
        box->setToolTip(missing.isEmpty() ? part_description(it.key()) : missing);
        QLabel *why = part_hints.value(it.key());
        why->setText(missing.isEmpty() ? QString() : QStringLiteral("– ") + part_missing_short(data_, it.key()));
        why->setToolTip(missing);
    }
    {
        // The remembered text is already cut to the maximum length, so _limit_notes need not run
        // for it.
        const QSignalBlocker block(notes_edit);
        notes_edit->setPlainText(name.isEmpty() ? QString() : remembered_substitute_notes(name));
        notes_edit->setEnabled(!name.isEmpty());
    }
    // From here on the field's text is stored under the new name.
    notes_class_ = name;
    _refresh_save_button();
}

PackChoice SubstituteDialog::choice() const
{
    PackChoice chosen;
    for (auto it = part_boxes.cbegin(); it != part_boxes.cend(); ++it) {
        if (it.value()->isEnabled() && it.value()->isChecked())
            chosen.parts.append(it.key());
    }
    chosen.notes = notes_edit->toPlainText();
    return chosen;
}

// Notes alone do not enable saving; at least one part has to be ticked.
void SubstituteDialog::_refresh_save_button()
{
    btn_save->setEnabled(!choice().parts.isEmpty());
}

void SubstituteDialog::_limit_notes()
{
    // characterCount also counts the final paragraph separator, so an empty document has 1. A text
    // of 10000 characters counts 10001 and passes, one more is cut.
    if (notes_edit->document()->characterCount() - 1 <= SUBSTITUTE_NOTES_MAX_LENGTH)
        return;
    // Pasted text beyond the limit is cut off; the settings keep notes, not books.
    const QSignalBlocker block(notes_edit);
    notes_edit->setPlainText(notes_edit->toPlainText().left(SUBSTITUTE_NOTES_MAX_LENGTH));
    // setPlainText puts the cursor at the start; moving it to the end lets typing go on behind the
    // kept text.
    notes_edit->moveCursor(QTextCursor::End);
}

void SubstituteDialog::_store_notes()
{
    if (!notes_class_.isEmpty())
        remember_substitute_notes(notes_class_, notes_edit->toPlainText());
}

// accept, reject and closing the window all end here, which makes it the one place to store the
// notes on closing.
void SubstituteDialog::done(int result)
{
    _store_notes();
    QDialog::done(result);
}

// Cancelling the file chooser or a failed export returns with the dialog still open, so the
// teacher can try again with the same choice.
void SubstituteDialog::save_pdf()
{
    const PackChoice chosen = choice();
    // As a public slot this can be called without the button, so the button's condition is checked
    // again, along with the class.
    if (data_.class_name.isEmpty() || chosen.parts.isEmpty())
        return;
    _store_notes();
    const QString proposed = QStringLiteral("Vertretung_") + data_.class_name + QStringLiteral(".pdf");
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Vertretungsmappe als PDF speichern"),
                                                     proposed, QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!write_substitute_pack(data_, chosen, path, &error)) {
        dialogs::critical(this, QStringLiteral("Fehler beim PDF-Export"),
                          QStringLiteral("Die PDF-Datei konnte nicht erstellt werden:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export erfolgreich"),
                         QStringLiteral("Die Vertretungsmappe wurde als PDF gespeichert:\n") + path);
    if (data_.seating.state == PackSeating::State::Unreadable) {
        // The unreadable plan's box was disabled, so the plan cannot be in the file; the warning
        // follows the success message to say so. The three texts go into one arg call, which
        // replaces them in a single pass, so a percent sign in the path or details is not taken
        // for a placeholder.
        dialogs::warning(
            this, QStringLiteral("Sitzplan fehlt"),
            QStringLiteral("Der gespeicherte Sitzplan der Klasse „%1“ konnte nicht gelesen werden und "
                           "fehlt in der Vertretungsmappe; die übrigen Teile sind darin.\n\nDatei:\n%2"
                           "\n\nDetails:\n%3")
                .arg(data_.class_name, QDir::toNativeSeparators(data_.seating.path), data_.seating.details));
    }
    accept();
}

// Blocks until the dialog is closed; its result is dropped because saving and messages happen
// inside the dialog.
void run_substitute_dialog(QWidget *parent, const SubstituteSources &sources)
{
    SubstituteDialog dialog(sources, parent);
    dialog.exec();
}
