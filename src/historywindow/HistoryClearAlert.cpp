#include "HistoryClearAlert.h"

#include <QMessageBox>
#include <QPushButton>

void HistoryClearAlert::present(
    QPointer<QMessageBox> &alert, QWidget *parent, const QString &informativeText, std::function<void()> confirmed)
{
    if (alert) {
        alert->raise();
        return;
    }
    const QString title = QStringLiteral("Clear All History?");
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("clearAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(informativeText);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *clear = box->addButton(QStringLiteral("Clear All"), QMessageBox::DestructiveRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(
        box, &QMessageBox::buttonClicked, parent, [clear, confirmed = std::move(confirmed)](QAbstractButton *button) {
            if (button == clear && confirmed)
                confirmed();
        });
    alert = box;
    box->open();
}
