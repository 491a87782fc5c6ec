#pragma once

#include "HistoryRowStyle.h"

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

// Draws and measures the rows of a history list (HistoryRowStyle). Only the rows on screen are
// drawn; measuring lays out no more of a text than the lines it shows, and a row's line count
// is kept with the row until its record or the list's width changes.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Where the parts of one row go, in the coordinates of the rectangle it was made for.
    struct RowLayout
    {
        QRect flag;
        QString flagText;
        QPixmap flagPicture;
        QRect text;
        // The text as drawn: cut to the style's lines, with an ellipsis where it was cut.
        QString shownText;
        int lines = 1;
        QRect meta;
        QStringList metaParts;
        QRect copyButton;
    };

    explicit HistoryRowDelegate(HistoryRowStyle style, QObject *parent = nullptr);

    const HistoryRowStyle &style() const { return m_style; }

    // The layout of `index`'s row in `rect` of `view` (the list, whose font the row takes).
    RowLayout rowLayout(const QRect &rect, const QModelIndex &index, const QWidget *view) const;
    // Where the copy button of the row in `rect` is.
    QRect copyButtonRect(const QRect &rect) const;

    // The copy button's look under the mouse: the row whose button the mouse is over, and
    // whether it is held down.
    void setCopyButtonState(const QPersistentModelIndex &hovered, bool pressed);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The flag of `language` drawn once in `font`: laying out a colour emoji is slow, and a long
    // history shows the same few flags many times.
    static QPixmap flagPicture(Language language, const QFont &font, qreal pixelRatio);

private:
    // What the row's layout needs of the fonts, measured once per font of the list.
    struct Metrics
    {
        QString fontKey;
        QSize flag;
        int textLineSpacing = 0;
        int metaHeight = 0;
    };
    const Metrics &metrics(const QFont &base) const;

    QFont flagFont(const QFont &base) const;
    QFont textFont(const QFont &base) const;
    QFont metaFont(const QFont &base) const;
    QSize copyButtonSize() const;
    QSize flagSize(const QFont &base) const;
    int textWidth(int rowWidth, const QFont &base) const;
    int lineCount(const QModelIndex &index, const TranscriptionRecord &record, int width, const QFont &base) const;
    int rowHeight(int lines, const QFont &base) const;
    QString shownText(const TranscriptionRecord &record) const;
    void paintCopyButton(
        QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, bool raised, bool pressed) const;

    HistoryRowStyle m_style;
    mutable Metrics m_metrics;
    QSize m_copyButtonSize;
    QPersistentModelIndex m_hoveredCopy;
    bool m_copyPressed = false;
};
