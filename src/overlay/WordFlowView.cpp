#include "WordFlowView.h"

#include "FlowLayout.h"
#include "LiveDisplayTexts.h"

WordFlowView::WordFlowView(QWidget *parent)
    : QWidget(parent)
    , m_layout(new FlowLayout(hSpacing, vSpacing, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WordFlowView::setContent(const Content &content)
{
    const QStringList plainWords = spaceSeparatedWords(content.stable);
    const QStringList highlightedWords = spaceSeparatedWords(content.newText);
    const qsizetype total = plainWords.size() + highlightedWords.size();

    // Items are reused by position, so a flow that grows at its end keeps its earlier items.
    while (m_items.size() > total) {
        WordItem *item = m_items.takeLast();
        m_layout->removeWidget(item);
        delete item;
    }
    while (m_items.size() < total) {
        auto *item = new WordItem(this);
        m_items.append(item);
        m_layout->addWidget(item);
        // A child added to a flow already on screen would stay hidden until a queued show, and
        // the layout measures hidden items as 0 × 0: the flow would be sized without it.
        item->show();
    }

    const WordItem::Look plain {content.stableColor, false, {}, {}};
    const WordItem::Look highlighted {content.newColor, true, content.highlightFill, content.highlightStroke};
    for (qsizetype index = 0; index < total; ++index) {
        if (index < plainWords.size())
            m_items.at(index)->setWord(plainWords.at(index), plain);
        else
            m_items.at(index)->setWord(highlightedWords.at(index - plainWords.size()), highlighted);
    }
    m_layout->invalidate();
    updateGeometry();
}

QList<const WordItem *> WordFlowView::items() const
{
    QList<const WordItem *> result;
    for (const WordItem *item : m_items)
        result.append(item);
    return result;
}

const WordItem *WordFlowView::highlightedItem() const
{
    if (m_items.isEmpty() || !m_items.last()->look().highlighted)
        return nullptr;
    return m_items.last();
}

int WordFlowView::heightForWidth(int width) const
{
    return m_layout->heightForWidth(width);
}
