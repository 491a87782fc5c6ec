#include "HistoryClearAlert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The question's text column is at least this wide, so that the title bar has room for the
// whole title and the explanation wraps to a line or two.
constexpr int minimumTextWidth = 280;

} // namespace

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
    // A message box is only as wide as its first line; the window title needs more.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(minimumTextWidth);
    alert = box;
    box->open();
}
