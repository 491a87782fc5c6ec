#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

// A flat capsule (or circle) with an optional tinted symbol and a text, used for the model rows'
// buttons, marks and badges. It has no bezel or pressed look of its own; a mark that is not a
// button lets clicks through.
class CapsuleButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString iconName;
        int iconSize = 11;
        QColor iconColor;
        QString text;
        int textSize = 10;
        QFont::Weight textWeight = QFont::Normal;
        QColor textColor;
        int spacing = 4;
        QMargins padding {10, 5, 10, 5};
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        qreal borderWidth = 0;
        // A circle around the content instead of a capsule.
        bool circle = false;
    };

    explicit CapsuleButton(Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(Look look);
    // Makes it a mark: no clicks, no focus.
    void setInteractive(bool interactive);
    // The opaque colour the capsule lies on, which its text and symbol are made to read on
    // together with its fill; the card's surface until set.
    void setBackdrop(const QColor &backdrop);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    QSize contentSize() const;

    Look m_look;
    QColor m_backdrop;
};
