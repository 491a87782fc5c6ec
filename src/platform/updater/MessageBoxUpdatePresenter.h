#pragma once

#include "UpdatePresenter.h"

#include <QPointer>

class QMessageBox;

// Shows the result in a small message box. An update offers "Open Release Page"; nothing is
// downloaded or run. A new result replaces a box that is still open. Asked from a window, the box
// is that window's dialog and shares its level, so a window that floats never covers it.
class MessageBoxUpdatePresenter : public UpdatePresenter
{
public:
    ~MessageBoxUpdatePresenter() override;
    void present(const UpdateCheckResult &result, std::function<void()> openReleasePage, QWidget *origin) override;

private:
    QPointer<QMessageBox> m_box;
};
