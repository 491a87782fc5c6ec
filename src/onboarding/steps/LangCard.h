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
    // Where the name is drawn, and the check mark of a selected card.
    QRectF nameRect() const;
    QRectF checkmarkRect() const;

    // The width at which the name shows whole in the selected look, bold and beside the check
    // mark.
    int wholeNameWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont nameFont() const;
    qreal flagWidth() const;

    Language m_language;
    bool m_isSelected;
    QColor m_accent;
};
