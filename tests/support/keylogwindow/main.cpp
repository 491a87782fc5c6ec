// A plain window that takes the keyboard focus and prints one line per key event it receives:
//   press <X keycode> <Qt modifiers, hex> <autorepeat 0|1>
// It prints "ready" once it is the active window.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class KeyLogWindow : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        std::printf("press %u %x %d\n", event->nativeScanCode(), static_cast<unsigned>(event->modifiers()),
            event->isAutoRepeat() ? 1 : 0);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    KeyLogWindow window;
    window.setWindowTitle(QStringLiteral("quillvane-keylog-window"));
    window.setFocusPolicy(Qt::StrongFocus);
    window.resize(320, 200);
    window.show();
    window.activateWindow();

    QTimer readiness;
    QObject::connect(&readiness, &QTimer::timeout, [&] {
        if (!window.isActiveWindow()) {
            window.activateWindow();
            return;
        }
        readiness.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    readiness.start(50);
    return application.exec();
}
