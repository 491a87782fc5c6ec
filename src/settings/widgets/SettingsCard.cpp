/*
 * Lays out the card as a vertical stack: a heading row (tile and bold title) over a content layout
 * that the owner fills through addContent or contentLayout. The card then paints its own rounded
 * panel with a thin inner border. A drop-shadow effect adds the faint shadow around it.
 */
#include "SettingsCard.h"

#include "GlossyIconTile.h"
#include "SettingsColors.h"

#include "platform/look/Look.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SettingsCard::SettingsCard(const QString &icon, const QColor &iconColor, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    GlossyIconTile::Look look;
    look.color = iconColor;
    m_tile = new GlossyIconTile(icon, look, this);
    heading->addWidget(m_tile, 0, Qt::AlignVCenter);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    // Plain text format shows a title containing markup characters exactly as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Look::font(m_title->font(), Look::TextSize::body, QFont::DemiBold));
    heading->addWidget(m_title, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    stack->addLayout(heading);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(6);
    stack->addLayout(m_content);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.04f));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    // A widget holds a single graphics effect, so setting another effect on the card would replace
    // this shadow.
    setGraphicsEffect(shadow);
}

void SettingsCard::addContent(QWidget *widget)
{
    // A widget that asks to expand (a divider, a wrapping text) spans the card; a control keeps
    // its natural width at the leading edge.
    if (widget->sizePolicy().expandingDirections() & Qt::Horizontal)
        m_content->addWidget(widget);
    else
        m_content->addWidget(widget, 0, Qt::AlignLeft);
}

void SettingsCard::addContent(QLayout *layout)
{
    // A nested layout is added without an alignment, so it takes the card's full content width.
    m_content->addLayout(layout);
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(panel, 12, 12);
    painter.fillPath(shape, SettingsColors::regularMaterial(palette()));
    // The border lies inside the edge.
    QPen border(SettingsColors::primary(palette(), 0.08), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(panel.adjusted(0.25, 0.25, -0.25, -0.25), 11.75, 11.75);
}
