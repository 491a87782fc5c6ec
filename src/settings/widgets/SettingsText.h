#pragma once

#include <QFont>
#include <QString>

class QColor;
class QLabel;
class QWidget;

// Fonts, labels and the small shared pieces of text layout of the settings window.
namespace SettingsText {

// `base` at `pixels` logical pixels and `weight`.
QFont font(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);

// A plain-text label in the given font size and weight.
QLabel *label(const QString &text, int pixels, QFont::Weight weight, QWidget *parent);

// `text` as rich text in which each run between a pair of double asterisks is bold and the
// asterisks are gone; everything else is escaped and shown as it stands.
QString boldRuns(const QString &text);

// A label showing `text` with its **bold** runs.
QLabel *boldRunsLabel(const QString &text, int pixels, QWidget *parent);

// A plain horizontal divider with 2 points of space above and below.
QWidget *divider(QWidget *parent);

// `label`'s text colour set to `color`, as it reads for the label's weight on the window and its
// cards (SettingsColors::readableText).
void setTextColor(QLabel *label, const QColor &color);

} // namespace SettingsText
