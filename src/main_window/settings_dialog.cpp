/*
 * Lets the user choose the name display mode and enter the teacher's and school's names. The
 * constructor fills the fields from the stored settings, and OK leads to _save_and_close(), which
 * writes all three values in one call and notes the result in saved. Cancel writes nothing.
 */
#include "main_window/settings_dialog.h"

#include "logic/name_formatter.h"
#include "logic/settings_manager.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    resize(420, 220);

    // The positions in this list are used as fixed indexes in the switch below, so reordering it
    // or inserting a mode means changing both.
    modes = {{QStringLiteral("Nachname, Vorname (mit Geschlecht)"), QStringLiteral("lastname_firstname_gender")},
             {QStringLiteral("Nachname, Vorname"), QStringLiteral("lastname_firstname")},
             {QStringLiteral("Vorname (ggf. mit Anfangsbuchstabe)"), QStringLiteral("firstname_with_initial")}};

    // The default is not one of the keys in modes, so the stored text cannot simply be looked up
    // in the combo box. name_mode_from_setting() turns it into a NameMode first, and the switch
    // picks the row.
    const QString stored_mode = setting_text("name_display_mode", QStringLiteral("first_initial"));
    const QString teacher = setting_text("teacher_name");
    const QString school = setting_text("school_name");

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setContentsMargins(10, 10, 10, 10);
    form->setSpacing(8);

    mode_combo = new QComboBox(this);
    // The key travels as the item's data, so saving reads it from the chosen row and does not
    // depend on the German label.
    for (const auto &[label, key] : modes)
        mode_combo->addItem(label, key);
    switch (name_mode_from_setting(stored_mode)) {
    case NameMode::Full:
        mode_combo->setCurrentIndex(0);
        break;
    case NameMode::LastFirst:
        mode_combo->setCurrentIndex(1);
        break;
    case NameMode::FirstName:
        mode_combo->setCurrentIndex(2);
        break;
    }
    form->addRow(QStringLiteral("Namensanzeige:"), mode_combo);

    teacher_edit = new QLineEdit(teacher, this);
    teacher_edit->setPlaceholderText(QStringLiteral("z.B. Herr Mustermann"));
    form->addRow(QStringLiteral("Lehrkraft (optional):"), teacher_edit);

    school_edit = new QLineEdit(school, this);
    school_edit->setPlaceholderText(QStringLiteral("z.B. Grundschule Musterhausen"));
    form->addRow(QStringLiteral("Schule (optional):"), school_edit);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::_save_and_close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void SettingsDialog::_save_and_close()
{
    QString error;
    // Surrounding spaces are cut off, so a field holding only spaces is stored as empty.
    saved = set_settings({{"name_display_mode", to_std(mode_combo->currentData().toString())},
                          {"teacher_name", to_std(teacher_edit->text().trimmed())},
                          {"school_name", to_std(school_edit->text().trimmed())}},
                         &error);
    if (!saved) {
        dialogs::warning(this, QStringLiteral("Einstellungen nicht gespeichert"),
                         QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\n%1").arg(error));
    }
    // Closes as accepted even after a failed save; the caller tells the two apart by saved.
    accept();
}
