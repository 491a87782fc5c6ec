#include "TestMain.h"

#include "SettingsFixture.h"

#include "settings/SidebarView.h"
#include "settings/widgets/HairlineDivider.h"
#include "settings/widgets/SettingsCard.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <QVariantAnimation>

namespace {

// The texts of the labels shown on `page`, as a reader sees them.
QStringList shownTexts(QWidget *page)
{
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(page) || label->text().isEmpty())
            continue;
        texts << (label->textFormat() == Qt::PlainText ? label->text()
                                                       : QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    }
    return texts;
}

} // namespace

// Pictures of every page for a look by eye, taken once the page has settled; each checks that
// its page is laid out (nothing shown collapses to nothing, dividers span their cards) and shows
// what the picture is for.
class TestSettingsScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPage_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QStringList>("shows");
        const QMap<SettingsTab, QStringList> shows {
            {SettingsTab::general,
                {QStringLiteral("This model is English-only. Switch to a multilingual model in Models."),
                    QStringLiteral("Built-in Audio Analog Stereo"), QStringLiteral("33%")}},
            {SettingsTab::shortcuts,
                {QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Transcription Overlay Style")}},
            {SettingsTab::permissions,
                {QStringLiteral("Required to capture your voice"),
                    QStringLiteral("Needed to type text into other apps")}},
            {SettingsTab::models, {QStringLiteral("Nano"), QStringLiteral("Express")}},
            {SettingsTab::history, {}},
            {SettingsTab::about, {QStringLiteral("Quillvane")}},
        };
        for (SettingsTab tab : allSettingsTabs())
            QTest::newRow(qPrintable(tabTitle(tab).toLower())) << tab << false << false << shows.value(tab);
        QTest::newRow("permissions-granted") << SettingsTab::permissions << false << true
                                             << QStringList {QStringLiteral("Access granted \u2014 ready to record"),
                                                    QStringLiteral("Access granted \u2014 text injection active")};
        QTest::newRow("general-collapsed")
            << SettingsTab::general << true << false << QStringList {QStringLiteral("Built-in Audio Analog Stereo")};
        QTest::newRow("history-empty") << SettingsTab::history << false << false << QStringList {};
    }

    void everyPage()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(bool, collapsed);
        QFETCH(bool, granted);
        QFETCH(QStringList, shows);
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
        ManualClock::settle();
        const QImage image = view->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(700, 540));
        // Settled: the event loop changes nothing more.
        ManualClock::settle();
        QCOMPARE(view->grab().toImage(), image);

        QWidget *page = view->currentTabView();
        QCOMPARE(view->sidebar()->width(), collapsed ? 52 : 210);
        for (QWidget *part : page->findChildren<QWidget *>()) {
            if (part->isVisibleTo(page))
                QVERIFY2(!part->size().isEmpty(), part->metaObject()->className());
        }
        for (HairlineDivider *divider : page->findChildren<HairlineDivider *>()) {
            if (auto *card = qobject_cast<SettingsCard *>(divider->parentWidget()))
                QCOMPARE(divider->width(), card->width() - 2 * 14);
        }
        const QStringList texts = shownTexts(page);
        for (const QString &text : shows)
            QVERIFY2(
                texts.contains(text), qPrintable(text + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
        QVERIFY(image.save(screenshotPath(QStringLiteral("settings-") + name)));
    }
};

QUILLVANE_TEST_MAIN(TestSettingsScreenshots)
#include "test_settings_screenshots.moc"
