#pragma once

#include "onboarding/widgets/RoundedPanel.h"

#include <optional>

class QLabel;

// A small capsule that sums up one choice: an emoji (or, without one, a symbol) and a label.
class SummaryPill : public RoundedPanel
{
    Q_OBJECT
public:
    SummaryPill(
        std::optional<QString> icon, std::optional<QString> sfIcon, const QString &label, QWidget *parent = nullptr);

    // What the pill shows before its label: the emoji, the symbol name, or nothing.
    QString shownIcon() const { return m_shownIcon; }
    QString label() const { return m_label; }

private:
    QString m_shownIcon;
    QString m_label;
};
