#pragma once

#include "WordItem.h"

#include <QColor>
#include <QList>
#include <QWidget>

class FlowLayout;

// The live words: the words of `stable` plainly, then the words of `new` highlighted, wrapped
// into rows by a FlowLayout (3 points between words, 5 between rows). Words are split at the
// space character alone, so empty texts or texts of spaces show nothing and measure 0 high.
class WordFlowView : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString stable;
        QString newText;
        QColor stableColor;
        QColor newColor;
        QColor highlightFill;
        QColor highlightStroke;
    };

    static constexpr qreal hSpacing = 3;
    static constexpr qreal vSpacing = 5;

    explicit WordFlowView(QWidget *parent = nullptr);

    void setContent(const Content &content);

    // The word items in flow order, plain ones first.
    QList<const WordItem *> items() const;
    // The last highlighted word, if any.
    const WordItem *highlightedItem() const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

private:
    FlowLayout *m_layout;
    QList<WordItem *> m_items;
};
