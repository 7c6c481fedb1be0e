// Where a presentation opens and how it follows screens that come and go,
// on the offscreen platform with a laptop screen and a projector beside it.
// Screens are plugged in and out through the platform's configuration
// (a private Qt interface; without its header those cases are skipped).
// Whether the main window keeps the keyboard needs a real window system:
// test_presentation_x11.

#include "logic/file_manager.h"
#include "main_window/main_window.h"
#include "offscreen_screens.h"
#include "presentation/draw_presentation.h"
#include "presentation/presenter.h"
#include "scripted_dialogs.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/tab_random.h"
#include "test_env.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#ifdef HAVE_QPA_NATIVE_INTERFACE
#include <qpa/qplatformnativeinterface.h>
#endif

namespace {

const QRect LAPTOP = LAPTOP_SCREEN;
const QRect PROJECTOR = PROJECTOR_SCREEN;

QJsonObject screen_config(const QString &name, const QRect &area)
{
    return QJsonObject{{"name", name},           {"x", area.x()},         {"y", area.y()},
                       {"width", area.width()},  {"height", area.height()}, {"logicalDpi", 96},
                       {"logicalBaseDpi", 96},   {"dpr", 1}};
}

QScreen *screen_named(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Plugs screens in and out: the offscreen platform takes a new list.
bool set_screens(const QList<std::pair<QString, QRect>> &screens)
{
#ifdef HAVE_QPA_NATIVE_INTERFACE
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    using Get = QJsonObject (*)(QPlatformNativeInterface *);
    using Set = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    auto get = reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"));
    auto set = reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
    if (!get || !set)
        return false;
    QJsonObject config = get(native);
    QJsonArray list;
    for (const auto &[name, area] : screens)
        list.append(screen_config(name, area));
    config["screens"] = list;
    set(config, native);
    QCoreApplication::processEvents();
    return true;
#else
    Q_UNUSED(screens);
    return false;
#endif
}

#define REQUIRE_SCREEN_CHANGES(...)                                                                                    \
    if (!set_screens(__VA_ARGS__))                                                                                     \
        QSKIP("the offscreen platform's screens cannot be changed here (qt6-base-private-dev missing)");

// Every shown presentation lies on some screen. (Moving the main window off
// a screen that is gone is the window system's work.)
bool nothing_off_screen()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !qobject_cast<PresentationWindow *>(window))
            continue;
        bool on_a_screen = false;
        for (QScreen *screen : QGuiApplication::screens())
            on_a_screen = on_a_screen || screen->geometry().contains(window->geometry().center());
        if (!on_a_screen)
            return false;
    }
    return true;
}

} // namespace

class TestPresentationScreens : public QObject
{
    Q_OBJECT

    QWidget *main_window = nullptr;

    void show_main_window_on(const QRect &screen)
    {
        main_window = new QWidget;
        main_window->setAttribute(Qt::WA_DeleteOnClose);
        main_window->setGeometry(screen.x() + 100, screen.y() + 80, 900, 600);
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window));
    }

