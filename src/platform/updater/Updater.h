#pragma once

#include "UpdateCheckResult.h"
#include "UpdatePresenter.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkReply;
class QWidget;

// Checks an appcast feed for a newer version when the user asks for it, and shows the answer:
// up to date, a newer version with a link to its release page, or why the check failed. It
// never downloads or runs an update; at most it opens the release page in the browser.
class Updater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool checking READ isChecking NOTIFY checkingChanged)

public:
    // Settings key of the feed address; without it the built-in address is used.
    static constexpr auto feedURLKey = "updateFeedURL";
    static constexpr auto defaultFeedURL = "https://quillvane.org/appcast.xml";
    // A feed larger than this is refused rather than read into memory.
    static constexpr qint64 maximumFeedSize = 1024 * 1024;
    static constexpr std::chrono::milliseconds requestTimeout {30000};
    static constexpr int maximumRedirects = 5;

    using UrlOpener = std::function<bool(const QUrl &)>;

    // Without a presenter the result is shown in a message box; without an opener pages open
    // in the desktop's browser.
    explicit Updater(
        std::unique_ptr<UpdatePresenter> presenter = nullptr, UrlOpener opener = {}, QObject *parent = nullptr);
    ~Updater() override;

    // Called once at launch. Checks run only when the user asks, so this shows nothing.
    virtual void startUpdater();
    bool isStarted() const { return m_started; }

    // The user-initiated check: fetches the feed, compares its newest version with the running
    // one and shows the result, above `origin` (the window it was asked from) while that is
    // open. While a check runs, another request is ignored (the running check shows its result).
    virtual void checkForUpdates(QWidget *origin = nullptr);

    bool isChecking() const { return !m_reply.isNull(); }

    // The feed address from the settings, or the built-in one.
    static QString feedAddress();

Q_SIGNALS:
    void checkingChanged();
    void checkFinished(const UpdateCheckResult &result);

private:
    enum class AbortReason { none, tooLarge, insecureRedirect };

    void onReplyFinished(QNetworkReply *reply);
    UpdateCheckResult resultOf(QNetworkReply *reply) const;
    void finish(const UpdateCheckResult &result);

    std::unique_ptr<UpdatePresenter> m_presenter;
    UrlOpener m_opener;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QPointer<QWidget> m_origin;
    AbortReason m_abortReason = AbortReason::none;
    QUrl m_refusedRedirect;
    bool m_started = false;
};
