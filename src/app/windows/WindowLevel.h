#pragma once

class QWidget;

// Puts `window` at the floating level: it stays above ordinary windows. A shown window stays
// shown (changing window flags hides it, so it is shown again).
void setFloatingLevel(QWidget *window);
bool isFloating(const QWidget *window);

// Brings `window` to the front and asks for the keyboard focus, restoring it when minimized. The
// application's windows that made room for another application float again beneath it.
void bringToFront(QWidget *window);
