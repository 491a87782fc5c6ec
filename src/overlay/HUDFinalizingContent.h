#pragma once

#include "HUDStyle.h"

#include <QWidget>

class AnimatingWaveView;
class QLabel;

// What the overlay shows while the recording is transcribed: a moving wave above
// "Finalizing transcription...", centred.
class HUDFinalizingContent : public QWidget
{
    Q_OBJECT
public:
    explicit HUDFinalizingContent(QWidget *parent = nullptr);

    void setStyle(const HUDStyle &style);

    const AnimatingWaveView *wave() const { return m_wave; }
    const QLabel *label() const { return m_label; }

private:
    AnimatingWaveView *m_wave;
    QLabel *m_label;
};
