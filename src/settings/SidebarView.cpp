/*
 * Builds the sidebar column. Both headers and both dividers (expanded and collapsed) are made
 * once, and only their visibility swaps; one SidebarNavButton per tab follows in allSettingsTabs
 * order, then a stretch. toggleSidebar flips m_collapsed and applies visibility and row state
 * immediately. It then animates the fixed width toward 210 or 52, setting the width on each
 * animation frame. Row clicks are re-emitted as tabClicked with the row's tab. The sidebar never
 * moves its own highlight on a click; the owner pushes it back through setSelectedTab. logoButton
 * and toggleButton return the controls of whichever header is showing.
 */
#include "SidebarView.h"

#include "SettingsLinks.h"
#include "SidebarNavButton.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "widgets/AppLogo.h"
#include "widgets/SettingsColors.h"
#include "widgets/SettingsIcons.h"
#include "widgets/SettingsText.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>

namespace {

// A borderless button that draws itself.
class PaintedButton : public QAbstractButton
{
public:
    using Painter = std::function<void(QPainter &, const QRect &)>;

    // The size is fixed by the caller, and the button takes keyboard focus only through Tab, not
    // through clicks.
    PaintedButton(QSize size, Painter paint, QWidget *parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Press feedback: the opacity is lowered before the supplied painter runs, so everything
        // it draws is dimmed to 70%.
        if (isDown())
            painter.setOpacity(0.7);
        // The painter gets the button's whole rect; it decides the content on its own.
        m_paint(painter, rect());
    }

private:
    Painter m_paint;
};

QToolButton *symbolButton(const QString &icon, int points, QSize frame, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(frame);
    // The icon is drawn 2 points larger than asked, so 12 becomes 14.
    button->setIconSize(QSize(points + 2, points + 2));
    // The tint comes from the parent's palette when the button is made.
    button->setIcon(QIcon(SettingsIcons::tinted(
        icon, points + 2, SettingsColors::secondary(parent->palette()), parent->devicePixelRatioF())));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

SidebarView::SidebarView(SettingsTab selectedTab, bool collapsed, QWidget *parent)
    : QWidget(parent)
    , m_selectedTab(selectedTab)
    , m_collapsed(collapsed)
{
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_expandedHeader = makeExpandedHeader();
    m_collapsedHeader = makeCollapsedHeader();
    m_expandedDivider = makeDivider(10);
    m_collapsedDivider = makeDivider(8);
    column->addWidget(m_expandedHeader);
    column->addWidget(m_collapsedHeader);
    column->addWidget(m_expandedDivider);
    column->addWidget(m_collapsedDivider);
    // A 6-pixel gap separates the divider from the first row.
    column->addSpacing(6);

    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setSpacing(2);
    for (SettingsTab tab : allSettingsTabs()) {
        // Each row starts with the constructor's selection and collapse state.
        auto *row = new SidebarNavButton(tab, tab == m_selectedTab, m_collapsed, m_rows);
        // The tab is captured by value, so each connection emits its own row's tab.
        connect(row, &QAbstractButton::clicked, this, [this, tab] { Q_EMIT tabClicked(tab); });
        rows->addWidget(row);
        m_rowButtons.append(row);
    }
    column->addWidget(m_rows);
    column->addStretch(1);

    m_widthAnimation = new QVariantAnimation(this);
    m_widthAnimation->setDuration(180);
    m_widthAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation frame sets a new fixed width; the settings window's layout gives the rest of
    // the width to the content area.
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setFixedWidth(value.toInt()); });

    // The starting width is set directly, with no animation.
    setFixedWidth(m_collapsed ? collapsedWidth : expandedWidth);
    // This runs after the rows exist, because applyCollapsed loops over m_rowButtons and sets
    // margins on m_rows' layout.
    applyCollapsed();
}

