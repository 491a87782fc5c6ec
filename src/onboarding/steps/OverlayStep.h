#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "services/model/HUDOverlayStyle.h"

class AppState;
class OverlayCard;

// Step 4: the look of the recording overlay, chosen from four miniatures. A click sets
// AppState's overlay style at once, which stores it.
class OverlayStep : public QWidget
{
    Q_OBJECT
public:
    OverlayStep(AppState &appState, const QColor &accent, QWidget *parent = nullptr);

    const QList<OverlayCard *> &cards() const { return m_cards; }
    OverlayCard *card(HUDOverlayStyle style) const;

private:
    void redraw();

    AppState &m_appState;
    QList<OverlayCard *> m_cards;
};
