#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class GlossyIconTile;
class QLabel;
class QLayout;
class QVBoxLayout;

// A framed group of settings: a small glossy icon tile and a heading above the content that the
// owner puts in, on a rounded translucent panel with a hairline border and a faint shadow. The
// card spans the width it is given; content that expands horizontally spans it too, narrower
// content stays at its leading edge.
class SettingsCard : public QWidget
{
    Q_OBJECT
public:
    SettingsCard(const QString &icon, const QColor &iconColor, const QString &title, QWidget *parent = nullptr);

    // Where the content goes, below the heading (spacing 10 between heading and content).
    QVBoxLayout *contentLayout() const { return m_content; }
    void addContent(QWidget *widget);
    void addContent(QLayout *layout);

    GlossyIconTile *iconTile() const { return m_tile; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GlossyIconTile *m_tile = nullptr;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_content = nullptr;
};
