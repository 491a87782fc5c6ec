/*
 * Checks that each model size carries one name in every place that shows it: the onboarding
 * ReadyStep, the tray's status action and the Models tab row. Screen puts a FakeSpeechEngine and a
 * FakeModelHub under one TranscriptionEngine on an AppState that all three places share. The test
 * sets the hub's failure and its hold/release to move downloads through failure, then success, and
 * calls settle between steps. modelNamesIn is the check that no other model's name, and none of
 * the internal size words, shows up in the displayed text.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "app/traymenu/TrayMenu.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/steps/ReadyStep.h"
#include "onboarding/widgets/WizardMotion.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/TranscriptionEngine.h"
#include "settings/models/ModelRowView.h"
#include "settings/models/ModelsTab.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

const QString offline = QStringLiteral("Could not connect to the server: the computer may be offline.");

void settle()
{
    // Alternates the manual clock's settle with event processing four times, so work that queues
    // further work gets to run. A chain longer than four rounds would not finish here.
    for (int i = 0; i < 4; ++i) {
        ManualClock::settle();
        QCoreApplication::processEvents();
    }
}

// The model names among `texts`: the names the user is shown, and the sizes' own words, which
// the user is never shown.
QStringList modelNamesIn(const QStringList &texts)
{
    // The list holds both the shown names (Nano to Express) and the size words (Tiny to Distil). A
    // size word in shown text shows up as an extra entry in the result.
    static const QStringList words {QStringLiteral("Nano"), QStringLiteral("Lite"), QStringLiteral("Standard"),
        QStringLiteral("Pro"), QStringLiteral("Ultra"), QStringLiteral("Turbo"), QStringLiteral("Express"),
        QStringLiteral("Tiny"), QStringLiteral("Base"), QStringLiteral("Small"), QStringLiteral("Medium"),
        QStringLiteral("Large"), QStringLiteral("Distil")};
    QStringList found;
    for (const QString &word : words) {
        // The word boundaries keep "Pro" from matching inside "Progress". The match is
        // case-sensitive.
        const QRegularExpression whole(QStringLiteral("\\b") + word + QStringLiteral("\\b"));
        if (std::any_of(
                texts.cbegin(), texts.cend(), [&](const QString &text) { return whole.match(text).hasMatch(); }))
            found << word;
    }
    // Results come back in the order of words, each at most once. Comparing with a one-element
    // list therefore means exactly one model name appeared.
    return found;
}

QStringList shownTexts(QWidget *widget)
{
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        // isVisibleTo counts labels that would show with widget, even while widget itself is
        // hidden.
        if (label->isVisibleTo(widget))
            texts << (label->textFormat() == Qt::RichText ? label->accessibleName() : label->text());
    }
    return texts;
}

// The three places that name the model on one screen: the wizard's last step, the tray menu and
// the Models page, over one engine whose model hub is scripted.
struct Screen
{
    ManualClock clock;
    ScopedClock scopedClock {clock};
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    std::shared_ptr<FakeSpeechEngine> speech = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<FakeModelHub> hub = std::make_shared<FakeModelHub>();
    // The engine shares the hub, so what the test sets through screen.hub applies to every
    // download the three places start.
    std::shared_ptr<TranscriptionEngine> engine = std::make_shared<TranscriptionEngine>(speech, hub);
    AppState state {taskbar, inputs};
    TrayMenu tray {state, {}};
    QWidget wizard;
    ReadyStep *step = nullptr;
    std::unique_ptr<ModelsTab> tab;

    Screen()
    {
        // Turns off the wizard's motion so the step's content is in place at once, without waiting
        // for animations.
        WizardMotion::setEnabled(false);
        state.setTranscriptionEngine(engine);
        // The wizard is the parent and owns the step. The raw pointer is valid as long as the
        // wizard lives, and the wizard outlives tab because it is declared before it.
        step = new ReadyStep(state, OnboardingView::accent(), Qt::darkGreen, &wizard);
        wizard.resize(520, 436);
        step->resize(wizard.size());
        tab = std::make_unique<ModelsTab>(state);
        tab->resize(490, 540);
        tab->show();
    }

    // Downloads `size` through its row on the Models page and closes the alert of a failure.
    void download(WhisperModelSize size)
    {
        auto *button = tab->row(size)->findChild<QAbstractButton *>(QStringLiteral("downloadButton"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void closeAlert()
    {
        if (QMessageBox *alert = tab->errorAlert()) {
            // Dismisses the alert with its first button.
            QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
            settle();
        }
    }
    // Reads the first QLabel that findChild returns in the row, taken as the model's name.
    QString rowName(WhisperModelSize size) const { return tab->row(size)->findChild<QLabel *>()->text(); }
};

} // namespace

// Registers the enum with the meta-type system so QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(WhisperModelSize)

// Each model has one name wherever the application names it.
class TestModelNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row: clears the settings and deletes downloaded models, so no model
    // is cached or active at the start.
    void init()
    {
        SettingsStore::clear();
        QDir(ModelFolders::downloadLocation()).removeRecursively();
    }

    void oneNamePerModelOnEveryScreen_data()
    {
        QTest::addColumn<WhisperModelSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("tiny") << WhisperModelSize::tiny << "Nano";
        QTest::newRow("base") << WhisperModelSize::base << "Lite";
        // The small size is also the one the wizard downloads, so in this row the wizard and the
        // row name the same model.
        QTest::newRow("small") << WhisperModelSize::small << "Standard";
        QTest::newRow("medium") << WhisperModelSize::medium << "Pro";
        QTest::newRow("large-v3") << WhisperModelSize::largeV3 << "Ultra";
        QTest::newRow("large-v3-turbo") << WhisperModelSize::largeTurbo << "Turbo";
        QTest::newRow("distil-large-v3") << WhisperModelSize::distilLargeV3 << "Express";
    }

    // Offline, the wizard's own download fails, then the row's; both shown on one screen with
    // the tray and the Models page. Back online, the row's download makes its model the one the
    // three places name.
    void oneNamePerModelOnEveryScreen()
    {
        QFETCH(WhisperModelSize, size);
        QFETCH(QString, name);
        Screen screen;
        // The hub fails with the offline message and holds, so the wizard's own download stays
        // pending until release.
        screen.hub->setFailure(offline);
        screen.hub->hold();
        screen.wizard.show();
        settle();
        // The wizard downloads the model the Models page calls Standard.
        QCOMPARE(modelNamesIn(shownTexts(screen.step)), QStringList {QStringLiteral("Standard")});
        QCOMPARE(screen.rowName(WhisperModelSize::small), QStringLiteral("Standard"));
        // Lets the held wizard download finish, and it fails.
        screen.hub->release();
        settle();
        QVERIFY(screen.step->hasLoadFailed());

        // The hub still fails, so this download fails too and raises the tab's error alert.
        screen.download(size);
        QVERIFY(screen.step->hasLoadFailed());
        QVERIFY(screen.tab->errorAlert());
        const QStringList failed = shownTexts(screen.step);
        // The wizard's failure text now names the model whose row just failed, e.g. Nano for tiny,
        // not the wizard's Standard.
        QVERIFY2(failed.contains(QStringLiteral("The %1 model could not be downloaded. Try again, or continue and "
                                                "download a model later in Settings.")
                                     .arg(name)),
            qPrintable(failed.join(QLatin1Char('|'))));
        QCOMPARE(modelNamesIn(failed), QStringList {name});
        QCOMPARE(screen.rowName(size), name);
        screen.closeAlert();

        // Clears the failure and holds again, so the banner can be read while the download is in
        // flight.
        screen.hub->setFailure(std::nullopt);
        screen.hub->hold();
        screen.download(size);
        // For tiny the banner reads "Downloading Nano...".
        QCOMPARE(screen.tab->bannerText(), QStringLiteral("Downloading %1...").arg(name));
        screen.hub->release();
        settle();
        // Moves the manual clock 5 seconds so timed work after the download runs before the ready
        // checks.
        screen.clock.advance(std::chrono::seconds(5));
        settle();
        QVERIFY(screen.step->isModelReady());
        // The tray's status uses the same name, e.g. "Ready — Nano".
        QCOMPARE(screen.tray.statusAction()->text(), QStringLiteral("Ready — %1").arg(name));
        QVERIFY(screen.tab->isModelActive(size));
        QCOMPARE(screen.rowName(size), name);
        const QStringList ready = shownTexts(screen.step);
        QVERIFY2(ready.contains(QStringLiteral("%1 model ready").arg(name)), qPrintable(ready.join(QLatin1Char('|'))));
        QCOMPARE(modelNamesIn(ready), QStringList {name});
    }
};

QUILLVANE_TEST_MAIN(TestModelNames)
#include "test_model_names.moc"
