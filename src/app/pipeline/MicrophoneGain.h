#pragma once

// The boost applied to the microphone, from the "micInputGain" setting: 1 when the setting is
// absent, below 1 or not a finite number, otherwise the setting capped at 4.
float microphoneGain();
