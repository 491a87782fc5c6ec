#pragma once

#include <QColor>
#include <QWidget>

// One word of the live word flow: the word in the overlay's 13-point font, either plain or
// highlighted on a rounded, outlined background.
class WordItem : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QColor textColor;
        bool highlighted = false;
        QColor highlightFill;
        QColor highlightStroke;

        bool operator==(const Look &) const = default;
    };

    explicit WordItem(QWidget *parent = nullptr);

    void setWord(const QString &word, const Look &look);
    const QString &word() const { return m_word; }
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_word;
    Look m_look;
};
