/*
 * Builds the scroll frame for a page of cards. The constructor makes a transparent content widget
 * holding a padded column that ends in a stretch, and addCard slots each card in ahead of that
 * stretch.
 */
#include "SettingsPage.h"

#include <QVBoxLayout>

SettingsPage::SettingsPage(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content widget follows the viewport's width, so cards fill it with no horizontal
    // scrolling.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The cards hold the stops; Tab scrolls the one it reaches into sight.
    setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("settingsPageContent"));
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    m_column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

void SettingsPage::addCard(QWidget *card)
{
    // Inserting at count() - 1 puts the card just above the final stretch, so cards keep the order
    // they were added in.
    m_column->insertWidget(m_column->count() - 1, card);
}
