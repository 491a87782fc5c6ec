#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>
#include <optional>

// A layout that places its items left to right at their ideal sizes and wraps them into
// rows: rows are left-aligned, every item is centred vertically in its row, and an item wider
// than the bounds stands alone in its row without being shrunk. It keeps no cache between
// passes.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    static constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();

    FlowLayout(qreal hSpacing, qreal vSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    qreal hSpacing() const { return m_hSpacing; }
    qreal vSpacing() const { return m_vSpacing; }

    // The size that items of the given ideal sizes need when `proposedWidth` is offered
    // (unbounded when none is): the proposed width by the height of the wrapped rows.
    static QSizeF measure(
        std::optional<qreal> proposedWidth, const QList<QSizeF> &items, qreal hSpacing, qreal vSpacing);
    // The top-left corner of every item, in order, within `bounds`.
    static QList<QPointF> place(const QRectF &bounds, const QList<QSizeF> &items, qreal hSpacing, qreal vSpacing);

    // QLayout
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> idealSizes() const;

    qreal m_hSpacing;
    qreal m_vSpacing;
    QList<QLayoutItem *> m_items;
};
