#include "FocusMark.h"

#include "FocusRing.h"
#include "KeyboardFocus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

constexpr const char *shapeRadiusProperty = "focusShapeRadius";
constexpr qreal defaultShapeRadius = 6;

// Whether `widget` is the viewport of a scrolled view: what lies beyond its edge is out of sight.
bool isViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The colour most pixels of `image` have within `band` pixels of its edge: the surface the ring
// lies on.
QColor surfaceAtEdge(const QImage &image, int band)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const bool edgeRow = y < band || y >= image.height() - band;
        for (int x = 0; x < image.width(); ++x) {
            if (edgeRow || x < band || x >= image.width() - band)
                ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    QRgb surface = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            surface = it.key();
        }
    }
    return QColor::fromRgb(surface);
}

} // namespace

// The ring itself: a widget that lets every click through and draws the ring along its edge.
class FocusMark::Ring : public QWidget
{
public:
    explicit Ring(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void setLook(const QColor &color, qreal radius)
    {
        m_color = color;
        m_radius = radius;
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), m_radius, m_color);
    }

private:
    QColor m_color;
    qreal m_radius = 0;
};

FocusMark *FocusMark::install(QWidget *window)
{
    return new FocusMark(window);
}

FocusMark::FocusMark(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    connect(KeyboardFocus::instance(), &KeyboardFocus::changed, this, &FocusMark::focusChanged);
}

void FocusMark::setShapeRadius(QWidget *widget, qreal radius)
{
    widget->setProperty(shapeRadiusProperty, radius);
}

void FocusMark::focusChanged()
{
    QWidget *focused = QApplication::focusWidget();
    follow(focused && focused != m_window && m_window->isAncestorOf(focused) ? focused : nullptr);
    schedulePlacement();
}

void FocusMark::follow(QWidget *widget)
{
    if (widget == m_target)
        return;
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    m_target = widget;
    // The widget and every widget it lies in: a move of any of them moves the ring.
    for (QWidget *link = widget; link && link != m_window; link = link->parentWidget()) {
        link->installEventFilter(this);
        m_watched.append(link);
    }
}

bool FocusMark::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::PaletteChange:
        schedulePlacement();
        break;
    default:
        break;
    }
    return false;
}

void FocusMark::schedulePlacement()
{
    if (m_placementScheduled)
        return;
    m_placementScheduled = true;
    // After the focus change has run its course: a scrolled view brings the widget into sight
    // only once the widget has the focus.
    QTimer::singleShot(0, this, [this] {
        m_placementScheduled = false;
        placeRing();
    });
}

void FocusMark::hideRing()
{
    if (m_ring)
        m_ring->hide();
}

void FocusMark::placeRing()
{
    hideRing();
    QWidget *target = m_target;
    if (!target || !target->isVisible() || !KeyboardFocus::cameFromKeyboard(target))
        return;
    // The room the ring wants: a gap and its width round the widget, in the nearest widget
    // that holds all of it, but never beyond the edge of a scrolled view or the window.
    const QRect wanted
        = target->rect().adjusted(-FocusRing::reach, -FocusRing::reach, FocusRing::reach, FocusRing::reach);
    QWidget *container = target->parentWidget();
    while (container != m_window && !isViewport(container)
        && !container->rect().contains(QRect(target->mapTo(container, wanted.topLeft()), wanted.size())))
        container = container->parentWidget();
    const QRect ring = QRect(target->mapTo(container, wanted.topLeft()), wanted.size()).intersected(container->rect());
    if (ring.isEmpty())
        return;

    // The surface under the ring, read from the window as it shows without the ring.
    const QPixmap under = m_window->grab(QRect(container->mapTo(m_window, ring.topLeft()), ring.size()));
    const int band = qMax(1, qRound(FocusRing::reach * under.devicePixelRatio()));
    const QColor surface = surfaceAtEdge(under.toImage(), band);

    if (!m_ring)
        m_ring = new Ring(container);
    else if (m_ring->parentWidget() != container)
        m_ring->setParent(container);
    const QVariant radius = target->property(shapeRadiusProperty);
    m_ring->setLook(FocusRing::color(m_window->palette(), surface),
        (radius.isValid() ? radius.toReal() : defaultShapeRadius) + FocusRing::reach);
    m_ring->setGeometry(ring);
    m_ring->raise();
    m_ring->show();
}
