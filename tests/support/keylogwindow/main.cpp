// A plain window that takes the keyboard focus and prints one line per key event it receives:
//   press <X keycode> <Qt modifiers, hex> <autorepeat 0|1>
// It prints "ready" once it is the active window. With --no-ping it does not announce
// _NET_WM_PING, like applications that do not answer the window manager's pings.
#include "platform/x11/X11Connection.h"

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
    if (application.arguments().contains(QStringLiteral("--no-ping"))) {
        const xcb_atom_t protocols[] = {X11Connection::atom("WM_DELETE_WINDOW"), X11Connection::atom("WM_TAKE_FOCUS")};
        xcb_change_property(X11Connection::connection(), XCB_PROP_MODE_REPLACE,
            static_cast<xcb_window_t>(window.winId()), X11Connection::atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 2,
            protocols);
        xcb_flush(X11Connection::connection());
    }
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