private slots:
    void init()
    {
        // Back to laptop and projector after a case that plugged screens.
        set_screens({{"Laptop", LAPTOP}, {"Beamer", PROJECTOR}});
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void cleanup()
    {
        delete main_window;
        main_window = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // With a projector beside the laptop: full screen on the screen that
    // does not hold the main window, whichever that is, without asking for
    // the keyboard.
    void opens_on_the_other_screen_data()
    {
        QTest::addColumn<QRect>("main_on");
        QTest::addColumn<QString>("expected");
        QTest::newRow("main window on the laptop") << LAPTOP << QStringLiteral("Beamer");
        QTest::newRow("main window on the projector") << PROJECTOR << QStringLiteral("Laptop");
    }
    void opens_on_the_other_screen()
    {
        QFETCH(QRect, main_on);
        QFETCH(QString, expected);
        show_main_window_on(main_on);
        auto *presentation = new DrawPresentation;
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));

        QCOMPARE(presentation->presentation_screen_now(), screen_named(expected));
        QCOMPARE(presentation->screen(), screen_named(expected));
        QCOMPARE(presentation->geometry(), screen_named(expected)->geometry());
        QVERIFY(presentation->windowState() & Qt::WindowFullScreen);
        QVERIFY(!presentation->shares_screen_with_main_window());
        QVERIFY(presentation->testAttribute(Qt::WA_ShowWithoutActivating));
    }

    // One screen: full screen over the main window, and active itself, so
    // its keys work at once.
    void one_screen_covers_the_main_window()
    {
        REQUIRE_SCREEN_CHANGES({{"Laptop", LAPTOP}});
        show_main_window_on(LAPTOP);
        auto *presentation = new DrawPresentation;
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));
        QVERIFY(presentation->shares_screen_with_main_window());
        QCOMPARE(presentation->geometry(), LAPTOP);
        QVERIFY(presentation->windowState() & Qt::WindowFullScreen);
        QVERIFY(!presentation->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(QTest::qWaitForWindowActive(presentation));
    }

    // The projector plugged in while the presentation covers the laptop:
    // it moves there, and the teacher has the laptop back.
    void projector_plugged_in_takes_it_over()
    {
        REQUIRE_SCREEN_CHANGES({{"Laptop", LAPTOP}});
        show_main_window_on(LAPTOP);
        QPointer<DrawPresentation> presentation = new DrawPresentation;
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));
        QVERIFY(presentation->shares_screen_with_main_window());

        set_screens({{"Laptop", LAPTOP}, {"Beamer", PROJECTOR}});
        QTRY_VERIFY(!presentation->shares_screen_with_main_window());
        QCOMPARE(presentation->presentation_screen_now(), screen_named("Beamer"));
        QTRY_COMPARE(presentation->geometry(), PROJECTOR);
        QVERIFY(presentation->windowState() & Qt::WindowFullScreen);
        QVERIFY(presentation->isVisible());
    }

    // The projector unplugged under the presentation: it closes, nothing is
    // left where no screen is.
    void projector_unplugged_closes_it()
    {
        show_main_window_on(LAPTOP);
        QPointer<DrawPresentation> presentation = new DrawPresentation;
        QSignalSpy closed(presentation.data(), &PresentationWindow::closed);
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));
        QCOMPARE(presentation->presentation_screen_now(), screen_named("Beamer"));

        REQUIRE_SCREEN_CHANGES({{"Laptop", LAPTOP}});
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(presentation.isNull()); // deleted once closed
        QVERIFY(main_window->isVisible());
        QVERIFY(nothing_off_screen());
    }

    // The laptop's screen goes (the lid is shut) and the main window lands
    // on the projector: the presentation stays there, over the main window.
    void main_window_screen_removed_keeps_it_on_a_screen()
    {
        show_main_window_on(LAPTOP);
        QPointer<DrawPresentation> presentation = new DrawPresentation;
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));

        REQUIRE_SCREEN_CHANGES({{"Beamer", PROJECTOR}});
        QTRY_COMPARE(main_window->screen(), screen_named("Beamer"));
        QTRY_VERIFY(presentation && presentation->shares_screen_with_main_window());
        QCOMPARE(presentation->geometry(), PROJECTOR);
        QVERIFY(presentation->isVisible());
        QVERIFY(nothing_off_screen());
    }

    // A new resolution on the projector: the presentation fills it again.
    void follows_a_new_resolution()
    {
        show_main_window_on(LAPTOP);
        QPointer<DrawPresentation> presentation = new DrawPresentation;
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));
        const QRect smaller(1280, 0, 1024, 768);
        REQUIRE_SCREEN_CHANGES({{"Laptop", LAPTOP}, {"Beamer", smaller}});
        QTRY_COMPARE(presentation->geometry(), smaller);
    }

    // With one screen the presentation covers the main window, so it shows
    // the draw's reveal itself: no dialog on top of it hides the name. Space
    // on the presentation draws, once the name shows the next Space draws
    // again.
    void one_screen_reveal_plays_in_the_presentation()
    {
        REQUIRE_SCREEN_CHANGES({{"Laptop", LAPTOP}});
        TempBase base;
        ScriptedDialogs dialogs;
        save_class(QStringLiteral("4b"), {Student("Mia", "Fuchs"), Student("Ben", "Adler")}, nullptr);
        MainWindowOptions offline;
        offline.check_for_updates = false;
        MainWindow window(QStringLiteral("1.7.0"), offline);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TabRandom *tab = window.tab_random;
        int dialogs_run = 0;
        tab->animation_runner = [&dialogs_run](DrawAnimationDialog &) { ++dialogs_run; };
        tab->btn_fullscreen->click();
        DrawPresentation *shown = qobject_cast<DrawPresentation *>(window.presenter->window());
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QVERIFY(shown->shares_screen_with_main_window());

        // Each flickering name shows on the presentation, with no window of
        // the program over it.
        // A click on "Kind ziehen" meanwhile starts no second draw.
        int flickers_shown = 0;
        QMetaObject::Connection follow = connect(tab, &TabRandom::reveal_started, this, [&](DrawReveal *reveal) {
            connect(reveal, &DrawReveal::flickered, this, [&](const QString &name) {
                flickers_shown += shown->is_flickering() && shown->shown_name() == name &&
                                  !QApplication::activeModalWidget() && shown->isActiveWindow();
                if (flickers_shown == 1)
                    tab->btn_draw->click();
            });
        });
        QTest::keyClick(shown->windowHandle(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(tab->draw_count, 1, 6000);
        QCOMPARE(flickers_shown, 24);
        QVERIFY(!shown->is_flickering());
        QCOMPARE(shown->shown_name(), tab->history_list->item(0)->text());
        QTest::keyClick(shown->windowHandle(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(tab->draw_count, 2, 6000);
        QCOMPARE(dialogs_run, 0);
        disconnect(follow);

        // Closed while the names flicker: the draw counts at once, the
        // rest of the reveal is not waited for.
        int flickers = 0;
        connect(tab, &TabRandom::reveal_started, this, [&](DrawReveal *reveal) {
            connect(reveal, &DrawReveal::flickered, shown, &QWidget::close, Qt::SingleShotConnection);
            connect(reveal, &DrawReveal::flickered, this, [&flickers] { ++flickers; });
        });
        QPointer<DrawPresentation> closing = shown;
        QTest::keyClick(shown->windowHandle(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(tab->draw_count, 3, 6000);
        QVERIFY2(flickers < 24, qPrintable(QString::number(flickers)));
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(dialogs_run, 0);

        // Beside the main window the dialog runs as ever.
        tab->btn_fullscreen->click();
        shown = qobject_cast<DrawPresentation *>(window.presenter->window());
        QVERIFY(shown);

        set_screens({{"Laptop", LAPTOP}, {"Beamer", PROJECTOR}});
        QTRY_VERIFY(!shown->shares_screen_with_main_window());
        tab->draw_student();
        QCOMPARE(dialogs_run, 1);
        QVERIFY(dialogs.problems().isEmpty());
    }

    // Esc, F11 and "Schließen" close it; Space and Enter ask for the next
    // pupil and leave it open. The close button never takes the focus, so
    // Space is never a click on it.
    void keys_and_close_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
        QTest::newRow("F11") << int(Qt::Key_F11) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << false;
        QTest::newRow("other key") << int(Qt::Key_A) << false;
        QTest::newRow("Schließen") << -1 << true;
    }
    void keys_and_close_button()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        show_main_window_on(LAPTOP);
        QPointer<DrawPresentation> presentation = new DrawPresentation;
        QSignalSpy closed(presentation.data(), &PresentationWindow::closed);
        QSignalSpy advance(presentation.data(), &PresentationWindow::advance_requested);
        presentation->present(main_window);
        QVERIFY(QTest::qWaitForWindowExposed(presentation));
        QCOMPARE(presentation->close_button->text(), QStringLiteral("Schließen"));
        QCOMPARE(presentation->close_button->focusPolicy(), Qt::NoFocus);
        QVERIFY(presentation->rect().contains(presentation->close_button->geometry()));

        if (key < 0)
            QTest::mouseClick(presentation->close_button, Qt::LeftButton);
        else
            QTest::keyClick(presentation, Qt::Key(key));
        QCOMPARE(closed.size(), closes ? 1 : 0);
        const bool advances = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        QCOMPARE(advance.size(), advances ? 1 : 0);
        if (closes)
            QTRY_VERIFY(presentation.isNull());
        else
            QVERIFY(presentation->isVisible());
    }
};

int main(int argc, char **argv)
{
    use_offscreen_screens({{"Laptop", LAPTOP}, {"Beamer", PROJECTOR}});
    QApplication app(argc, argv);
    TestPresentationScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_presentation_screens.moc"
