#pragma once

#include "HUDStyle.h"

#include <QWidget>

class HUDCapsuleButton;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;

// What the overlay shows when the text is ready: a check mark, "Transcription complete" and a
// Copy button above the finished text, which scrolls inside an area at most 50 points high.
// The text is shown verbatim as plain text and cannot be selected.
class HUDDoneContent : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumTextHeight = 50;

    explicit HUDDoneContent(QWidget *parent = nullptr);

    void setContent(const QString &finalText, const HUDStyle &style);

    HUDCapsuleButton *copyButton() const { return m_copy; }
    const QPlainTextEdit *textArea() const { return m_text; }
    const QLabel *statusLabel() const { return m_status; }

Q_SIGNALS:
    void copyClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the text the height of as many whole lines as the room below the header holds (at
    // most 50 points), so the line at its bottom is never cut; the rest scrolls.
    void fitTextToWholeLines();

    QHBoxLayout *m_header;
    QLabel *m_check;
    QLabel *m_status;
    HUDCapsuleButton *m_copy;
    QPlainTextEdit *m_text;
};
