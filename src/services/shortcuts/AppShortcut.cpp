/*
 * Converts a shortcut to glyph text and to and from its stored JSON form. Key names come from two
 * sources: namedKey() for special keys, and a lookup table built once from keyNames for letters,
 * digits and punctuation; any other code is shown as its number. JSON is written by hand and read
 * through QJsonDocument, with wholeNumber() checking the range of each member.
 */
#include "AppShortcut.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

// Each default pairs a key code with modifier bits; code 49 is the one namedKey() calls Space, and
// 15 the one keyNames calls R.
const AppShortcut AppShortcut::defaultStart {49, AppShortcut::control | AppShortcut::option};
const AppShortcut AppShortcut::defaultStop {49, 0};
const AppShortcut AppShortcut::defaultCancel {53, 0};
const AppShortcut AppShortcut::defaultReset {15, AppShortcut::control};

namespace {

QString namedKey(quint16 keyCode)
{
    switch (keyCode) {
    case 36:
        return QStringLiteral("Return");
    case 48:
        return QStringLiteral("Tab");
    case 49:
        return QStringLiteral("Space");
    case 51:
        return QStringLiteral("Backspace");
    case 53:
        return QStringLiteral("Esc");
    case 122:
        return QStringLiteral("F1");
    case 120:
        return QStringLiteral("F2");
    case 99:
        return QStringLiteral("F3");
    case 118:
        return QStringLiteral("F4");
    case 96:
        return QStringLiteral("F5");
    case 97:
        return QStringLiteral("F6");
    case 98:
        return QStringLiteral("F7");
    case 100:
        return QStringLiteral("F8");
    case 101:
        return QStringLiteral("F9");
    case 109:
        return QStringLiteral("F10");
    case 103:
        return QStringLiteral("F11");
    case 111:
        return QStringLiteral("F12");
    case 123:
        return QStringLiteral("←");
    case 124:
        return QStringLiteral("→");
    case 125:
        return QStringLiteral("↓");
    case 126:
        return QStringLiteral("↑");
    default:
        return {};
    }
}

// Codes missing from both this table and namedKey() fall through to the Key(n) form; names from
// this table are upper-cased whole when shown, so Equal appears as EQUAL and LeftBracket as
// LEFTBRACKET.
constexpr auto keyNames = std::to_array<std::pair<quint16, const char *>>({
    {0, "A"},
    {1, "S"},
    {2, "D"},
    {3, "F"},
    {4, "H"},
    {5, "G"},
    {6, "Z"},
    {7, "X"},
    {8, "C"},
    {9, "V"},
    {11, "B"},
    {12, "Q"},
    {13, "W"},
    {14, "E"},
    {15, "R"},
    {16, "Y"},
    {17, "T"},
    {18, "1"},
    {19, "2"},
    {20, "3"},
    {21, "4"},
    {22, "6"},
    {23, "5"},
    {24, "Equal"},
    {25, "9"},
    {26, "7"},
    {27, "Minus"},
    {28, "8"},
    {29, "0"},
    {30, "RightBracket"},
    {31, "O"},
    {32, "U"},
    {33, "LeftBracket"},
    {34, "I"},
    {35, "P"},
    {37, "L"},
    {38, "J"},
    {39, "Quote"},
    {40, "K"},
    {41, "Semicolon"},
    {42, "Backslash"},
    {43, "Comma"},
    {44, "Slash"},
    {45, "N"},
    {46, "M"},
    {47, "Period"},
    {50, "Grave"},
});

const QHash<quint16, QString> &keyNameTable()
{
    // Built on first use and kept for the life of the process, so the conversion to QString
    // happens only once.
    static const QHash<quint16, QString> table = [] {
        QHash<quint16, QString> built;
        for (const auto &[code, name] : keyNames)
            built.insert(code, QString::fromLatin1(name));
        return built;
    }();
    return table;
}

} // namespace

QString AppShortcut::displayString() const
{
    QString text;
    if (modifiers & control)
        text += QStringLiteral("⌃");
    if (modifiers & option)
        text += QStringLiteral("⌥");
    if (modifiers & shift)
        text += QStringLiteral("⇧");
    if (modifiers & command)
        text += QStringLiteral("⌘");

    // Special keys take precedence over the table. Examples: defaultReset gives ⌃ followed by R,
    // so ⌃R; code 10, which is in neither list, with no modifiers gives Key(10).
    if (const QString named = namedKey(keyCode); !named.isEmpty())
        return text + named;
    if (auto it = keyNameTable().constFind(keyCode); it != keyNameTable().constEnd())
        return text + it->toUpper();
    return text + QStringLiteral("Key(%1)").arg(keyCode);
}

// defaultStop, for instance, becomes {"keyCode":49,"modifiers":0}.
QByteArray AppShortcut::toJson() const
{
    // Written by hand so that every 64-bit modifier set comes out exactly (QJsonValue would turn
    // one beyond the range of qint64 into a rounded double).
    return QByteArrayLiteral("{\"keyCode\":") + QByteArray::number(keyCode) + QByteArrayLiteral(",\"modifiers\":")
        + QByteArray::number(modifiers) + '}';
}

namespace {

// A whole JSON number in [0, maximum], or nothing.
std::optional<quint64> wholeNumber(const QJsonValue &value, quint64 maximum)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() gives -1 for anything that is not a whole number within qint64, and also for a
    // literal -1, so every negative or non-integral value takes the double path below.
    if (const qint64 integer = value.toInteger(-1); integer >= 0)
        return static_cast<quint64>(integer) <= maximum ? std::optional<quint64>(integer) : std::nullopt;
    // Written as a fraction-free double, or beyond the range of qint64.
    const double number = value.toDouble();
    // The upper bound is 2^64, the first whole number a quint64 cannot hold, so the cast below
    // stays in range; values such as 1.5 or -3 are rejected here.
    if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0 || std::floor(number) != number)
        return std::nullopt;
    const auto whole = static_cast<quint64>(number);
    return whole <= maximum ? std::optional<quint64>(whole) : std::nullopt;
}

} // namespace

std::optional<AppShortcut> AppShortcut::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error, or a top-level array or scalar, makes the whole text unreadable.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The 65535 limit keeps the later narrowing to quint16 lossless; the modifiers may use every
    // bit of a quint64.
    const auto keyCode = wholeNumber(object.value(QStringLiteral("keyCode")), 65535);
    const auto modifiers = wholeNumber(object.value(QStringLiteral("modifiers")), std::numeric_limits<quint64>::max());
    if (!keyCode || !modifiers)
        return std::nullopt;
    return AppShortcut {static_cast<quint16>(*keyCode), *modifiers};
}
