#pragma once

#include <QColor>
#include <QFont>

// The application's one look, shared by the overlay, the wizard, the history window and the
// settings window: its colours, named after what each is for, and the helpers that apply its
// type. A colour changes here for every window.
namespace Look {

// The brand's accent, sRGB (108, 99, 255): the wizard, the overlay and, in the settings window,
// the Models and About tabs, the overlay-style previews and the insertion-method picker.
QColor brandAccent();
// The settings window's own accent, sRGB (0.36, 0.36, 0.44): its card icons, permission rows,
// model tiles and the boost slider.
QColor settingsAccent();
// The platform's red, sRGB (255, 59, 48): stopping a recording, destructive actions, errors.
QColor alertRed();
// The platform's green, sRGB (52, 199, 89): access granted, a model ready or active.
QColor successGreen();
// The platform's orange, sRGB (255, 149, 0): warnings and how-to notes.
QColor warningOrange();

// `color` at `opacity` (0–1) of its own alpha.
QColor withOpacity(QColor color, qreal opacity);

// `base` at `pixels` logical pixels (the design's point sizes) and `weight`.
QFont font(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);
// The application's font at `pixels` logical pixels and `weight`.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);

} // namespace Look
