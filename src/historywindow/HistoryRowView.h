#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QWidget>

class ClampedTextLabel;
class QToolButton;

// One history entry: the language's flag, the text cut to three lines, the meta line (time,
// duration, model) and a button that copies the whole text.
class HistoryRowView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryRowView(TranscriptionRecord record, QWidget *parent = nullptr);

    const TranscriptionRecord &record() const { return m_record; }

    // Puts the record's whole text on the clipboard, replacing what was there.
    void copyRecordText() const;

    // Draws the texts in the selection's text colour while the list has the row selected.
    void setSelected(bool selected);

private:
    TranscriptionRecord m_record;
    bool m_selected = false;
};
