#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppState;

// Puts the errors of a dictation or a model load in front of the user. Whenever AppState's
// `showError` turns on, its `lastError` is handed to the presenter (a desktop notification, or
// the tray icon's balloon where the desktop's notification server is missing, refuses it or does
// not answer) and written to the log as one line; `showError` is then turned off again, so the next error is presented
// too, also when it has the same text. A failed model load that a window in front of the user
// already shows is only logged.
class ErrorNotifier : public QObject
{
    Q_OBJECT
public:
    using Presenter = std::function<void(const QString &title, const QString &message)>;

    ErrorNotifier(AppState &state, Presenter presenter, QObject *parent = nullptr);

    // Puts a notice of a service (which logs it itself) in front of the user the same way.
    void presentNotice(const QString &message);

private:
    void presentPendingError();

    AppState &m_state;
    Presenter m_presenter;
};
