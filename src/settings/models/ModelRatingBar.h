#pragma once

#include "ModelRatings.h"

#include <QWidget>

// A five-step rating: the caption in a 54 pt column, five small bars of which `rating` are lit
// in `color`, and the rating's word in `color`.
class ModelRatingBar : public QWidget
{
    Q_OBJECT
public:
    ModelRatingBar(QString label, int rating, QColor color, QWidget *parent = nullptr);
    explicit ModelRatingBar(const ModelRatings::Rating &rating, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    int rating() const { return m_rating; }
    const QColor &color() const { return m_color; }
    // The word shown after the bars.
    QString word() const;
    // How many of the five bars are lit.
    int litBars() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    int m_rating;
    QColor m_color;
};
