// On a real X display with two screens, each managed by a window manager:
// the presentation opens full screen on the screen without the main window,
// and the main window keeps the keyboard, so the teacher works on.
//
// The test starts its own display (Xvfb with two screens, openbox on each)
// and runs itself again inside it. Without Xvfb it is skipped.

#include "logic/file_manager.h"
#include "main_window/main_window.h"
#include "presentation/presentation_window.h"
#include "presentation/presenter.h"
#include "scripted_dialogs.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/random/tab_random.h"
#include "test_env.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {

const char *CHILD = "TAFELMOND_X11_CHILD";
const char *MISSING = "TAFELMOND_X11_MISSING";

// Xvfb with a laptop screen and a projector screen, and a window manager on
// each; stopped again when it goes.
class X11Display
{
public:
    X11Display()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            missing_ = QStringLiteral("Xvfb is not installed (Debian: xvfb)");
            return;
        }
        server_ = std::make_unique<QProcess>();
        // -displayfd: Xvfb picks a free display and says which once it is ready.
        server_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24"), QStringLiteral("-screen"), QStringLiteral("1"),
                              QStringLiteral("1920x1080x24")});
        if (!server_->waitForStarted(10000) || !server_->waitForReadyRead(20000)) {
            missing_ = QStringLiteral("Xvfb did not start");
            return;
        }
        bool ok = false;
        const int number = server_->readLine().trimmed().toInt(&ok);
        if (!ok) {
            missing_ = QStringLiteral("Xvfb named no display");
            return;
        }
        display_ = QStringLiteral(":%1").arg(number);

        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return; // without a window manager the test still runs, less strictly
        for (const QString &screen : {QStringLiteral(".0"), QStringLiteral(".1")}) {
            auto manager = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display_ + screen);
            manager->setProcessEnvironment(env);
            manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            manager->start(openbox, {QStringLiteral("--sm-disable")});
            if (manager->waitForStarted(10000))
                managers_.push_back(std::move(manager));
        }
        QThread::msleep(1500); // until the window managers have taken their screens
    }

    ~X11Display()
    {
        for (auto &process : managers_) {
            process->terminate();
            process->waitForFinished(5000);
        }
        if (server_) {
            server_->terminate();
            server_->waitForFinished(5000);
        }
    }

    bool ok() const { return missing_.isEmpty(); }
    QString missing() const { return missing_; }
    QString display() const { return display_; }

private:
    std::unique_ptr<QProcess> server_;
    std::vector<std::unique_ptr<QProcess>> managers_;
    QString display_;
    QString missing_;
};

MainWindowOptions offline()
{
    MainWindowOptions options;
    options.check_for_updates = false;
    return options;
}

} // namespace

class TestPresentationX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet(MISSING))
            QSKIP(qPrintable(qEnvironmentVariable(MISSING)));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void opens_on_the_projector_and_leaves_the_keyboard_to_the_teacher_data()
    {
        QTest::addColumn<int>("main_screen");
        QTest::newRow("main window on the laptop") << 0;
        QTest::newRow("main window on the projector") << 1;
    }
    void opens_on_the_projector_and_leaves_the_keyboard_to_the_teacher()
    {
        QFETCH(int, main_screen);
        TempBase base;
        ScriptedDialogs dialogs;
        save_class(QStringLiteral("4b"), {Student("Mia", "Fuchs"), Student("Ben", "Adler")}, nullptr);
        QScreen *teacher = QGuiApplication::screens().at(main_screen);
        QScreen *projector = QGuiApplication::screens().at(1 - main_screen);

        MainWindow window(QStringLiteral("1.7.0"), offline());
        window.setScreen(teacher);
        window.move(teacher->geometry().topLeft() + QPoint(40, 40));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        window.tabs->setCurrentWidget(window.tab_groups);
        window.tab_groups->btn_build->click();
        window.tab_groups->btn_fullscreen->click();
        QPointer<PresentationWindow> shown = window.presenter->window();
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTest::qWait(800); // what a window manager does with a new window, it does by now

        QCOMPARE(shown->screen(), projector);
        QTRY_COMPARE(shown->geometry(), projector->geometry());
        QVERIFY(!shown->shares_screen_with_main_window());
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&window));
        QCOMPARE(window.screen(), teacher);

        window.close();
        QTRY_VERIFY(shown.isNull());
        QVERIFY(dialogs.problems().isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(CHILD)) {
        QApplication app(argc, argv);
        TestPresentationX11 test;
        return QTest::qExec(&test, argc, argv);
    }
    // First the display, then this test again inside it.
    QCoreApplication core(argc, argv);
    X11Display display;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD), QStringLiteral("1"));
    if (display.ok()) {
        env.insert(QStringLiteral("DISPLAY"), display.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QString::fromLatin1(MISSING), display.missing());
    }
    QProcess test;
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    test.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    if (!test.waitForStarted(10000) || !test.waitForFinished(240000))
        return 1;
    return test.exitStatus() == QProcess::NormalExit ? test.exitCode() : 1;
}

#include "test_presentation_x11.moc"
