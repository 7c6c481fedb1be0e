#pragma once

#include "substitute/substitute_pack.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the main window hands the dialog: the classes as the current tab has
// them, in its chooser's order, the class chosen there, and the groups tab's
// memory of the groups built in this run.
struct SubstituteSources
{
    QStringList class_names;
    ClassMap classes;
    QString current_class;
    BuiltGroupsLookup groups;
};

// "Vertretungsmappe": the class, the parts of the pack as tick boxes (a part
// the class has no data for is unticked and disabled, its tooltip says why),
// the notes for the substitute (remembered per class) and "PDF speichern …".
class SubstituteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SubstituteDialog(const SubstituteSources &sources, QWidget *parent = nullptr);

    QComboBox *class_combo = nullptr;
    QMap<PackPart, QCheckBox *> part_boxes;
    // Beside a box that cannot be ticked: why, in a few words.
    QMap<PackPart, QLabel *> part_hints;
    QPlainTextEdit *notes_edit = nullptr;
    QPushButton *btn_save = nullptr;
    QPushButton *btn_close = nullptr;

    // What the chosen class has, as gathered when it was chosen.
    const PackData &data() const { return data_; }
    // The ticked parts and the notes.
    PackChoice choice() const;

public slots:
    void on_class_changed(int index);
    // "PDF speichern …": asks for the file, writes the pack, reports.
    void save_pdf();

protected:
    // The notes are remembered however the dialog closes.
    void done(int result) override;

private:
    void _store_notes();
    void _refresh_save_button();
    void _limit_notes();

    SubstituteSources sources_;
    PackData data_;
    QString notes_class_; // the class the notes field belongs to
};

// Runs the dialog modally; tests put in their own.
using SubstituteDialogRunner = std::function<void(QWidget *parent, const SubstituteSources &sources)>;
void run_substitute_dialog(QWidget *parent, const SubstituteSources &sources);
