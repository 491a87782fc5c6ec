#pragma once

#include "historywindow/HistoryRowStyle.h"

#include <QPalette>
#include <QString>

// How the History page draws a record: the language's flag, the text (at most 80 characters,
// then cut to 77 and "...", on at most two lines), the date and duration, and a copy button.
namespace HistorySettingsRow {

// The text as the row shows it: whole up to 80 user-perceived characters, else the first 77 and
// "...".
QString displayText(const QString &text);
// The date in the medium style, the short time, a middle dot and the duration ("2.0s").
QString detailsText(const TranscriptionRecord &record);

// The rows' look in the colours of `palette`.
HistoryRowStyle style(const QPalette &palette, qreal devicePixelRatio);

} // namespace HistorySettingsRow
