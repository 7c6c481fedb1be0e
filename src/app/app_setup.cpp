/*
 * Gives the application object its names and icon, and checks whether an installed program can use
 * its data folder. The check goes by the storage mode in AppLocations and reports a failure both
 * through print_line and in a dialog.
 */
#include "app/app_setup.h"

#include "logic/file_manager.h"
#include "ui/dialogs.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

void apply_application_identity()
{
    QApplication::setApplicationName(QStringLiteral("Tafelmond Zufallsgenerator"));
    QApplication::setOrganizationName(QStringLiteral("Tafelmond"));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(APP_ID));
    QApplication::setWindowIcon(application_icon());
}

QIcon application_icon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tafelmond-%1.png").arg(size), QSize(size, size));
    return icon;
}

bool check_data_folder(QWidget *parent, const AppLocations &locations)
{
    // Only the Installed mode is checked; any other mode passes without touching the disk.
    if (locations.mode != StorageMode::Installed)
        return true;
    const QString folder = locations.data_dir;
    // The order counts: mkpath also succeeds for a folder that already exists, and only after it
    // does isWritable say anything about the folder. An empty path fails before mkpath is called.
    if (!folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isWritable())
        return true;
    const QString shown = QDir::toNativeSeparators(folder);
    print_line(QStringLiteral("Datenordner nicht verwendbar: ") + shown);
    dialogs::critical(parent, QStringLiteral("Daten können nicht gespeichert werden"),
                      QStringLiteral("Der Ordner für deine Daten kann nicht angelegt oder beschrieben werden:\n%1\n\n"
                                     "Klassenlisten, Einstellungen und Klassendienste können deshalb nicht "
                                     "gespeichert werden. Bitte prüfe, ob die Festplatte voll ist und ob du in "
                                     "deinem persönlichen Ordner schreiben darfst, und starte das Programm dann neu.")
                          .arg(shown));
    return false;
}
