#pragma once

#include "onboarding/widgets/RoundedPanel.h"
#include "services/model/TextInjectionMethod.h"

#include <QAbstractButton>
#include <QColor>

class QLabel;

// One insertion method of the insertion-method step: a full-width row with a glossy icon tile,
// the method's name and description, and a check mark when selected.
class InjectionCard : public QAbstractButton
{
    Q_OBJECT
public:
    struct Row
    {
        QColor tileColor;
        QString symbol;
        QString name;
        QString description;
    };

    InjectionCard(TextInjectionMethod method, bool isSelected, const QColor &accent, QWidget *parent = nullptr);

    // The card's table of tile colours, symbols, names and descriptions.
    static Row rowFor(TextInjectionMethod method);

    TextInjectionMethod method() const { return m_method; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    QLabel *nameLabel() const { return m_name; }
    QLabel *descriptionLabel() const { return m_description; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The card's fill and outline: tinted in the accent while selected.
    RoundedPanel::Look cardLook() const;
    void redraw();

    TextInjectionMethod m_method;
    bool m_isSelected;
    QColor m_accent;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_checkmark = nullptr;
};
