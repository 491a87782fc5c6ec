/*
 * Tests the update check from version parsing to the dialog, using LoopbackHttpServer as the feed
 * host: how versions parse and order, how the appcast is read, which feed addresses are allowed,
 * what Updater::checkForUpdates reports for each kind of server answer, and how
 * MessageBoxUpdatePresenter shows each outcome. A test stores the feed address in SettingsStore
 * under Updater::feedURLKey before it builds an UpdaterFixture, which collects results through
 * FakeUpdatePresenter and records release pages instead of opening them. init clears the settings
 * and the server's recorded paths, while the server listens once for the whole run. The
 * application version is fixed at 1.2.0, so newer, equal and older feeds give predictable
 * outcomes.
 */
#include "TestMain.h"

#include "LoopbackHttpServer.h"
#include "platform/settings/SettingsStore.h"
#include "platform/updater/AppcastFeed.h"
#include "platform/updater/FakeUpdatePresenter.h"
#include "platform/updater/FeedAddress.h"
#include "platform/updater/MessageBoxUpdatePresenter.h"
#include "platform/updater/Updater.h"
#include "platform/updater/VersionNumber.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>

using Outcome = UpdateCheckResult::Outcome;

namespace {

// Wraps item XML in an RSS 2.0 channel that declares the namespace for the items' prefixed version
// attributes and elements.
QByteArray appcast(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuszak.com/xml-namespaces/sparkle\">\n"
           "<channel><title>Quillvane</title>\n"
        + items + "</channel></rss>\n";
}

// Builds one item whose version and short version are attributes of its enclosure; an empty link
// gives an empty link element, which the feed tests use to reach the fallbacks.
QByteArray enclosureItem(const QByteArray &version, const QByteArray &shortVersion, const QByteArray &link)
{
    return "<item><title>Release</title><link>" + link
        + "</link><enclosure url=\"https://example.org/download.tar.gz\" sparkle:version=\"" + version
        + "\" sparkle:shortVersionString=\"" + shortVersion
        + "\" length=\"1\" type=\"application/octet-stream\"/></item>\n";
}

// An updater whose presenter and browser are fakes the test can look at.
struct UpdaterFixture
{
    // Declared before updater so that it exists when updater is built; the Updater takes
    // ownership, and this raw pointer stays valid only while updater lives.
    FakeUpdatePresenter *presenter = new FakeUpdatePresenter;
    QList<QUrl> openedPages;
    // The opener records each URL and reports success, so no page is ever really opened.
    Updater updater {std::unique_ptr<UpdatePresenter>(presenter), [this](const QUrl &url) {
                         openedPages.append(url);
                         return true;
                     }};

    // Runs one check and waits for its result.
    UpdateCheckResult check()
    {
        // The spy is made before the check, so a result emitted during checkForUpdates itself is
        // not missed.
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        // If the result already came during the call, there is no wait; otherwise up to 10 s are
        // allowed, and a timeout becomes a failure result that the test's comparisons then report.
        if (finished.isEmpty() && !finished.wait(10000))
            return UpdateCheckResult::failure({}, QStringLiteral("no result"));
        // The result is the first argument of the first emission.
        return qvariant_cast<UpdateCheckResult>(finished.first().first());
    }
};

// The label of the box that shows its informative text.
QLabel *informativeLabel(QMessageBox *box)
{
    // The informative label is found by matching its text against the box's informative text.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == box->informativeText())
            return label;
    }
    return nullptr;
}

