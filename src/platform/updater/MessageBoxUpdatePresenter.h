#pragma once

#include "UpdatePresenter.h"

#include <QPointer>

class QMessageBox;

// Shows the result in a small message box. An update offers "Open Release Page"; nothing is
// downloaded or run. A new result replaces a box that is still open.
class MessageBoxUpdatePresenter : public UpdatePresenter
{
public:
    ~MessageBoxUpdatePresenter() override;
    void present(const UpdateCheckResult &result, std::function<void()> openReleasePage) override;

private:
    QPointer<QMessageBox> m_box;
};
