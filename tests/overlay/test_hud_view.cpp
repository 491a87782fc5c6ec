/*
 * Tests HUDView, the overlay's content widget. It covers which content the view shows for the
 * recording, transcribing and done flags, the timed word-by-word reveal of new text while
 * listening, and the buttons and finished-text area. Time-based tests install a ManualClock
 * through ScopedClock, so timers fire only when the test advances the clock, and pendingTimers
 * shows whether any reveal timer outlives its work. ListeningView keeps one Inputs value next to
 * its view, so each setter changes one field and then passes the whole set again through
 * setInputs.
 */
#include "TestMain.h"

#include "overlay/HUDCapsuleButton.h"
#include "overlay/HUDDoneContent.h"
#include "overlay/HUDListeningContent.h"
#include "overlay/HUDSymbolButton.h"
#include "overlay/HUDView.h"
#include "overlay/HUDWordsArea.h"
#include "overlay/WordFlowView.h"
#include "platform/clock/ManualClock.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using namespace std::chrono_literals;

using Content = HUDView::Content;
// Registers Content with the meta-type system so it can be used as a data column and with QFETCH.
Q_DECLARE_METATYPE(HUDView::Content)

namespace {

// Turns only the recording flag on. Every other field keeps its default, and the two texts default
// to empty.
HUDView::Inputs listening(const QString &newText = {}, const QString &stableText = {})
{
    HUDView::Inputs inputs;
    inputs.isRecording = true;
    inputs.newText = newText;
    inputs.stableText = stableText;
    return inputs;
}

// A view showing the listening content, whose reveal reacts from now on.
struct ListeningView
{
    HUDView view;
    // Initialised to the listening inputs before the constructor body passes them to the view.
    HUDView::Inputs inputs = listening();

    // Passing the empty listening inputs here makes the listening content appear first. Later
    // setNewText calls then count as changes and start a reveal, whereas values present when the
    // content appears are not revealed.
    ListeningView() { view.setInputs(inputs); }

    void setNewText(const QString &text)
    {
        inputs.newText = text;
        view.setInputs(inputs);
    }
    void setStableText(const QString &text)
    {
        inputs.stableText = text;
        view.setInputs(inputs);
    }
    void setRecording(bool recording)
    {
        inputs.isRecording = recording;
        view.setInputs(inputs);
    }
    QString highlight() const { return view.currentHighlightWord().value_or(QStringLiteral("<none>")); }
};

} // namespace

