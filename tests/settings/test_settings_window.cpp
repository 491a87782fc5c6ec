/*
 * Drives the settings window through QtTest to check its behavior. Each private slot builds a
 * SettingsFixture, opens a SettingsView on a tab, and drives it with simulated clicks, keys and
 * wheel events. It then checks the widgets and also what reached SettingsStore, the fixture's app
 * state and its fakes. Data-driven slots pair a `_data` table with a body that QFETCHes one row
 * per run. Widgets are found by object name through the child helper. A tab's page is rebuilt when
 * its tab is left and chosen again, so a pointer that must outlive a switch is held in a QPointer.
 */
#include "TestMain.h"

#include "SettingsFixture.h"
#include "TabWalk.h"

#include "platform/desktopsettings/LinuxDesktopSettings.h"
#include "platform/updater/FakeUpdatePresenter.h"
#include "platform/updater/Updater.h"
#include "settings/SettingsLinks.h"
#include "settings/SidebarNavButton.h"
#include "settings/SidebarView.h"
#include "settings/about/AboutTab.h"
#include "settings/general/GeneralTab.h"
#include "settings/history/HistorySettingsTab.h"
#include "settings/models/ModelRowView.h"
#include "settings/permissions/PermissionsTab.h"
#include "settings/widgets/HairlineDivider.h"
#include "settings/widgets/SettingsCard.h"
#include "settings/widgets/SettingsColors.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace {

// Looks up a descendant by object name, searching recursively, since findChild searches all levels
// by default. It returns null when no widget of type T has that name. Callers dereference the
// result directly, so an object name must match the page's own naming exactly.
template<typename T> T *child(QWidget *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

void finishSidebarAnimation(SidebarView *sidebar)
{
    // Jumps a running width animation to its last frame so the sidebar reaches its final width
    // synchronously. An animation that is not running leaves the width as it already is.
    QVariantAnimation *animation = sidebar->widthAnimation();
    if (animation->state() == QAbstractAnimation::Running)
        animation->setCurrentTime(animation->duration());
}

// Clicks a row in its empty part, right of the title.
void clickRowBackground(SidebarNavButton *row)
{
    // The point is 6 px inside the right edge at half height: a 200×32 row is clicked at (194,
    // 16).
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 6, row->height() / 2));
}

GeneralTab *generalTab(SettingsView &view)
{
    // qobject_cast yields null unless the current page really is a GeneralTab, so callers can use
    // the result as a type check.
    return qobject_cast<GeneralTab *>(view.currentTabView());
}

} // namespace