void setFeed(const QUrl &url)
{
    SettingsStore::setString(QString::fromLatin1(Updater::feedURLKey), url.toString());
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every currentVersion comparison below expects this value.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        // The port is picked once here and shared by every test.
        QVERIFY(m_server.listen());
    }

    void init()
    {
        SettingsStore::clear();
        m_server.requestedPaths.clear();
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected"); // sign of compare(a, b); 2 = one of them is no version

        QTest::newRow("equal") << "1.2.0"
                               << "1.2.0" << 0;
        // The shorter version is padded with zeros, so 1.2 equals 1.2.0.
        QTest::newRow("missing parts are zero") << "1.2"
                                                << "1.2.0" << 0;
        // Parts compare as numbers, so 10 beats 9, whereas text order would put "1.10" before
        // "1.9".
        QTest::newRow("numeric, not textual") << "1.10"
                                              << "1.9" << 1;
        QTest::newRow("major wins") << "2"
                                    << "1.99.99" << 1;
        QTest::newRow("older") << "0.9.9"
                               << "1.0" << -1;
        // The leading v is dropped, and the second parts decide: 3 against 2.
        QTest::newRow("leading v") << "v1.3"
                                   << "1.2.9" << 1;
        QTest::newRow("surrounding space") << " 1.2 "
                                           << "1.2" << 0;
        QTest::newRow("suffix is no version") << "1.2.0-beta"
                                              << "1.2.0" << 2;
        // Two dots in a row leave an empty part, which makes the whole string no version.
        QTest::newRow("empty part") << "1..2"
                                    << "1.2" << 2;
        QTest::newRow("empty") << ""
                               << "1.2" << 2;
        QTest::newRow("too long") << "1.12345678901234567890"
                                  << "1.2" << 2;
    }

    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        const auto left = VersionNumber::parse(a);
        const auto right = VersionNumber::parse(b);
        // Such rows only check that at least one side fails to parse.
        if (expected == 2) {
            QVERIFY(!left || !right);
            return;
        }
        QVERIFY(left && right);
        const int compared = VersionNumber::compare(*left, *right);
        // Only the sign of compare's result matters: any positive value counts as 1 and any
        // negative one as -1.
        QCOMPARE((compared > 0) - (compared < 0), expected);
        // Swapping the arguments must negate the result exactly.
        QCOMPARE(VersionNumber::compare(*right, *left), -compared);
    }

    void feedPicksTheHighestReadableVersion()
    {
        // Items in any order; unreadable versions are passed over; an element beats the
        // enclosure's attribute; links fall back from <link> to release notes to the enclosure.
        const QByteArray document = appcast(enclosureItem("1.10.0", "1.10", "https://example.org/1.10")
            + enclosureItem("1.9.0", "", "") + enclosureItem("2.0-beta", "2 beta", "https://example.org/beta")
            + "<item><sparkle:version>1.11</sparkle:version><sparkle:releaseNotesLink>https://example.org/notes"
              "</sparkle:releaseNotesLink><enclosure url=\"https://example.org/x\" sparkle:version=\"9.9\"/></item>");
        // Of the four items only three parse, because 2.0-beta is no version.
        const auto items = AppcastFeed::parse(document);
        QVERIFY2(items, qPrintable(items.error()));
        QCOMPARE(items->size(), 3);
        // The second item kept has an empty short version, so the version string 1.9.0 is
        // displayed, and its empty link falls back to the enclosure's URL.
        QCOMPARE(items->at(1).displayVersion, QStringLiteral("1.9.0"));
        QCOMPARE(items->at(1).releasePage, QUrl(QStringLiteral("https://example.org/download.tar.gz")));

        const auto newest = AppcastFeed::newestItem(document);
        QVERIFY(newest);
        // The element's 1.11 beats the enclosure attribute 9.9 on the same item and outranks
        // 1.10.0 numerically; with no link element, the page comes from the release-notes link.
        QCOMPARE(newest->version, QStringLiteral("1.11"));
        QCOMPARE(newest->releasePage, QUrl(QStringLiteral("https://example.org/notes")));
    }

    void feedRefusesLinksThatAreNoWebPages()
    {
        const auto newest = AppcastFeed::newestItem(
            appcast("<item><link>file:///etc/passwd</link><enclosure url=\"javascript:alert(1)\" "
                    "sparkle:version=\"3.0\"/></item>"));
        QVERIFY(newest);
        // The file link and the javascript enclosure are both refused, leaving no page, yet the
        // item is still returned with its version.
        QVERIFY(newest->releasePage.isEmpty());
    }

    void feedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.org/appcast.xml" << true;
        QTest::newRow("http to another host") << "http://example.org/appcast.xml" << false;
        QTest::newRow("http to loopback v4") << "http://127.0.0.1:8080/appcast.xml" << true;
        QTest::newRow("http to loopback v6") << "http://[::1]/appcast.xml" << true;
        QTest::newRow("http to localhost") << "http://localhost/appcast.xml" << true;
        QTest::newRow("host that only starts like loopback") << "http://127.0.0.1.example.org/a" << false;
        QTest::newRow("file") << "file:///tmp/appcast.xml" << false;
        QTest::newRow("ftp") << "ftp://example.org/appcast.xml" << false;
        // An address with no host is refused even over https.
        QTest::newRow("no host") << "https:///appcast.xml" << false;
    }

    void feedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(bool(FeedAddress::validated(address)), allowed);
    }

    void checkAgainstServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("errorPart");

        const QByteArray newer = enclosureItem("1.3.0", "1.3", "https://example.org/releases/1.3");
        // The older 1.1.0 item comes first in the feed; the newer item is chosen regardless of
        // order.
        QTest::newRow("newer version") << 200 << appcast(enclosureItem("1.1.0", "1.1", "") + newer)
                                       << int(Outcome::updateAvailable) << "1.3"
                                       << "";
        QTest::newRow("newer version as elements")
            << 200 << appcast("<item><link>https://example.org/r</link><sparkle:version>1.2.1</sparkle:version></item>")
            << int(Outcome::updateAvailable) << "1.2.1"
            << "";
        // Once padded, 1.2 equals the running 1.2.0, so the check is up to date.
        QTest::newRow("same version") << 200 << appcast(enclosureItem("1.2", "1.2", "https://example.org/r"))
                                      << int(Outcome::upToDate) << "1.2"
                                      << "";
        QTest::newRow("older version") << 200 << appcast(enclosureItem("1.1.9", "1.1.9", "")) << int(Outcome::upToDate)
                                       << "1.1.9"
                                       << "";
        QTest::newRow("malformed feed") << 200 << QByteArray("<rss><channel><item>") << int(Outcome::failed) << ""
                                        << "could not be read";
        // An HTML page served with status 200 still fails, as a feed that cannot be read.
        QTest::newRow("not xml") << 200 << QByteArray("<html><body>Sign in to the network<br></body>")
                                 << int(Outcome::failed) << ""
                                 << "could not be read";
        QTest::newRow("empty body") << 200 << QByteArray() << int(Outcome::failed) << ""
                                    << "could not be read";
        QTest::newRow("feed without a version")
            << 200 << appcast("<item><title>x</title></item>") << int(Outcome::failed) << ""
            << "lists no version";
        QTest::newRow("404") << 404 << QByteArray("gone") << int(Outcome::failed) << ""
                             << "status 404";
        // A 500 that carries a valid, newer feed still fails, so the status decides before the
        // body is used.
        QTest::newRow("500") << 500 << appcast(newer) << int(Outcome::failed) << ""
                             << "status 500";
        // One byte over maximumFeedSize is enough to have the body refused.
        QTest::newRow("feed too large") << 200 << QByteArray(Updater::maximumFeedSize + 1, ' ') << int(Outcome::failed)
                                        << ""
                                        << "too large";
    }

    void checkAgainstServer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, latest);
        QFETCH(QString, errorPart);

        m_server.setResponse(QStringLiteral("/appcast.xml"), {status, body, {}});
        setFeed(m_server.url(QStringLiteral("/appcast.xml")));
        UpdaterFixture fixture;
        const UpdateCheckResult result = fixture.check();

        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.currentVersion, QStringLiteral("1.2.0"));
        QCOMPARE(result.latestVersion, latest);
        QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
        // An error is present exactly when the row expects an error fragment.
        QVERIFY(errorPart.isEmpty() == result.error.isEmpty());
        QCOMPARE(m_server.requestedPaths, QStringList {QStringLiteral("/appcast.xml")});
        // The same result is shown to the user, and the updater is free for the next check.
        QCOMPARE(fixture.presenter->results.size(), 1);
        QCOMPARE(int(fixture.presenter->results.first().outcome), outcome);
        QVERIFY(!fixture.updater.isChecking());
    }

    void newerVersionOffersOnlyItsReleasePage()
    {
        m_server.setResponse(QStringLiteral("/appcast.xml"),
            {200, appcast(enclosureItem("1.3.0", "1.3", "https://example.org/releases/1.3")), {}});
        setFeed(m_server.url(QStringLiteral("/appcast.xml")));
        UpdaterFixture fixture;
        const UpdateCheckResult result = fixture.check();
        QCOMPARE(result.releasePage, QUrl(QStringLiteral("https://example.org/releases/1.3")));
        // The check itself does not open the page; only accepting the presented result does.
        QVERIFY(fixture.openedPages.isEmpty());
        QVERIFY(fixture.presenter->canOpenReleasePage());
        // acceptLast accepts the last presented result, which calls the opener with its release
        // page.
        fixture.presenter->acceptLast();
        QCOMPARE(fixture.openedPages, QList<QUrl> {result.releasePage});
        // Nothing but the feed was fetched: the enclosure is never downloaded.
        QCOMPARE(m_server.requestedPaths, QStringList {QStringLiteral("/appcast.xml")});
    }

    void upToDateOffersNoPage()
    {
        m_server.setResponse(
            QStringLiteral("/appcast.xml"), {200, appcast(enclosureItem("1.2.0", "1.2", "https://example.org/r")), {}});
        setFeed(m_server.url(QStringLiteral("/appcast.xml")));
        UpdaterFixture fixture;
        QCOMPARE(fixture.check().outcome, Outcome::upToDate);
        QVERIFY(!fixture.presenter->canOpenReleasePage());
    }

    void connectionRefused()
    {
        // A port that was free a moment ago: nobody listens there now.
        QTcpServer probe;
        // Closing the probe frees the port it was given, so the request below finds nobody
        // listening.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        setFeed(QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port)));

        UpdaterFixture fixture;
        const UpdateCheckResult result = fixture.check();
        QCOMPARE(result.outcome, Outcome::failed);
        // The full message is fixed, so a change in wording fails this test.
        QCOMPARE(result.error, QStringLiteral("Could not reach the update server: the connection was refused."));
        QCOMPARE(fixture.presenter->results.size(), 1);
    }

    void insecureAddressesAreRefusedWithoutARequest()
    {
        // A plain http address to a host other than loopback fails the address rule before any
        // request is made.
        setFeed(QUrl(QStringLiteral("http://example.org/appcast.xml")));
        UpdaterFixture fixture;
        const UpdateCheckResult result = fixture.check();
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY2(result.error.contains(QLatin1String("HTTPS")), qPrintable(result.error));
        QVERIFY(!fixture.updater.isChecking());
        QCOMPARE(fixture.presenter->results.size(), 1);
    }

    void redirectToAnInsecureAddressIsRefused()
    {
        // /moved.xml answers 302 with an http address away from loopback, and the updater must
        // refuse to follow it.
        m_server.setResponse(QStringLiteral("/moved.xml"), {302, {}, {{"Location", "http://example.org/appcast.xml"}}});
        m_server.setResponse(
            QStringLiteral("/appcast.xml"), {200, appcast(enclosureItem("1.3.0", "1.3", "https://example.org/r")), {}});
        setFeed(m_server.url(QStringLiteral("/moved.xml")));
        UpdaterFixture fixture;
        const UpdateCheckResult result = fixture.check();
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY2(result.error.contains(QLatin1String("does not use HTTPS")), qPrintable(result.error));

        // A redirect that keeps to the rule is followed.
        m_server.setResponse(QStringLiteral("/moved.xml"), {302, {}, {{"Location", "/appcast.xml"}}});
        QCOMPARE(fixture.check().outcome, Outcome::updateAvailable);
    }

    void aSecondRequestWhileCheckingIsIgnored()
    {
        m_server.setResponse(
            QStringLiteral("/appcast.xml"), {200, appcast(enclosureItem("1.3.0", "1.3", "https://example.org/r")), {}});
        setFeed(m_server.url(QStringLiteral("/appcast.xml")));
        UpdaterFixture fixture;
        // checkingChanged fires once when a check starts and once when it ends, so a count of 2
        // shows the second call started no cycle of its own.
        QSignalSpy checking(&fixture.updater, &Updater::checkingChanged);
        fixture.updater.checkForUpdates();
        QVERIFY(fixture.updater.isChecking());
        fixture.updater.checkForUpdates();
        QTRY_COMPARE(fixture.presenter->results.size(), 1);
        QCOMPARE(m_server.requestedPaths.size(), 1);
        QCOMPARE(checking.size(), 2);
        // A short extra wait gives a late second result time to appear.
        QTest::qWait(50);
        QCOMPARE(fixture.presenter->results.size(), 1);
    }

    void destroyingTheUpdaterDuringACheckIsSafe()
    {
        m_server.setResponse(
            QStringLiteral("/appcast.xml"), {200, appcast(enclosureItem("1.3.0", "1.3", "https://example.org/r")), {}});
        setFeed(m_server.url(QStringLiteral("/appcast.xml")));
        auto fixture = std::make_unique<UpdaterFixture>();
        fixture->updater.checkForUpdates();
        QVERIFY(fixture->updater.isChecking());
        // The updater is destroyed while its request is still pending; the wait then lets that
        // request's remaining events be processed with the updater already gone.
        fixture.reset();
        QTest::qWait(100);
    }

    void startingChecksNothing()
    {
        setFeed(m_server.url(QStringLiteral("/appcast.xml")));
        UpdaterFixture fixture;
        // Starting only marks the updater as started; no check or request follows within the 50 ms
        // waited below.
        fixture.updater.startUpdater();
        QVERIFY(fixture.updater.isStarted());
        QTest::qWait(50);
        QVERIFY(m_server.requestedPaths.isEmpty());
        QVERIFY(fixture.presenter->results.isEmpty());
        QVERIFY(!fixture.updater.isChecking());
    }

    void defaultFeedIsHttps()
    {
        // With nothing stored, the built-in default address is used, and it passes the address
        // rule.
        QCOMPARE(Updater::feedAddress(), QString::fromLatin1(Updater::defaultFeedURL));
        QVERIFY(FeedAddress::validated(Updater::feedAddress()));
        // A value of only spaces counts as unset.
        SettingsStore::setString(QString::fromLatin1(Updater::feedURLKey), QStringLiteral("  "));
        QCOMPARE(Updater::feedAddress(), QString::fromLatin1(Updater::defaultFeedURL));
    }

    void messageBoxShowsEachOutcome()
    {
        // Finds a visible message box among the top-level widgets; if several are visible, the
        // last one found is returned.
        const auto openBox = [] {
            QMessageBox *found = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                    found = box;
            }
            return found;
        };
        MessageBoxUpdatePresenter presenter;
        int opened = 0;

        UpdateCheckResult available;
        available.outcome = Outcome::updateAvailable;
        available.currentVersion = QStringLiteral("1.2.0");
        // The version comes from the feed: markup in it is shown as text, never as a link.
        available.latestVersion = QStringLiteral("<a href=\"file:///etc/passwd\">1.3</a>");
        presenter.present(
            available, [&opened] { ++opened; }, nullptr);
        // The QPointer turns null once the box is deleted, which the later QTRY_VERIFY waits for.
        QPointer<QMessageBox> box = openBox();
        QVERIFY(box);
        QVERIFY(box->informativeText().contains(QLatin1String("1.3")));
        QVERIFY(box->informativeText().contains(QLatin1String("1.2.0")));
        QVERIFY(informativeLabel(box));
        // Plain text makes the label show the anchor markup literally instead of as a link.
        QCOMPARE(informativeLabel(box)->textFormat(), Qt::PlainText);
        QAbstractButton *open = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("Open Release Page"))
                open = button;
        }
        QVERIFY(open);
        open->click();
        QCOMPARE(opened, 1);
        // Clicking the open button calls the callback once and closes the box, which is then
        // deleted.
        QTRY_VERIFY(box.isNull());

        // A failure shows its reason as plain text; a newer box replaces an open one.
        presenter.present(
            UpdateCheckResult::failure(QStringLiteral("1.2.0"), QStringLiteral("<b>refused</b>")), {}, nullptr);
        box = openBox();
        QVERIFY(box);
        QCOMPARE(box->informativeText(), QStringLiteral("<b>refused</b>"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(informativeLabel(box));
        QCOMPARE(informativeLabel(box)->textFormat(), Qt::PlainText);
        UpdateCheckResult upToDate;
        upToDate.outcome = Outcome::upToDate;
        upToDate.currentVersion = QStringLiteral("1.2.0");
        presenter.present(upToDate, {}, nullptr);
        // The up-to-date result replaces the failure box, so the old pointer turns null before the
        // new box is looked up.
        QTRY_VERIFY(box.isNull());
        box = openBox();
        QVERIFY(box);
        QVERIFY(box->text().contains(QLatin1String("up to date")));
        // A single button, since an up-to-date result offers no release page.
        QCOMPARE(box->buttons().size(), 1);
        // The box is closed so that no dialog is left open after the test.
        box->close();
    }

private:
    // Shared by all tests; it listens from initTestCase onwards.
    LoopbackHttpServer m_server;
};

QUILLVANE_TEST_MAIN(TestUpdater)
#include "test_updater.moc"
