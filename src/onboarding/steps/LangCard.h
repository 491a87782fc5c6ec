#pragma once

#include "services/model/Language.h"

#include <QAbstractButton>
#include <QColor>

// One language of the language step: its flag and native name, and, when selected, an
// accent-tinted look with a check mark. A name too long for the card is cut short on one line.
class LangCard : public QAbstractButton
{
    Q_OBJECT
public:
    LangCard(Language language, bool isSelected, const QColor &accent, QWidget *parent = nullptr);

    Language language() const { return m_language; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    // The name as drawn at the current width (elided when it does not fit).
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont nameFont() const;
    QRectF nameRect() const;

    Language m_language;
    bool m_isSelected;
    QColor m_accent;
};
