#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

class QLabel;
class QPushButton;
class QWidget;

// Colours, fonts and labels shared by the first-run window's steps. Colours that stand for
// the desktop's label styles derive from the palette's window text, so a dark theme keeps them
// readable.
namespace WizardStyle {

// A colour from sRGB components 0…1.
QColor rgb(double red, double green, double blue);
QColor withAlpha(QColor color, qreal alpha);

enum class Tone { primary, secondary, tertiary };
// The window text in the given tone.
QColor toneColor(Tone tone);
// The window text at `alpha`: the fills and outlines drawn in "the primary colour at opacity x".
QColor primaryAt(qreal alpha);
// The surface of cards on the window background (a regular material).
QColor materialFill();
QColor windowBackground();
// `color` as text of `weight` in the window: the variant that reads on the window and on its
// cards (Look::readableOn), and on the translucent `surface` over either where one is given.
QColor readableText(const QColor &color, QFont::Weight weight, const QColor &surface = QColor());

// The font of the given pixel size and weight (the application's look).
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// `text` with each run between double asterisks in bold, escaped for rich text; line breaks
// become <br>.
QString boldMarkup(const QString &text);

// A label showing `text` verbatim (plain text).
QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, Tone tone, QWidget *parent = nullptr);
// A label for a fixed text whose **runs** are bold, wrapping, centred unless told otherwise,
// with `lineSpacing` extra pixels between its lines.
QLabel *markupLabel(const QString &text, int pixelSize, QFont::Weight weight, Tone tone, qreal lineSpacing = 0,
    Qt::Alignment alignment = Qt::AlignHCenter, QWidget *parent = nullptr);
// Replaces the text of a label made by markupLabel.
void setMarkupText(QLabel *label, const QString &text, qreal lineSpacing = 0);
// Shows the label's text in the variant of `color` that reads on the window and its cards, for
// the label's font weight; and on `surface`, the translucent fill the label lies on, which is the
// fill of the panel around it unless given.
void setLabelColor(QLabel *label, const QColor &color, QColor surface = QColor());

// A borderless text button in the secondary tone (Back, Skip).
QPushButton *plainButton(const QString &title, QWidget *parent = nullptr);
// A filled button in `tint` with white text (Continue, Grant…).
QPushButton *prominentButton(const QString &title, const QColor &tint, QWidget *parent = nullptr);
void setProminentTint(QPushButton *button, const QColor &tint);

} // namespace WizardStyle
