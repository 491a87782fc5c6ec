/*
 * Builds a welcome-step card that holds a 42-pixel glossy icon tile centred above a centred
 * caption label, both in one vertical layout.
 */
#include "FeatureTile.h"

#include "onboarding/widgets/IconTile.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace WizardStyle;

FeatureTile::FeatureTile(const QString &icon, const QColor &color, const QString &label, QWidget *parent)
    : RoundedPanel({12, materialFill(), primaryAt(0.06), 0.5}, parent)
{
    setObjectName(QStringLiteral("featureTile"));
    // A fixed width keeps every tile in a row the same size, whatever the length of its label.
    setFixedWidth(tileWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 14, 0, 14);
    layout->setSpacing(9);
    IconTile::Look look;
    look.size = 42;
    look.cornerRadius = 10;
    look.glossOpacity = 0.25;
    look.symbolPointSize = 18;
    look.shadow = IconTile::Shadow {0.3, 5, 2};
    look.symbolShadowOpacity = 0.2;
    look.symbolShadowOffsetY = 1;
    layout->addWidget(new IconTile(icon, color, look, this), 0, Qt::AlignHCenter);
    auto *text = plainLabel(label, ::Look::TextSize::caption, QFont::Medium, Tone::secondary, this);
    // Centring the text inside the label as well as in the layout keeps a wrapped or wide label
    // centred under the icon.
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
}
