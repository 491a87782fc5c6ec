/*
 * Lays out the listening body by hand: the words area on top, and below it a row of badge,
 * waveform and three buttons, the whole stack centred vertically. setContent pushes the latest
 * words, icon, amplitudes and style-dependent looks into the children and then re-places them.
 * resizeEvent re-places them too, since every position depends on the current size. Button clicks
 * are forwarded as this widget's own stop, cancel and reset signals.
 */
#include "HUDListeningContent.h"

#include "HUDSymbolButton.h"
#include "HUDTargetBadge.h"
#include "HUDWordsArea.h"
#include "OverlayIcons.h"
#include "WaveformView.h"
#include "services/shortcuts/AppShortcut.h"
#include "services/shortcuts/ShortcutKeySequence.h"

#include <algorithm>

namespace {

constexpr int waveformHeight = 16;
constexpr int resetSize = 22;
constexpr int discSize = 30;

} // namespace

HUDListeningContent::HUDListeningContent(QWidget *parent)
    : QWidget(parent)
    , m_words(new HUDWordsArea(this))
    , m_badge(new HUDTargetBadge(this))
    , m_recordingDot(new HUDRecordingDot(this))
    , m_waveform(new WaveformView(this))
    , m_reset(new HUDSymbolButton(this))
    , m_stop(new HUDSymbolButton(this))
    , m_cancel(new HUDSymbolButton(this))
{
    // Raising the dot keeps it painted above the badge whose corner it overlaps.
    m_recordingDot->raise();
    m_stop->setToolTip(QStringLiteral("Stop recording"));
    connect(m_stop, &QAbstractButton::clicked, this, &HUDListeningContent::stopClicked);
    connect(m_cancel, &QAbstractButton::clicked, this, &HUDListeningContent::cancelClicked);
    connect(m_reset, &QAbstractButton::clicked, this, &HUDListeningContent::resetClicked);
}

void HUDListeningContent::setContent(const Content &content, const HUDStyle &style)
{
    m_words->setWords(content.flowStable, content.flowHighlighted, style);
    m_badge->setIcon(content.targetIcon);
    m_waveform->setParameters({style.levelBarColor, 8, 3, 2, 4});
    m_waveform->setDrawingOpacity(0.55);
    m_waveform->setAmplitudeHistory(content.amplitudeHistory);

    m_reset->setLook(
        {resetSize, false, Qt::transparent, Qt::transparent, 0, OverlayIcons::reset, 11, style.statusColor});
    m_stop->setLook({discSize, true, HUDStyle::stopColor(), Qt::transparent, 0, OverlayIcons::stop, 11, Qt::white});
    m_cancel->setLook({discSize, true, style.controlFill, style.controlOutline, 1, OverlayIcons::cancel, 10,
        style.controlLabelColor});
    m_cancel->setToolTip(QStringLiteral("Cancel (") + content.cancelShortcutLabel + QStringLiteral(")"));
    // An empty label from the caller falls back to the default reset shortcut's text, so the
    // tooltip always names a shortcut.
    const QString reset
        = content.resetShortcutLabel.isEmpty() ? shortcutText(AppShortcut::defaultReset) : content.resetShortcutLabel;
    m_reset->setToolTip(QStringLiteral("Reset recording (%1)").arg(reset));
    placeChildren();
}

void HUDListeningContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void HUDListeningContent::placeChildren()
{
    // A vertical stack, centred: the words area (as tall as it may be, within what is left)
    // above the control row.
    const int areaHeight = std::max(0, std::min(m_words->maximumAreaHeight(), height() - spacing - rowHeight));
    const int stackHeight = areaHeight + spacing + rowHeight;
    const int top = std::max(0, (height() - stackHeight) / 2);
    m_words->setGeometry(0, top, width(), areaHeight);

    // The control row, left to right, each item centred vertically in the row.
    const int rowTop = top + areaHeight + spacing;
    const auto centred = [rowTop](int itemHeight) { return rowTop + (rowHeight - itemHeight) / 2; };
    // Everything in the row but the waveform has a fixed width: badge 22, reset 22, two 30-point
    // discs and four 10-point gaps, 144 in all. The waveform takes the rest, or 0 when the widget
    // is narrower than that.
    const int fixedWidth = HUDTargetBadge::size + resetSize + 2 * discSize + 4 * rowSpacing;
    const int waveformWidth = std::max(0, width() - fixedWidth);
    int x = 0;
    m_badge->move(x, centred(HUDTargetBadge::size));
    // The recording dot sits 2 points right of and below the badge's bottom trailing corner.
    m_recordingDot->move(x + HUDTargetBadge::size + 2 - HUDRecordingDot::size,
        centred(HUDTargetBadge::size) + HUDTargetBadge::size + 2 - HUDRecordingDot::size);
    x += HUDTargetBadge::size + rowSpacing;
    m_waveform->setGeometry(x, centred(waveformHeight), waveformWidth, waveformHeight);
    x += waveformWidth + rowSpacing;
    m_reset->move(x, centred(resetSize));
    x += resetSize + rowSpacing;
    m_stop->move(x, centred(discSize));
    x += discSize + rowSpacing;
    m_cancel->move(x, centred(discSize));
}
