#include "MessageBoxUpdatePresenter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

MessageBoxUpdatePresenter::~MessageBoxUpdatePresenter()
{
    if (m_box)
        m_box->deleteLater();
}

void MessageBoxUpdatePresenter::present(
    const UpdateCheckResult &result, std::function<void()> openReleasePage, QWidget *origin)
{
    if (m_box)
        m_box->close();

    QWidget *owner = origin && origin->isVisible() ? origin->window() : nullptr;
    auto *box = new QMessageBox(owner);
    box->setObjectName(QStringLiteral("updateResult"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Its own window at the owner's level: a floating owner would cover a box of the normal level.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    box->setWindowTitle(QStringLiteral("Software Update"));
    box->setTextFormat(Qt::PlainText);
    const QString name = QCoreApplication::applicationName();

    switch (result.outcome) {
    case UpdateCheckResult::Outcome::upToDate:
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("You're up to date!"));
        box->setInformativeText(
            QStringLiteral("%1 %2 is currently the newest version available.").arg(name, result.currentVersion));
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case UpdateCheckResult::Outcome::updateAvailable: {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("A new version of %1 is available!").arg(name));
        box->setInformativeText(QStringLiteral("%1 %2 is now available — you have %3.")
                                    .arg(name, result.latestVersion, result.currentVersion));
        if (openReleasePage) {
            QPushButton *open = box->addButton(QStringLiteral("Open Release Page"), QMessageBox::AcceptRole);
            box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
            box->setDefaultButton(open);
            QObject::connect(open, &QPushButton::clicked, box, [openReleasePage] { openReleasePage(); });
        } else {
            box->setStandardButtons(QMessageBox::Ok);
        }
        break;
    }
    case UpdateCheckResult::Outcome::failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(QStringLiteral("Update Error!"));
        box->setInformativeText(result.error);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    }

    // setTextFormat covers the main text only; the informative text holds words from the feed
    // and the server (versions, addresses), which must never be read as markup or links.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == box->informativeText())
            label->setTextFormat(Qt::PlainText);
    }

    m_box = box;
    // Not modal: the owner stays usable while the box is up.
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}
