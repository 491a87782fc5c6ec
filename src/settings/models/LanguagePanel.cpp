/*
 * Builds the panel shown under a model row: a line of rating bars from ModelRatings::modelRatings,
 * a hairline, then a grid of language cells from ModelRatings::languageQualityTable laid out seven
 * to a row. The constructor creates every child once and keeps pointers to the bars and cells for
 * the accessors; nothing is rebuilt afterwards. paintEvent draws a rounded, outlined backdrop
 * inset by outerMargins. The layout margins add 12 to those same margins, so the content sits 12
 * pixels inside the drawn shape.
 */
#include "LanguagePanel.h"

#include "LanguageQualityCell.h"
#include "ModelRatingBar.h"
#include "ModelRatings.h"

#include "settings/widgets/SettingsColors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Cells fill the grid row by row: index 9 lands at row 9 / 7 = 1, column 9 % 7 = 2.
constexpr int gridColumns = 7;
// Outside the panel's background: the indent under the row's header.
const QMargins outerMargins(12, 0, 12, 8);

// The hairline between the ratings and the grid.
class Hairline : public QWidget
{
public:
    explicit Hairline(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Only the top half pixel of the one-pixel-high widget is filled, in the primary colour at
        // 6%.
        painter.fillRect(QRectF(0, 0, width(), 0.5), SettingsColors::primary(palette(), 0.06));
    }
};

} // namespace

LanguagePanel::LanguagePanel(WhisperModelSize model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("languagePanel"));
    auto *layout = new QVBoxLayout(this);
    // Each side is the outer margin plus 12, e.g. left 12 + 12 = 24, top 0 + 12 = 12 and bottom 8
    // + 12 = 20, so children sit 12 pixels inside the shape drawn in paintEvent.
    layout->setContentsMargins(
        outerMargins.left() + 12, outerMargins.top() + 12, outerMargins.right() + 12, outerMargins.bottom() + 12);
    layout->setSpacing(10);

    auto *ratings = new QHBoxLayout;
    ratings->setSpacing(20);
    for (const ModelRatings::Rating &rating : ModelRatings::modelRatings(model)) {
        auto *bar = new ModelRatingBar(rating, this);
        m_ratingBars.append(bar);
        ratings->addWidget(bar);
    }
    // The trailing stretch keeps the bars packed to the left instead of spread across the panel.
    ratings->addStretch();
    layout->addLayout(ratings);
    layout->addWidget(new Hairline(this));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(6);
    const QList<ModelRatings::LanguageQuality> entries = ModelRatings::languageQualityTable(model);
    for (int index = 0; index < entries.size(); ++index) {
        auto *cell = new LanguageQualityCell(entries[index], this);
        cell->setObjectName(entries[index].name);
        m_cells.append(cell);
        grid->addWidget(cell, index / gridColumns, index % gridColumns);
    }
    // Equal stretch on all seven columns gives them the same width whatever each cell's size hint
    // is, including a short last row.
    for (int column = 0; column < gridColumns; ++column)
        grid->setColumnStretch(column, 1);
    layout->addLayout(grid);
}

void LanguagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The backdrop is drawn inside outerMargins, so the 12-pixel side strips and the 8-pixel
    // bottom strip stay unpainted.
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(outerMargins));
    QPainterPath shape;
    shape.addRoundedRect(panel, 10, 10);
    painter.fillPath(shape, SettingsColors::regularMaterial(palette()));
    QPainterPath outline;
    outline.addRoundedRect(panel, 10, 10);
    painter.setPen(QPen(SettingsColors::primary(palette(), 0.07), 0.5));
    painter.drawPath(outline);
}
