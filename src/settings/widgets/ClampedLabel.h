#pragma once

#include <QString>
#include <QWidget>

// Plain text wrapped to the label's width and cut to a number of lines; a cut text ends in an
// ellipsis. The label is as tall as the lines it shows, so no line is ever clipped.
class ClampedLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString shownText READ shownText)
public:
    explicit ClampedLabel(int maxLines, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text as drawn at the current width: whole, or cut with an ellipsis.
    QString shownText() const;
    // How many lines the text takes at the current width, at most the limit.
    int shownLineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int lineCountAt(int width) const;

    QString m_text;
    int m_maxLines;
};
