#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QSize>
#include <QStringList>

#include <functional>

// How a history list draws its rows: the language's flag, a column of the record's text (cut to
// a number of lines) above a meta line, and a copy button at the end.
struct HistoryRowStyle
{
    // Around the row's content.
    QMargins padding {16, 4, 10, 4};
    // Between the flag, the column and the copy button.
    int spacing = 10;
    // Between the text and the meta line.
    int columnSpacing = 4;
    // The flag's font size; 0 keeps the list's font.
    int flagPixelSize = 16;
    // Flag and copy button at the top of the row; else centred in its height.
    bool alignTop = true;

    int textPixelSize = 12;
    int maxLines = 3;
    // The text as the row shows it before the cut to `maxLines`; the record's text unless set.
    std::function<QString(const QString &)> shownText;

    int metaPixelSize = 10;
    // Between the parts of the meta line.
    int metaSpacing = 8;
    // The meta line's parts, left to right.
    std::function<QStringList(const TranscriptionRecord &)> metaParts;
    // The meta line's colour; the palette's placeholder text colour when invalid.
    QColor metaColor;

    QIcon copyIcon;
    QSize copyIconSize {14, 14};
    // A pointing hand over the copy button.
    bool copyPointingHand = false;
};
