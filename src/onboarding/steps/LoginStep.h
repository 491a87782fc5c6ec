#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class LoginItem;
class LoginItemToggle;
class QLabel;

// Step 6: offers to start the application at login, through a toggle bound to the login item.
// Writes no setting and leaves AppState alone.
class LoginStep : public QWidget
{
    Q_OBJECT
public:
    LoginStep(
        std::shared_ptr<LoginItem> loginItem, const QColor &accent, const QColor &btnColor, QWidget *parent = nullptr);

    LoginItemToggle *toggle() const { return m_toggle; }
    // The line under the card that names a failed change; hidden otherwise.
    QLabel *errorLabel() const { return m_error; }

private:
    LoginItemToggle *m_toggle = nullptr;
    QLabel *m_error = nullptr;
};
