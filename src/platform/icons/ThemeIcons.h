#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

// Monochrome symbols from the desktop's icon theme, with Breeze standing in for icons the theme
// lacks, drawn in one colour; and the few symbols no theme has in a fitting form, drawn here.
namespace ThemeIcons {

// Names of the symbols drawn here rather than looked up: a lightning bolt, a lab flask and a
// bold check mark. `tinted` draws them like any theme icon.
inline const QString boltSymbol = QStringLiteral("quillvane-bolt");
inline const QString flaskSymbol = QStringLiteral("quillvane-flask");
inline const QString checkMarkSymbol = QStringLiteral("quillvane-checkmark");

// The icon `name` of the desktop's theme, or of Breeze when the theme lacks it; Breeze's dark
// variant while the application's palette is dark, so an icon shown as it is stays visible.
// Only an icon of that very name is taken: where the desktop's theme lacks "edit-delete-remove",
// Qt's loader settles for its "edit-delete", a different symbol; this looks in Breeze instead.
// A null icon when neither has the name.
QIcon themed(const QString &name);

// The icon `name` at `pixelSize` logical pixels with every opaque pixel in `color`. A theme's
// symbolic variant ("name-symbolic") comes first, and a full-colour picture only when no
// one-coloured icon exists, since tinting a picture leaves a filled silhouette. A null pixmap
// when neither the theme nor Breeze has the icon.
QPixmap tinted(const QString &name, qreal pixelSize, const QColor &color, qreal devicePixelRatio);

// The symbol `name` for an item of a menu drawn with `palette`, at `pixelSize` logical pixels and
// twice that for high-density screens: one-coloured (as `tinted` draws it), in the menu's text
// colour, in the highlighted text colour while the item is under the pointer, and in the
// disabled text colour on an item that is disabled. A null icon when no theme has the symbol.
QIcon menuSymbol(const QString &name, const QPalette &palette, int pixelSize = 16);

// A transparent square of `pixelSize` logical pixels that `paint` draws on (given the painter,
// antialiased, and the side in device pixels).
QPixmap drawn(qreal pixelSize, qreal devicePixelRatio, const std::function<void(QPainter &, int pixels)> &paint);

// A filled disc of `color` with a check mark cut out of it; the mark's stroke is `strokeWidth`
// times the side.
QPixmap checkMarkCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio, qreal strokeWidth);

// A bold check mark in `color`.
QPixmap checkMark(qreal pixelSize, const QColor &color, qreal devicePixelRatio);

// A lightning bolt in `color`.
QPixmap bolt(qreal pixelSize, const QColor &color, qreal devicePixelRatio);

// A lab flask in `color`: its outline, with the liquid in its lower half.
QPixmap flask(qreal pixelSize, const QColor &color, qreal devicePixelRatio);

} // namespace ThemeIcons
