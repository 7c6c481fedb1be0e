#include "app/app.h"

#include "app/app_setup.h"
#include "logic/pdf_layout.h"
#include "logic/settings_manager.h"
#include "main_window/main_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>
#include <memory>

int run_qt_app(int argc, char **argv)
{
    QApplication app(argc, argv);
    apply_application_identity();

    // Qt's own dialogs and standard buttons in German.
    QTranslator qt_translator;
    if (qt_translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_translator);

    std::unique_ptr<QSplashScreen> splash;
    const QString splash_path = resource_path({QStringLiteral("assets"), QStringLiteral("splash.png")});
    if (QFileInfo::exists(splash_path)) {
        const QPixmap pixmap(splash_path);
        if (!pixmap.isNull()) {
            splash = std::make_unique<QSplashScreen>(pixmap, Qt::WindowStaysOnTopHint);
            splash->show();
            QApplication::processEvents();
        }
    }

    logo_path(); // fixed once at start

    MainWindow window;
    if (splash)
        splash->finish(&window);
    window.show();
    // Told over the shown window; the program runs on without saving.
    QTimer::singleShot(0, &window, [&window] { check_data_folder(&window, app_locations()); });
    return QApplication::exec();
}
