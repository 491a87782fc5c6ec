#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The overlay's symbols: monochrome icons of the desktop's icon theme (Breeze when the theme
// lacks one), tinted in one colour.
namespace OverlayIcons {

inline const QString reset = QStringLiteral("edit-undo");
inline const QString stop = QStringLiteral("media-playback-stop");
inline const QString cancel = QStringLiteral("edit-delete-remove");
inline const QString copy = QStringLiteral("edit-copy");

// The icon `name` of the desktop's theme, or of Breeze when the theme lacks it.
QIcon themed(const QString &name);

// The icon `name` at `size` points, every opaque pixel in `color`. Empty when neither the
// theme nor Breeze has the icon.
QPixmap tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio);

// A filled disc of `color` with a check mark cut out of it.
QPixmap checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio);

} // namespace OverlayIcons
