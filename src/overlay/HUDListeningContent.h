#pragma once

#include "HUDStyle.h"

#include <QIcon>
#include <QList>
#include <QWidget>

class HUDRecordingDot;
class HUDSymbolButton;
class HUDTargetBadge;
class HUDWordsArea;
class WaveformView;

// What the overlay shows while the user speaks: the live words (or "Listening...") above a row
// of the target application's badge, the microphone level and the reset, stop and cancel
// buttons.
class HUDListeningContent : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString flowStable;
        QString flowHighlighted;
        QList<float> amplitudeHistory;
        QIcon targetIcon;
        QString cancelShortcutLabel;
        // The default reset shortcut's text when empty.
        QString resetShortcutLabel;
    };

    static constexpr int spacing = 6;
    static constexpr int rowSpacing = 10;
    static constexpr int rowHeight = 30;

    explicit HUDListeningContent(QWidget *parent = nullptr);

    void setContent(const Content &content, const HUDStyle &style);

    const HUDWordsArea *wordsArea() const { return m_words; }
    const WaveformView *waveform() const { return m_waveform; }
    const HUDTargetBadge *badge() const { return m_badge; }
    HUDSymbolButton *resetButton() const { return m_reset; }
    HUDSymbolButton *stopButton() const { return m_stop; }
    HUDSymbolButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void stopClicked();
    void cancelClicked();
    void resetClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();

    HUDWordsArea *m_words;
    HUDTargetBadge *m_badge;
    HUDRecordingDot *m_recordingDot;
    WaveformView *m_waveform;
    HUDSymbolButton *m_reset;
    HUDSymbolButton *m_stop;
    HUDSymbolButton *m_cancel;
};
