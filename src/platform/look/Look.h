#pragma once

#include <QColor>
#include <QFont>

// The application's one look, shared by the overlay, the wizard, the history window and the
// settings window: its colours and text sizes, named after what each is for, and the helpers that
// apply its type. A colour or a text size changes here for every window.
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

// Text sizes in logical pixels (the design's points) that recur across the windows; a size that
// only one element uses stays with that element.
namespace TextSize {
// The welcome screen's title.
inline constexpr int largeTitle = 26;
// A wizard step's title.
inline constexpr int title = 22;
// Explanations, card and row titles, the main text of a control.
inline constexpr int body = 13;
// A line beside body text: device and sidebar names, status lines, closing lines.
inline constexpr int callout = 12;
// Notes, descriptions, labels of tiles and pills.
inline constexpr int caption = 11;
// The smallest print: captions under controls, statuses of rows, the legal notice.
inline constexpr int footnote = 10;
} // namespace TextSize

// `color` at `opacity` (0–1) of its own alpha.
QColor withOpacity(QColor color, qreal opacity);

// `base` at `pixels` logical pixels (the design's point sizes) and `weight`.
QFont font(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);
// The application's font at `pixels` logical pixels and `weight`.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);

} // namespace Look
