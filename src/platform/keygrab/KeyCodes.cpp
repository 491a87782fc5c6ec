/*
 * Translates between the application's key codes, Linux evdev codes, X11 key codes, Qt keys and
 * the modifier bits of each. One table of key-code/evdev pairs is turned, on first use, into
 * lookup hashes for both directions, plus a hash from Qt keys to key codes. X11 key codes come
 * from evdev codes by adding 8. A key event is resolved through its native scan code when it has
 * one, otherwise through its Qt key, and modifier sets map bit by bit among the application's four
 * bits, Qt's modifiers and X11's masks.
 */
#include "KeyCodes.h"

#include <QHash>
#include <QKeyEvent>

#include <array>
#include <utility>

#include <xcb/xproto.h>

namespace {

// Key code ↔ evdev code (linux/input-event-codes.h), one line per physical key.
constexpr auto keyTable = std::to_array<std::pair<quint16, quint16>>({
    {0, 30}, // A
    {1, 31}, // S
    {2, 32}, // D
    {3, 33}, // F
    {4, 35}, // H
    {5, 34}, // G
    {6, 44}, // Z
    {7, 45}, // X
    {8, 46}, // C
    {9, 47}, // V
    {10, 86}, // the extra key beside left Shift on ISO keyboards
    {11, 48}, // B
    {12, 16}, // Q
    {13, 17}, // W
    {14, 18}, // E
    {15, 19}, // R
    {16, 21}, // Y
    {17, 20}, // T
    {18, 2}, // 1
    {19, 3}, // 2
    {20, 4}, // 3
    {21, 5}, // 4
    {22, 7}, // 6
    {23, 6}, // 5
    {24, 13}, // =
    {25, 10}, // 9
    {26, 8}, // 7
    {27, 12}, // -
    {28, 9}, // 8
    {29, 11}, // 0
    {30, 27}, // ]
    {31, 24}, // O
    {32, 22}, // U
    {33, 26}, // [
    {34, 23}, // I
    {35, 25}, // P
    {36, 28}, // Return
    {37, 38}, // L
    {38, 36}, // J
    {39, 40}, // '
    {40, 37}, // K
    {41, 39}, // ;
    {42, 43}, // backslash
    {43, 51}, // ,
    {44, 53}, // /
    {45, 49}, // N
    {46, 50}, // M
    {47, 52}, // .
    {48, 15}, // Tab
    {49, 57}, // Space
    {50, 41}, // `
    {51, 14}, // Backspace
    {53, 1}, // Escape
    {54, 126}, // right Super
    {55, 125}, // left Super
    {56, 42}, // left Shift
    {57, 58}, // Caps Lock
    {58, 56}, // left Alt
    {59, 29}, // left Control
    {60, 54}, // right Shift
    {61, 100}, // right Alt
    {62, 97}, // right Control
    {64, 187}, // F17
    {65, 83}, // keypad .
    {67, 55}, // keypad *
    {69, 78}, // keypad +
    {71, 69}, // keypad Clear / Num Lock
    {72, 115}, // volume up
    {73, 114}, // volume down
    {74, 113}, // mute
    {75, 98}, // keypad /
    {76, 96}, // keypad Enter
    {78, 74}, // keypad -
    {79, 188}, // F18
    {80, 189}, // F19
    {81, 117}, // keypad =
    {82, 82}, // keypad 0
    {83, 79}, // keypad 1
    {84, 80}, // keypad 2
    {85, 81}, // keypad 3
    {86, 75}, // keypad 4
    {87, 76}, // keypad 5
    {88, 77}, // keypad 6
    {89, 71}, // keypad 7
    {90, 190}, // F20
    {91, 72}, // keypad 8
    {92, 73}, // keypad 9
    {93, 124}, // Yen
    {94, 89}, // Ro
    {95, 95}, // keypad , (JIS)
    {96, 63}, // F5
    {97, 64}, // F6
    {98, 65}, // F7
    {99, 61}, // F3
    {100, 66}, // F8
    {101, 67}, // F9
    {102, 123}, // Eisu (Hanja)
    {103, 87}, // F11
    {104, 122}, // Kana (Hangeul)
    {105, 183}, // F13
    {106, 186}, // F16
    {107, 184}, // F14
    {109, 68}, // F10
    {110, 127}, // Menu
    {111, 88}, // F12
    {113, 185}, // F15
    {114, 110}, // Help / Insert
    {115, 102}, // Home
    {116, 104}, // Page Up
    {117, 111}, // Delete (forward)
    {118, 62}, // F4
    {119, 107}, // End
    {120, 60}, // F2
    {121, 109}, // Page Down
    {122, 59}, // F1
    {123, 105}, // Left
    {124, 106}, // Right
    {125, 108}, // Down
    {126, 103}, // Up
});

struct Tables
{
    // Key code to evdev code, e.g. 49 (Space) to 57.
    QHash<quint16, quint16> toEvdev;
    // Filled from the same pairs, so it inverts toEvdev.
    QHash<quint16, quint16> fromEvdev;
    // Several Qt keys may share one key code.
    QHash<int, quint16> fromQt;
};

// A function-local static is initialised once, even with concurrent first callers, and every later
// call returns the same tables.
const Tables &tables()
{
    static const Tables built = [] {
        Tables t;
        // Each pair goes into both hashes, so lookups in either direction agree with keyTable.
        const auto add = [&t](std::pair<quint16, quint16> entry) {
            t.toEvdev.insert(entry.first, entry.second);
            t.fromEvdev.insert(entry.second, entry.first);
        };
        for (const auto &entry : keyTable)
            add(entry);

        // Letters whose key codes run 0 to 17, skipping 10 (the ISO key, which has no letter). The
        // string's terminating null ends the loop after its 17 letters, one per entry of
        // letterCodes.
        const char *letters = "ASDFHGZXCVBQWERYT";
        const quint16 letterCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17};
        // Qt's letter keys are consecutive, so Key_A plus the offset names the letter: 'H' at
        // index 4 gives Qt::Key_H and code 4, 'B' at index 10 gives Qt::Key_B and code 11.
        for (int i = 0; letters[i]; ++i)
            t.fromQt.insert(Qt::Key_A + (letters[i] - 'A'), letterCodes[i]);
        // Backtab, Qt's key for Shift+Tab, shares Tab's 48, and Insert and Help share 114, so
        // either Qt key finds the one physical key. Enter is the keypad's 76, while Return is 36.
        const std::pair<int, quint16> others[] = {
            {Qt::Key_O, 31},
            {Qt::Key_U, 32},
            {Qt::Key_I, 34},
            {Qt::Key_P, 35},
            {Qt::Key_L, 37},
            {Qt::Key_J, 38},
            {Qt::Key_K, 40},
            {Qt::Key_N, 45},
            {Qt::Key_M, 46},
            {Qt::Key_1, 18},
            {Qt::Key_2, 19},
            {Qt::Key_3, 20},
            {Qt::Key_4, 21},
            {Qt::Key_6, 22},
            {Qt::Key_5, 23},
            {Qt::Key_Equal, 24},
            {Qt::Key_9, 25},
            {Qt::Key_7, 26},
            {Qt::Key_Minus, 27},
            {Qt::Key_8, 28},
            {Qt::Key_0, 29},
            {Qt::Key_BracketRight, 30},
            {Qt::Key_BracketLeft, 33},
            {Qt::Key_Return, 36},
            {Qt::Key_Apostrophe, 39},
            {Qt::Key_Semicolon, 41},
            {Qt::Key_Backslash, 42},
            {Qt::Key_Comma, 43},
            {Qt::Key_Slash, 44},
            {Qt::Key_Period, 47},
            {Qt::Key_Tab, 48},
            {Qt::Key_Backtab, 48},
            {Qt::Key_Space, 49},
            {Qt::Key_QuoteLeft, 50},
            {Qt::Key_Backspace, 51},
            {Qt::Key_Escape, 53},
            {Qt::Key_Enter, 76},
            {Qt::Key_F1, 122},
            {Qt::Key_F2, 120},
            {Qt::Key_F3, 99},
            {Qt::Key_F4, 118},
            {Qt::Key_F5, 96},
            {Qt::Key_F6, 97},
            {Qt::Key_F7, 98},
            {Qt::Key_F8, 100},
            {Qt::Key_F9, 101},
            {Qt::Key_F10, 109},
            {Qt::Key_F11, 103},
            {Qt::Key_F12, 111},
            {Qt::Key_F13, 105},
            {Qt::Key_F14, 107},
            {Qt::Key_F15, 113},
            {Qt::Key_F16, 106},
            {Qt::Key_F17, 64},
            {Qt::Key_F18, 79},
            {Qt::Key_F19, 80},
            {Qt::Key_F20, 90},
            {Qt::Key_Insert, 114},
            {Qt::Key_Help, 114},
            {Qt::Key_Home, 115},
            {Qt::Key_PageUp, 116},
            {Qt::Key_Delete, 117},
            {Qt::Key_End, 119},
            {Qt::Key_PageDown, 121},
            {Qt::Key_Left, 123},
            {Qt::Key_Right, 124},
            {Qt::Key_Down, 125},
            {Qt::Key_Up, 126},
            {Qt::Key_Menu, 110},
        };
        for (const auto &[key, code] : others)
            t.fromQt.insert(key, code);
        return t;
    }();
    return built;
}

} // namespace

