#pragma once

#include "platform/look/Look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

// The two desktops the windows are looked at on, and the measurements that tell whether what a
// window shows can be seen on them.
namespace DesktopLook {

// light: the session's own palette and icon theme; dark: Adwaita-dark; qt6ct: the dark palette
// qt6ct's "darker" scheme hands a Qt application (its base lighter than its window, a mid-grey
// button); breezeDark: a dark palette with the breeze-dark icon theme.
enum class Scheme { light, dark, qt6ct, breezeDark };

// What a dark GTK desktop (Adwaita-dark) hands a Qt application: a dark palette whose base is
// darker than the window, and the Adwaita icon theme.
inline QPalette adwaitaDarkPalette()
{
    const QColor window(0x35, 0x35, 0x35);
    const QColor text(0xee, 0xee, 0xec);
    QPalette palette(window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x91, 0x91, 0x90));
    palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x91, 0x91, 0x90));
    return palette;
}

// qt6ct's "darker" colour scheme, role by role as its file lists them.
inline QPalette qt6ctDarkerPalette()
{
    QPalette palette;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {{QPalette::WindowText, QColor(0xff, 0xff, 0xff)},
        {QPalette::Button, QColor(0x42, 0x42, 0x45)}, {QPalette::Light, QColor(0x97, 0x97, 0x97)},
        {QPalette::Midlight, QColor(0x5e, 0x5c, 0x5b)}, {QPalette::Dark, QColor(0x30, 0x2f, 0x2e)},
        {QPalette::Mid, QColor(0x4a, 0x49, 0x47)}, {QPalette::Text, QColor(0xff, 0xff, 0xff)},
        {QPalette::BrightText, QColor(0xff, 0xff, 0xff)}, {QPalette::ButtonText, QColor(0xff, 0xff, 0xff)},
        {QPalette::Base, QColor(0x3d, 0x3d, 0x3d)}, {QPalette::Window, QColor(0x22, 0x20, 0x20)},
        {QPalette::Shadow, QColor(0xe7, 0xe4, 0xe0)}, {QPalette::Highlight, QColor(0x12, 0x60, 0x8a)},
        {QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9)}, {QPalette::Link, QColor(0x09, 0x86, 0xd3)},
        {QPalette::LinkVisited, QColor(0xa7, 0x0b, 0x06)}, {QPalette::AlternateBase, QColor(0x5c, 0x5b, 0x5a)},
        {QPalette::ToolTipBase, QColor(0x3f, 0x3f, 0x36)}, {QPalette::ToolTipText, QColor(0xff, 0xff, 0xff)},
        {QPalette::PlaceholderText, QColor(0xff, 0xff, 0xff, 0x80)}};
    for (const auto &[role, color] : roles)
        palette.setColor(role, color);
    for (QPalette::ColorRole role :
        {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

// Puts the application in `scheme` for as long as it lives: the light one is the session's own
// (the default palette and the icon theme with Breeze behind it), the dark one Adwaita-dark.
class ScopedScheme
{
public:
    explicit ScopedScheme(Scheme scheme)
        : m_palette(QApplication::palette())
        , m_iconTheme(QIcon::themeName())
    {
        switch (scheme) {
        case Scheme::light:
            break;
        case Scheme::dark:
            QApplication::setPalette(adwaitaDarkPalette());
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            break;
        case Scheme::qt6ct:
            QApplication::setPalette(qt6ctDarkerPalette());
            break;
        case Scheme::breezeDark:
            QApplication::setPalette(adwaitaDarkPalette());
            QIcon::setThemeName(QStringLiteral("breeze-dark"));
            break;
        }
    }
    ~ScopedScheme()
    {
        QApplication::setPalette(m_palette);
        QIcon::setThemeName(m_iconTheme);
    }
    ScopedScheme(const ScopedScheme &) = delete;
    ScopedScheme &operator=(const ScopedScheme &) = delete;

private:
    QPalette m_palette;
    QString m_iconTheme;
};

// A test's data: the column "scheme" with a row "light" and a row "dark".
inline void addSchemeRows()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("light") << Scheme::light;
    QTest::newRow("dark") << Scheme::dark;
}

// The column "scheme" with a row for each look the windows' texts must read in: the light one,
// Adwaita-dark and qt6ct's dark palette.
inline void addLookRows()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("light") << Scheme::light;
    QTest::newRow("dark") << Scheme::dark;
    QTest::newRow("qt6ct") << Scheme::qt6ct;
}

// The look rows' names, for tables that combine them with other columns.
inline const std::pair<Scheme, const char *> lookNames[]
    = {{Scheme::light, "light"}, {Scheme::dark, "dark"}, {Scheme::qt6ct, "qt6ct"}};

// `area` of `image`, clipped to it.
inline QRect clipped(const QImage &image, const QRect &area)
{
    return area.intersected(image.rect());
}

// The colour most pixels of `area` have: the surface behind what is drawn there.
inline QColor surfaceOf(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect box = clipped(image, area);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The pixel of `area` that stands out most from `surface`.
inline QColor strongestInk(const QImage &image, const QRect &area, const QColor &surface)
{
    QColor strongest = surface;
    double best = 1;
    const QRect box = clipped(image, area);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double ratio = Look::contrast(pixel, surface);
            if (ratio > best) {
                best = ratio;
                strongest = pixel;
            }
        }
    }
    return strongest;
}

// Where `widget` lies in the picture `image` of `window` (in the picture's device pixels).
inline QRect placeIn(const QImage &image, const QWidget *window, const QWidget *widget, QRect local = {})
{
    if (local.isNull())
        local = widget->rect();
    const QPoint topLeft = widget->mapTo(window, local.topLeft());
    const qreal ratio = image.devicePixelRatio();
    return QRect(QPoint(qRound(topLeft.x() * ratio), qRound(topLeft.y() * ratio)),
        QSize(qRound(local.width() * ratio), qRound(local.height() * ratio)));
}

