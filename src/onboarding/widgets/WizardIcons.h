#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The wizard's symbols. Views name them by their symbol names ("mic.fill", "globe", …); each
// maps to an icon of the desktop's theme (Breeze when the theme lacks it), drawn in one colour.
namespace WizardIcons {

// The theme icon that stands for `symbol`; empty for an unknown symbol.
QString themeName(const QString &symbol);
// Every symbol the wizard draws.
QStringList symbols();

// `symbol` at `pixelSize` logical pixels with every opaque pixel in `color`; a null pixmap when
// no theme has the icon. "checkmark", "checkmark.circle.fill", "bolt.fill" and
// "waveform.circle.fill" are drawn rather than looked up.
QPixmap tinted(const QString &symbol, qreal pixelSize, const QColor &color, qreal devicePixelRatio);

// A filled disc of `color` with a check mark cut out of it.
QPixmap checkmarkCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio);

// A filled disc of `color` with five waveform bars cut out of it, the bars on whole device
// pixels so their edges stay sharp at every size.
QPixmap waveformCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio);

} // namespace WizardIcons
