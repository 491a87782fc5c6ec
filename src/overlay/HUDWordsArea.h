#pragma once

#include "HUDStyle.h"

#include <QWidget>

class QLabel;
class WordFlowView;

// The words area of the listening content: the live word flow in a frame at most 44 points
// high, clipped at its bottom so the first lines stay visible (unless that would cut the
// highlighted word), or "Listening..." while there is no word to show.
class HUDWordsArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumFlowHeight = 44;
    static constexpr int maximumPlaceholderHeight = 32;

    explicit HUDWordsArea(QWidget *parent = nullptr);

    // `stable` is shown plainly, `highlighted` (at most one word) highlighted after it.
    void setWords(const QString &stable, const QString &highlighted, const HUDStyle &style);

    bool showsPlaceholder() const;
    const WordFlowView *flow() const { return m_flow; }
    const QLabel *placeholder() const { return m_placeholder; }

    // The tallest the area may be: 44 for the flow, 32 for the placeholder.
    int maximumAreaHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();

    WordFlowView *m_flow;
    QLabel *m_placeholder;
};