class TestHUDView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows encode a priority: done wins over transcribing, which wins over recording. With no
    // flag set, no content is shown.
    void choosesTheContentByFlags_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("transcribing");
        QTest::addColumn<bool>("done");
        QTest::addColumn<Content>("expected");
        QTest::newRow("no flag") << false << false << false << Content::none;
        QTest::newRow("recording") << true << false << false << Content::listening;
        QTest::newRow("transcribing") << false << true << false << Content::finalizing;
        QTest::newRow("transcribing while recording") << true << true << false << Content::finalizing;
        QTest::newRow("done while recording") << true << false << true << Content::done;
        QTest::newRow("all") << true << true << true << Content::done;
    }

    void choosesTheContentByFlags()
    {
        QFETCH(bool, recording);
        QFETCH(bool, transcribing);
        QFETCH(bool, done);
        QFETCH(Content, expected);
        HUDView view;
        HUDView::Inputs inputs;
        inputs.isRecording = recording;
        inputs.isTranscribing = transcribing;
        inputs.isDone = done;
        view.setInputs(inputs);
        QCOMPARE(view.shownContent(), expected);
        // Only the listening and done widgets are checked for visibility. The finalizing case is
        // checked through shownContent alone.
        QCOMPARE(view.listeningContent()->isVisibleTo(&view), expected == Content::listening);
        QCOMPARE(view.doneContent()->isVisibleTo(&view), expected == Content::done);
    }

    // Traces one batch of three words: "one" is highlighted at 0 ms, "two" at 200 ms and "three"
    // at 400 ms. At 600 ms the reveal ends with "three" still highlighted. Each step moves the
    // previous word into revealedFromBatch, and flowTexts returns the plain part and the
    // highlighted word.
    void revealsOneWordEvery200Milliseconds()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        QVERIFY(subject.view.listeningContent()->wordsArea()->showsPlaceholder());

        subject.setNewText(QStringLiteral("one two three"));
        QCOMPARE(subject.highlight(), QStringLiteral("one"));
        QCOMPARE(subject.view.revealedFromBatch(), QStringList());
        // As soon as a word is highlighted the flow replaces "Listening...".
        QVERIFY(!subject.view.listeningContent()->wordsArea()->showsPlaceholder());
        QCOMPARE(subject.view.flowTexts(), std::make_pair(QString(), QStringLiteral("one")));

        // Advancing 199 ms and then 1 ms pins the step to exactly 200 ms.
        clock.advance(199ms);
        QCOMPARE(subject.highlight(), QStringLiteral("one"));
        clock.advance(1ms);
        QCOMPARE(subject.highlight(), QStringLiteral("two"));
        QCOMPARE(subject.view.revealedFromBatch(), QStringList {QStringLiteral("one")});
        clock.advance(200ms);
        QCOMPARE(subject.highlight(), QStringLiteral("three"));
        QCOMPARE(subject.view.revealedFromBatch(), (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
        QVERIFY(subject.view.isRevealing());
        clock.advance(200ms);
        // The task ends at 600 ms with the last word still highlighted.
        QVERIFY(!subject.view.isRevealing());
        QCOMPARE(subject.highlight(), QStringLiteral("three"));
        QCOMPARE(subject.view.flowTexts(), std::make_pair(QStringLiteral("one two"), QStringLiteral("three")));
        // Ten idle seconds change nothing, and no timer is left scheduled once the reveal has
        // ended.
        clock.advance(10s);
        QCOMPARE(subject.highlight(), QStringLiteral("three"));
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // Only the space character separates words. Leading, trailing and repeated spaces yield no
    // empty words, and a line break stays inside its word.
    void batchWordsAreSplitAtSpacesOnly_data()
    {
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("padding and runs")
            << QStringLiteral("  hello   world ") << QStringList {QStringLiteral("hello"), QStringLiteral("world")};
        QTest::newRow("line break joins")
            << QStringLiteral("hello\nworld") << QStringList {QStringLiteral("hello\nworld")};
        QTest::newRow("one word") << QStringLiteral("solo") << QStringList {QStringLiteral("solo")};
    }

    // Samples the highlight at 0 ms and after each further 200 ms, one sample per word, then
    // advances once more to end the reveal. With two words the samples fall at 0 and 200 ms and
    // the reveal ends at 400 ms, leaving every word but the last in revealedFromBatch.
    void batchWordsAreSplitAtSpacesOnly()
    {
        QFETCH(QString, newText);
        QFETCH(QStringList, words);
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        subject.setNewText(newText);
        QStringList seen {subject.highlight()};
        for (qsizetype index = 1; index < words.size(); ++index) {
            clock.advance(200ms);
            seen << subject.highlight();
        }
        clock.advance(200ms);
        QCOMPARE(seen, words);
        QVERIFY(!subject.view.isRevealing());
        QCOMPARE(subject.highlight(), words.last());
        QCOMPARE(subject.view.revealedFromBatch(), words.mid(0, words.size() - 1));
    }

    void aNewBatchRestartsTheReveal()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        subject.setNewText(QStringLiteral("alpha beta gamma delta"));
        // At 300 ms, "alpha" has been revealed at 200 ms and "beta" is highlighted, with 100 ms
        // left in its step.
        clock.advance(300ms);
        QCOMPARE(subject.highlight(), QStringLiteral("beta"));

        // The pipeline appends the old batch to the stable text, then replaces the new text.
        subject.setStableText(QStringLiteral("alpha beta gamma delta"));
        subject.setNewText(QStringLiteral("epsilon zeta"));
        // The replacement batch starts again at its first word with nothing revealed, and the
        // plain part of the flow becomes the new stable text.
        QCOMPARE(subject.highlight(), QStringLiteral("epsilon"));
        QCOMPARE(subject.view.revealedFromBatch(), QStringList());
        QCOMPARE(subject.view.flowTexts(),
            std::make_pair(QStringLiteral("alpha beta gamma delta"), QStringLiteral("epsilon")));
        // The new reveal runs on its own timing: 200 ms after the restart, not after the old step.
        clock.advance(199ms);
        QCOMPARE(subject.highlight(), QStringLiteral("epsilon"));
        clock.advance(1ms);
        QCOMPARE(subject.highlight(), QStringLiteral("zeta"));
        // After a further second, the two-word reveal has ended with only "epsilon" revealed and
        // no timer pending.
        clock.advance(1s);
        QCOMPARE(subject.view.revealedFromBatch(), QStringList {QStringLiteral("epsilon")});
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // Both rows split into no words at all.
    void anEmptyBatchClearsTheReveal_data()
    {
        QTest::addColumn<QString>("newText");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }

    void anEmptyBatchClearsTheReveal()
    {
        QFETCH(QString, newText);
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        subject.setNewText(QStringLiteral("one two three"));
        clock.advance(200ms);
        // Replacing the batch mid-reveal, at 200 ms into "one two three", drops the highlight and
        // the revealed words. Nothing comes back later, and the "Listening..." placeholder
        // returns.
        subject.setNewText(newText);
        QCOMPARE(subject.view.currentHighlightWord(), std::nullopt);
        QCOMPARE(subject.view.revealedFromBatch(), QStringList());
        clock.advance(1s);
        QCOMPARE(subject.view.currentHighlightWord(), std::nullopt);
        QVERIFY(subject.view.listeningContent()->wordsArea()->showsPlaceholder());
    }

    void stoppingTheRecordingClearsTheReveal()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        subject.setNewText(QStringLiteral("one two three"));
        clock.advance(200ms);
        // Turning recording off mid-reveal clears the highlight and the revealed words, and it
        // cancels the pending step timer.
        subject.setRecording(false);
        QCOMPARE(subject.view.currentHighlightWord(), std::nullopt);
        QCOMPARE(subject.view.revealedFromBatch(), QStringList());
        clock.advance(1s);
        QCOMPARE(subject.view.currentHighlightWord(), std::nullopt);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void reactionsSeeOnlyChangesWhileListening()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        HUDView view;
        // The values the listening content finds when it appears are not revealed.
        view.setInputs(listening(QStringLiteral("already here")));
        QCOMPARE(view.currentHighlightWord(), std::nullopt);
        QCOMPARE(view.flowTexts(), std::make_pair(QString(), QString()));
        // A change seen while the finalizing content is shown starts nothing.
        HUDView::Inputs finalizing = listening(QStringLiteral("already here"));
        finalizing.isTranscribing = true;
        view.setInputs(finalizing);
        // The text changes while the finalizing content is shown. It must neither highlight nor
        // start a timer.
        finalizing.newText = QStringLiteral("late words");
        view.setInputs(finalizing);
        QCOMPARE(view.currentHighlightWord(), std::nullopt);
        QVERIFY(!view.isRevealing());
    }

    void destroyingTheViewEndsItsReveal()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto subject = std::make_unique<ListeningView>();
        subject->setNewText(QStringLiteral("one two three"));
        // The view is destroyed while a reveal is under way. Having no timer pending after the
        // advance shows that no step is left to fire for the destroyed view.
        subject.reset();
        clock.advance(1s);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // The stable text here is 130 characters: ten six-character words "word0 " to "word9 " and ten
    // seven-character words "word10 " to "word19 ". With the 11-character "fresh batch", the plain
    // part may keep at most 68 characters. It must therefore be a trimmed tail ending in "word19",
    // not the whole text, and together with a space and the full new text it must stay within 80
    // characters.
    void stableTailComesFromTheLiveTexts()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        QString longStable;
        for (int index = 0; index < 20; ++index)
            longStable += QStringLiteral("word%1 ").arg(index);
        subject.setStableText(longStable);
        subject.setNewText(QStringLiteral("fresh batch"));
        const auto [plain, highlighted] = subject.view.flowTexts();
        QCOMPARE(highlighted, QStringLiteral("fresh"));
        QVERIFY(plain.endsWith(QStringLiteral("word19")));
        QVERIFY(!plain.startsWith(QStringLiteral("word0 ")));
        QVERIFY(plain.size() + 1 + QStringLiteral("fresh batch").size() <= 80);
    }

    void buttonsRaiseTheirActionsAndCarryTooltips()
    {
        HUDView view;
        HUDView::Inputs inputs = listening();
        // The cancel tooltip embeds this label. Changing the label later must update the same
        // button's tooltip without rebuilding the content.
        inputs.cancelShortcutLabel = QStringLiteral("Ctrl+Alt+C");
        view.setInputs(inputs);
        HUDListeningContent *content = view.listeningContent();
        QCOMPARE(content->resetButton()->toolTip(), QStringLiteral("Reset recording (Ctrl+R)"));
        QCOMPARE(content->stopButton()->toolTip(), QStringLiteral("Stop recording"));
        QCOMPARE(content->cancelButton()->toolTip(), QStringLiteral("Cancel (Ctrl+Alt+C)"));
        inputs.cancelShortcutLabel = QStringLiteral("Esc");
        view.setInputs(inputs);
        QCOMPARE(content->cancelButton()->toolTip(), QStringLiteral("Cancel (Esc)"));

        QSignalSpy stop(&view, &HUDView::stopRequested);
        QSignalSpy cancel(&view, &HUDView::cancelRequested);
        QSignalSpy reset(&view, &HUDView::resetRequested);
        QSignalSpy copy(&view, &HUDView::copyRequested);
        view.show();
        // The points 15,15 and 11,11 are meant to land inside each disc. The later click at 1,1
        // sits in the corner, outside the circle, so stop must still have fired only once.
        QTest::mouseClick(content->stopButton(), Qt::LeftButton, {}, QPoint(15, 15));
        QTest::mouseClick(content->cancelButton(), Qt::LeftButton, {}, QPoint(15, 15));
        QTest::mouseClick(content->resetButton(), Qt::LeftButton, {}, QPoint(11, 11));
        // The discs take clicks only inside their circle.
        QTest::mouseClick(content->stopButton(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(stop.size(), 1);
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(copy.size(), 0);

        // Switching to done shows the copy button. Clicking it raises only copyRequested, leaving
        // the listening signals' counts unchanged.
        inputs.isDone = true;
        view.setInputs(inputs);
        HUDCapsuleButton *copyButton = view.doneContent()->copyButton();
        QTest::mouseClick(copyButton, Qt::LeftButton, {}, copyButton->rect().center());
        QCOMPARE(copy.size(), 1);
        QCOMPARE(stop.size(), 1);
    }

    void finishedTextIsShownVerbatimAsPlainText()
    {
        HUDView view;
        HUDView::Inputs inputs;
        inputs.isDone = true;
        // Mixes HTML tags, an entity, markdown emphasis and a numbered line. The area must hold
        // exactly these characters and must not allow selection or editing.
        inputs.finalText = QStringLiteral("<b>bold</b> &amp; **not** markdown\n2. item");
        view.setInputs(inputs);
        const QPlainTextEdit *text = view.doneContent()->textArea();
        QCOMPARE(text->toPlainText(), inputs.finalText);
        QCOMPARE(text->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(view.doneContent()->statusLabel()->text(), QStringLiteral("Transcription complete"));
        QCOMPARE(view.doneContent()->copyButton()->text(), QStringLiteral("Copy"));
    }

    void longFinishedTextScrollsInsideItsArea()
    {
        HUDView view;
        HUDView::Inputs inputs;
        inputs.isDone = true;
        // Forty sentences overflow the area. Its height stays capped at maximumTextHeight, and the
        // visible scroll bar, with a positive maximum, shows that the text scrolls inside the area
        // instead of growing it.
        for (int index = 0; index < 40; ++index)
            inputs.finalText += QStringLiteral("A long finished transcript keeps going. ");
        view.setInputs(inputs);
        view.show();
        // Lets the pending layout and show events run before any size is read.
        QCoreApplication::processEvents();
        const QPlainTextEdit *text = view.doneContent()->textArea();
        QVERIFY(text->height() <= HUDDoneContent::maximumTextHeight);
        QVERIFY(text->verticalScrollBar()->isVisible());
        QVERIFY(text->verticalScrollBar()->maximum() > 0);
    }

    // The finished text shows whole lines only: no line is cut at the bottom of its area, for a
    // text of three lines or one that scrolls, at its start and scrolled to its end.
    void finishedTextShowsEachLineWhole_data()
    {
        // Four sentences fit in a few lines without scrolling, while forty sentences force
        // scrolling.
        QTest::addColumn<int>("sentences");
        QTest::newRow("a few lines") << 4;
        QTest::newRow("scrolling") << 40;
    }

    void finishedTextShowsEachLineWhole()
    {
        QFETCH(int, sentences);
        HUDView view;
        HUDView::Inputs inputs;
        inputs.isDone = true;
        for (int index = 0; index < sentences; ++index)
            inputs.finalText += QStringLiteral("A finished transcript keeps going. ");
        view.setInputs(inputs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPlainTextEdit *text = view.doneContent()->textArea();
        QScrollBar *scroll = text->verticalScrollBar();
        // A line whose glyphs (ascent to descent) show by more than a pixel must show whole, to a
        // pixel of rounding.
        const auto cutLines = [text] {
            // For each laid-out line, its top comes from the cursor rectangle in viewport
            // coordinates and its bottom from the line's natural height. Lines overlapping the
            // viewport by at most one pixel count as off-screen. Otherwise a line must lie within
            // -1 to shownHeight+1. With a viewport 100 pixels tall, a line at 90..110 is reported
            // as cut, while one at 99.5..119.5 shows only 0.5 pixels and is skipped.
            const int shownHeight = text->viewport()->height();
            QStringList cut;
            int whole = 0;
            for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
                const QTextLayout *layout = block.layout();
                for (int index = 0; index < layout->lineCount(); ++index) {
                    const QTextLine line = layout->lineAt(index);
                    QTextCursor cursor(block);
                    cursor.setPosition(block.position() + line.textStart());
                    const qreal top = text->cursorRect(cursor).top();
                    const qreal bottom = top + line.naturalTextRect().height();
                    const qreal shown = std::min<qreal>(bottom, shownHeight) - std::max<qreal>(top, 0);
                    if (shown <= 1)
                        continue;
                    if (top < -1 || bottom > shownHeight + 1)
                        cut << QStringLiteral("line %1 at %2..%3 in 0..%4")
                                   .arg(index)
                                   .arg(top)
                                   .arg(bottom)
                                   .arg(shownHeight);
                    else
                        ++whole;
                }
            }
            return std::pair {cut, whole};
        };
        const auto [cutAtStart, wholeAtStart] = cutLines();
        QVERIFY2(cutAtStart.isEmpty(), qPrintable(cutAtStart.join(QStringLiteral("; "))));
        // At least two whole lines must be visible at the start.
        QVERIFY(wholeAtStart >= 2);
        // Scrolled to the end, the same number of whole lines must show, with none cut at the
        // bottom.
        scroll->setValue(scroll->maximum());
        const auto [cutAtEnd, wholeAtEnd] = cutLines();
        QVERIFY2(cutAtEnd.isEmpty(), qPrintable(cutAtEnd.join(QStringLiteral("; "))));
        QCOMPARE(wholeAtEnd, wholeAtStart);
    }

    void tallLiveWordsKeepTheirFirstLines()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        ListeningView subject;
        QString many;
        for (int index = 0; index < 12; ++index)
            many += QStringLiteral("WWWWWWW ");
        // Twelve words of "WWWWWWW " make 96 characters. Keeping the first 79 leaves nine full
        // words plus a tenth "WWWWWWW" with no trailing space, wide glyphs that wrap into more
        // lines than the area allows.
        subject.setStableText(many.left(79));
        subject.view.show();
        QCoreApplication::processEvents();
        const HUDWordsArea *area = subject.view.listeningContent()->wordsArea();
        // The area is capped at maximumFlowHeight. The flow inside it stays anchored at y 0 and is
        // taller than the area, so its first item must start within the visible height while the
        // overflow is clipped at the bottom.
        QVERIFY(area->height() <= HUDWordsArea::maximumFlowHeight);
        // The flow is as tall as its words need, starting at the area's top; the rest is cut off.
        QCOMPARE(area->flow()->y(), 0);
        QVERIFY(area->flow()->height() > area->height());
        QVERIFY(area->flow()->items().first()->geometry().top() < area->height());
    }
};

QUILLVANE_TEST_MAIN(TestHUDView)
#include "test_hud_view.moc"
