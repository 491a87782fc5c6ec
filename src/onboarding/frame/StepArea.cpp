#include "StepArea.h"

#include "onboarding/widgets/WizardMotion.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>

namespace {

// Lays out now what the event loop would lay out before the first paint of a view that was just
// shown: a step that re-reads its state as it comes on screen shows or resizes parts, and each
// such change only asks for a layout. Settling one layout can ask its parent's again, hence the
// few rounds.
void settleLayouts()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

StepArea::StepArea(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_slide.setDuration(WizardMotion::stepDuration);
    m_slide.setEasingCurve(QEasingCurve::InOutQuad);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_progress = progress.toReal();
        update();
    });
    connect(&m_slide, &QVariantAnimation::finished, this, &StepArea::endSlide);
}

void StepArea::setView(QWidget *view, bool forward)
{
    m_slide.stop();
    endSlide();
    QWidget *old = m_current;
    const bool animate = WizardMotion::enabled() && isVisible() && old && view;
    if (animate)
        m_outgoing = old->grab();
    delete old;

    m_current = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    if (view->layout())
        view->layout()->activate();
    view->show();
    if (!animate)
        return;

    // The slide starts from the step as it will stand, not from a half-laid-out picture.
    settleLayouts();
    m_incoming = view->grab();
    m_forward = forward;
    m_progress = 0;
    // The real view waits outside the area while the snapshots slide, so it takes no clicks
    // meanwhile and is not shown a second time.
    view->move(0, height() * 4);
    m_slide.start();
    update();
}

void StepArea::endSlide()
{
    m_outgoing = {};
    m_incoming = {};
    m_progress = 1;
    if (m_current)
        m_current->setGeometry(rect());
    update();
}

void StepArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_current && !isSliding())
        m_current->setGeometry(rect());
}

void StepArea::paintEvent(QPaintEvent *)
{
    if (m_incoming.isNull())
        return;
    QPainter painter(this);
    const qreal distance = width();
    // Forward: the new step comes from the trailing (right) edge and the old leaves to the left.
    const qreal direction = m_forward ? 1 : -1;
    if (!m_outgoing.isNull()) {
        painter.setOpacity(1 - m_progress);
        painter.drawPixmap(QPointF(-direction * distance * m_progress, 0), m_outgoing);
    }
    painter.setOpacity(m_progress);
    painter.drawPixmap(QPointF(direction * distance * (1 - m_progress), 0), m_incoming);
}