// A key code missing from keyTable, such as 52 or 63, gives nothing.
std::optional<quint16> KeyCodes::evdevCode(quint16 keyCode)
{
    const auto &map = tables().toEvdev;
    if (auto it = map.constFind(keyCode); it != map.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<quint16> KeyCodes::fromEvdevCode(quint16 evdev)
{
    const auto &map = tables().fromEvdev;
    if (auto it = map.constFind(evdev); it != map.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<quint8> KeyCodes::xKeycode(quint16 keyCode)
{
    const auto evdev = evdevCode(keyCode);
    // The core protocol carries key codes 8 to 255.
    if (!evdev || *evdev + 8 > 255)
        return std::nullopt;
    // Space, key code 49, is evdev 57 and X key code 65; F20 gives evdev 190 and X key code 198.
    return static_cast<quint8>(*evdev + 8);
}

std::optional<quint16> KeyCodes::fromXKeycode(quint32 xKeycode)
{
    // Below 8 there is no evdev code, and above 0xFFFF + 8 the difference would not fit a quint16.
    // X key code 65 becomes evdev 57, then Space, 49.
    if (xKeycode < 8 || xKeycode > 0xFFFF + 8)
        return std::nullopt;
    return fromEvdevCode(static_cast<quint16>(xKeycode - 8));
}

std::optional<quint16> KeyCodes::fromQtKey(int key)
{
    const auto &map = tables().fromQt;
    if (auto it = map.constFind(key); it != map.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<quint16> KeyCodes::fromKeyEvent(const QKeyEvent &event)
{
    // A non-zero scan code is read as an X11 key code and decides alone: an unknown one gives
    // nothing, with no fallback to the Qt key.
    if (event.nativeScanCode() != 0)
        return fromXKeycode(event.nativeScanCode());
    // Only keys listed in fromQt resolve here.
    return fromQtKey(event.key());
}

// Control+Shift gives 0x60000; other flags, such as the keypad modifier, are dropped.
quint64 KeyCodes::fromQtModifiers(Qt::KeyboardModifiers modifiers)
{
    quint64 result = 0;
    if (modifiers & Qt::ShiftModifier)
        result |= shiftModifier;
    if (modifiers & Qt::ControlModifier)
        result |= controlModifier;
    if (modifiers & Qt::AltModifier)
        result |= optionModifier;
    if (modifiers & Qt::MetaModifier)
        result |= commandModifier;
    return result;
}

// Command+shift gives Mod4 (0x40) | Shift (0x01) = 0x41.
quint16 KeyCodes::xModifiers(quint64 modifiers)
{
    quint16 state = 0;
    if (modifiers & shiftModifier)
        state |= XCB_MOD_MASK_SHIFT;
    if (modifiers & controlModifier)
        state |= XCB_MOD_MASK_CONTROL;
    if (modifiers & optionModifier)
        state |= XCB_MOD_MASK_1;
    if (modifiers & commandModifier)
        state |= XCB_MOD_MASK_4;
    return state;
}

// Lock, Mod2, Mod3, Mod5 and any other state bit are ignored, so state 0x6 (Lock and Control)
// gives controlModifier, 0x40000.
quint64 KeyCodes::fromXModifiers(quint32 state)
{
    quint64 result = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        result |= shiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        result |= controlModifier;
    if (state & XCB_MOD_MASK_1)
        result |= optionModifier;
    if (state & XCB_MOD_MASK_4)
        result |= commandModifier;
    return result;
}
