#pragma once

#include "services/model/WhisperModelSize.h"

#include <QWidget>

class LanguageQualityCell;
class ModelRatingBar;

// The panel under a model row: the size's Speed and Accuracy bars, a hairline, and the grid of
// its fourteen language cells (two rows of seven), on a rounded, outlined panel.
class LanguagePanel : public QWidget
{
    Q_OBJECT
public:
    explicit LanguagePanel(WhisperModelSize model, QWidget *parent = nullptr);

    QList<ModelRatingBar *> ratingBars() const { return m_ratingBars; }
    QList<LanguageQualityCell *> cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ModelRatingBar *> m_ratingBars;
    QList<LanguageQualityCell *> m_cells;
};
