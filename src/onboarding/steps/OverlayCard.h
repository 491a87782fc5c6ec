#pragma once

#include "services/model/HUDOverlayStyle.h"

#include <QAbstractButton>
#include <QColor>

// One overlay look of the overlay-style step: a miniature of the overlay in that look (a red
// dot and two capsules on the look's fill) above the look's symbol and name.
class OverlayCard : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString symbol;
        QString name;
        QColor fill;
        QColor border;
        QColor capsule;
    };

    OverlayCard(HUDOverlayStyle style, bool isSelected, const QColor &accent, QWidget *parent = nullptr);

    // The card's table of symbols, names and miniature colours.
    static Look lookFor(HUDOverlayStyle style);
    // The miniature's fill.
    static QColor overlayPreviewBackground(HUDOverlayStyle style);

    HUDOverlayStyle style() const { return m_style; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HUDOverlayStyle m_style;
    bool m_isSelected;
    QColor m_accent;
};
