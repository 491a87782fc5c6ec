/*
 * Shows the finished result: a header row of check mark, status text and Copy button above a
 * read-only, scrollable text area. The constructor builds and lays out the widgets without
 * colours; setContent applies a HUDStyle's colours and the final text. Resizing recomputes the
 * text area's height so it shows only whole lines. Clicks on Copy are re-emitted as copyClicked.
 */
#include "HUDDoneContent.h"

#include "HUDCapsuleButton.h"
#include "OverlayFonts.h"
#include "OverlayIcons.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int checkSize = 14;
constexpr int headerSpacing = 8;

QString scrollBarStyle(const QColor &handle)
{
    // A 5-pixel vertical bar with a rounded handle and no arrow buttons or page track; the colour
    // is written as #AARRGGBB so its alpha survives.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 5px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 12px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(handle.name(QColor::HexArgb));
}

} // namespace

HUDDoneContent::HUDDoneContent(QWidget *parent)
    : QWidget(parent)
    , m_header(new QHBoxLayout)
    , m_check(new QLabel(this))
    , m_status(new QLabel(QStringLiteral("Transcription complete"), this))
    , m_copy(new HUDCapsuleButton(QStringLiteral("Copy"), this))
    , m_text(new QPlainTextEdit(this))
{
    m_check->setFixedSize(checkSize, checkSize);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(overlayFont(12, QFont::DemiBold));
    connect(m_copy, &QAbstractButton::clicked, this, &HUDDoneContent::copyClicked);

    m_text->setReadOnly(true);
    // The text can neither be selected nor focused, so the overlay never takes keyboard focus from
    // the text.
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(overlayFont(12));
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setMaximumHeight(maximumTextHeight);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_text->document()->setDocumentMargin(0);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    // With transparent backgrounds, and Base and Window set transparent in setContent, the card's
    // own fill shows through.
    m_text->setAttribute(Qt::WA_TranslucentBackground);
    m_text->viewport()->setCursor(Qt::ArrowCursor);

    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setSpacing(6);
    m_header->addWidget(m_check, 0, Qt::AlignVCenter);
    m_header->addWidget(m_status, 0, Qt::AlignVCenter);
    m_header->addStretch(1);
    m_header->addWidget(m_copy, 0, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(headerSpacing);
    // The header layout is handed to the outer layout here, which then owns it.
    layout->addLayout(m_header);
    layout->addWidget(m_text, 1, Qt::AlignTop);
}

void HUDDoneContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTextToWholeLines();
}

void HUDDoneContent::fitTextToWholeLines()
{
    // The room left under the header, capped at maximumTextHeight, may be negative when the widget
    // is very short; the final max clamps that to zero.
    const int room = std::min(maximumTextHeight, height() - m_header->sizeHint().height() - headerSpacing);
    // The text's layout gives each line a whole number of pixels. The text area counts a line as
    // in view only when a pixel is left below it: without one it scrolls on until the last line
    // stands alone at the top.
    const int lineHeight = int(std::ceil(QFontMetricsF(m_text->font()).lineSpacing()));
    // Example: room 72 and line spacing 15.3 give lineHeight 16, lines (71 / 16) = 4, and a height
    // of min(72, 65) = 65. At least one line is always asked for, still capped by the room.
    const int lines = std::max(1, (room - 1) / lineHeight);
    m_text->setFixedHeight(std::max(0, std::min(room, lines * lineHeight + 1)));
}

void HUDDoneContent::setContent(const QString &finalText, const HUDStyle &style)
{
    // Colours are applied on every call so a style change takes effect even when the text stays
    // the same.
    m_check->setPixmap(OverlayIcons::checkMarkCircle(checkSize, HUDStyle::checkMarkColor(), devicePixelRatioF()));
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, style.statusColor);
    m_status->setPalette(statusPalette);
    m_copy->setLook({OverlayIcons::copy, style.controlLabelColor, style.controlFill, style.controlOutline});

    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::Text, style.finishedTextColor);
    textPalette.setColor(QPalette::Base, Qt::transparent);
    textPalette.setColor(QPalette::Window, Qt::transparent);
    m_text->setPalette(textPalette);
    QColor handle = style.statusColor;
    // The scroll handle is the status colour at 60% of its own opacity.
    handle.setAlphaF(handle.alphaF() * 0.6f);
    m_text->verticalScrollBar()->setStyleSheet(scrollBarStyle(handle));
    // The text is replaced only when it differs, so restyling with the same text keeps the
    // reader's scroll position; new text starts at the top.
    if (m_text->toPlainText() != finalText) {
        m_text->setPlainText(finalText);
        m_text->moveCursor(QTextCursor::Start);
        m_text->verticalScrollBar()->setValue(0);
    }
}
