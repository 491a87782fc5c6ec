/*
 * Shows a dimmed moving wave above a centred status line, the pair held in the vertical middle.
 * setStyle recolours the wave and the label's text from a HUDStyle and can be called again on each
 * style change.
 */
#include "HUDFinalizingContent.h"

#include "AnimatingWaveView.h"
#include "OverlayFonts.h"

#include <QLabel>
#include <QVBoxLayout>

HUDFinalizingContent::HUDFinalizingContent(QWidget *parent)
    : QWidget(parent)
    , m_wave(new AnimatingWaveView(this))
    , m_label(new QLabel(QStringLiteral("Finalizing transcription..."), this))
{
    m_wave->setFixedHeight(21);
    m_wave->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_wave->setDrawingOpacity(0.55);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(overlayFont(11, QFont::Medium));
    m_label->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Equal stretches above and below split the spare height, so the wave and the label stay
    // together in the middle.
    layout->addStretch(1);
    layout->addWidget(m_wave);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void HUDFinalizingContent::setStyle(const HUDStyle &style)
{
    m_wave->setParameters({style.levelBarColor, 3, 2});
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, style.statusColor);
    m_label->setPalette(palette);
}
