/*
 * Builds the History page's row look: it shortens long transcription text by user-perceived
 * characters, joins a record's date and duration into one detail line, and fills a HistoryRowStyle
 * whose callbacks point back at these two functions.
 */
#include "HistorySettingsRow.h"

#include "historywindow/HistoryFormat.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"

#include <QTextBoundaryFinder>

namespace {

constexpr int longestShownText = 80;
constexpr int shortenedLength = 77;

} // namespace

// Counts grapheme boundaries from the start, so a combining sequence or emoji counts once. With
// 100 ASCII letters, `cut` becomes 77 at the 77th boundary, the 81st boundary exceeds 80, and the
// result is 77 letters plus "..." (80 characters). Exactly 80 graphemes never pass the check and
// come back whole.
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

HistoryRowStyle HistorySettingsRow::style(const QPalette &palette, qreal devicePixelRatio)
{
    HistoryRowStyle style;
    style.padding = QMargins(16, 2, 12, 2);
    style.spacing = 8;
    style.columnSpacing = 2;
    style.flagPixelSize = 0;
    style.alignTop = false;
    style.maxLines = 2;
    style.shownText = &displayText;
    // The meta column gets a single part: the details line.
    style.metaParts = [](const TranscriptionRecord &record) { return QStringList {detailsText(record)}; };
    style.metaSpacing = 0;
    style.metaColor = SettingsColors::secondary(palette);
    style.copyIcon
        = QIcon(SettingsIcons::tinted(SettingsIcons::copy, 13, SettingsColors::secondary(palette), devicePixelRatio));
    style.copyIconSize = QSize(13, 13);
    style.copyPointingHand = true;
    return style;
}
