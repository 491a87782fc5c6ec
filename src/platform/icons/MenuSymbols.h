#pragma once

#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QString>

// The symbols of one menu, each drawn once for the menu's palette (ThemeIcons::menuSymbol) and
// handed out again until the palette changes: a menu that redraws often (a status line that
// follows a download) never tints its pictures again.
class MenuSymbols
{
public:
    explicit MenuSymbols(int pixelSize = 16);

    // The palette the symbols are drawn for; another one forgets those drawn so far.
    void setPalette(const QPalette &palette);

    // The symbol `name`, drawn at its first request; copies of one symbol share their pixmaps and
    // their cache key. A null icon when no theme has the symbol.
    QIcon symbol(const QString &name);

private:
    int m_pixelSize;
    QPalette m_palette;
    QHash<QString, QIcon> m_drawn;
};
