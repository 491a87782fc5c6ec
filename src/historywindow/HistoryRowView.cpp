/*
 * Builds one history entry as a tree of child widgets: a flag label, a ClampedTextLabel showing at
 * most three lines, a meta row of plain labels, and a copy tool button, all in one horizontal
 * layout. The record is held by value and the copy button copies its text. setSelected swaps the
 * widget's palette so that every label follows the list's selection colours. Flag pictures are
 * drawn once and kept in a static cache shared by all rows.
 */
#include "HistoryRowView.h"

#include "ClampedTextLabel.h"
#include "HistoryFormat.h"
#include "platform/look/Look.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont pixelFont(const QFont &base, int pixels)
{
    return Look::font(base, pixels);
}

QLabel *metaLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Meta labels draw in the PlaceholderText role, which setSelected recolours for selected rows.
    label->setFont(pixelFont(label->font(), 10));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The flag drawn once per language: laying out a colour emoji decodes its bitmap every time,
// which costs about a millisecond per row of a long history.
QPixmap flagPixmap(Language language, const QFont &font)
{
    static QHash<QString, QPixmap> cache;
    const qreal ratio = qApp->devicePixelRatio();
    // The key holds only the language and the application's pixel ratio, not the font. The picture
    // drawn for a language's first font is therefore returned for every later font.
    const QString key = rawValue(language) + QLatin1Char('@') + QString::number(ratio);
    const auto cached = cache.constFind(key);
    if (cached != cache.cend())
        return *cached;
    const QString text = flag(language);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace

HistoryRowView::HistoryRowView(TranscriptionRecord record, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(record))
{
    auto *row = new QHBoxLayout(this);
    // The list runs edge to edge; the rows keep the header's inset.
    row->setContentsMargins(16, 4, 10, 4);
    row->setSpacing(10);

    auto *flagLabel = new QLabel(this);
    flagLabel->setObjectName(QStringLiteral("flag"));
    flagLabel->setPixmap(flagPixmap(m_record.language, pixelFont(flagLabel->font(), 16)));
    // The label shows only a pixmap, so the flag's text is given as its accessible name.
    flagLabel->setAccessibleName(flag(m_record.language));
    row->addWidget(flagLabel, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *text = new ClampedTextLabel(m_record.text, 3, this);
    text->setObjectName(QStringLiteral("text"));
    text->setFont(pixelFont(text->font(), 12));
    column->addWidget(text);

    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    // The middle dots are parts of their own, so each gets the meta row's 8 px spacing on both
    // sides.
    const QString parts[] = {HistoryFormat::creationTimeText(m_record.createdAt), QStringLiteral("·"),
        HistoryFormat::durationText(m_record.durationSeconds), QStringLiteral("·"), m_record.modelUsed};
    for (const QString &part : parts)
        meta->addWidget(metaLabel(part, this));
    meta->addStretch(1);
    column->addLayout(meta);
    row->addLayout(column, 1);

    auto *copy = new QToolButton(this);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setAutoRaise(true);
    copy->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    copy->setIconSize(QSize(14, 14));
    copy->setToolTip(QStringLiteral("Copy to clipboard"));
    // With no focus policy, a click on the button leaves keyboard focus where it was.
    copy->setFocusPolicy(Qt::NoFocus);
    connect(copy, &QToolButton::clicked, this, &HistoryRowView::copyRecordText);
    row->addWidget(copy, 0, Qt::AlignTop);
}

void HistoryRowView::setSelected(bool selected)
{
    // A repeated call with the same state leaves the palette untouched.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Starting from the parent's palette, rather than this widget's, makes deselecting restore the
    // inherited colours. Without a parent, the application palette for this widget is used.
    QPalette colours = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    if (selected) {
        QColor secondary = colours.color(QPalette::HighlightedText);
        // Inside the list the labels draw in Text, elsewhere in WindowText.
        colours.setColor(QPalette::WindowText, secondary);
        colours.setColor(QPalette::Text, secondary);
        secondary.setAlphaF(0.75f);
        // Meta labels get the highlighted text colour at 75% opacity.
        colours.setColor(QPalette::PlaceholderText, secondary);
    }
    setPalette(colours);
}

void HistoryRowView::copyRecordText() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the new text is set.
    clipboard->clear();
    clipboard->setText(m_record.text);
}
