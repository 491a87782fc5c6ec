/*
 * Keeps each menu symbol drawn for the current palette, keyed by name, until another palette
 * arrives.
 */
#include "MenuSymbols.h"

#include "ThemeIcons.h"

MenuSymbols::MenuSymbols(int pixelSize)
    : m_pixelSize(pixelSize)
{ }

void MenuSymbols::setPalette(const QPalette &palette)
{
    // An equal palette keeps the symbols drawn so far.
    if (palette == m_palette)
        return;
    m_palette = palette;
    m_drawn.clear();
}

QIcon MenuSymbols::symbol(const QString &name)
{
    const auto found = m_drawn.constFind(name);
    if (found != m_drawn.constEnd())
        return *found;
    const QIcon drawn = ThemeIcons::menuSymbol(name, m_palette, m_pixelSize);
    // A null icon is stored too, so a missing symbol is not looked up again until the palette
    // changes.
    m_drawn.insert(name, drawn);
    return drawn;
}
