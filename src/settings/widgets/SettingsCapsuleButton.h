#pragma once

#include <QAbstractButton>
#include <QColor>

// A borderless button drawn as a capsule: an optional tinted symbol and a title in one colour,
// on the translucent material with a thin outline.
class SettingsCapsuleButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QColor color;
        int fontPixels = 11;
        QFont::Weight weight = QFont::DemiBold;
        int horizontalPadding = 14;
        int verticalPadding = 7;
        // Outline opacity of `outlineColor` (the text colour when that is invalid) and width.
        double outlineOpacity = 0.18;
        qreal outlineWidth = 0.5;
        QColor outlineColor;
        int iconSize = 12;
    };

    SettingsCapsuleButton(const QString &title, const QString &iconName, Look look, QWidget *parent = nullptr);

    const QString &iconName() const { return m_iconName; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString m_iconName;
    Look m_look;
};
