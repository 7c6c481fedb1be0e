#include "app/app.h"

#include "app/app_setup.h"
#include "app/single_instance.h"
#include "logic/pdf_layout.h"
#include "logic/settings_manager.h"
#include "main_window/main_window.h"
#include "ui/app_style.h"
#include "ui/dialogs.h"
#include "version.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>
#include <memory>

namespace {
// Leaves the event loop once the watched window has painted for the first
// time. The splash may process events (and the first paint) before the loop
// runs; a quit then would be lost, so it waits for arm().
class QuitOnFirstPaint : public QObject
{
public:
    using QObject::QObject;

    // Called just before the event loop starts.
    void arm()
    {
        armed_ = true;
        if (painted_)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            if (armed_)
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
    bool armed_ = false;
};
} // namespace

// How long after the start the old PDF scratch folders are cleared away.
constexpr int SCRATCH_CLEANUP_DELAY_MS = 3000;

int run_qt_app(int argc, char **argv, const StartOptions &options)
{
    QApplication app(argc, argv);
    apply_application_identity();
    apply_app_style();
    if (!options.base_dir.isEmpty())
        set_base_dir(options.base_dir);

    // Qt's own dialogs and standard buttons in German.
    QTranslator qt_translator;
    if (qt_translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_translator);

    // Before anything is shown or written: the data folder is this program's
    // alone while it runs.
    SingleInstance instance(data_dir());
    if (instance.claim() == SingleInstance::Claim::HeldByAnother) {
        dialogs::information(nullptr, QString::fromUtf8(APP_NAME), QStringLiteral("Tafelmond läuft bereits."));
        instance.ask_running_program_to_show();
        return 0;
    }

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

    MainWindowOptions window_options;
    window_options.check_for_updates = options.check_for_updates;
    MainWindow window(QString::fromUtf8(APP_VERSION), window_options);
    QObject::connect(&instance, &SingleInstance::show_requested, &window, [&window] { bring_to_front(&window); });
    QuitOnFirstPaint quit_on_paint;
    if (options.quit_when_shown)
        window.installEventFilter(&quit_on_paint);
    window.show();
    // The splash waits until the window it finishes on is on screen: shown
    // first, the window is exposed at once and the splash closes with it.
    if (splash) {
        // Letting the window system expose the window first spares the
        // splash's own 10 ms polling pause.
        QApplication::processEvents();
        splash->finish(&window);
    }
    // Told over the shown window; the program runs on without saving. A
    // given base folder is used as a portable program uses its own.
    const AppLocations locations = options.base_dir.isEmpty()
                                       ? app_locations()
                                       : AppLocations{StorageMode::Portable, base_dir(), data_dir()};
    QTimer::singleShot(0, &window, [&window, locations] { check_data_folder(&window, locations); });
    // What an export killed in an earlier run left in the temporary folder;
    // a while after the start, so that it never delays the first window.
    QTimer::singleShot(SCRATCH_CLEANUP_DELAY_MS, &window, [] { remove_stale_pdf_scratch_folders(); });
    if (options.quit_when_shown)
        quit_on_paint.arm();
    if (options.when_running)
        options.when_running(window);
    return QApplication::exec();
}
