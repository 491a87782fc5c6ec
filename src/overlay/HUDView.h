#pragma once

#include "HUDStyle.h"
#include "platform/tasks/TaskHandle.h"
#include "platform/windowsystem/RunningApplication.h"
#include "services/model/HUDOverlayStyle.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <optional>

class HUDDoneContent;
class HUDFinalizingContent;
class HUDListeningContent;
class QStackedLayout;

// The overlay card, 360 × 100: a rounded card in the chosen overlay style showing the
// listening, finalizing or done content, or nothing, as the dictation's flags say. While the
// listening content is shown, each new batch of live words is revealed one word every 200 ms
// on the current clock.
//
// The buttons' actions leave through the signals; the view changes nothing itself on a click.
class HUDView : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        bool isRecording = false;
        bool isTranscribing = false;
        bool isDone = false;
        QList<float> amplitudeHistory;
        QString stableText;
        QString newText;
        QString finalText;
        HUDOverlayStyle overlayStyle = HUDOverlayStyle::system;
        QString cancelShortcutLabel = QStringLiteral("Esc");
        // The reset shortcut's display text; the default one when empty.
        QString resetShortcutLabel;
        std::optional<RunningApplication> targetApp;
        // The target application's icon, null when it has none.
        QIcon targetAppIcon;
        QColor accent = HUDStyle::brandAccent();
    };

    enum class Content { none, listening, finalizing, done };

    static constexpr int cardWidth = 360;
    static constexpr int cardHeight = 100;
    static constexpr int cornerRadius = 16;
    static constexpr std::chrono::milliseconds revealInterval {200};

    explicit HUDView(QWidget *parent = nullptr);
    ~HUDView() override;

    // Takes a new set of inputs. While the listening content is shown, a changed `newText`
    // starts the reveal of its words and `isRecording` turning false clears the reveal.
    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }

    static Content contentFor(const Inputs &inputs);
    Content shownContent() const { return contentFor(m_inputs); }

    // The reveal state.
    const QStringList &revealedFromBatch() const { return m_revealedFromBatch; }
    const std::optional<QString> &currentHighlightWord() const { return m_currentHighlightWord; }
    bool isRevealing() const { return m_revealTask && !m_revealTask->isFinished(); }

    // The texts the word flow shows now: (plain words, highlighted word).
    std::pair<QString, QString> flowTexts() const;

    HUDListeningContent *listeningContent() const { return m_listening; }
    HUDFinalizingContent *finalizingContent() const { return m_finalizing; }
    HUDDoneContent *doneContent() const { return m_done; }

Q_SIGNALS:
    void stopRequested();
    void cancelRequested();
    void resetRequested();
    void copyRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startWordReveal(const QString &newText);
    void clearWordReveal(bool isRecording);
    void advanceReveal(const QString &word);
    void cancelReveal();
    void refresh();

    Inputs m_inputs;
    HUDStyle m_style;

    QStringList m_revealedFromBatch;
    std::optional<QString> m_currentHighlightWord;
    std::optional<TaskHandle> m_revealTask;

    QWidget *m_body;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    HUDListeningContent *m_listening;
    HUDFinalizingContent *m_finalizing;
    HUDDoneContent *m_done;
};
