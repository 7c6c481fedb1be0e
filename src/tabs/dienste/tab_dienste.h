#pragma once

#include "tabs/dienste/duty_list_file.h"
#include "tabs/dienste/duty_plan_export.h"
#include "tabs/dienste/duty_rotation.h"
#include "ui/class_tab.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The "Aktiv" cell of a duty row: a check box centred in a holder.
class ActiveCell : public QWidget
{
    Q_OBJECT
public:
    explicit ActiveCell(bool active, QWidget *parent = nullptr);
    QCheckBox *checkbox = nullptr;
};

// "Klassendienste": keeps a list of class duties and hands them to the
// pupils of a class in a fair rotation that is remembered across runs.
class TabDienste : public ClassTab
{
    Q_OBJECT
public:
    // Reads the saved classes itself.
    explicit TabDienste(QWidget *parent = nullptr);
    // Takes the classes read once at start.
    explicit TabDienste(const QList<ClassRecord> &saved_classes, QWidget *parent = nullptr);
    // The table's model outlives this tab's own part while the widgets are
    // torn down; its last signals must not reach the tab any more.
    ~TabDienste() override;

    enum Column { COL_NAME = 0, COL_ACTIVE = 1, COL_AMOUNT = 2, COL_PUPILS = 3 };

    QList<ServiceEntry> dienste_liste; // as read at start or last saved
    bool remember_rotation = true;
    RotationState rotation_state;
    // How queues are shuffled; tests put fixed orders here.
    Shuffle shuffle = random_shuffle;

    QTableWidget *tbl_dienste = nullptr;
    // "Abwesend: …" below the table while anyone is absent today.
    QLabel *absent_label = nullptr;
    QPushButton *btn_zuweisen = nullptr;
    QPushButton *btn_bereinigen = nullptr;
    QPushButton *btn_export_pdf = nullptr;
    QPushButton *btn_add_service = nullptr;
    QPushButton *btn_save_list = nullptr;
    QPushButton *btn_restore_defaults = nullptr;
    QPushButton *btn_fullscreen = nullptr;
    QCheckBox *checkbox_rotation = nullptr;

    // The plan as the table shows it, for the PDF.
    DutyPlan get_current_dienstplan() const;

signals:
    // A cell of the duty table changed, or rows came or went.
    void duty_plan_changed();

public slots:
    void export_pdf();

protected:
    void reset_tool_state() override;
    void after_classes_loaded() override;
    void absences_changed() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _build_ui();
    void _init_dienste_tabelle();
    void _create_service_row(int row, const QString &name, bool active = true, int amount = 2);
    void _fit_columns();
    QList<DutyRow> _read_duty_rows() const;
    // The named rows as the duty list file keeps them.
    QList<ServiceEntry> _services_in_table() const;

    void _load_services_list();
    void _save_services_list();
    // After every change of a name, tick or amount: the list is written at
    // once; a failure is shown once until a save works again.
    void _autosave_services_list();
    void _add_service();
    void _restore_default_services();

    void _zuweisen();
    void _leeren();
    // The current class's last run, remembered with the rotation.
    void _show_last_run();
    // The absent line of the table and the PDF; empty when nobody is absent.
    QString _absent_text() const;
    void _refresh_absent_label();
    void _bereinigen();
    void _on_rotation_checkbox_changed(int state);
    void _load_rotation_state_from_file();
    // False after a failure, which the teacher is told of once until a
    // write works again.
    bool _save_rotation_state_to_file();
    void _cleanup_rotation_state();
    QString _generate_pdf_html(const DutyPlan &dienstplan) const;

    bool rotation_failure_shown_ = false;
    bool list_failure_shown_ = false;
};
