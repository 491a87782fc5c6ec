#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <initializer_list>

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

// The contrast a colour needs against what it is drawn on to be read: symbols and bold or large
// text 3:1, body text 4.5:1 (the usual accessibility measures).
namespace Contrast {
inline constexpr double symbol = 3.0;
// A symbol of hairline strokes at a small size (10 points or less), whose antialiased strokes
// show little more than half of the colour: the colour itself needs 7:1 for them to read 3:1.
inline constexpr double smallSymbol = 7.0;
inline constexpr double boldText = 3.0;
inline constexpr double bodyText = 4.5;
// What text of `weight` needs: bold text (semibold and heavier) 3:1, any other 4.5:1.
inline constexpr double forText(QFont::Weight weight)
{
    return weight >= QFont::DemiBold ? boldText : bodyText;
}
// What the colour of text in `weight` at `pixels` is given: a tenth more than the text needs,
// since the antialiased strokes of small text rarely show their full colour, and a third more for
// the tiniest print (9 pixels or less), whose strokes are thinner than a pixel.
inline constexpr double forTextColour(QFont::Weight weight, int pixels = 12)
{
    return forText(weight) * (pixels <= 9 ? 1.35 : 1.1);
}
} // namespace Contrast

// The contrast ratio of two colours, each taken as opaque: 1 for equal colours, 21 for black on
// white.
double contrast(const QColor &a, const QColor &b);

// `color` laid over the opaque `background`: what a translucent colour shows there.
QColor over(const QColor &color, const QColor &background);

// The variant of the colour `role` that reads on `background` with at least `minimumContrast`:
// the colour itself where it does, else the same hue and saturation made lighter on a dark
// background or darker on a light one, by as little as that takes. A translucent `role` is laid
// over the background first, so the variant is opaque.
QColor readableOn(const QColor &role, const QColor &background, double minimumContrast);
// The variant of `role` that reads on each of `backgrounds` (all light or all dark): text that
// lies on the window and on its cards alike.
QColor readableOn(const QColor &role, std::initializer_list<QColor> backgrounds, double minimumContrast);

// Whether `variant` still shows the hue of the saturated colour `role`: a red made lighter until
// it reads on a dark grey turns pale pink and no longer says "red".
bool keepsItsColour(const QColor &variant, const QColor &role);

// `palette` for a push button whose text is `ink`, a colour that carries meaning (the alert
// red): the text is the variant of `ink` that reads on the button's face with
// `minimumContrast`; where only a pale tint of it would, the face is made darker (or lighter on
// a light palette) until a variant that keeps the colour reads. Every colour group gets the
// text; a disabled button shows it faded.
QPalette inkButtonPalette(QPalette palette, const QColor &ink, double minimumContrast);

// The face of a push button on `palette` that a colour drawn on it must read on: styles draw
// the buttons of a dark palette lighter than its button colour (Fusion by about 40 %), those of
// a light one at about that colour.
QColor buttonFace(const QPalette &palette);

// `base` at `pixels` logical pixels (the design's point sizes) and `weight`.
QFont font(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);
// The application's font at `pixels` logical pixels and `weight`.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);

} // namespace Look
