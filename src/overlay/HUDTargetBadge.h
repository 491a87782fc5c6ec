#pragma once

#include <QIcon>
#include <QWidget>

// The target application's badge: its icon at 22 × 22 with rounded corners, or a red dot when
// there is no application or it has no icon.
class HUDTargetBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int size = 22;

    explicit HUDTargetBadge(QWidget *parent = nullptr);

    void setIcon(const QIcon &icon);
    bool showsIcon() const { return !m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
};

// The red recording dot, 6 × 6, laid over the badge's bottom trailing corner.
class HUDRecordingDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int size = 6;

    explicit HUDRecordingDot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
