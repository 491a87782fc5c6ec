#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class PanelFade;

// The overlay's floating window, 360 × 100: frameless, above other windows, on every
// desktop, never taking the keyboard focus or activation (not when shown and not when
// clicked), with a transparent background for the rounded card. It can be dragged by its
// background. It holds one content widget at a time.
class HUDPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 360;
    static constexpr int panelHeight = 100;

    HUDPanel();
    ~HUDPanel() override;

    // Replaces the content; the earlier one is deleted once control returns to the event loop
    // (it may be the widget whose click led here).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    PanelFade &fade() const { return *m_fade; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateMask();

    QPointer<QWidget> m_content;
    PanelFade *m_fade;
    std::optional<QPoint> m_dragOffset;
};
