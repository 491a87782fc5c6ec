#pragma once

#include <QCheckBox>

#include <memory>

class LoginItem;

// A toggle bound to the login-item registration: it shows the registration each time it is
// shown, and a click registers or unregisters. A failed change is logged, the toggle returns to
// the registration as it stands, and `failed` carries the reason.
class LoginItemToggle : public QCheckBox
{
    Q_OBJECT
public:
    explicit LoginItemToggle(
        std::shared_ptr<LoginItem> loginItem, const QString &title = {}, QWidget *parent = nullptr);

    // Reads the registration again.
    void refresh();

Q_SIGNALS:
    void failed(const QString &reason);
    void succeeded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply(bool enabled);

    std::shared_ptr<LoginItem> m_loginItem;
};
