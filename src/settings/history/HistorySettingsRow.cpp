#include "HistorySettingsRow.h"

#include "historywindow/ClampedTextLabel.h"
#include "historywindow/HistoryFormat.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int longestShownText = 80;
constexpr int shortenedLength = 77;

// The flag as a picture made once per language: laying out a colour emoji is slow, and a long
// history shows the same few flags many times.
QPixmap flagPicture(Language language, const QFont &font, qreal ratio)
{
    static QHash<QString, QPixmap> cache;
    const QString key = rawValue(language) + QLatin1Char('@') + QString::number(ratio) + font.key();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QString text = flag(language);
    const QFontMetrics metrics(font);
    const QSize size(std::max(1, metrics.horizontalAdvance(text)), metrics.height());
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    cache.insert(key, picture);
    return picture;
}

} // namespace

HistorySettingsRow::HistorySettingsRow(TranscriptionRecord record, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(record))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 12, 2);
    row->setSpacing(8);

    auto *flagLabel = new QLabel(this);
    flagLabel->setObjectName(QStringLiteral("flag"));
    flagLabel->setPixmap(flagPicture(m_record.language, font(), devicePixelRatioF()));
    flagLabel->setAccessibleName(flag(m_record.language));
    row->addWidget(flagLabel, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *text = new ClampedTextLabel(displayText(m_record.text), 2, this);
    text->setObjectName(QStringLiteral("text"));
    text->setFont(SettingsText::font(text->font(), 12));
    column->addWidget(text);
    auto *details = SettingsText::label(detailsText(m_record), 10, QFont::Normal, this);
    details->setObjectName(QStringLiteral("details"));
    SettingsText::setTextColor(details, SettingsColors::secondary(palette()));
    column->addWidget(details);
    row->addLayout(column, 1);

    auto *copy = new QToolButton(this);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setAutoRaise(true);
    copy->setIcon(QIcon(
        SettingsIcons::tinted(SettingsIcons::copy, 13, SettingsColors::secondary(palette()), devicePixelRatioF())));
    copy->setIconSize(QSize(13, 13));
    copy->setToolTip(QStringLiteral("Copy to clipboard"));
    copy->setCursor(Qt::PointingHandCursor);
    connect(copy, &QToolButton::clicked, this, &HistorySettingsRow::copyRecordText);
    row->addWidget(copy, 0, Qt::AlignVCenter);
}

QString HistorySettingsRow::displayText(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype cut = -1;
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        if (count == shortenedLength)
            cut = graphemes.position();
        if (count > longestShownText)
            return text.left(cut) + QStringLiteral("...");
    }
    return text;
}

QString HistorySettingsRow::detailsText(const TranscriptionRecord &record)
{
    return HistoryFormat::creationTimeText(record.createdAt) + QStringLiteral(" \u00B7 ")
        + HistoryFormat::durationText(record.durationSeconds);
}

void HistorySettingsRow::copyRecordText() const
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_record.text);
}

int HistorySettingsRow::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}
