#pragma once

#include "platform/look/Look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

// A walk with Tab through a window's stops, as a keyboard user takes it, and what each stop
// shows there.
namespace TabWalk {

// Lets the posted events of a focus change run: what marks the focus may follow it there.
inline void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// The picture of `window` round `widget`, with room for a mark drawn a little outside it.
inline QImage around(QWidget *window, QWidget *widget)
{
    constexpr int room = 4;
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(area.adjusted(-room, -room, room, room)).toImage();
}

// How far the mark in `marked` stands out from `plain`, the same place without it: the
// contrast of the pixel that changed most (1 where nothing changed).
inline double markContrast(const QImage &marked, const QImage &plain)
{
    if (marked.size() != plain.size())
        return 21;
    double strongest = 1;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) != plain.pixel(x, y))
                strongest = std::max(strongest, Look::contrast(marked.pixelColor(x, y), plain.pixelColor(x, y)));
        }
    }
    return strongest;
}

// The contrast a mark of the focus needs against what it covers.
inline constexpr double markNeeds = 3.0;

// A name of `widget` that a reader of a failure finds it by.
inline QString nameOf(QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    if (const auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    else if (!widget->accessibleName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
    else if (!widget->toolTip().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->toolTip());
    return name;
}

struct Result
{
    // Every stop, in the order Tab reaches them.
    QStringList stops;
    // The stops that look the same with focus by Tab and with focus given by the program, or
    // whose difference stands out less than 3:1, with that contrast.
    QStringList unmarked;
    // The stops that show a mark when the program gives them the focus, where no key moved it
    // (text fields aside, whose caret shows where typing goes).
    QStringList markedWithoutKey;
    // The stops that are scroll areas, which only scroll what holds stops of its own.
    QStringList scrollAreas;
};

// Presses Tab in `window` (which has the focus) until the focus comes back to a stop it
// reached before. At each stop it takes the picture round the stop, then gives the stop the
// focus by the program instead and takes it again: a stop that shows its keyboard focus looks
// different, by a mark that stands out 3:1 from what it covers.
inline Result walk(QWidget *window, int limit = 150)
{
    Result result;
    QList<QWidget *> reached;
    for (int step = 0; step < limit; ++step) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
        settle();
        QPointer<QWidget> stop = QApplication::focusWidget();
        if (!stop || !window->isAncestorOf(stop) || reached.contains(stop))
            break;
        reached << stop;
        const QString name = nameOf(stop);
        result.stops << name;
        if (qobject_cast<QScrollArea *>(stop))
            result.scrollAreas << name;
        const QImage byKey = around(window, stop);
        stop->clearFocus();
        settle();
        const QImage unfocused = around(window, stop);
        stop->setFocus(Qt::OtherFocusReason);
        settle();
        const QImage byProgram = around(window, stop);
        if (byProgram != unfocused && !qobject_cast<QLineEdit *>(stop))
            result.markedWithoutKey << name;
        const double contrast = markContrast(byKey, byProgram);
        if (contrast < markNeeds)
            result.unmarked << QStringLiteral("%1 (%2:1)").arg(name).arg(contrast, 0, 'f', 2);
    }
    return result;
}

} // namespace TabWalk
