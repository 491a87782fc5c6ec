#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QWidget>

class QToolButton;

// One record on the History page: the language's flag, the text (at most 80 characters, then
// cut to 77 and "...", on at most two lines), the date and duration, and a copy button.
class HistorySettingsRow : public QWidget
{
    Q_OBJECT
public:
    explicit HistorySettingsRow(TranscriptionRecord record, QWidget *parent = nullptr);

    const TranscriptionRecord &record() const { return m_record; }

    // The text as the row shows it: whole up to 80 user-perceived characters, else the first 77
    // and "...".
    static QString displayText(const QString &text);
    // The date in the medium style, the short time, a middle dot and the duration ("2.0s").
    static QString detailsText(const TranscriptionRecord &record);

    // Puts the record's whole text on the clipboard.
    void copyRecordText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    TranscriptionRecord m_record;
};
