#include "TestMain.h"

#include "platform/floating/DesktopOpener.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

// The launcher that hands the application's addresses to xdg-open.
class TestDesktopOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // While it lives, an address goes to xdg-open, whose answer that no application takes it is
    // reported; when it goes, its URL handlers go with it: Qt warns at every exit about handlers
    // destroyed while registered, and from Qt 6.6 on such a handler dangles.
    void launcherTakesItsHandlersAlong()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("unsetUrlHandler")));
        QTemporaryDir programs;
        QVERIFY(programs.isValid());
        // xdg-open's answer when it knows no application for an address.
        QFile script(programs.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 3\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(programs.path()));
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

        for (const QString &address : {QStringLiteral("https://quillvane.org/"),
                 QStringLiteral("mailto:someone@quillvane.org"), QStringLiteral("file:///nowhere")}) {
            auto launcher = std::make_unique<DesktopOpener::Launcher>();
            bool reported = false;
            QVERIFY(DesktopOpener::open(QUrl(address), [&reported] { reported = true; }));
            QTRY_VERIFY2(reported, qPrintable(address));
            launcher.reset();
        }
    }
};

QUILLVANE_TEST_MAIN(TestDesktopOpener)
#include "test_desktop_opener.moc"
