#pragma once

#include <QLabel>

// A plain-text label that shows at most `maxLines` wrapped lines, cutting the rest with an
// ellipsis at the end of the last line shown.
class ClampedTextLabel : public QLabel
{
    Q_OBJECT
public:
    ClampedTextLabel(QString text, int maxLines, QWidget *parent = nullptr);

    const QString &fullText() const { return m_fullText; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // `text` cut to `maxLines` lines of `width` pixels in `font`.
    static QString cutToLines(const QString &text, const QFont &font, int width, int maxLines);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int linesFor(int width) const;

    QString m_fullText;
    int m_maxLines;
};
