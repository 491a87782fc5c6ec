/*
 * Implements a button that edits one shortcut by capturing the next key press. A click names this
 * recorder in the shared ActiveRecorderBinding. Every recorder on that binding receives
 * activeRecorderIDChanged: the one named starts its ShortcutMonitor, and the others stop theirs.
 * The monitor's key action writes the shortcut and clears the id, while its cancel action only
 * clears it. Clearing the id stops the monitor through the same signal. A non-spontaneous hide, or
 * destruction, stops the monitor and frees the id if this recorder held it.
 */
#include "CustomShortcutRecorder.h"

#include "ActiveRecorderBinding.h"
#include "ShortcutMonitor.h"

#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "services/shortcuts/ShortcutKeySequence.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// This label is measured by sizeHint, so the face widens if it is longer than the shortcut text.
const QString capturingText = QStringLiteral("Press a key...");
// These sizes are shared by sizeHint and by the text rectangle in paintEvent, so the measured size
// and the drawn text agree.
constexpr int minimumFaceWidth = 110;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 5;

} // namespace

CustomShortcutRecorder::CustomShortcutRecorder(QString id, ShortcutBinding shortcut,
    ActiveRecorderBinding *activeRecorderID, QWidget *parent, std::shared_ptr<KeyMonitor> keyMonitor)
    : QAbstractButton(parent)
    , m_id(std::move(id))
    , m_shortcut(std::move(shortcut))
    , m_activeRecorderID(activeRecorderID)
    , m_monitor(new ShortcutMonitor(std::move(keyMonitor), this))
{
    setObjectName(m_id + QStringLiteral("Recorder"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A click does not take the focus, so that Space or Return never re-click the button while
    // it captures.
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, 7);
    connect(this, &QAbstractButton::clicked, this, &CustomShortcutRecorder::beginRecording);
    // Without a binding the recorder never captures: beginRecording does nothing and isActive is
    // false.
    if (m_activeRecorderID)
        connect(m_activeRecorderID, &ActiveRecorderBinding::activeRecorderIDChanged, this,
            &CustomShortcutRecorder::recorderActiveChanged);
}

CustomShortcutRecorder::~CustomShortcutRecorder()
{
    // Stops the monitor while it still exists (children are deleted after this body) and stops the
    // binding from naming a recorder that is gone.
    recorderDisappeared();
}

bool CustomShortcutRecorder::isActive() const
{
    // Is false once the binding has been deleted, because the QPointer is then null.
    return m_activeRecorderID && m_activeRecorderID->activeRecorderID() == m_id;
}

QString CustomShortcutRecorder::recorderLabel() const
{
    if (isActive())
        return capturingText;
    // With no read function the face is left empty.
    return m_shortcut.read ? shortcutText(m_shortcut.read()) : QString();
}

void CustomShortcutRecorder::beginRecording()
{
    // Capture does not start here; it starts when the binding's signal reaches
    // recorderActiveChanged. Clicking an already active recorder emits nothing.
    if (m_activeRecorderID)
        m_activeRecorderID->setActiveRecorderID(m_id);
}

void CustomShortcutRecorder::applyRecordedShortcut(quint16 keyCode, quint64 modifiers)
{
    // Writes the shortcut before clearing the id, so the redraw that follows the clearing already
    // shows the new shortcut.
    if (m_shortcut.write)
        m_shortcut.write(AppShortcut {keyCode, modifiers});
    if (m_activeRecorderID)
        m_activeRecorderID->setActiveRecorderID(std::nullopt);
    // Redraws even when clearing emitted no signal, for example when there is no binding.
    updateGeometry();
    update();
}

void CustomShortcutRecorder::clearActiveRecorder()
{
    if (m_activeRecorderID)
        m_activeRecorderID->setActiveRecorderID(std::nullopt);
}

void CustomShortcutRecorder::recorderDisappeared()
{
    m_monitor->stopMonitoring();
    // Clears the id only if this recorder holds it, so hiding one recorder never cancels another's
    // capture.
    if (isActive())
        m_activeRecorderID->setActiveRecorderID(std::nullopt);
}

void CustomShortcutRecorder::recorderActiveChanged(const std::optional<QString> &activeID)
{
    if (activeID && *activeID == m_id) {
        // startMonitoring replaces any earlier registration, so a repeated activation never stacks
        // handlers.
        m_monitor->startMonitoring(
            [this](quint16 keyCode, quint64 modifiers) { applyRecordedShortcut(keyCode, modifiers); },
            [this] { clearActiveRecorder(); });
    } else {
        m_monitor->stopMonitoring();
    }
    // The label switches between the capture prompt and the shortcut, so the width may change.
    updateGeometry();
    update();
}

void CustomShortcutRecorder::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // A minimised window is still there; a closed one or a left tab is not.
    if (!event->spontaneous())
        recorderDisappeared();
}

QFont CustomShortcutRecorder::faceFont() const
{
    // The same font is used for measuring and for drawing.
    return Look::font(font(), Look::TextSize::callout, QFont::Medium);
}

QSize CustomShortcutRecorder::sizeHint() const
{
    const QFontMetrics metrics(faceFont());
    const int textWidth = metrics.horizontalAdvance(recorderLabel());
    // For example, text 60 px wide gives max(110, 80) = 110, text 120 px wide gives 140, and a
    // font 16 px high gives a height of 26.
    return QSize(std::max(minimumFaceWidth, textWidth + 2 * horizontalPadding), metrics.height() + 2 * verticalPadding);
}

void CustomShortcutRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    const QColor accent = palette().color(QPalette::Highlight);
    // Insets by half of the 1.5 px active pen, so the outline is not clipped at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 7, 7);
    QColor fill = accent;
    fill.setAlphaF(0.1f);
    painter.fillPath(shape, active ? fill : palette().color(QPalette::Base));
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(0.2f);
    painter.setPen(active ? QPen(accent, 1.5) : QPen(separator, 0.5));
    painter.drawPath(shape);

    painter.setFont(faceFont());
    painter.setPen(active ? accent : palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
        Qt::AlignCenter, recorderLabel());
}
