/*
 * Tests the Permissions settings page against the fakes held by SettingsFixture. Each test sets
 * the fake microphone, trust, desktop and file stubs, opens a view on the permissions tab and
 * shows it, then finds widgets by object name through the helpers below. Showing the page is what
 * makes it read both permissions, so most checks come after show(). Delayed microphone answers and
 * the accessibility poll complete only when a test advances the fixture's clock. init clears
 * SettingsStore before each test, so a stored input device or insertion method cannot leak from
 * one test into the next.
 */
#include "TestMain.h"

#include "SettingsFixture.h"

#include "settings/permissions/PermissionsTab.h"
#include "settings/widgets/GlossyIconTile.h"
#include "settings/widgets/PermissionRow.h"
#include "settings/widgets/SettingsCapsuleButton.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsPicker.h"
#include "settings/widgets/SettingsText.h"
#include "settings/widgets/TextInjectionPicker.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Returns null when the current tab view is not a PermissionsTab, because qobject_cast gives null
// on a type mismatch.
PermissionsTab *permissionsTab(SettingsView &view)
{
    return qobject_cast<PermissionsTab *>(view.currentTabView());
}

// Finds a row by its object name, which is the title followed by "PermissionRow". For example,
// "Microphone" gives "MicrophonePermissionRow". findChild returns null when no row has that name.
PermissionRow *row(SettingsView &view, const QString &title)
{
    return view.currentTabView()->findChild<PermissionRow *>(title + QStringLiteral("PermissionRow"));
}

QWidget *howToBox(SettingsView &view)
{
    return view.currentTabView()->findChild<QWidget *>(QStringLiteral("howToBox"));
}

QComboBox *devicePicker(SettingsView &view)
{
    return view.currentTabView()->findChild<QComboBox *>(QStringLiteral("inputDevicePicker"));
}

// Flattens the combo box into "text=data" strings so a whole list can be compared in one QCOMPARE.
// A row with no data gives an empty right side, as in "System Default=".
QStringList pickerRows(QComboBox *picker)
{
    QStringList rows;
    for (int i = 0; i < picker->count(); ++i)
        rows << picker->itemText(i) + QLatin1Char('=') + picker->itemData(i).toString();
    return rows;
}

} // namespace

