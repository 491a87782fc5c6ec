/*
 * Logs AppState's pending error and hands it to the presenter each time `showError` turns on, then
 * turns the flag off again; notices from services go to the same presenter.
 */
#include "ErrorNotifier.h"

#include "app/AppState.h"
#include "platform/logging/Logger.h"

ErrorNotifier::ErrorNotifier(AppState &state, Presenter presenter, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_presenter(std::move(presenter))
{
    connect(&m_state, &AppState::showErrorChanged, this, &ErrorNotifier::presentPendingError);
    // An error flagged before this notifier existed sent no signal it could catch, so it is
    // presented here.
    presentPendingError();
}

void ErrorNotifier::presentPendingError()
{
    if (!m_state.showError())
        return;
    const QString message = m_state.lastError().value_or(QString());
    if (!message.isEmpty()) {
        Logger::log(QStringLiteral("[AppState] ⚠️ ") + message);
        // A failed load that a window in front of the user shows already is not repeated.
        if (m_presenter && !m_state.isLastErrorShownInView())
            m_presenter(QStringLiteral("Quillvane"), message);
    }
    // Also cleared when the message is empty, which is neither logged nor presented.
    m_state.setShowError(false);
}

void ErrorNotifier::presentNotice(const QString &message)
{
    if (m_presenter && !message.isEmpty())
        m_presenter(QStringLiteral("Quillvane"), message);
}
