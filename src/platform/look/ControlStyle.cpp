#include "ControlStyle.h"

#include "Look.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

ControlStyle *ControlStyle::instance()
{
    static ControlStyle *style = [] {
        auto *created = new ControlStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

QColor ControlStyle::outlineColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.45f);
    return color;
}

void ControlStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox)
        return;
    // The box's own edge, over the style's, on the pixel row the style draws it on.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setPen(outlineColor(option->palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void ControlStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderGroove)
        || slider->orientation != Qt::Horizontal) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The groove: a rounded track in the outline colour, filled in the highlight up to the handle.
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const qreal height = 4;
    const QRectF track(groove.left() + 1, groove.center().y() - height / 2 + 1, groove.width() - 2, height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(track, height / 2, height / 2);
    QColor trackColor = option->palette.color(QPalette::WindowText);
    trackColor.setAlphaF(0.22f);
    painter->fillPath(shape, trackColor);
    const qreal filledTo = handle.center().x();
    QRectF filled = track;
    if (slider->upsideDown)
        filled.setLeft(filledTo);
    else
        filled.setRight(filledTo);
    QPainterPath filledShape;
    filledShape.addRoundedRect(filled, height / 2, height / 2);
    const QColor accent = sliderColor(option->palette);
    painter->fillPath(filledShape, accent);

    // The handle: a disc in the same colour, which stands out from the card as a symbol does; a
    // style draws it in the button colour with a faint outline.
    if (slider->subControls & SC_SliderHandle) {
        const qreal side = std::min(handle.width(), handle.height()) - 2;
        QRectF disc(0, 0, side, side);
        disc.moveCenter(QRectF(handle).center());
        const bool pressed = (slider->activeSubControls & SC_SliderHandle) && (slider->state & State_Sunken);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pressed ? (accent.lightness() < 128 ? accent.lighter(115) : accent.darker(115)) : accent);
        painter->drawEllipse(disc);
    }
    painter->restore();

    QStyleOptionSlider rest = *slider;
    rest.subControls &= ~(SC_SliderGroove | SC_SliderHandle);
    if (rest.subControls != SC_None)
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

QColor ControlStyle::sliderColor(const QPalette &palette)
{
    // Readable on the window and on the base colour, and so on any card that mixes the two.
    return Look::readableOn(palette.color(QPalette::Highlight),
        {palette.color(QPalette::Window), palette.color(QPalette::Base)}, Look::Contrast::symbol);
}
