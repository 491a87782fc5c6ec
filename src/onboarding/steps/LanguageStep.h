#pragma once

#include "services/model/Language.h"

#include <QColor>
#include <QList>
#include <QWidget>

class AppState;
class LangCard;
class QGridLayout;
class QScrollArea;

// Step 3: the transcription language, chosen from a grid of the fourteen languages. A click
// sets AppState's language at once, which stores it.
class LanguageStep : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 105;
    static constexpr int columnSpacing = 8;
    static constexpr int rowSpacing = 7;
    // The grid's height limit at columns of the minimum width; it scrolls when its rows need more.
    static constexpr int maximumGridHeight = 210;

    LanguageStep(AppState &appState, const QColor &accent, QWidget *parent = nullptr);

    const QList<LangCard *> &cards() const { return m_cards; }
    LangCard *card(Language language) const;
    int columnCount() const { return m_columns; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void layOutGrid();

    AppState &m_appState;
    QList<LangCard *> m_cards;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_columns = 0;
};
