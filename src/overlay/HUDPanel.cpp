/*
 * Builds the floating overlay window and handles its shape, its content swap and dragging. On each
 * show the mask is redone: the window is cut to its rounded outline only when no compositor owns
 * the _NET_WM_CM_S0 selection. A left press records where the pointer grabbed the window, moves
 * follow while the button is held, and a release ends the drag.
 */
#include "HUDPanel.h"

#include "PanelFade.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr qreal cornerRadius = 16;

// Whether a compositing manager draws translucent windows; without one, the transparent
// corners would show black and the window is cut to its rounded shape instead.
bool compositorRunning()
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_atom_t selection = X11Connection::atom("_NET_WM_CM_S0");
    // Without an X connection or the atom, a compositor is assumed and the window is left
    // unmasked.
    if (!connection || selection == XCB_NONE)
        return true;
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

} // namespace

HUDPanel::HUDPanel()
    : QWidget(nullptr)
    , m_fade(new PanelFade(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
        | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    setWindowTitle(QStringLiteral("Quillvane"));
}

HUDPanel::~HUDPanel() = default;

void HUDPanel::setContent(QWidget *content)
{
    // Setting the same widget again does nothing, so it is not deleted out from under itself.
    if (m_content == content)
        return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        // The content always fills the whole fixed-size panel.
        content->setGeometry(0, 0, panelWidth, panelHeight);
        content->show();
    }
}

void HUDPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMask();
}

void HUDPanel::updateMask()
{
    if (compositorRunning()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void HUDPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void HUDPanel::mouseMoveEvent(QMouseEvent *event)
{
    // A move follows only a left press on the panel; the stored offset keeps the grabbed point
    // under the pointer.
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    event->accept();
}

void HUDPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    event->accept();
}
