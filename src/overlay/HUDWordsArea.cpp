#include "HUDWordsArea.h"

#include "OverlayFonts.h"
#include "WordFlowView.h"

#include <QLabel>
#include <QLayout>

HUDWordsArea::HUDWordsArea(QWidget *parent)
    : QWidget(parent)
    , m_flow(new WordFlowView(this))
    , m_placeholder(new QLabel(QStringLiteral("Listening..."), this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setFont(overlayFont(12, QFont::Medium));
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_flow->hide();
}

void HUDWordsArea::setWords(const QString &stable, const QString &highlighted, const HUDStyle &style)
{
    const bool hasWords = !stable.isEmpty() || !highlighted.isEmpty();
    m_flow->setContent(
        {stable, highlighted, style.stableColor, style.newColor, style.highlightFill, style.highlightStroke});
    QPalette palette = m_placeholder->palette();
    palette.setColor(QPalette::WindowText, style.statusColor);
    m_placeholder->setPalette(palette);
    m_flow->setVisible(hasWords);
    m_placeholder->setVisible(!hasWords);
    placeChildren();
}

bool HUDWordsArea::showsPlaceholder() const
{
    return !m_placeholder->isHidden();
}

int HUDWordsArea::maximumAreaHeight() const
{
    return showsPlaceholder() ? maximumPlaceholderHeight : maximumFlowHeight;
}

void HUDWordsArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void HUDWordsArea::placeChildren()
{
    // The flow takes the height it needs at this width; what lies below the area's bottom is
    // cut off by the area's own bounds.
    if (m_flow->layout())
        m_flow->layout()->activate();
    m_flow->setGeometry(0, 0, width(), m_flow->heightForWidth(width()));
    if (m_flow->layout())
        m_flow->layout()->activate();
    // The highlighted word is the newest one and the one the eye follows: when it would be cut
    // off below, the flow moves up until it shows whole, giving up the top of the first lines.
    if (const WordItem *highlighted = m_flow->highlightedItem()) {
        const int overflow = highlighted->geometry().bottom() + 1 - height();
        if (overflow > 0)
            m_flow->move(0, -std::min(overflow, highlighted->y()));
    }
    m_placeholder->setGeometry(0, 0, width(), std::min(height(), maximumPlaceholderHeight));
}
