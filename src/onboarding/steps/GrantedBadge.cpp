/*
 * Builds a horizontal capsule holding a check-mark icon and a bold label. Both are drawn in a
 * colour adjusted so it stays readable on the badge's own tinted fill.
 */
#include "GrantedBadge.h"

#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace WizardStyle;

GrantedBadge::GrantedBadge(const QString &text, const QColor &color, QWidget *parent)
    : RoundedPanel({10, withAlpha(color, 0.1), withAlpha(color, 0.2), 0.5}, parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("grantedBadge"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(6);
    // The colour as it reads on the badge's faint fill: a darker variant on a light palette.
    const QColor ink
        = ::Look::readableOn(color, ::Look::over(look().fill, windowBackground()), ::Look::Contrast::boldText);
    auto *icon = new QLabel(this);
    // The pixmap is rendered at the widget's device pixel ratio, so it stays sharp on scaled
    // screens.
    icon->setPixmap(WizardIcons::checkmarkCircle(15, ink, devicePixelRatioF()));
    layout->addWidget(icon);
    auto *label = plainLabel(text, 14, QFont::DemiBold, Tone::primary, this);
    // Overrides the primary tone so the text matches the check mark.
    setLabelColor(label, ink);
    layout->addWidget(label);
    // Fixed in both directions, so the badge keeps its content size instead of stretching across
    // the step.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
