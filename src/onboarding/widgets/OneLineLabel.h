#pragma once

#include <QLabel>
#include <QString>

// Plain text on a single line, cut with an ellipsis where it does not fit; the whole text is
// its tooltip then. Its width follows the layout, never the text.
class OneLineLabel : public QLabel
{
    Q_OBJECT
public:
    explicit OneLineLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitText();

    QString m_fullText;
};
