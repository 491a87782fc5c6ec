#pragma once

#include "onboarding/widgets/RoundedPanel.h"

// The badge a permission step shows once access is granted: a check mark and a text in one
// colour on a faint capsule of that colour.
class GrantedBadge : public RoundedPanel
{
    Q_OBJECT
public:
    GrantedBadge(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }

private:
    QString m_text;
};
