#include "SettingsView.h"

#include "app/AppState.h"
#include "platform/updater/Updater.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingsView::SettingsView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setFixedSize(700, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    auto *name = new QLabel(QStringLiteral("Quillvane"), this);
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *version = new QLabel(QStringLiteral("Version %1").arg(QApplication::applicationVersion()), this);
    version->setTextFormat(Qt::PlainText);
    auto *check = new QPushButton(QStringLiteral("Check for Updates…"), this);
    check->setObjectName(QStringLiteral("checkForUpdatesButton"));
    connect(check, &QPushButton::clicked, this, &SettingsView::checkForUpdates);
    layout->addStretch();
    layout->addWidget(name, 0, Qt::AlignCenter);
    layout->addWidget(version, 0, Qt::AlignCenter);
    layout->addSpacing(16);
    layout->addWidget(check, 0, Qt::AlignCenter);
    layout->addStretch();
}

SettingsView::~SettingsView() = default;

void SettingsView::checkForUpdates()
{
    if (const auto &updater = m_appState.updater())
        updater->checkForUpdates();
}
