/*
 * Lays out the first wizard screen from top to bottom through StepLayout: a large step icon, a
 * title and subtitle stack, a row of feature tiles built from the given list, and a closing hint
 * line. The whole block ends up centred vertically.
 */
#include "WelcomeStep.h"

#include "FeatureTile.h"
#include "StepLayout.h"

#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace WizardStyle;

// This is the constructor's default list; callers may pass others, and the row gets one tile per
// entry, so an empty list gives an empty row.
QList<WelcomeStep::Feature> WelcomeStep::defaultFeatures()
{
    return {
        {QStringLiteral("lock.shield.fill"), rgb(0.25, 0.52, 0.60), QStringLiteral("100% Private")},
        {QStringLiteral("bolt.fill"), rgb(0.28, 0.42, 0.68), QStringLiteral("Blazing Fast")},
        {QStringLiteral("globe"), rgb(0.38, 0.30, 0.65), QStringLiteral("14 Languages")},
    };
}

WelcomeStep::WelcomeStep(const QColor &accent, QList<Feature> features, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeStep"));
    // The step's main items are 20 apart, with 48 of padding on each side.
    StepLayout layout(this, 20, 48);
    layout.addCentered(new StepIcon(QStringLiteral("waveform.circle.fill"), accent, 72, this));

    auto *title = plainLabel(
        QStringLiteral("Welcome to Quillvane"), Look::TextSize::largeTitle, QFont::Bold, Tone::primary, this);
    title->setObjectName(QStringLiteral("title"));
    auto *subtitle
        = markupLabel(QStringLiteral("Transcribe your voice locally with AI.\nFast, private, and works in any app."),
            14, QFont::Normal, Tone::secondary, 3, Qt::AlignHCenter, this);
    // Title and subtitle sit 8 apart in their own stack, closer together than the step's main
    // items.
    layout.addTextStack(8, {title, subtitle});

    auto *tiles = new QWidget(this);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(12);
    for (const Feature &feature : features)
        row->addWidget(new FeatureTile(feature.icon, feature.color, feature.label, tiles));
    // The row is centred at its natural width, which grows with the number of tiles plus 12
    // between each pair.
    layout.addCentered(tiles);

    layout.addFull(markupLabel(QStringLiteral("We'll set everything up in just a few steps."), Look::TextSize::callout,
        QFont::Normal, Tone::tertiary, 0, Qt::AlignHCenter, this));
    // This must come last, since its stretch balances the one the constructor opened with.
    layout.finish();
}
