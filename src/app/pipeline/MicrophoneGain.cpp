#include "MicrophoneGain.h"

#include "platform/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

float microphoneGain()
{
    const double stored = SettingsStore::doubleValue(QStringLiteral("micInputGain")).value_or(0.0);
    // NaN and infinities would pass through min/max; the settings window never writes them.
    if (!std::isfinite(stored) || stored < 1.0)
        return 1.0f;
    return static_cast<float>(std::min(stored, 4.0));
}
