// The floor of the start-up measurement: a bare Qt window with four empty
// tabs, shown and left once it has painted, exactly as the start-up probe
// leaves the program.
#include <QApplication>
#include <QEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {
class QuitOnFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool quitting_ = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget(&window);
    for (const char *caption : {"Zufallsauswahl", "Gruppen bilden", "Sitzplan", "Klassendienste"})
        tabs->addTab(new QWidget, QString::fromUtf8(caption));
    layout->addWidget(tabs);
    window.resize(900, 650);
    QuitOnFirstPaint quit_on_paint;
    window.installEventFilter(&quit_on_paint);
    window.show();
    return QApplication::exec();
}
