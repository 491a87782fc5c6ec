#pragma once

#include <cstdint>

// The keyboard device that the core keyboard follows now: the one that sent the last key, which
// is the user's keyboard once the user has typed on it, and the XTEST device after synthesized
// keys.
//
// The core keyboard takes on the keymap of whichever device sends a key after another one did,
// and the server tells every client so as a new keyboard. Qt 5 starts its keyboard state over
// from the first layout group at each such switch: a keystroke synthesized through the XTEST
// device between the user's own keys leaves Qt 5 windows typing the first group's letters (Latin
// under us,ru with Russian active) from the user's next key on. Keys sent through the device
// found here leave the core keyboard where it is.
//
// Asked through a connection of its own, which negotiates the XInput version it reads; the
// XInput id of the device, or 0 when the server cannot tell (no XInput 2) or the device is no
// keyboard attached to the core keyboard.
uint8_t coreKeyboardSource();
