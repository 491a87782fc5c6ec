/*
 * Draws the rounded card and shows one of four bodies in a stacked layout. setInputs stores the
 * inputs and rebuilds the style. While the listening body was showing, it also starts or clears a
 * word-by-word reveal of the new text. Each reveal step calls refresh, which feeds the current
 * body its data and repaints. The reveal runs as a cancellable coroutine that reaches the view
 * only through a QPointer, and the destructor cancels it.
 */
#include "HUDView.h"

#include "HUDDoneContent.h"
#include "HUDFinalizingContent.h"
#include "HUDListeningContent.h"
#include "LiveDisplayTexts.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>

#include <exception>
#include <utility>

HUDView::HUDView(QWidget *parent)
    : QWidget(parent)
    , m_style(HUDStyle::of(m_inputs.overlayStyle, m_inputs.accent))
    , m_body(new QWidget(this))
    , m_stack(new QStackedLayout(m_body))
    , m_empty(new QWidget(m_body))
    , m_listening(new HUDListeningContent(m_body))
    , m_finalizing(new HUDFinalizingContent(m_body))
    , m_done(new HUDDoneContent(m_body))
{
    // Only the rounded card is drawn; the corners stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(cardWidth, cardHeight);
    // The content is inset by 16 left and right and 12 at the top and bottom.
    m_body->setGeometry(rect().adjusted(16, 12, -16, -12));
    // The first widget added becomes current, so the empty body shows until refresh picks another.
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_listening);
    m_stack->addWidget(m_finalizing);
    m_stack->addWidget(m_done);
    connect(m_listening, &HUDListeningContent::stopClicked, this, &HUDView::stopRequested);
    connect(m_listening, &HUDListeningContent::cancelClicked, this, &HUDView::cancelRequested);
    connect(m_listening, &HUDListeningContent::resetClicked, this, &HUDView::resetRequested);
    connect(m_done, &HUDDoneContent::copyClicked, this, &HUDView::copyRequested);
    refresh();
}

HUDView::~HUDView()
{
    // Cancelling ends the reveal coroutine; it also checks its QPointer, which becomes null once
    // the view is gone.
    cancelReveal();
}

HUDView::Content HUDView::contentFor(const Inputs &inputs)
{
    // The order sets precedence: inputs that are both done and still recording show the done
    // content.
    if (inputs.isDone)
        return Content::done;
    if (inputs.isTranscribing)
        return Content::finalizing;
    if (inputs.isRecording)
        return Content::listening;
    return Content::none;
}

void HUDView::setInputs(const Inputs &inputs)
{
    const Inputs previous = std::exchange(m_inputs, inputs);
    m_style = HUDStyle::of(m_inputs.overlayStyle, m_inputs.accent);
    // The reactions belong to the listening content: they see only changes that happen while
    // it is shown, never the values it finds when it appears.
    if (contentFor(previous) == Content::listening) {
        if (previous.newText != m_inputs.newText)
            startWordReveal(m_inputs.newText);
        // Only the end of a recording clears the reveal; clearWordReveal returns early when
        // recording turns on.
        if (previous.isRecording != m_inputs.isRecording)
            clearWordReveal(m_inputs.isRecording);
    }
    refresh();
}

std::pair<QString, QString> HUDView::flowTexts() const
{
    // The stable part is liveDisplayTexts' first text followed by the words already revealed; the
    // word being revealed goes out separately as the highlight. After two steps over "a b c", the
    // pair is (stable + " a", "b").
    const QString stableTail = liveDisplayTexts(m_inputs.stableText, m_inputs.newText).first;
    const QString revealed = m_revealedFromBatch.join(QLatin1Char(' '));
    QStringList plain;
    if (!stableTail.isEmpty())
        plain << stableTail;
    if (!revealed.isEmpty())
        plain << revealed;
    return {plain.join(QLatin1Char(' ')), m_currentHighlightWord.value_or(QString())};
}

void HUDView::startWordReveal(const QString &newText)
{
    // A new batch starts from nothing: the old reveal is cancelled and its words are dropped, so
    // an empty new text just clears the highlight.
    cancelReveal();
    m_revealedFromBatch.clear();
    m_currentHighlightWord.reset();
    const QStringList words = spaceSeparatedWords(newText);
    if (words.isEmpty())
        return;
    // The coroutine holds a QPointer and its own copy of the words, and it checks the pointer
    // before each step.
    QPointer<HUDView> view(this);
    m_revealTask = TaskHandle::start([view, words](CancellationToken token) -> QCoro::Task<> {
        try {
            for (const QString &word : words) {
                if (token.isCancelled() || !view)
                    co_return;
                view->advanceReveal(word);
                // A cancelled sleep ends early; the check above then ends the reveal.
                co_await Clock::current().sleep(revealInterval, token);
            }
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("Word reveal failed: ") + QString::fromUtf8(error.what()));
        }
    });
}

void HUDView::clearWordReveal(bool isRecording)
{
    if (isRecording)
        return;
    cancelReveal();
    m_revealedFromBatch.clear();
    m_currentHighlightWord.reset();
}

void HUDView::advanceReveal(const QString &word)
{
    // Each step moves the previous highlight into the revealed list. After the last word, that
    // word stays highlighted until the next batch or a clear.
    if (m_currentHighlightWord)
        m_revealedFromBatch.append(*m_currentHighlightWord);
    m_currentHighlightWord = word;
    refresh();
}

void HUDView::cancelReveal()
{
    if (m_revealTask)
        m_revealTask->cancel();
}

void HUDView::refresh()
{
    switch (shownContent()) {
    case Content::none:
        m_stack->setCurrentWidget(m_empty);
        break;
    case Content::listening: {
        const auto [stable, highlighted] = flowTexts();
        m_listening->setContent({stable, highlighted, m_inputs.amplitudeHistory, m_inputs.targetAppIcon,
                                    m_inputs.cancelShortcutLabel, m_inputs.resetShortcutLabel},
            m_style);
        m_stack->setCurrentWidget(m_listening);
        break;
    }
    case Content::finalizing:
        m_finalizing->setStyle(m_style);
        m_stack->setCurrentWidget(m_finalizing);
        break;
    case Content::done:
        m_done->setContent(m_inputs.finalText, m_style);
        m_stack->setCurrentWidget(m_done);
        break;
    }
    update();
}

void HUDView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, m_style.cardBackground);
    if (m_style.borderWidth > 0 && m_style.borderColor.alpha() > 0) {
        // The border is stroked on the outline and clipped to the card, so its inner half
        // shows: a line of half the width just inside the edge.
        const qreal visible = m_style.borderWidth / 2;
        const qreal inset = visible / 2;
        QPainterPath border;
        border.addRoundedRect(card.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
        painter.strokePath(border, QPen(m_style.borderColor, visible));
    }
}
