#pragma once

#include "substitute/substitute_dialog.h"
#include "version.h"

#include <QList>
#include <QSslCertificate>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TabRandom;
class TabGroups;
class TabSeating;
class TabDienste;
class TabContract;
class HelpWindow;

struct MainWindowOptions
{
    bool check_for_updates = true;
    QString update_url = QString::fromUtf8(UPDATE_URL);
    // Tests: certificates to trust besides the system's, for a loopback server.
    QList<QSslCertificate> extra_ca_certificates;
};

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(const QString &version = QString::fromUtf8(APP_VERSION),
                        const MainWindowOptions &options = MainWindowOptions(), QWidget *parent = nullptr);

    QString version;
    QVBoxLayout *main_layout = nullptr;
    QLabel *title_label = nullptr;
    QPushButton *btn_lists = nullptr;
    QPushButton *btn_substitute = nullptr; // "Vertretungsmappe …"
    QPushButton *btn_settings = nullptr;
    QPushButton *btn_help = nullptr;
    QPushButton *btn_about = nullptr;
    QTabWidget *tabs = nullptr;
    TabRandom *tab_random = nullptr;
    TabGroups *tab_groups = nullptr;
    TabSeating *tab_seating = nullptr;
    TabDienste *tab_dienste = nullptr;
    // Made when "Hilfe" is first pressed; closing only hides it.
    HelpWindow *help_window = nullptr;
    // Runs the substitute pack's dialog; tests put in their own.
    SubstituteDialogRunner substitute_dialog_runner = run_substitute_dialog;

public slots:
    void open_lists_window();
    // "Vertretungsmappe …": the classes of the current tab, its class and
    // the groups built in this run go to the dialog.
    void open_substitute_pack();
    void open_settings();
    void open_help();
    void show_about();
    void restore_state();
    void save_state();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void _on_tab_changed(int index);
    void _check_for_updates();

private:
    // The tool tabs with their settings keys, in the order random, groups,
    // seating, duties.
    QList<QPair<TabContract *, const char *>> _tab_contracts() const;
    // Reads the saved classes once and hands them to every tab.
    void _refresh_tab_classes();

    MainWindowOptions options_;
};
