#pragma once

#include "onboarding/widgets/RoundedPanel.h"

// One selling point of the welcome step: a glossy icon tile above a short label, on a card
// exactly 100 wide.
class FeatureTile : public RoundedPanel
{
    Q_OBJECT
public:
    static constexpr int tileWidth = 100;

    FeatureTile(const QString &icon, const QColor &color, const QString &label, QWidget *parent = nullptr);
};
