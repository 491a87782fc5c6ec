#pragma once

#include "Enumeration.h"

// The look of the recording overlay.
enum class HUDOverlayStyle { system, dark, light, minimal };

template<> const QList<HUDOverlayStyle> &allCases<HUDOverlayStyle>();
QString rawValue(HUDOverlayStyle style);
// The name shown to the user: "System", "Dark", "Light", "Minimal".
QString displayName(HUDOverlayStyle style);
