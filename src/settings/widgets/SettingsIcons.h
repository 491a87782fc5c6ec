#pragma once

#include "platform/icons/ThemeIcons.h"

#include <QColor>
#include <QPixmap>
#include <QString>

// The settings window's symbols: monochrome icons of the desktop's theme (Breeze when the theme
// lacks one), tinted in one colour.
namespace SettingsIcons {

inline const QString general = QStringLiteral("configure");
inline const QString keyboard = QStringLiteral("input-keyboard");
inline const QString lockShield = QStringLiteral("object-locked");
inline const QString cpu = QStringLiteral("view-process-system");
inline const QString clock = QStringLiteral("clock");
inline const QString info = QStringLiteral("help-about");
inline const QString sidebarLeft = QStringLiteral("sidebar-collapse-left");
inline const QString sidebarRight = QStringLiteral("sidebar-expand-left");
inline const QString globe = QStringLiteral("globe");
inline const QString power = QStringLiteral("system-shutdown");
inline const QString microphone = QStringLiteral("audio-input-microphone");
inline const QString microphoneBoost = QStringLiteral("microphone-sensitivity-high");
inline const QString warning = QStringLiteral("dialog-warning");
inline const QString bug = QStringLiteral("tools-report-bug");
inline const QString refresh = QStringLiteral("view-refresh");
inline const QString envelope = QStringLiteral("mail-message");
inline const QString hand = QStringLiteral("hand");
inline const QString checkmark = ThemeIcons::checkMarkSymbol;
inline const QString textCursor = QStringLiteral("edit-select-text");
inline const QString connector = QStringLiteral("network-connect");
inline const QString question = QStringLiteral("help-contextual");
inline const QString folder = QStringLiteral("folder");
inline const QString bolt = ThemeIcons::boltSymbol;
inline const QString flask = ThemeIcons::flaskSymbol;
inline const QString clipboard = QStringLiteral("edit-paste");
inline const QString search = QStringLiteral("edit-find");
inline const QString textBubble = QStringLiteral("dialog-messages");
inline const QString copy = QStringLiteral("edit-copy");

// The icon `name` at `size` points, every opaque pixel in `color`; empty when neither the theme
// nor Breeze has it.
QPixmap tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio);

// The information symbol: a ring around a letter i, or, `filled`, a disc with the i cut out.
QPixmap infoCircle(int size, const QColor &color, qreal devicePixelRatio, bool filled);

// A filled disc of `color` with a check mark cut out of it.
QPixmap checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio);

} // namespace SettingsIcons
