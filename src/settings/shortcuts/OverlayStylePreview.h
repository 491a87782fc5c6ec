#pragma once

#include "services/model/HUDOverlayStyle.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A clickable miniature of the recording overlay in one style (a recording dot and two lines of
// text on the style's bar) with the style's symbol and name below. The selected one is tinted
// and outlined in the accent; the miniature itself never changes with the selection.
class OverlayStylePreview : public QAbstractButton
{
    Q_OBJECT
public:
    OverlayStylePreview(
        HUDOverlayStyle style, bool isSelected, std::function<void()> action, QColor accent, QWidget *parent = nullptr);

    HUDOverlayStyle style() const { return m_style; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool isSelected);

    // The style's symbol (a theme icon name) and name.
    static QString styleIcon(HUDOverlayStyle style);
    static QString styleName(HUDOverlayStyle style);
    // The miniature's fill, outline and bar colour.
    static QColor overlayStylePreviewBackground(HUDOverlayStyle style);
    static QColor miniatureOutline(HUDOverlayStyle style);
    static QColor barColor(HUDOverlayStyle style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont nameFont() const;
    QColor captionColor() const;

    HUDOverlayStyle m_style;
    bool m_isSelected;
    std::function<void()> m_action;
    QColor m_accent;
};
