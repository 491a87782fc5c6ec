#include "InFrontOfUser.h"

#include <QApplication>
#include <QWidget>

bool isInFrontOfUser(const QWidget *view)
{
    if (!view || !view->isVisible())
        return false;
    // A dialog the view opened is active in place of the view's window.
    for (const QWidget *active = QApplication::activeWindow(); active; active = active->parentWidget()) {
        if (active == view->window())
            return true;
    }
    return false;
}
