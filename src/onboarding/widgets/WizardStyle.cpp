/*
 * Supplies the first-run window's shared colours, fonts, labels and buttons. Text colours start
 * from the palette's window text at a tone's opacity and pass through readableText, which adjusts
 * them against the window, a translucent card on the window and, when there is one, a tinted
 * panel's fill. Labels get their colour through setLabelColor, which looks for the nearest
 * RoundedPanel above the label. Markup labels turn `**` pairs into bold HTML and keep a plain
 * accessible name. Buttons are styled with style sheets built from the same tone colours.
 */
#include "WizardStyle.h"

#include "RoundedPanel.h"

#include "platform/look/Look.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

// Formats a colour for a style sheet with alpha as a fraction to three places, so alpha 128 gives
// "rgba(255, 0, 0, 0.502)" for red.
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// Wraps the bold markup in a div whose line-distance line height adds `lineSpacing` pixels between
// lines, written to one decimal (4 gives "4.0px"); zero or negative spacing leaves the markup
// unwrapped.
QString lineSpacedHtml(const QString &text, qreal lineSpacing)
{
    QString html = WizardStyle::boldMarkup(text);
    if (lineSpacing > 0) {
        html = QStringLiteral("<div style=\"line-height:%1px; -qt-line-height-type:line-distance;\">%2</div>")
                   .arg(QString::number(lineSpacing, 'f', 1), html);
    }
    return html;
}

} // namespace

QColor WizardStyle::rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QColor WizardStyle::withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor WizardStyle::toneColor(Tone tone)
{
    // Only the secondary and tertiary tones go through readableText; the primary tone is the
    // window text at 0.88 as it stands.
    switch (tone) {
    case Tone::primary:
        return primaryAt(0.88);
    case Tone::secondary:
        return readableText(primaryAt(0.56), QFont::Normal);
    case Tone::tertiary:
        return readableText(primaryAt(0.34), QFont::Normal);
    }
    // Reached only for a value outside the three enumerators.
    return primaryAt(1.0);
}

QColor WizardStyle::readableText(const QColor &color, QFont::Weight weight, const QColor &surface)
{
    // Checks against two backgrounds: the plain window, and a card, which is the translucent
    // material fill composed over the window.
    const QColor window = windowBackground();
    const QColor card = Look::over(materialFill(), window);
    const double minimum = Look::Contrast::forTextColour(weight);
    QColor readable = Look::readableOn(color, {window, card}, minimum);
    // The second pass starts from the colour already adjusted for window and card, so the result
    // is checked against all four backgrounds in turn.
    if (surface.isValid()) {
        // A tinted surface as it shows on the window and on a card.
        readable = Look::readableOn(readable, {Look::over(surface, window), Look::over(surface, card)}, minimum);
    }
    return readable;
}

QColor WizardStyle::primaryAt(qreal alpha)
{
    return withAlpha(QApplication::palette().color(QPalette::WindowText), alpha);
}

QColor WizardStyle::materialFill()
{
    return withAlpha(QApplication::palette().color(QPalette::Base), 0.72);
}

QColor WizardStyle::windowBackground()
{
    return QApplication::palette().color(QPalette::Window);
}

QFont WizardStyle::font(int pixelSize, QFont::Weight weight)
{
    return Look::font(pixelSize, weight);
}

// Splitting on "**" puts marked runs at odd indices: "a **b** c" gives ["a ", "b", " c"], so "b"
// becomes bold. With "a **b" the parts are ["a ", "b"]; index 1 has no following part, so it comes
// out as "a **b". Each part is HTML-escaped before newlines become <br>, so user text cannot add
// tags.
QString WizardStyle::boldMarkup(const QString &text)
{
    QString html;
    const QStringList parts = text.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString escaped = parts.at(i).toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // Odd parts lie between a pair of markers; a marker without its partner stays as written.
        const bool bold = i % 2 == 1 && i + 1 < parts.size();
        if (bold)
            html += QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
        else if (i % 2 == 1)
            html += QStringLiteral("**") + escaped;
        else
            html += escaped;
    }
    return html;
}

QLabel *WizardStyle::plainLabel(const QString &text, int pixelSize, QFont::Weight weight, Tone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text format keeps asterisks and angle brackets literal, unlike markupLabel.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(pixelSize, weight));
    setLabelColor(label, toneColor(tone));
    return label;
}

QLabel *WizardStyle::markupLabel(const QString &text, int pixelSize, QFont::Weight weight, Tone tone, qreal lineSpacing,
    Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // No text interaction: the label shows text only and never takes selection or link clicks.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(font(pixelSize, weight));
    setLabelColor(label, toneColor(tone));
    setMarkupText(label, text, lineSpacing);
    return label;
}

// Call on labels made by markupLabel, which set rich text; the accessible name drops every "**",
// paired or not.
void WizardStyle::setMarkupText(QLabel *label, const QString &text, qreal lineSpacing)
{
    // The plain source stays readable for tests and accessibility.
    label->setAccessibleName(QString(text).remove(QStringLiteral("**")));
    label->setText(lineSpacedHtml(text, lineSpacing));
}

// The font weight matters because readableText asks Look for a weight-dependent minimum contrast,
// so set the label's font before calling this.
void WizardStyle::setLabelColor(QLabel *label, const QColor &color, QColor surface)
{
    // A label inside a card (a button) would draw in the button's text role otherwise.
    label->setForegroundRole(QPalette::WindowText);
    // A label in a tinted panel reads on the panel's fill.
    for (QWidget *parent = label->parentWidget(); parent && !surface.isValid(); parent = parent->parentWidget()) {
        if (const auto *panel = qobject_cast<RoundedPanel *>(parent))
            surface = panel->look().fill;
    }
    const QColor readable = readableText(color, QFont::Weight(label->font().weight()), surface);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, readable);
    // Text is set too so both roles the label may draw with carry the same readable colour.
    palette.setColor(QPalette::Text, readable);
    label->setPalette(palette);
}

QPushButton *WizardStyle::plainButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // Keeps the button from becoming the dialog's default button when it gets focus.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // Rest, hover and pressed states use the secondary, primary and tertiary tones, so hovering
    // darkens the text toward full window text and pressing lightens it.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                         " font-size: 13px; padding: 6px 6px; min-height: 18px; }"
                                         "QPushButton:hover { color: %2; }"
                                         "QPushButton:pressed { color: %3; }")
                              .arg(cssColor(toneColor(Tone::secondary)), cssColor(toneColor(Tone::primary)),
                                  cssColor(toneColor(Tone::tertiary))));
    return button;
}

QPushButton *WizardStyle::prominentButton(const QString &title, const QColor &tint, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    setProminentTint(button, tint);
    return button;
}

void WizardStyle::setProminentTint(QPushButton *button, const QColor &tint)
{
    // Stores the requested tint, not the adjusted colour used for drawing.
    button->setProperty("tint", tint);
    // The tint as dark as the white title needs to read on it.
    const QColor opaque = Look::readableOn(withAlpha(tint, 1.0), Qt::white, Look::Contrast::boldText);
    // Hover and press vary the adjusted colour by 8% lighter and 15% darker; a disabled button
    // drops the tint for a faint window-text fill with tertiary text.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 7px; font-size: 13px; font-weight: 600;"
                                         " padding: 6px 16px; min-height: 18px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:disabled { background: %4; color: %5; }")
                              .arg(cssColor(opaque), cssColor(opaque.lighter(108)), cssColor(opaque.darker(115)),
                                  cssColor(primaryAt(0.09)), cssColor(toneColor(Tone::tertiary))));
}
