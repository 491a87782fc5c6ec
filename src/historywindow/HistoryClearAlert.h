#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The window-modal question before the whole history is cleared: "Clear All History?" with
// Cancel (the default) and a destructive "Clear All".
namespace HistoryClearAlert {

// Opens the question over `parent` with `informativeText` below the title and keeps it in
// `alert`; raises it instead when `alert` is already up. `confirmed` runs when the user picks
// Clear All.
void present(
    QPointer<QMessageBox> &alert, QWidget *parent, const QString &informativeText, std::function<void()> confirmed);

} // namespace HistoryClearAlert
