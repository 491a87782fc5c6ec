/*
 * Makes the settings window's text pieces: fonts and labels through Look::font, rich text from **
 * markers, a padded hairline divider, and label colours made readable through
 * SettingsColors::readableText.
 */
#include "SettingsText.h"

#include "HairlineDivider.h"
#include "SettingsColors.h"

#include "platform/look/Look.h"

#include <QLabel>
#include <QVBoxLayout>

QFont SettingsText::font(const QFont &base, int pixels, QFont::Weight weight)
{
    return Look::font(base, pixels, weight);
}

QLabel *SettingsText::label(const QString &text, int pixels, QFont::Weight weight, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    // Plain text, so text that looks like markup is shown as it stands rather than taken as rich
    // text.
    result->setTextFormat(Qt::PlainText);
    result->setFont(font(result->font(), pixels, weight));
    return result;
}

QString SettingsText::boldRuns(const QString &text)
{
    QString html;
    qsizetype position = 0;
    // Each pass escapes the text before the next pair of markers and wraps the text between them
    // in <b>: "a **b** c" gives "a <b>b</b> c". An unpaired marker ends the loop with the rest
    // escaped, asterisks kept, so "a **b" stays as it is; empty text gives an empty string.
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("**"), position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("**"), open + 2);
        if (open < 0 || close < 0) {
            html += text.mid(position).toHtmlEscaped();
            break;
        }
        html += text.mid(position, open - position).toHtmlEscaped();
        html += QStringLiteral("<b>") + text.mid(open + 2, close - open - 2).toHtmlEscaped() + QStringLiteral("</b>");
        position = close + 2;
    }
    return html;
}

QLabel *SettingsText::boldRunsLabel(const QString &text, int pixels, QWidget *parent)
{
    auto *result = new QLabel(boldRuns(text), parent);
    // Rich text is safe to show here because boldRuns has escaped everything but its own <b> tags.
    result->setTextFormat(Qt::RichText);
    result->setFont(font(result->font(), pixels));
    return result;
}

QWidget *SettingsText::divider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 2, 0, 2);
    column->addWidget(new HairlineDivider(holder));
    // A fixed vertical policy keeps the divider at its hairline plus the 4 points of margin when
    // the column has height to spare.
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return holder;
}

void SettingsText::setTextColor(QLabel *label, const QColor &color)
{
    // A label inside a button would draw in the button's text role otherwise.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    // The colour is worked out for the label's current weight, so a label's font should be set
    // before this call.
    const QColor readable = SettingsColors::readableText(palette, color, QFont::Weight(label->font().weight()));
    palette.setColor(QPalette::WindowText, readable);
    // Both roles are set, so the label reads the same whichever of them it draws in.
    palette.setColor(QPalette::Text, readable);
    label->setPalette(palette);
}
