#pragma once

#include "services/model/TextInjectionMethod.h"

#include <QColor>
#include <QList>
#include <QWidget>

class AppState;
class InjectionCard;

// Step 5: how transcribed text reaches other applications, chosen from three rows. A click sets
// AppState's insertion method, which lasts until the application quits.
class InjectionStep : public QWidget
{
    Q_OBJECT
public:
    InjectionStep(AppState &appState, const QColor &accent, QWidget *parent = nullptr);

    const QList<InjectionCard *> &cards() const { return m_cards; }
    InjectionCard *card(TextInjectionMethod method) const;

private:
    void redraw();

    AppState &m_appState;
    QList<InjectionCard *> m_cards;
};