// The contrast of the box of `checkBox` against the surface around it, read from `image`.
inline double checkBoxContrast(const QImage &image, const QWidget *window, QCheckBox *checkBox)
{
    QStyleOptionButton option;
    option.initFrom(checkBox);
    const QRect indicator = checkBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, checkBox);
    const QRect box = placeIn(image, window, checkBox, indicator);
    // The surface: a strip left of the box, or above it when the box starts the row.
    const QRect beside = box.left() >= 3 ? QRect(box.left() - 3, box.top(), 2, box.height())
                                         : QRect(box.left(), box.top() - 3, box.width(), 2);
    return Look::contrast(strongestInk(image, box, surfaceOf(image, beside)), surfaceOf(image, beside));
}

// Whether the white symbol drawn in `area` (a coloured tile) is a filled block instead of a
// glyph: white fills nearly all of the box around it, as a full-colour picture tinted white does.
inline bool isFilledSymbol(const QImage &image, const QRect &area)
{
    const QRect box = clipped(image, area);
    QRect bounds;
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixelColor(x, y).lightness() >= 235) {
                bounds |= QRect(x, y, 1, 1);
                ++white;
            }
        }
    }
    if (bounds.width() < 4 || bounds.height() < 4)
        return false;
    return white >= bounds.width() * bounds.height() * 0.85;
}

// The contrast of what is drawn in `area` of `image` (text or a symbol) against the surface it
// lies on there.
inline double inkContrast(const QImage &image, const QRect &area)
{
    const QColor surface = surfaceOf(image, area);
    return Look::contrast(strongestInk(image, area, surface), surface);
}

// The labels among `widgets` (shown in `window`, pictured in `image`) whose text does not read on
// what it is drawn on: 3:1 for bold text, 4.5:1 for any other. Each with its measured contrast.
inline QStringList unreadableTexts(const QImage &image, const QWidget *window, const QList<QLabel *> &labels)
{
    QStringList problems;
    for (QLabel *label : labels) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const double ratio = inkContrast(image, placeIn(image, window, label));
        if (ratio < Look::Contrast::forText(QFont::Weight(label->font().weight())) - 0.005) {
            QString text = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            problems << QStringLiteral("\"%1\" at %2:1").arg(text.left(40)).arg(ratio, 0, 'f', 2);
        }
    }
    return problems;
}

// Where the text of `widget` (drawn centred in `font`) lies in `image` of `window`: the box of the
// text alone, clear of the widget's frame.
inline QRect textArea(
    const QImage &image, const QWidget *window, const QWidget *widget, const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QRect box(QPoint(0, 0), QSize(metrics.horizontalAdvance(text), metrics.height()));
    box.moveCenter(widget->rect().center());
    return placeIn(image, window, widget, box);
}

// Whether what is drawn in `area` on `surface` is in one colour, as a symbol tinted in one
// colour is: every pixel a blend of the surface and the strongest ink. A full-colour picture (a
// theme's coloured "edit-copy": grey outlines round pale sheets) has pixels off that line.
inline bool isOneColour(const QImage &image, const QRect &area, const QColor &surface)
{
    const QRect box = clipped(image, area);
    const QColor ink = strongestInk(image, box, surface);
    const double span[3] = {
        double(ink.red() - surface.red()), double(ink.green() - surface.green()), double(ink.blue() - surface.blue())};
    const double length = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
    if (length == 0)
        return true;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double offset[3] = {double(pixel.red() - surface.red()), double(pixel.green() - surface.green()),
                double(pixel.blue() - surface.blue())};
            const double share
                = std::clamp((offset[0] * span[0] + offset[1] * span[1] + offset[2] * span[2]) / length, 0.0, 1.0);
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(offset[channel] - share * span[channel]) > 40)
                    return false;
            }
        }
    }
    return true;
}

// Whether the symbol drawn in `area` on `surface` is a filled blob instead of a glyph: what
// stands out from the surface covers most of the box around it, as a full-colour picture tinted
// in one colour, or a stand-in found by a shortened name (a dot for a cross), does. Line
// symbols (a cross, an arrow, outlined sheets) cover well under half of their box.
inline bool isBlob(const QImage &image, const QRect &area, const QColor &surface, double *coverage = nullptr)
{
    const QRect box = clipped(image, area);
    // Ink: what stands out 1.6:1, or half as far as the strongest pixel where that is less, so
    // a faint symbol is still seen without counting its antialiased edge.
    const double strongest = Look::contrast(strongestInk(image, box, surface), surface);
    const double threshold = strongest < 1.15 ? 1e9 : std::min(1.6, 1 + (strongest - 1) / 2);
    QRect bounds;
    int inked = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (Look::contrast(image.pixelColor(x, y), surface) >= threshold) {
                bounds |= QRect(x, y, 1, 1);
                ++inked;
            }
        }
    }
    const double share = bounds.isEmpty() ? 0.0 : double(inked) / (bounds.width() * bounds.height());
    if (coverage)
        *coverage = share;
    return bounds.width() >= 4 && bounds.height() >= 4 && share >= 0.6;
}

// Where the ink of `ink` lies between `surface` (0) and `full` (1), by lightness.
inline double inkShare(const QColor &ink, const QColor &surface, const QColor &full)
{
    const double span = full.lightnessF() - surface.lightnessF();
    return std::abs(span) < 0.01 ? 1.0 : (ink.lightnessF() - surface.lightnessF()) / span;
}

} // namespace DesktopLook
