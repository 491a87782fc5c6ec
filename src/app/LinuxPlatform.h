#pragma once

#include "shell/AppPlatform.h"

// The real desktop: X11, PulseAudio or PipeWire through libpulse, AT-SPI, D-Bus and
// whisper.cpp.
AppPlatform linuxPlatform();
