#include "SettingsPicker.h"

#include "platform/look/Look.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

SettingsPicker::SettingsPicker(QWidget *parent)
    : QComboBox(parent)
{
    // Without wheel focus a wheel never gives the picker the keyboard either.
    setFocusPolicy(Qt::StrongFocus);
    // The window's text size, whatever size the desktop gives its controls.
    setFont(Look::font(font(), Look::TextSize::body));
}

void SettingsPicker::wheelEvent(QWheelEvent *event)
{
    // Handed on to the parent, so the scroll view around the picker scrolls.
    event->ignore();
}

QString SettingsPicker::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elided(option);
}

QString SettingsPicker::elided(const QStyleOptionComboBox &option) const
{
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        field.setLeft(field.left() + option.iconSize.width() + 4);
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
}

void SettingsPicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = elided(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