QWidget *SidebarView::makeExpandedHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 10);
    row->setSpacing(0);

    const QFont nameFont = SettingsText::font(font(), Look::TextSize::callout, QFont::Light);
    const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(QStringLiteral("Quillvane"));
    // The button is 26 + 8 + name width + 2 wide: the logo, a gap, the name and 2 pixels of slack
    // so the text is not clipped.
    auto *logo = new PaintedButton(
        QSize(26 + 8 + nameWidth + 2, 26),
        [this, nameFont](QPainter &painter, const QRect &bounds) {
            painter.drawPixmap(QPoint(0, 0), roundedAppLogo(26, 6, devicePixelRatioF()));
            painter.setFont(nameFont);
            painter.setPen(SettingsColors::primary(palette()));
            // The name starts at x = 34, just past the 26-pixel logo and the 8-pixel gap.
            painter.drawText(QRect(34, 0, bounds.width() - 34, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QStringLiteral("Quillvane"));
        },
        header);
    logo->setObjectName(QStringLiteral("logoButton"));
    logo->setText(QStringLiteral("Quillvane"));
    // Both logo buttons open the same web page.
    connect(logo, &QAbstractButton::clicked, this, [this] { SettingsLinks::openWebsite(this); });
    m_expandedLogo = logo;
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_collapseButton
        = symbolButton(SettingsIcons::sidebarLeft, 12, QSize(24, 24), QStringLiteral("Hide sidebar"), header);
    m_collapseButton->setObjectName(QStringLiteral("collapseSidebarButton"));
    connect(m_collapseButton, &QAbstractButton::clicked, this, &SidebarView::toggleSidebar);
    row->addWidget(m_collapseButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget *SidebarView::makeCollapsedHeader()
{
    auto *header = new QWidget(this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 10, 0, 6);
    column->setSpacing(6);

    m_expandButton
        = symbolButton(SettingsIcons::sidebarRight, 11, QSize(28, 20), QStringLiteral("Show sidebar"), header);
    m_expandButton->setObjectName(QStringLiteral("expandSidebarButton"));
    connect(m_expandButton, &QAbstractButton::clicked, this, &SidebarView::toggleSidebar);
    column->addWidget(m_expandButton, 0, Qt::AlignHCenter);

    auto *logo = new PaintedButton(
        QSize(30, 30),
        [this](QPainter &painter, const QRect &) {
            painter.drawPixmap(QPoint(0, 0), roundedAppLogo(30, 7, devicePixelRatioF()));
        },
        header);
    logo->setObjectName(QStringLiteral("logoButton"));
    logo->setToolTip(QStringLiteral("Quillvane"));
    FocusMark::setShapeRadius(logo, 7);
    logo->setAccessibleName(logo->toolTip());
    connect(logo, &QAbstractButton::clicked, this, [this] { SettingsLinks::openWebsite(this); });
    m_collapsedLogo = logo;
    column->addWidget(logo, 0, Qt::AlignHCenter);
    return header;
}

QWidget *SidebarView::makeDivider(int inset)
{
    auto *holder = new QWidget(this);
    // The holder is 1 pixel tall, and its margins inset the line by the same amount on both sides
    // (10 expanded, 8 collapsed).
    holder->setFixedHeight(1);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(inset, 0, inset, 0);
    auto *line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    // The line is the primary colour at 8% opacity, set through the Window role, which autofill
    // paints.
    linePalette.setColor(QPalette::Window, SettingsColors::primary(palette(), 0.08));
    line->setPalette(linePalette);
    row->addWidget(line);
    return holder;
}

void SidebarView::setSelectedTab(SettingsTab tab)
{
    m_selectedTab = tab;
    // Every row gets its new state; rows whose state does not change skip the repaint in
    // setSelected.
    for (SidebarNavButton *row : std::as_const(m_rowButtons))
        row->setSelected(row->tab() == tab);
}

void SidebarView::toggleSidebar()
{
    // The new header and row states appear first, while the width is still the old one; the width
    // then catches up.
    m_collapsed = !m_collapsed;
    applyCollapsed();
    // Restarting from the current width lets a toggle during a running animation reverse smoothly:
    // for example, a toggle at 130 pixels animates 130 to 210.
    m_widthAnimation->stop();
    m_widthAnimation->setStartValue(width());
    m_widthAnimation->setEndValue(m_collapsed ? collapsedWidth : expandedWidth);
    m_widthAnimation->start();
    Q_EMIT collapsedChanged(m_collapsed);
}

void SidebarView::applyCollapsed()
{
    m_expandedHeader->setVisible(!m_collapsed);
    m_expandedDivider->setVisible(!m_collapsed);
    m_collapsedHeader->setVisible(m_collapsed);
    m_collapsedDivider->setVisible(m_collapsed);
    // Collapsed rows get 4-pixel side margins, so each row is about 52 - 8 = 44 pixels wide with
    // its 22-pixel tile centred.
    const int padding = m_collapsed ? 4 : 8;
    m_rows->layout()->setContentsMargins(padding, 0, padding, 0);
    for (SidebarNavButton *row : std::as_const(m_rowButtons))
        row->setCollapsed(m_collapsed);
}

SidebarNavButton *SidebarView::row(SettingsTab tab) const
{
    // A linear search; it returns null for a tab that has no row.
    for (SidebarNavButton *row : m_rowButtons) {
        if (row->tab() == tab)
            return row;
    }
    return nullptr;
}

QAbstractButton *SidebarView::logoButton() const
{
    return m_collapsed ? m_collapsedLogo : m_expandedLogo;
}

QAbstractButton *SidebarView::toggleButton() const
{
    return m_collapsed ? m_expandButton : m_collapseButton;
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The regular material, then the hairline at the trailing edge.
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    // A half-pixel strip at the right edge separates the sidebar from the content.
    painter.fillRect(QRectF(width() - 0.5, 0, 0.5, height()), SettingsColors::primary(palette(), 0.1));
}
