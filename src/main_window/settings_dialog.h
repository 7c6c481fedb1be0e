#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QLineEdit;

// "Einstellungen": name display mode and the teacher's and school's names
// printed on the PDF exports.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);

    // Label and stored key of each display mode, in the order shown.
    QList<QPair<QString, QString>> modes;
    QComboBox *mode_combo = nullptr;
    QLineEdit *teacher_edit = nullptr;
    QLineEdit *school_edit = nullptr;
    // After OK: whether the values reached the settings file. When they did
    // not, the dialog has said so, and they stay in use for this run only.
    bool saved = false;

private slots:
    void _save_and_close();
};
