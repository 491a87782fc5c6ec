#pragma once

#include <QProxyStyle>

// The desktop's style with the outlines of check boxes and slider grooves drawn from the text
// colour of the palette, and slider handles drawn as discs in the highlight, so they stand out
// on the windows' cards on light and dark palettes alike; a style draws them in a shade of the
// window colour, which a dark card swallows.
class ControlStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // The one instance, shared by every control that uses it; it lives as long as the
    // application.
    static ControlStyle *instance();

    // The outline of a control on `palette`.
    static QColor outlineColor(const QPalette &palette);
    // The filled part of a slider's groove and its handle on `palette`: the highlight, as it
    // reads on the window and on the cards.
    static QColor sliderColor(const QPalette &palette);

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override;

private:
    ControlStyle() = default;
};
