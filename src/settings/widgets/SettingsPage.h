#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The frame of the General, Shortcuts and Permissions pages: a vertical scroll area around a
// column of cards, spacing 12, padded 16 on every side.
class SettingsPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // The column the cards go into; a stretch at its end keeps them at the top.
    void addCard(QWidget *card);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column = nullptr;
};
