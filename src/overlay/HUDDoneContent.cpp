#include "HUDDoneContent.h"

#include "HUDCapsuleButton.h"
#include "OverlayFonts.h"
#include "OverlayIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int checkSize = 14;

QString scrollBarStyle(const QColor &handle)
{
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 5px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 12px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(handle.name(QColor::HexArgb));
}

} // namespace

HUDDoneContent::HUDDoneContent(QWidget *parent)
    : QWidget(parent)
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
    m_text->setAttribute(Qt::WA_TranslucentBackground);
    m_text->viewport()->setCursor(Qt::ArrowCursor);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    header->addWidget(m_status, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_copy, 0, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(header);
    layout->addWidget(m_text, 1);
}

void HUDDoneContent::setContent(const QString &finalText, const HUDStyle &style)
{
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
    handle.setAlphaF(handle.alphaF() * 0.6f);
    m_text->verticalScrollBar()->setStyleSheet(scrollBarStyle(handle));
    if (m_text->toPlainText() != finalText) {
        m_text->setPlainText(finalText);
        m_text->moveCursor(QTextCursor::Start);
        m_text->verticalScrollBar()->setValue(0);
    }
}
