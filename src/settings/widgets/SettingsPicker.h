#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

// A menu picker whose choice changes only by a deliberate pick from its list or by keyboard: a
// wheel turned over it scrolls the page instead. A current choice too long for the picker is
// shown cut short with an ellipsis.
class SettingsPicker : public QComboBox
{
    Q_OBJECT
public:
    explicit SettingsPicker(QWidget *parent = nullptr);

    // The current choice as the picker draws it: whole when it fits, else elided.
    QString shownText() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString elided(const QStyleOptionComboBox &option) const;
};
