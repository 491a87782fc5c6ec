/*
 * Builds a fixed-size capsule on a faintly tinted rounded panel, with an optional leading glyph
 * and a caption.
 */
#include "SummaryPill.h"

#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace WizardStyle;

SummaryPill::SummaryPill(
    std::optional<QString> icon, std::optional<QString> sfIcon, const QString &label, QWidget *parent)
    : RoundedPanel({8, primaryAt(0.04), primaryAt(0.06), 0.5}, parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("summaryPill"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(4);
    // The emoji wins when both are given; the symbol is used only without one, and m_shownIcon
    // stays empty when neither is set.
    if (icon) {
        m_shownIcon = *icon;
        layout->addWidget(
            plainLabel(*icon, ::Look::TextSize::callout, QFont::Normal, Tone::primary, this), 0, Qt::AlignVCenter);
    } else if (sfIcon) {
        m_shownIcon = *sfIcon;
        auto *symbol = new QLabel(this);
        // A symbol WizardIcons cannot resolve gives a null pixmap, which leaves an empty label in
        // the row.
        symbol->setPixmap(WizardIcons::tinted(*sfIcon, 11, toneColor(Tone::secondary), devicePixelRatioF()));
        layout->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    auto *text = plainLabel(label, ::Look::TextSize::caption, QFont::Medium, Tone::secondary, this);
    text->setObjectName(QStringLiteral("pillLabel"));
    layout->addWidget(text, 0, Qt::AlignVCenter);
    // Fixed in both directions, so the pill keeps its content's size instead of stretching along a
    // row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
