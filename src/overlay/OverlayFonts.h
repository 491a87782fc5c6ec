#pragma once

#include <QFont>

// The overlay's fonts: the application's font at a pixel size equal to the point size.
QFont overlayFont(int pointSize, QFont::Weight weight = QFont::Normal);
