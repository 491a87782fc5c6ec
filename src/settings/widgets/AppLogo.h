#pragma once

#include <QPixmap>

// The application's logo image at `size` points, clipped to a rounded square of `cornerRadius`.
QPixmap roundedAppLogo(int size, qreal cornerRadius, qreal devicePixelRatio);
