/*
 * Drives the history window by keyboard alone, checking that Tab focus is visibly marked and that
 * keys copy rows. Each test builds a Fixture holding a fake taskbar, a fake audio input list, an
 * AppState and a HistoryStore with three dictations. It opens a HistoryView on that AppState and
 * makes the view the active window through showActive. TabWalk then walks the Tab chain, or grabs
 * the picture around one widget, so a stop can be compared with and without keyboard focus. The
 * scheme test runs once per row from DesktopLook::addSchemeRows, under a ScopedScheme built from
 * that row.
 */
#include "DesktopLook.h"
#include "TabWalk.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "historywindow/HistoryList.h"
#include "historywindow/HistoryView.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/history/HistoryStore.h"

#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QLineEdit>

namespace {

// Members are built in declaration order, so cleanStart removes the history file before the store
// is made, and appState is built after the taskbar and inputs it is handed. The constructor body
// runs last: it gives the store to appState, adds three records, then copies the store's records
// into appState's transcriptions.
struct Fixture
{
    Fixture()
    {
        appState.setHistoryStore(store);
        // The texts go in oldest first; the copy test expects the last one added, "Buy milk.", on
        // the row the list starts on.
        for (const char *text : {"Remind me to call the dentist.", "The numbers look good.", "Buy milk."})
            add(QString::fromUtf8(text));
        // Set once, after all three adds, so AppState and the store start with the same three
        // records.
        appState.setTranscriptions(store->records());
    }
    void add(const QString &text)
    {
        // Every record is English, dated now in UTC, with duration 1.25 and model name Standard;
        // only the text differs.
        store->addRecord(TranscriptionRecord::make(
            text, Language::english, QDateTime::currentDateTimeUtc(), 1.25, QStringLiteral("Standard")));
    }

    // Each fixture starts with no history file.
    struct CleanStart
    {
        // QFile::remove on a missing file just returns false, which is ignored here.
        CleanStart() { QFile::remove(HistoryStore::historyFileURL()); }
    } cleanStart;
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState appState {taskbar, inputs};
    std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>();
};

// Key clicks and focus marks need the window to hold focus, so activation is polled with
// QTRY_VERIFY until it takes effect; settle then lets pending work run before any picture is
// taken.
void showActive(QWidget *window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    TabWalk::settle();
}

} // namespace

// The history window as a keyboard user meets it: every stop Tab reaches shows that it has the
// focus, and the copy of a row is in reach of the keys.
class TestHistoryFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Falls back to breeze icons and, when no theme is set at all, adds /usr/share/icons to
        // the search paths and picks breeze outright, so the window's symbols have icons to draw.
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
            QIcon::setThemeName(QStringLiteral("breeze"));
        }
    }

    void everyStopShowsTheKeyboardFocus_data() { DesktopLook::addSchemeRows(); }

    void everyStopShowsTheKeyboardFocus()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        const DesktopLook::ScopedScheme desktop(scheme);
        Fixture fixture;
        HistoryView view(fixture.appState);
        showActive(&view);

        // walk.stops names each stop Tab reached, and the list must be among them; the other three
        // lists name stops that fail, must be empty, and are printed when they are not.
        const TabWalk::Result walk = TabWalk::walk(&view);
        QVERIFY2(walk.stops.join(QLatin1Char(',')).contains(QLatin1String("HistoryList")),
            qPrintable(walk.stops.join(QStringLiteral(", "))));
        QVERIFY2(walk.scrollAreas.isEmpty(), qPrintable(walk.scrollAreas.join(QStringLiteral(", "))));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(QStringLiteral(", "))));
        QVERIFY2(walk.markedWithoutKey.isEmpty(), qPrintable(walk.markedWithoutKey.join(QStringLiteral(", "))));
    }

    // A click into the search field that Tab reached turns its focus into the pointer's: the
    // mark goes, as if the click had given the focus.
    void aClickTakesTheMarkAway()
    {
        Fixture fixture;
        HistoryView view(fixture.appState);
        showActive(&view);
        auto *field = view.findChild<QLineEdit *>(QStringLiteral("searchField"));
        // The field may hold focus from showing the window; clearing it gives the unfocused
        // picture that the mark is measured against.
        field->clearFocus();
        TabWalk::settle();
        const QImage unfocused = TabWalk::around(&view, field);
        // Tab goes to whichever widget has focus, or to the view when none does, at most ten
        // times, so a chain that never reaches the field fails at the check instead of looping.
        for (int step = 0; step < 10 && !field->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        QVERIFY(field->hasFocus());
        TabWalk::settle();
        const QImage byKey = TabWalk::around(&view, field);
        // markContrast between the Tab-focused and unfocused pictures must reach markNeeds for the
        // mark to count as visible.
        QVERIFY(TabWalk::markContrast(byKey, unfocused) >= TabWalk::markNeeds);

        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        TabWalk::settle();
        QVERIFY(field->hasFocus());
        const QImage clicked = TabWalk::around(&view, field);
        // Clearing and refocusing with MouseFocusReason gives the look of pointer focus; the
        // clicked picture must differ from it by less than markNeeds, so the click has dropped the
        // keyboard mark.
        field->clearFocus();
        field->setFocus(Qt::MouseFocusReason);
        TabWalk::settle();
        QCOMPARE(TabWalk::markContrast(clicked, TabWalk::around(&view, field)) < TabWalk::markNeeds, true);
    }

    // Tab reaches the list, and the keys copy the row they are on, as its copy button does.
    void theKeysCopyTheRowTheyAreOn()
    {
        Fixture fixture;
        HistoryView view(fixture.appState);
        showActive(&view);
        auto *list = view.findChild<HistoryList *>(QStringLiteral("historyList"));
        // Up to ten Tabs from the focused widget until the list has focus.
        for (int step = 0; step < 10 && !list->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        // Cleared first, so each compare below sees only what the keys copied.
        QGuiApplication::clipboard()->clear();

        // Return, Ctrl+C and keypad Enter each copy the current row, and Down moves one row toward
        // older records, so the texts come back in reverse of the order the fixture added them.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Buy milk."));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("The numbers look good."));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Remind me to call the dentist."));
        // Copying leaves the history as it was.
        QCOMPARE(fixture.store->records().size(), 3);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this .cpp file.
QUILLVANE_TEST_MAIN(TestHistoryFocus)
#include "test_history_focus.moc"
