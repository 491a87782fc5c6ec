#pragma once

#include <QAbstractButton>
#include <QColor>

// A plain overlay button: a tinted symbol centred on a square or a disc. A disc button takes
// clicks only inside its circle, a square one on its whole rectangle. It never takes focus.
class HUDSymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        int size = 22;
        bool circular = false;
        QColor fill = Qt::transparent;
        QColor outline = Qt::transparent;
        qreal outlineWidth = 0;
        QString iconName;
        int iconSize = 11;
        QColor iconColor;

        bool operator==(const Look &) const = default;
    };

    explicit HUDSymbolButton(QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