// QtTest runs each private slot below as one test, and runs a `_data` slot first to supply the
// rows of the slot with the same base name.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test. Tests such as storedGainIsClampedOnReading and the language checks
    // rely on a key being absent until they set it.
    void init() { SettingsStore::clear(); }

    // --- Shell ---

    void windowIsFixedFloatingAndStartsOnGeneral()
    {
        SettingsFixture f;
        SettingsView view(f.appState);
        // Equal minimum and maximum sizes make the 700×540 window impossible to resize.
        QCOMPARE(view.size(), QSize(700, 540));
        QCOMPARE(view.minimumSize(), view.maximumSize());
        QVERIFY(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(view.selectedTab(), SettingsTab::general);
        QVERIFY(!view.sidebarCollapsed());
        QVERIFY(generalTab(view));
    }

    void everyTabShowsItsPage_data()
    {
        // Each row pairs a tab with the class name its page must have.
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("general") << SettingsTab::general << "GeneralTab";
        QTest::newRow("permissions") << SettingsTab::permissions << "PermissionsTab";
        QTest::newRow("history") << SettingsTab::history << "HistorySettingsTab";
        QTest::newRow("about") << SettingsTab::about << "AboutTab";
    }

    void everyTabShowsItsPage()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(QString, page);
        SettingsFixture f;
        auto view = f.view();
        view->show();
        clickRowBackground(view->sidebar()->row(tab));
        QCOMPARE(view->selectedTab(), tab);
        // className gives the most-derived class, so a page built as a subclass would not match
        // its row.
        QCOMPARE(QString::fromLatin1(view->currentTabView()->metaObject()->className()), page);
        // Exactly one row, the chosen tab's, may show as selected.
        for (SettingsTab other : allSettingsTabs())
            QCOMPARE(view->sidebar()->row(other)->isSelected(), other == tab);
    }

    void leavingATabDropsItsPageAndComingBackMakesItAfresh()
    {
        SettingsFixture f;
        // One stored record gives the history page something for its search field to filter.
        f.addRecord(QStringLiteral("Hello world"));
        auto view = f.view(SettingsTab::history);
        view->show();
        // A QPointer turns null when its widget is deleted, which lets the test tell a destroyed
        // page from a hidden one.
        QPointer<QWidget> first = view->currentTabView();
        QTest::keyClicks(child<QLineEdit>(first, QStringLiteral("searchField")), QStringLiteral("hello"));
        QCOMPARE(qobject_cast<HistorySettingsTab *>(first.data())->searchText(), QStringLiteral("hello"));

        clickRowBackground(view->sidebar()->row(SettingsTab::general));
        // Leaving the tab must delete its page, not just hide it.
        QVERIFY(first.isNull());
        clickRowBackground(view->sidebar()->row(SettingsTab::history));
        auto *again = qobject_cast<HistorySettingsTab *>(view->currentTabView());
        QVERIFY(again);
        // The new page starts with an empty search, both in its state and in the field itself.
        QVERIFY(again->searchText().isEmpty());
        QVERIFY(child<QLineEdit>(again, QStringLiteral("searchField"))->text().isEmpty());

        // The selected tab's row keeps its page as it is, with what it shows.
        QTest::keyClicks(child<QLineEdit>(again, QStringLiteral("searchField")), QStringLiteral("world"));
        // Waits for the fade of the page's return to end, so the later no-effect check cannot be
        // satisfied or spoiled by that earlier fade.
        QTRY_VERIFY(!again->graphicsEffect()); // the fade of coming back is over
        QPointer<QWidget> current = view->currentTabView();
        // Three ways of choosing the already selected tab follow: a row click, the animated path
        // and the direct path. None of them may rebuild the page or fade it.
        clickRowBackground(view->sidebar()->row(SettingsTab::history));
        view->animateTabSelection(SettingsTab::history);
        view->selectSettingsTab(SettingsTab::history);
        QCOMPARE(view->selectedTab(), SettingsTab::history);
        QVERIFY(view->sidebar()->row(SettingsTab::history)->isSelected());
        QVERIFY(current);
        QCOMPARE(view->currentTabView(), current.data());
        QVERIFY(!current->graphicsEffect()); // no fade either
        // The typed text surviving proves the same page instance was kept.
        QCOMPARE(child<QLineEdit>(current, QStringLiteral("searchField"))->text(), QStringLiteral("world"));
    }

    void sidebarCollapsesAndExpands()
    {
        SettingsFixture f;
        auto view = f.view();
        view->show();
        SidebarView *sidebar = view->sidebar();
        // While expanded, no row has a tooltip because the titles are visible.
        QCOMPARE(sidebar->width(), SidebarView::expandedWidth);
        QCOMPARE(sidebar->toggleButton()->toolTip(), QStringLiteral("Hide sidebar"));
        for (SettingsTab tab : allSettingsTabs())
            QVERIFY(sidebar->row(tab)->toolTip().isEmpty());

        QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
        // The collapsed state flips at once, while the width only gets there through the
        // animation, hence the finish call before the width check.
        QVERIFY(view->sidebarCollapsed());
        finishSidebarAnimation(sidebar);
        QCOMPARE(sidebar->width(), SidebarView::collapsedWidth);
        QCOMPARE(sidebar->toggleButton()->toolTip(), QStringLiteral("Show sidebar"));
        QVERIFY(sidebar->toggleButton()->isVisible());
        QCOMPARE(sidebar->logoButton()->toolTip(), QStringLiteral("Quillvane"));
        // The expand button sits above the logo.
        QVERIFY(sidebar->toggleButton()->mapTo(sidebar, QPoint()).y()
            < sidebar->logoButton()->mapTo(sidebar, QPoint()).y());
        for (SettingsTab tab : allSettingsTabs()) {
            // Collapsed rows hide their titles, so each row's tooltip carries its tab title
            // instead.
            QCOMPARE(sidebar->row(tab)->toolTip(), tabTitle(tab));
            QVERIFY(sidebar->row(tab)->collapsed());
        }
        // A collapsed row still selects its tab.
        clickRowBackground(sidebar->row(SettingsTab::about));
        QCOMPARE(view->selectedTab(), SettingsTab::about);

        QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
        // Expanding again must restore the width, drop the row tooltips and put the logo back
        // before the toggle button.
        QVERIFY(!view->sidebarCollapsed());
        finishSidebarAnimation(sidebar);
        QCOMPARE(sidebar->width(), SidebarView::expandedWidth);
        QVERIFY(sidebar->row(SettingsTab::about)->toolTip().isEmpty());
        // The logo is left of the collapse button.
        QVERIFY(sidebar->logoButton()->mapTo(sidebar, QPoint()).x()
            < sidebar->toggleButton()->mapTo(sidebar, QPoint()).x());
    }

    // Every button a screen reader can reach says what it is: the symbol-only ones (collapse and
    // expand the sidebar, a model's ⓘ and delete buttons) by an accessible name of their own.
    void everyButtonHasAnAccessibleName_data()
    {
        // Both sidebar states are checked, because the toggle button and the rows change their
        // content when collapsing.
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("expanded") << false;
        QTest::newRow("collapsed") << true;
    }

    void everyButtonHasAnAccessibleName()
    {
        QFETCH(bool, collapsed);
        SettingsFixture f;
        // The second argument opens the view already collapsed or expanded.
        auto view = f.view(SettingsTab::general, collapsed);
        view->show();
        QStringList unnamed;
        for (SettingsTab tab : allSettingsTabs()) {
            // Every tab is visited in turn, since each page brings its own buttons.
            view->selectSettingsTab(tab);
            if (tab == SettingsTab::models) {
                // A model on disk offers its delete button.
                view->currentTabView()->findChildren<ModelRowView *>().constFirst()->setState(false, true, false, 0);
            }
            for (QAbstractButton *button : view->findChildren<QAbstractButton *>()) {
                // Buttons hidden in this view, or with NoFocus, are skipped because neither
                // keyboard focus nor the Tab key reaches them.
                if (!button->isVisibleTo(view.get()) || button->focusPolicy() == Qt::NoFocus)
                    continue;
                // A button lacking an accessibility interface counts as unnamed, the same as one
                // whose name is blank after trimming.
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
                if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << tabTitle(tab) + QLatin1Char(':') + button->objectName();
            }
        }
        // findChildren searches the whole window, so the sidebar's buttons are collected once per
        // tab. Duplicates are dropped so each fault is listed once.
        unnamed.removeDuplicates();
        // On failure the message lists every unnamed button as "tab title:object name".
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Each button of the sidebar that Tab reaches (the logo, the collapse or expand button and
    // the six rows, selected or not) looks different while it has the keyboard focus.
    void sidebarButtonsShowTheFocus_data()
    {
        // Both states are checked, because collapsing changes the sidebar's layout and what each
        // button draws.
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("expanded") << false;
        QTest::newRow("collapsed") << true;
    }

    void sidebarButtonsShowTheFocus()
    {
        QFETCH(bool, collapsed);
        SettingsFixture f;
        auto view = f.view(SettingsTab::general, collapsed);
        view->show();
        // Grabbing images and moving keyboard focus need a window that is exposed and active, so
        // both are awaited first.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        QTRY_VERIFY(view->isActiveWindow());
        SidebarView *sidebar = view->sidebar();
        // The list holds the logo, the toggle button and one row per tab, in the order they are
        // checked.
        QList<QWidget *> buttons {sidebar->logoButton(), sidebar->toggleButton()};
        for (SettingsTab tab : allSettingsTabs())
            buttons << sidebar->row(tab);
        QStringList unmarked;
        // std::as_const keeps the range-for from detaching the shared QList.
        for (QWidget *button : std::as_const(buttons)) {
            QVERIFY(button->isVisible());
            // A button without TabFocus could never be reached by the walk below, so this is
            // checked up front.
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            // Moving focus to the window first gives a reference image of the button without
            // focus.
            view->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(!button->hasFocus());
            TabWalk::settle();
            const QImage unfocused = TabWalk::around(view.get(), button);
            // Tab round the window to the button, as a keyboard user gets there.
            for (int step = 0; step < 40 && !button->hasFocus(); ++step)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Tab);
            QVERIFY(button->hasFocus());
            TabWalk::settle();
            // An image around the focused button that is identical to the unfocused one means
            // focus left no visible mark.
            if (TabWalk::around(view.get(), button) == unfocused)
                unmarked << button->objectName();
        }
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral(", "))));
    }

    void tabTable()
    {
        // The tab table has six entries, and the title list fixes their order as well as their
        // text.
        QCOMPARE(allSettingsTabs().size(), 6);
        QStringList titles;
        for (SettingsTab tab : allSettingsTabs())
            titles << tabTitle(tab);
        // The extra parentheses keep the braced list from being split into separate macro
        // arguments.
        QCOMPARE(titles, (QStringList {"General", "Shortcuts", "Permissions", "Models", "History", "About"}));
        QCOMPARE(tabColor(SettingsTab::general), QColor(0, 131, 254));
        QCOMPARE(tabColor(SettingsTab::history), QColor(255, 45, 85));
        QCOMPARE(settingsAccentColor(), QColor::fromRgbF(0.36f, 0.36f, 0.44f));
    }

    void logoOpensTheWebSiteInBothSidebarStates()
    {
        SettingsFixture f;
        // UrlRecorder collects the URLs the view asks to open, which the checks below read through
        // `opened`.
        UrlRecorder urls;
        auto view = f.view();
        view->show();
        QTest::mouseClick(view->sidebar()->logoButton(), Qt::LeftButton);
        // The logo is clicked once expanded and once collapsed, and both clicks must open the
        // default site.
        view->toggleSidebar();
        QTest::mouseClick(view->sidebar()->logoButton(), Qt::LeftButton);
        QCOMPARE(urls.opened,
            (QList<QUrl> {
                QUrl(QStringLiteral("https://quillvane.org")), QUrl(QStringLiteral("https://quillvane.org"))}));

        // A value stored under the website key replaces the default address for later clicks.
        SettingsStore::setString(
            QString::fromLatin1(SettingsLinks::websiteKey), QStringLiteral("https://example.org/q"));
        QTest::mouseClick(view->sidebar()->logoButton(), Qt::LeftButton);
        QCOMPARE(urls.opened.last(), QUrl(QStringLiteral("https://example.org/q")));

        // An address that is no URL opens nothing.
        SettingsStore::setString(QString::fromLatin1(SettingsLinks::websiteKey), QStringLiteral("not a url"));
        QTest::mouseClick(view->sidebar()->logoButton(), Qt::LeftButton);
        // The count stays at three from the earlier clicks, so the invalid address added nothing.
        QCOMPARE(urls.opened.size(), 3);
    }

    void cardContentSpansTheCardOrKeepsItsNaturalWidth()
    {
        // The card is built on its own, without a settings view, to check how it lays out its
        // content.
        SettingsCard card(QStringLiteral("globe"), SettingsColors::settingsAccentColor(), QStringLiteral("Card"));
        auto *divider = new HairlineDivider(&card);
        auto *toggle = new QCheckBox(QStringLiteral("Launch at Login"), &card);
        card.addContent(toggle);
        card.addContent(divider);
        // The card is 400 px wide and as tall as its size hint.
        card.resize(400, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // A divider has no natural width: it takes the card's whole inner width.
        QCOMPARE(divider->geometry(), QRect(14, divider->y(), 400 - 2 * 14, 1));
        // A control keeps its natural width at the leading edge.
        QCOMPARE(toggle->x(), 14);
        // A control is placed at the left margin and keeps its size-hint width instead of being
        // stretched.
        QCOMPARE(toggle->width(), toggle->sizeHint().width());
    }

    void shortcutRowsAreSeparatedByVisibleDividers()
    {
        SettingsFixture f;
        auto view = f.view(SettingsTab::shortcuts);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The shortcuts page has three dividers, each a direct child of a SettingsCard.
        const QList<HairlineDivider *> dividers = view->currentTabView()->findChildren<HairlineDivider *>();
        QCOMPARE(dividers.size(), 3);
        for (HairlineDivider *divider : dividers) {
            auto *card = qobject_cast<SettingsCard *>(divider->parentWidget());
            QVERIFY(card);
            // Each divider spans its own card minus the 14 px margins on both sides.
            QCOMPARE(divider->width(), card->width() - 2 * 14);
        }
    }

    // --- General ---

    void languagePickerListsEveryLanguageAndSetsTheState()
    {
        SettingsFixture f;
        auto view = f.view();
        // The picker has 14 entries. Each entry's text is a flag followed by two spaces and the
        // native name, and its item data is the key that gets stored.
        auto *picker = child<QComboBox>(view->currentTabView(), QStringLiteral("languagePicker"));
        QCOMPARE(picker->count(), 14);
        QCOMPARE(picker->itemText(0), flag(Language::english) + QStringLiteral("  English"));
        QCOMPARE(picker->itemText(1), flag(Language::french) + QStringLiteral("  Fran\u00E7ais"));
        QCOMPARE(picker->itemData(13).toString(), QStringLiteral("hindi"));
        // A fresh store selects English at index 0.
        QCOMPARE(picker->currentIndex(), 0);

        // setCurrentIndex alone never emits activated, the signal QComboBox sends only for a user
        // choice, so the test emits it by hand to act as a pick. Only that signal writes the
        // state.
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        QCOMPARE(f.appState.selectedLanguage(), Language::french);
        // The pick reaches both the app state and the store, under the key "selectedLanguage" with
        // the item data "french".
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedLanguage")), QStringLiteral("french"));

        // A change made elsewhere shows in the picker.
        f.appState.setSelectedLanguage(Language::german);
        // The picker follows the app state as well, not only the other way round.
        QCOMPARE(picker->currentData().toString(), QStringLiteral("german"));
    }

    void wheelOverAPickerChangesNothing_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("key");
        // Each row names the tab, the picker's object name and the store key the picker writes to.
        QTest::newRow("language") << SettingsTab::general << QStringLiteral("languagePicker")
                                  << QStringLiteral("selectedLanguage");
        QTest::newRow("input device") << SettingsTab::permissions << QStringLiteral("inputDevicePicker")
                                      << QStringLiteral("selectedAudioInputID");
    }

    // Only a deliberate pick changes a choice: a wheel turned while the pointer passes over a
    // picker on its way down the page neither moves the picker nor stores anything.
    void wheelOverAPickerChangesNothing()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(QString, picker);
        QFETCH(QString, key);
        SettingsFixture f;
        // The permissions row is given an authorized microphone and three devices, so its picker
        // has entries on both sides of the current one.
        f.microphone->authorized = true;
        f.inputs.devices = {{QStringLiteral("builtin"), QStringLiteral("Built-in")},
            {QStringLiteral("usb"), QStringLiteral("USB")}, {QStringLiteral("bt"), QStringLiteral("Headset")}};
        auto view = f.view(tab);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto *combo = child<QComboBox>(view->currentTabView(), picker);
        QVERIFY(combo);
        const int before = combo->currentIndex();
        // The stored value is captured as an optional, so an absent key must stay absent.
        const std::optional<QString> stored = SettingsStore::stringValue(key);
        QSignalSpy activated(combo, &QComboBox::activated);
        // Two steps down and one step up. In Qt's angle-delta units, 120 is one standard wheel
        // notch.
        for (const int delta : {-120, -120, 120}) {
            const QPoint centre = combo->rect().center();
            QWheelEvent wheel(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent delivers each wheel event to the combo box synchronously.
            QApplication::sendEvent(combo, &wheel);
        }
        QCOMPARE(combo->currentIndex(), before);
        QCOMPARE(activated.size(), 0);
        QCOMPARE(SettingsStore::stringValue(key), stored);
        // Neither row may change the language from English, the default of a fresh store.
        QCOMPARE(f.appState.selectedLanguage(), Language::english);
    }

    void englishOnlyWarning_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("storedSize");
        QTest::addColumn<bool>("shown");
        // According to the table, the warning shows only for a language other than English
        // combined with the stored size "distil-large-v3". Any other stored size, or no stored
        // size at all, keeps it hidden.
        QTest::newRow("french on distil") << Language::french << "distil-large-v3" << true;
        QTest::newRow("english on distil") << Language::english << "distil-large-v3" << false;
        QTest::newRow("french on small") << Language::french << "small" << false;
        QTest::newRow("french on turbo") << Language::french << "large-v3-turbo" << false;
        QTest::newRow("french, no stored size") << Language::french << "" << false;
    }

    void englishOnlyWarning()
    {
        QFETCH(Language, language);
        QFETCH(QString, storedSize);
        QFETCH(bool, shown);
        SettingsFixture f;
        // An empty size in the table means the key is never written at all.
        if (!storedSize.isEmpty())
            SettingsStore::setString(QStringLiteral("selectedModelSize"), storedSize);
        f.appState.setSelectedLanguage(language);
        auto view = f.view();
        view->show();
        // The static check and the widget's visibility must agree for every row.
        QCOMPARE(GeneralTab::showsEnglishOnlyWarning(f.appState), shown);
        QCOMPARE(child<QWidget>(view->currentTabView(), QStringLiteral("englishOnlyWarning"))->isVisible(), shown);
    }

    void warningFollowsTheLanguage()
    {
        SettingsFixture f;
        SettingsStore::setString(QStringLiteral("selectedModelSize"), QStringLiteral("distil-large-v3"));
        auto view = f.view();
        view->show();
        auto *warning = child<QWidget>(view->currentTabView(), QStringLiteral("englishOnlyWarning"));
        QVERIFY(!warning->isVisible());
        f.appState.setSelectedLanguage(Language::japanese);
        // The warning reacts to app-state changes made after the page was built, without reopening
        // the tab.
        QVERIFY(warning->isVisible());
        f.appState.setSelectedLanguage(Language::english);
        QVERIFY(!warning->isVisible());
    }

    void launchAtLoginFollowsTheLoginItem()
    {
        SettingsFixture f;
        // The fake login item starts as enabled, so the toggle must start checked.
        f.loginItem->enabled = true;
        auto view = f.view();
        view->show();
        auto *toggle = child<QCheckBox>(view->currentTabView(), QStringLiteral("launchAtLoginToggle"));
        auto *error = child<QLabel>(view->currentTabView(), QStringLiteral("launchAtLoginError"));
        QCOMPARE(toggle->text(), QStringLiteral("Launch at Login"));
        QVERIFY(toggle->isChecked());
        toggle->click();
        QVERIFY(!f.loginItem->enabled);
        // `requests` records every registration request the toggle made, here a single "off".
        QCOMPARE(f.loginItem->requests, (QList<bool> {false}));
        QVERIFY(!error->isVisible());

        // A refused registration is shown and the toggle keeps the real state.
        f.loginItem->failure = QStringLiteral("Cannot write the autostart entry");
        toggle->click();
        // After a refusal the toggle shows the login item's real state, still off, rather than
        // what was clicked.
        QVERIFY(!toggle->isChecked());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Cannot write the autostart entry"));
    }

    void hideTaskbarIconSetsTheState()
    {
        SettingsFixture f;
        auto view = f.view();
        view->show();
        auto *toggle = child<QCheckBox>(view->currentTabView(), QStringLiteral("hideDockIconToggle"));
        QVERIFY(!toggle->isChecked());
        toggle->click();
        QVERIFY(f.appState.hideDockIcon());
        // Hiding the taskbar icon switches the fake taskbar's activation policy to accessory, and
        // showing it again switches back to regular.
        QCOMPARE(f.taskbar.activationPolicy(), ActivationPolicy::accessory);
        QVERIFY(SettingsStore::boolValue(QStringLiteral("hideDockIcon")));
        toggle->click();
        QVERIFY(!f.appState.hideDockIcon());
        QCOMPARE(f.taskbar.activationPolicy(), ActivationPolicy::regular);
        // Turning the option off stores false instead of removing the key.
        QVERIFY(SettingsStore::contains(QStringLiteral("hideDockIcon")));
        QVERIFY(!SettingsStore::boolValue(QStringLiteral("hideDockIcon")));

        f.appState.setHideDockIcon(true);
        // A change made in the app state moves the toggle too.
        QVERIFY(toggle->isChecked());
    }

    void boostLabel_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<QString>("label");
        const QStringList steps {
            "Off", "8%", "16%", "25%", "33%", "41%", "50%", "58%", "66%", "75%", "83%", "91%", "100%"};
        // Rows cover gains from 1.0 to 4.0 in steps of 0.25, each with its own label. The labels
        // are whole percents of the 12 steps, rounded down: step 5 is 41.67%, so the label is
        // "41%".
        for (int i = 0; i < steps.size(); ++i)
            QTest::addRow("%.2f", 1.0 + i * 0.25) << 1.0 + i * 0.25 << steps.at(i);
        // Out-of-range gains clamp: 0 and 0.5 show "Off", while 6.0 and infinity show "100%". NaN
        // also shows "Off".
        QTest::newRow("absent") << 0.0 << "Off";
        QTest::newRow("below") << 0.5 << "Off";
        QTest::newRow("above") << 6.0 << "100%";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "100%";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "Off";
    }

    void boostLabel()
    {
        QFETCH(double, gain);
        QFETCH(QString, label);
        QCOMPARE(GeneralTab::inputBoostLabel(gain), label);
    }

    void storedGainIsClampedOnReading_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // "fresh" leaves the key unset. The slider position is (gain − 1) / 0.25 after clamping to
        // 1–4: 2.5 gives 6, and 6.0 clamps to 4.0, which gives 12.
        QTest::newRow("fresh") << QVariant() << 0 << "Off";
        QTest::newRow("6.0") << QVariant(6.0) << 12 << "100%";
        QTest::newRow("0.5") << QVariant(0.5) << 0 << "Off";
        QTest::newRow("2.5") << QVariant(2.5) << 6 << "50%";
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0 << "Off";
    }

    void storedGainIsClampedOnReading()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, position);
        QFETCH(QString, label);
        SettingsFixture f;
        if (stored.isValid())
            SettingsStore::setDouble(QStringLiteral("micInputGain"), stored.toDouble());
        auto view = f.view();
        QCOMPARE(child<QSlider>(view->currentTabView(), QStringLiteral("inputBoostSlider"))->value(), position);
        QCOMPARE(child<QLabel>(view->currentTabView(), QStringLiteral("inputBoostLabel"))->text(), label);
        // Whatever is stored, the value read back lies in 1.0–4.0.
        const double read = GeneralTab::inputGainValue();
        QVERIFY(read >= 1.0 && read <= 4.0);
        // Reading writes nothing.
        QCOMPARE(SettingsStore::contains(QStringLiteral("micInputGain")), stored.isValid());
    }

    void boostSliderStoresEveryStepInRange()
    {
        SettingsFixture f;
        auto view = f.view();
        view->show();
        auto *slider = child<QSlider>(view->currentTabView(), QStringLiteral("inputBoostSlider"));
        auto *label = child<QLabel>(view->currentTabView(), QStringLiteral("inputBoostLabel"));
        // The slider needs focus for the key presses to move it.
        slider->setFocus();
        // One step right moves from position 0 to 1, which stores 1.0 + 0.25 = 1.25.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 1.25);
        QCOMPARE(label->text(), QStringLiteral("8%"));
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 4.0);
        QCOMPARE(label->text(), QStringLiteral("100%"));
        // A Right press at the end stays at position 12, so the stored value remains 4.0.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 4.0);
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 1.0);
        QCOMPARE(label->text(), QStringLiteral("Off"));

        // The setter clamps as well: 9 gives 4.0, −2 gives 1.0, and NaN gives 1.0.
        GeneralTab::setInputGainValue(9.0);
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 4.0);
        GeneralTab::setInputGainValue(-2.0);
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 1.0);
        GeneralTab::setInputGainValue(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(SettingsStore::doubleValue(QStringLiteral("micInputGain")), 1.0);
    }

    void deviceName_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // "devices" is how many entries of the two-device list exist, taken from the front. An
        // unknown id shows the first device's name, and an empty list shows "System Default".
        QTest::newRow("second stored") << 2 << "usb"
                                       << "USB Microphone";
        QTest::newRow("unknown id") << 2 << "gone"
                                    << "Built-in Microphone";
        QTest::newRow("no devices") << 0 << "usb"
                                    << "System Default";
    }

    void deviceName()
    {
        QFETCH(int, devices);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        SettingsFixture f;
        const QList<AudioInput> all {{QStringLiteral("builtin"), QStringLiteral("Built-in Microphone")},
            {QStringLiteral("usb"), QStringLiteral("USB Microphone")}};
        // mid(0, n) keeps the first n devices, and with 0 leaves the list empty.
        f.inputs.devices = all.mid(0, devices);
        SettingsStore::setString(QStringLiteral("selectedAudioInputID"), stored);
        auto view = f.view();
        view->show();
        QCOMPARE(child<QLabel>(view->currentTabView(), QStringLiteral("inputDeviceName"))->text(), shown);
        // The stored id stays as it was.
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), stored);
    }

    void showingTheTabRefreshesTheInputs()
    {
        SettingsFixture f;
        f.inputs.devices
            = {{QStringLiteral("a"), QStringLiteral("Mic A")}, {QStringLiteral("b"), QStringLiteral("Mic B")}};
        auto view = f.view();
        // Building the view alone loads no inputs. Showing it refreshes them.
        QVERIFY(f.appState.availableAudioInputs().isEmpty());
        view->show();
        QCOMPARE(f.appState.availableAudioInputs().size(), 2);
        // With nothing stored, the refresh selects the first device's id.
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("selectedAudioInputID")), QStringLiteral("a"));
        QCOMPARE(
            child<QLabel>(view->currentTabView(), QStringLiteral("inputDeviceName"))->text(), QStringLiteral("Mic A"));
    }

    void changeOpensTheSoundSettingsOnly()
    {
        SettingsFixture f;
        auto view = f.view();
        view->show();
        child<QPushButton>(view->currentTabView(), QStringLiteral("changeInputButton"))->click();
        // The change button makes exactly one request to the desktop fake, "soundInput", and
        // leaves the gain key unwritten.
        QCOMPARE(f.desktop->calls, QStringList {QStringLiteral("soundInput")});
        QVERIFY(!SettingsStore::contains(QStringLiteral("micInputGain")));
    }

    // Where the desktop has no settings tool to start, the button says so and what to do instead.
    void aButtonThatCanOpenNothingSaysSo_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("advice");
        // Each row names the tab, then the button's object name or its visible text, then a phrase
        // the advice must contain.
        QTest::newRow("sound input") << SettingsTab::general << QStringLiteral("changeInputButton")
                                     << QStringLiteral("pavucontrol");
        QTest::newRow("accessibility") << SettingsTab::permissions << QStringLiteral("Open Settings")
                                       << QStringLiteral("X11 (Xorg)");
    }

    void aButtonThatCanOpenNothingSaysSo()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(QString, button);
        QFETCH(QString, advice);
        SettingsFixture f;
        // All three desktop openers are made to fail, so whichever opener a button uses finds
        // nothing to start.
        f.desktop->soundInputOpens = false;
        f.desktop->accessibilityOpens = false;
        f.desktop->settingsOpens = false;
        auto view = f.view(tab);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QAbstractButton *clicked = child<QAbstractButton>(view->currentTabView(), button);
        // A button without a matching object name is found by its visible text. The last match
        // wins.
        if (!clicked) {
            for (QAbstractButton *candidate : view->currentTabView()->findChildren<QAbstractButton *>()) {
                if (candidate->text() == button)
                    clicked = candidate;
            }
        }
        QVERIFY(clicked);
        QTest::mouseClick(clicked, Qt::LeftButton);
        // The button must still have tried to start a tool before reporting that nothing opened.
        QVERIFY(!f.desktop->calls.isEmpty());

        QMessageBox *message = nullptr;
        // The message may appear only after later event processing, so both its lookup and its
        // visibility are retried.
        QTRY_VERIFY((message = view->findChild<QMessageBox *>(QStringLiteral("nothingOpenedMessage"))));
        QTRY_VERIFY(message->isVisible());
        // The message is not modal, so it does not block the settings window.
        QVERIFY(!message->isModal());
        QVERIFY2(message->text().contains(QStringLiteral("No ")), qPrintable(message->text()));
        QVERIFY2(message->informativeText().contains(advice), qPrintable(message->informativeText()));
        // It stands above the window it was asked from, at the same level.
        QCOMPARE(message->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
            view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The message is closed so it cannot count as visible in the second half.
        message->close();

        // Where a tool starts, no message.
        f.desktop->soundInputOpens = true;
        f.desktop->accessibilityOpens = true;
        QTest::mouseClick(clicked, Qt::LeftButton);
        // Lets any message queued by the click appear before checking that none is visible.
        QCoreApplication::processEvents();
        for (QMessageBox *box : view->findChildren<QMessageBox *>(QStringLiteral("nothingOpenedMessage")))
            QVERIFY(!box->isVisible());
    }

    void soundSettingsCommandsFollowTheDesktop_data()
    {
        QTest::addColumn<QStringList>("desktops");
        QTest::addColumn<QStringList>("first");
        // The first command depends on the desktop names given. Per the table, an unrecognized
        // desktop gets the same first command as the GNOME row.
        QTest::newRow("gnome") << QStringList {"GNOME"} << QStringList {"gnome-control-center", "sound"};
        QTest::newRow("kde") << QStringList {"KDE"} << QStringList {"systemsettings", "kcm_pulseaudio"};
        QTest::newRow("xfce") << QStringList {"XFCE"} << QStringList {"pavucontrol", "--tab=4"};
        QTest::newRow("unknown") << QStringList {"JWM"} << QStringList {"gnome-control-center", "sound"};
    }

    void soundSettingsCommandsFollowTheDesktop()
    {
        QFETCH(QStringList, desktops);
        QFETCH(QStringList, first);
        const QList<QStringList> commands = LinuxDesktopSettings::soundInputCommands(desktops);
        // value(0) gives an empty list when there are no commands at all, so that case fails the
        // comparison instead of crashing.
        QCOMPARE(commands.value(0), first);
        // The volume control is tried on every desktop.
        QVERIFY(commands.contains(QStringList {"pavucontrol", "--tab=4"}));
    }

    // --- About ---

    void versionText()
    {
        const QString saved = QCoreApplication::applicationVersion();
        // QCOMPARE returns from the slot on failure, and the guard restores the application
        // version on every exit path.
        const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationVersion(saved); });
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));
        QCOMPARE(AboutTab::appVersionText(), QStringLiteral("Version 2.0"));
        SettingsFixture f;
        auto view = f.view(SettingsTab::about);
        // The about page shows the same text in its version label.
        QCOMPARE(child<QLabel>(view->currentTabView(), QStringLiteral("versionPill"))->text(),
            QStringLiteral("Version 2.0"));
        QCoreApplication::setApplicationVersion(QString());
        // An empty application version falls back to a fixed default text.
        QCOMPARE(AboutTab::appVersionText(), QStringLiteral("Version 1.0.0"));
    }

    void buttonsOpenTheSiteAndTwoMails()
    {
        SettingsFixture f;
        UrlRecorder urls;
        auto view = f.view(SettingsTab::about);
        view->show();
        // These three buttons are found by object names that equal their labels.
        for (const char *name : {"Website", "Report a Bug", "Contact Us"})
            child<QAbstractButton>(view->currentTabView(), QString::fromLatin1(name))->click();
        QCOMPARE(urls.opened.size(), 3);
        QCOMPARE(urls.opened.at(0), QUrl(QStringLiteral("https://quillvane.org")));
        // Comparing FullyEncoded strings pins down the exact percent-encoding of the mail subject,
        // not just an equivalent URL.
        QCOMPARE(urls.opened.at(1).toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:hello@quillvane.org?subject=Bug%20Report%20%E2%80%94%20Quillvane"));
        QCOMPARE(urls.opened.at(2).toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:hello@quillvane.org?subject=Contact%20Us%20%E2%80%94%20Quillvane"));

        // A value stored under the contact key replaces the mail recipient, while the subject
        // stays the same.
        SettingsStore::setString(
            QString::fromLatin1(SettingsLinks::contactAddressKey), QStringLiteral("bugs@example.org"));
        QCOMPARE(SettingsLinks::bugReportMailURL().toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:bugs@example.org?subject=Bug%20Report%20%E2%80%94%20Quillvane"));
    }

    void checkForUpdatesRunsTheUpdatersCheck()
    {
        SettingsFixture f;
        // Nothing listens there: the check fails at once without leaving the machine.
        SettingsStore::setString(
            QString::fromLatin1(Updater::feedURLKey), QStringLiteral("http://127.0.0.1:9/appcast.xml"));
        auto view = f.view(SettingsTab::about);
        view->show();
        auto *button = child<QAbstractButton>(view->currentTabView(), QStringLiteral("Check for Updates"));
        // With no updater set on the app state, the click must do nothing, without a crash or a
        // dialog.
        button->click(); // without an updater: nothing, and no failure

        auto *presenter = new FakeUpdatePresenter;
        // The updater takes ownership of the fake presenter. The raw pointer stays usable because
        // the updater lives until the end of the slot.
        auto updater
            = std::make_shared<Updater>(std::unique_ptr<UpdatePresenter>(presenter), [](const QUrl &) { return true; });
        f.appState.setUpdater(updater);
        // The spy is connected before the click, so a check that finishes during the click is
        // still counted.
        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        button->click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(presenter->results.size(), 1);
        // With nothing answering at the feed address, the one check reports a failed outcome to
        // the presenter.
        QCOMPARE(presenter->results.first().outcome, UpdateCheckResult::Outcome::failed);

        // Calling the view's public method runs the same check again and adds a second result.
        view->checkForUpdates();
        QVERIFY(finished.wait(10000));
        QCOMPARE(presenter->results.size(), 2);
    }
};

QUILLVANE_TEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
