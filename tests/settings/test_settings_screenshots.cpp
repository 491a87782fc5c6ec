#include "TestMain.h"

#include "SettingsFixture.h"

#include "settings/SidebarView.h"

#include <QVariantAnimation>

// Pictures of every page for a look by eye; they check only that each page renders.
class TestSettingsScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPage_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("granted");
        for (SettingsTab tab : allSettingsTabs())
            QTest::newRow(qPrintable(tabTitle(tab).toLower())) << tab << false << false;
        QTest::newRow("permissions-granted") << SettingsTab::permissions << false << true;
        QTest::newRow("general-collapsed") << SettingsTab::general << true << false;
        QTest::newRow("history-empty") << SettingsTab::history << false << false;
    }

    void everyPage()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(bool, collapsed);
        QFETCH(bool, granted);
        SettingsFixture f;
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        f.inputs.devices = {{QStringLiteral("builtin"), QStringLiteral("Built-in Audio Analog Stereo")},
            {QStringLiteral("usb"), QStringLiteral("USB Microphone")}};
        f.microphone->authorized = granted;
        f.trust->trusted = granted;
        f.loginItem->enabled = true;
        SettingsStore::setDouble(QStringLiteral("micInputGain"), 2.0);
        if (tab == SettingsTab::general && !collapsed) {
            SettingsStore::setString(QStringLiteral("selectedModelSize"), QStringLiteral("distil-large-v3"));
            f.appState.setSelectedLanguage(Language::french);
        }
        if (name != QLatin1String("history-empty")) {
            const QDateTime start = QDateTime(QDate(2025, 3, 14), QTime(9, 26), Qt::LocalTime);
            f.addRecord(
                QStringLiteral("Remind me to call the dentist tomorrow morning."), Language::english, 1.2, start);
            f.addRecord(
                QStringLiteral("Bonjour, je voudrais réserver une table pour deux personnes ce soir à huit heures, "
                               "si possible près de la fenêtre."),
                Language::french, 2.46, start.addSecs(600));
            f.addRecord(
                QStringLiteral("The quarterly numbers look good."), Language::english, 0.8, start.addSecs(1800));
        }
        auto view = f.view(tab, collapsed);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
        const QImage image = view->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(700, 540));
        QVERIFY(image.save(screenshotPath(QStringLiteral("settings-") + name)));
    }
};

QUILLVANE_TEST_MAIN(TestSettingsScreenshots)
#include "test_settings_screenshots.moc"