class TestSettingsPermissions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. Without it, a key written by one test, such as
    // selectedAudioInputID, would change what the next test sees.
    void init() { SettingsStore::clear(); }

    // Both fakes grant access before the view exists, so this checks the state a page starts with
    // rather than one it learns later. Both rows must read granted, hide their buttons and show
    // the check-mark tile. The how-to box hides and the device picker shows.
    void nothingMissing()
    {
        SettingsFixture f;
        f.microphone->authorized = true;
        f.trust->trusted = true;
        f.permissions->checkMicrophonePermission();
        f.permissions->setHasAccessibilityPermission(true);
        auto view = f.view(SettingsTab::permissions);
        view->show();
        for (const QString &title : {QStringLiteral("Microphone"), QStringLiteral("Accessibility")}) {
            PermissionRow *permission = row(*view, title);
            QVERIFY(permission->granted());
            QVERIFY(!permission->actionButton()->isVisible());
            QCOMPARE(permission->tile()->look().color, QColor(52, 199, 89));
            QCOMPARE(permission->tile()->iconName(), SettingsIcons::checkmark);
        }
        QCOMPARE(row(*view, QStringLiteral("Microphone"))->statusLabel()->text(),
            QStringLiteral("Access granted \u2014 ready to record"));
        QCOMPARE(row(*view, QStringLiteral("Accessibility"))->statusLabel()->text(),
            QStringLiteral("Access granted \u2014 text injection active"));
        QVERIFY(!howToBox(*view)->isVisible());
        QVERIFY(devicePicker(*view)->isVisible());
    }

    // The manager's answers stay cached until the page comes on screen. A grant made after the
    // view is built is picked up by show(). A revocation made while the page is shown is only seen
    // after a hide and a second show.
    void comingOnScreenRereadsBothPermissions()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::permissions);
        QVERIFY(!f.permissions->hasMicrophonePermission());
        // Granted since the manager last looked.
        f.microphone->authorized = true;
        f.trust->trusted = true;
        view->show();
        QVERIFY(f.permissions->hasMicrophonePermission());
        QVERIFY(f.permissions->hasAccessibilityPermission());
        QVERIFY(row(*view, QStringLiteral("Microphone"))->granted());
        QVERIFY(!howToBox(*view)->isVisible());
        // Revoked while the page is shown: seen the next time it comes on screen.
        f.trust->trusted = false;
        // Still true: changing the fake alone does not make the manager read it again.
        QVERIFY(f.permissions->hasAccessibilityPermission());
        view->hide();
        view->show();
        QVERIFY(!f.permissions->hasAccessibilityPermission());
        QVERIFY(howToBox(*view)->isVisible());
    }

    // The microphone's state changes after the page came on screen (a sound server that answers
    // late, an input plugged in or out): the page follows it while shown, as the General page
    // does, and lets it go once hidden.
    void microphoneRowFollowsTheMicrophoneWhileShown()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        PermissionRow *microphone = row(*view, QStringLiteral("Microphone"));
        QVERIFY(!microphone->granted());
        QVERIFY(microphone->actionButton()->isVisible());

        // A microphone is plugged in.
        f.inputs.devices = {{QStringLiteral("usb-mic"), QStringLiteral("USB Microphone")}};
        // changeAuthorization, unlike assigning authorized directly, reaches the shown page
        // without a new show(). The picker must then list exactly the device set just above.
        f.microphone->changeAuthorization(true);
        QVERIFY(microphone->granted());
        QVERIFY(!microphone->actionButton()->isVisible());
        QCOMPARE(microphone->statusLabel()->text(), QStringLiteral("Access granted \u2014 ready to record"));
        QVERIFY(devicePicker(*view)->isVisible());
        QCOMPARE(pickerRows(devicePicker(*view)), QStringList {QStringLiteral("USB Microphone=usb-mic")});

        f.microphone->changeAuthorization(false);
        QVERIFY(!microphone->granted());
        QVERIFY(microphone->actionButton()->isVisible());
        QVERIFY(!devicePicker(*view)->isVisible());

        // Hiding must drop the page's watch on the microphone and showing must take it again.
        // Destroying the view through reset must also end it, so no watch outlives the page.
        view->hide();
        QVERIFY(!f.microphone->isWatched());
        view->show();
        QVERIFY(f.microphone->isWatched());
        view.reset();
        QVERIFY(!f.microphone->isWatched());
    }

    void microphoneMissing()
    {
        SettingsFixture f;
        // The fake grants the request, but only after 100 ms of the fixture's clock. This lets the
        // row be checked both while the request is pending and after the answer.
        f.microphone->requestAnswer = true;
        f.microphone->requestDelay = 100ms;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        PermissionRow *microphone = row(*view, QStringLiteral("Microphone"));
        QVERIFY(!microphone->granted());
        QCOMPARE(microphone->statusLabel()->text(), QStringLiteral("Required to capture your voice"));
        QCOMPARE(microphone->actionButton()->text(), QStringLiteral("Enable"));
        QCOMPARE(microphone->tile()->look().color, settingsAccentColor());
        QVERIFY(!devicePicker(*view)->isVisible());

        // One click makes exactly one request, and the row stays ungranted until the clock reaches
        // the delay.
        QTest::mouseClick(microphone->actionButton(), Qt::LeftButton);
        QCOMPARE(f.microphone->requests, 1);
        QVERIFY(!microphone->granted());
        // Advancing by exactly the 100 ms delay is enough for the answer to reach both the manager
        // and the row.
        f.clock.advance(100ms);
        QVERIFY(f.permissions->hasMicrophonePermission());
        QVERIFY(microphone->granted());
        QVERIFY(!microphone->actionButton()->isVisible());
        QVERIFY(devicePicker(*view)->isVisible());
    }

    // Here no answer is configured on the fake, and the row must stay ungranted. Each click asks
    // again, so two clicks give two requests, and the button keeps being offered.
    void refusedMicrophoneLeavesTheRow()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        PermissionRow *microphone = row(*view, QStringLiteral("Microphone"));
        QTest::mouseClick(microphone->actionButton(), Qt::LeftButton);
        QTest::mouseClick(microphone->actionButton(), Qt::LeftButton);
        QCOMPARE(f.microphone->requests, 2);
        QVERIFY(!microphone->granted());
        QVERIFY(microphone->actionButton()->isVisible());
    }

    // Clicking Open Settings must ask the desktop stub for its "accessibility" page and start a
    // poll timer. Once trust turns true, advancing the clock 2 s must let the poll see it, turn
    // the row granted and hide the how-to box.
    void openSettingsStartsThePollThatTurnsTheRowGreen()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        PermissionRow *accessibility = row(*view, QStringLiteral("Accessibility"));
        QCOMPARE(accessibility->statusLabel()->text(), QStringLiteral("Needed to type text into other apps"));
        QCOMPARE(accessibility->actionButton()->text(), QStringLiteral("Open Settings"));
        QVERIFY(howToBox(*view)->isVisible());

        QTest::mouseClick(accessibility->actionButton(), Qt::LeftButton);
        QCOMPARE(f.desktop->calls, QStringList {QStringLiteral("accessibility")});
        QVERIFY(f.permissions->accessibilityPollTimer());
        f.trust->trusted = true;
        f.clock.advance(2s);
        QVERIFY(accessibility->granted());
        QCOMPARE(accessibility->statusLabel()->text(), QStringLiteral("Access granted \u2014 text injection active"));
        QVERIFY(!accessibility->actionButton()->isVisible());
        QVERIFY(!howToBox(*view)->isVisible());
    }

    // Reads the how-to box's labels with their markup kept. The file-manager button must ask the
    // files stub to reveal exactly once.
    void howToBoxTextsAndFileManager()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        QStringList texts;
        for (QLabel *label : howToBox(*view)->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("How to enable Accessibility")));
        QVERIFY(texts.contains(QStringLiteral("1. Click <b>Open Settings</b> above")));
        // Input control comes with an X11 session; no settings list holds an entry to switch on.
        QVERIFY(texts.contains(QStringLiteral("2. At the login screen, pick an <b>X11 (Xorg)</b> session")));
        QVERIFY(texts.contains(QStringLiteral("3. Log in and start <b>Quillvane</b> again")));
        auto *reveal = howToBox(*view)->findChild<QAbstractButton *>(QStringLiteral("showInFileManagerButton"));
        QCOMPARE(reveal->text(), QStringLiteral("Show in File Manager"));
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(f.files->revealed.size(), 1);
    }

    // Each row pairs plain input with the expected HTML. Text between a pair of double asterisks
    // becomes a <b> run, and markup in the input is escaped first, so "<i>**&**</i>" gives escaped
    // tags around <b>&amp;</b>. An unpaired "**" stays literal.
    void boldRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("one run") << "a **b** c"
                                 << "a <b>b</b> c";
        QTest::newRow("numbered line stays") << "2. x"
                                             << "2. x";
        QTest::newRow("markup is escaped") << "<i>**&**</i>"
                                           << "&lt;i&gt;<b>&amp;</b>&lt;/i&gt;";
        QTest::newRow("unpaired") << "a ** b"
                                  << "a ** b";
    }

    void boldRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(SettingsText::boldRuns(text), html);
    }

    // devices takes the first N of two fixed inputs. stored is the saved id, or an invalid
    // QVariant for none, and current is the expected index. With no devices a single "System
    // Default" row with empty data is current. A stored id that matches no row, the empty one
    // included, leaves the index at -1.
    void inputDevicePicker_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("current");
        QTest::newRow("none listed, none stored") << 0 << QVariant() << QStringList {"System Default="} << 0;
        QTest::newRow("two listed, second stored")
            << 2 << QVariant(QStringLiteral("usb")) << QStringList {"Built-in=builtin", "USB=usb"} << 1;
        QTest::newRow("stored device gone")
            << 2 << QVariant(QStringLiteral("gone")) << QStringList {"Built-in=builtin", "USB=usb"} << -1;
        QTest::newRow("empty id stored") << 1 << QVariant(QString()) << QStringList {"Built-in=builtin"} << -1;
    }

    void inputDevicePicker()
    {
        QFETCH(int, devices);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, rows);
        QFETCH(int, current);
        SettingsFixture f;
        f.microphone->authorized = true;
        // mid(0, devices) keeps the first devices entries: 0 gives an empty list, 1 only Built-in,
        // 2 both.
        f.inputs.devices = QList<AudioInput> {{QStringLiteral("builtin"), QStringLiteral("Built-in")},
            {QStringLiteral("usb"),
                QStringLiteral(
                    "USB")}}.mid(0, devices);
        // Only a valid QVariant writes the key. The "none stored" row therefore leaves it absent,
        // while "empty id stored" writes an empty string.
        if (stored.isValid())
            SettingsStore::setString(QStringLiteral("selectedAudioInputID"), stored.toString());
        auto view = f.view(SettingsTab::permissions);
        view->show();
        QComboBox *picker = devicePicker(*view);
        QCOMPARE(pickerRows(picker), rows);
        QCOMPARE(picker->currentIndex(), current);
        // Neither showing nor reading replaces a stored id.
        if (stored.isValid())
            QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), stored.toString());
    }

    // A name too long for a picker at most 180 wide must be shown cut with a trailing U+2026.
    // currentText keeps the full name, and shownText without its last character must be a prefix
    // of the name. A short name such as "USB" is shown whole.
    void aLongDeviceNameIsElided()
    {
        SettingsFixture f;
        f.microphone->authorized = true;
        const QString name = QStringLiteral("Family 17h/19h HD Audio Controller Analog Stereo Headset Microphone");
        f.inputs.devices = {{QStringLiteral("long"), name}, {QStringLiteral("usb"), QStringLiteral("USB")}};
        auto view = f.view(SettingsTab::permissions);
        view->show();
        // Widths and elided text are only final once the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto *picker = qobject_cast<SettingsPicker *>(devicePicker(*view));
        QVERIFY(picker);
        QCOMPARE(picker->currentText(), name);
        QVERIFY(picker->width() <= 180);
        QVERIFY(picker->shownText().endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(picker->shownText().chopped(1)));
        picker->setCurrentIndex(1);
        QCOMPARE(picker->shownText(), QStringLiteral("USB"));
    }

    // Reading the selected id must not create the key. Only an activated signal, as a user's
    // choice sends, stores one. With no devices the sole row carries the empty id, so choosing it
    // stores an empty string.
    void choosingADeviceStoresItsIdOnly()
    {
        SettingsFixture f;
        f.microphone->authorized = true;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        QComboBox *picker = devicePicker(*view);
        // No device: the only row is chosen and stores the empty id.
        QVERIFY(!SettingsStore::contains(QStringLiteral("selectedAudioInputID")));
        QCOMPARE(PermissionsTab::selectedInputDeviceID(f.appState), QString());
        QVERIFY(!SettingsStore::contains(QStringLiteral("selectedAudioInputID")));
        Q_EMIT picker->activated(0);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), QString());

        // The key is removed so the second part starts with nothing stored. refreshAudioInputs
        // must then repopulate the already shown picker, with its first row current.
        SettingsStore::remove(QStringLiteral("selectedAudioInputID"));
        f.inputs.devices = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
        f.appState.refreshAudioInputs();
        QCOMPARE(pickerRows(picker), (QStringList {"A=a", "B=b"}));
        QCOMPARE(picker->currentIndex(), 0);
        picker->setCurrentIndex(1);
        // Index and signal are set as a real choice would set them, and only the id "b" is stored,
        // not the name "B". The inputs list itself keeps both entries.
        Q_EMIT picker->activated(1);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), QStringLiteral("b"));
        QCOMPARE(f.appState.availableAudioInputs().size(), 2);
    }

    // With a null manager the page builds neither permission rows nor the insertion-method picker,
    // yet showing it must still refresh the audio inputs.
    void withoutAPermissionManagerThePageIsEmpty()
    {
        SettingsFixture f;
        f.appState.setPermissionsManager(nullptr);
        f.inputs.devices = {{QStringLiteral("a"), QStringLiteral("A")}};
        auto view = f.view(SettingsTab::permissions);
        view->show();
        QVERIFY(permissionsTab(*view)->findChildren<PermissionRow *>().isEmpty());
        QVERIFY(!permissionsTab(*view)->findChild<TextInjectionPicker *>());
        // The inputs are refreshed all the same.
        QCOMPARE(f.appState.availableAudioInputs().size(), 1);
    }

    // --- Insertion-method picker ---

    void pickerRowsAndTheirTexts()
    {
        // Pins the picker's table: three methods in the order Auto, accessibility, Clipboard, with
        // their titles, description and colours. Any change to order or look fails here.
        const auto &methods = TextInjectionPicker::methods();
        QCOMPARE(methods.size(), 3);
        QCOMPARE(methods.at(0).method, TextInjectionMethod::automatic);
        QCOMPARE(methods.at(0).title, QStringLiteral("Auto"));
        QCOMPARE(methods.at(0).desc, QStringLiteral("Accessibility if granted, falls back to clipboard"));
        QCOMPARE(methods.at(0).color, QColor(251, 140, 10));
        QCOMPARE(methods.at(1).method, TextInjectionMethod::accessibility);
        QCOMPARE(methods.at(1).color, QColor(0, 131, 254));
        QCOMPARE(methods.at(2).method, TextInjectionMethod::clipboard);
        QCOMPARE(methods.at(2).title, QStringLiteral("Clipboard"));
        QCOMPARE(methods.at(2).color, QColor(10, 219, 251));
    }

    // Checks that the picker and AppState follow each other both ways. A click sets the state and
    // redraws. A click on the already chosen row emits nothing. A method set in code moves the
    // selection, and the choice is never written to SettingsStore.
    void pickerFollowsAndSetsTheState()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::permissions);
        view->show();
        auto *picker = view->currentTabView()->findChild<TextInjectionPicker *>();
        // The rows drawn as chosen; a row whose check mark disagrees counts twice.
        const auto selectedRows = [picker] {
            QList<TextInjectionMethod> selected;
            for (const auto &method : TextInjectionPicker::methods()) {
                QAbstractButton *row = picker->row(method.method);
                const bool chosen = row->property("selected").toBool();
                if (chosen)
                    selected << method.method;
                if (chosen != row->findChild<QLabel *>(QStringLiteral("checkMark"))->isVisible())
                    selected << method.method;
            }
            return selected;
        };
        QCOMPARE(selectedRows(), QList<TextInjectionMethod> {TextInjectionMethod::automatic});

        // The spy counts textInjectionMethodChanged emissions, which proves that the repeated
        // click below is a no-op.
        QSignalSpy changed(&f.appState, &AppState::textInjectionMethodChanged);
        QTest::mouseClick(picker->row(TextInjectionMethod::clipboard), Qt::LeftButton);
        QCOMPARE(f.appState.textInjectionMethod(), TextInjectionMethod::clipboard);
        QCOMPARE(selectedRows(), QList<TextInjectionMethod> {TextInjectionMethod::clipboard});
        QCOMPARE(changed.size(), 1);
        // The chosen row again: nothing changes.
        QTest::mouseClick(picker->row(TextInjectionMethod::clipboard), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(selectedRows(), QList<TextInjectionMethod> {TextInjectionMethod::clipboard});

        f.appState.setTextInjectionMethod(TextInjectionMethod::accessibility);
        QCOMPARE(selectedRows(), QList<TextInjectionMethod> {TextInjectionMethod::accessibility});
        // Nothing is stored.
        QVERIFY(!SettingsStore::contains(QStringLiteral("textInjectionMethod")));
    }
};

QUILLVANE_TEST_MAIN(TestSettingsPermissions)
#include "test_settings_permissions.moc"
