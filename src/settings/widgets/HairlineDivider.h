#pragma once

#include <QWidget>

// A full-width hairline in the text colour at a tenth of its strength.
class HairlineDivider : public QWidget
{
    Q_OBJECT
public:
    explicit HairlineDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
