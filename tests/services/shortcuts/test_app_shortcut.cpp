/*
 * Tests AppShortcut's display text and JSON form, and loading a shortcut through
 * HotkeyManager::loadShortcut from SettingsStore. The displayString rows fix the modifier symbol
 * order, the upper-cased character names, named keys and the Key(n) text for codes without a name.
 * They also check that bits outside the four modifiers are hidden. The JSON test pins the exact
 * serialised bytes and a round trip at the widest accepted values. The stored-value rows list
 * inputs that must load as given, or fall back whole to the default passed in, and they check that
 * loading leaves the stored bytes untouched.
 */
#include "TestMain.h"

#include "platform/settings/SettingsStore.h"
#include "services/shortcuts/AppShortcut.h"
#include "services/shortcuts/HotkeyManager.h"

class TestAppShortcut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayString_data()
    {
        QTest::addColumn<AppShortcut>("shortcut");
        QTest::addColumn<QString>("text");
        QTest::newRow("start default") << AppShortcut::defaultStart << QStringLiteral("⌃⌥Space");
        QTest::newRow("stop default") << AppShortcut::defaultStop << QStringLiteral("Space");
        QTest::newRow("cancel default") << AppShortcut::defaultCancel << QStringLiteral("Esc");
        QTest::newRow("reset default") << AppShortcut::defaultReset << QStringLiteral("⌃R");
        // The bits are combined in the reverse of display order, yet the output is still ⌃⌥⇧⌘; key
        // code 0 shows as A.
        QTest::newRow("fixed modifier order")
            << AppShortcut {0, AppShortcut::command | AppShortcut::shift | AppShortcut::option | AppShortcut::control}
            << QStringLiteral("⌃⌥⇧⌘A");
        QTest::newRow("character key upper-cased")
            << AppShortcut {41, AppShortcut::command | AppShortcut::shift} << QStringLiteral("⇧⌘SEMICOLON");
        QTest::newRow("Equal") << AppShortcut {24, 0} << QStringLiteral("EQUAL");
        QTest::newRow("RightBracket") << AppShortcut {30, 0} << QStringLiteral("RIGHTBRACKET");
        QTest::newRow("Grave") << AppShortcut {50, AppShortcut::option} << QStringLiteral("⌥GRAVE");
        QTest::newRow("digit 6 sits at 22") << AppShortcut {22, 0} << QStringLiteral("6");
        QTest::newRow("named key Return") << AppShortcut {36, 0} << QStringLiteral("Return");
        QTest::newRow("F-keys are not in numeric order") << AppShortcut {99, 0} << QStringLiteral("F3");
        QTest::newRow("F12") << AppShortcut {111, AppShortcut::control} << QStringLiteral("⌃F12");
        QTest::newRow("arrow") << AppShortcut {126, 0} << QStringLiteral("↑");
        // A code with no name shows as Key followed by the decimal code.
        QTest::newRow("unnamed key") << AppShortcut {76, 0} << QStringLiteral("Key(76)");
        QTest::newRow("largest code") << AppShortcut {65535, 0} << QStringLiteral("Key(65535)");
        // Caps Lock (0x10000) and the function bit (0x800000) are not shown.
        QTest::newRow("other bits hidden")
            << AppShortcut {15, 0x10000 | 0x800000 | AppShortcut::control} << QStringLiteral("⌃R");
    }

    void displayString()
    {
        QFETCH(AppShortcut, shortcut);
        QFETCH(QString, text);
        QCOMPARE(shortcut.displayString(), text);
    }

    void jsonRoundTripAndForm()
    {
        // Exact bytes: keyCode before modifiers, compact, with no spaces.
        QCOMPARE(AppShortcut::defaultStart.toJson(), QByteArray(R"({"keyCode":49,"modifiers":786432})"));
        // 65535 is the largest key code accepted, and 2^53 − 1 is the largest integer a JSON
        // double holds exactly, so all of these modifier bits must survive the round trip.
        const AppShortcut wide {65535, (quint64(1) << 53) - 1};
        QCOMPARE(AppShortcut::fromJson(wide.toJson()), std::optional<AppShortcut>(wide));
        QCOMPARE(AppShortcut::fromJson(AppShortcut::defaultReset.toJson()),
            std::optional<AppShortcut>(AppShortcut::defaultReset));
    }

    void storedValuesAndTheirFallbacks_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<AppShortcut>("loaded");
        // Each rejected row expects the whole fallback, never a partly parsed value.
        const AppShortcut fallback = AppShortcut::defaultStop;
        QTest::newRow("valid") << QByteArray(R"({"keyCode":53,"modifiers":262144})")
                               << AppShortcut {53, AppShortcut::control};
        QTest::newRow("members in any order, others ignored")
            << QByteArray(R"({"extra":true,"modifiers":0,"keyCode":15})") << AppShortcut {15, 0};
        // Unknown modifier bits are kept on loading even though displayString hides them.
        QTest::newRow("a modifier outside the four is kept")
            << QByteArray(R"({"keyCode":49,"modifiers":65536})") << AppShortcut {49, 0x10000};
        QTest::newRow("not JSON") << QByteArray("{keyCode: 49") << fallback;
        QTest::newRow("empty") << QByteArray() << fallback;
        QTest::newRow("array") << QByteArray("[49,0]") << fallback;
        QTest::newRow("modifiers missing") << QByteArray(R"({"keyCode":53})") << fallback;
        QTest::newRow("keyCode missing") << QByteArray(R"({"modifiers":0})") << fallback;
        // 70000 is above 65535, the largest code accepted.
        QTest::newRow("keyCode too large") << QByteArray(R"({"keyCode":70000,"modifiers":0})") << fallback;
        QTest::newRow("keyCode negative") << QByteArray(R"({"keyCode":-1,"modifiers":0})") << fallback;
        // The values must be JSON numbers, so a numeric string is rejected.
        QTest::newRow("keyCode as text") << QByteArray(R"({"keyCode":"49","modifiers":0})") << fallback;
        QTest::newRow("keyCode fractional") << QByteArray(R"({"keyCode":49.5,"modifiers":0})") << fallback;
        QTest::newRow("modifiers negative") << QByteArray(R"({"keyCode":49,"modifiers":-262144})") << fallback;
        QTest::newRow("modifiers fractional") << QByteArray(R"({"keyCode":49,"modifiers":0.5})") << fallback;
        QTest::newRow("modifiers null") << QByteArray(R"({"keyCode":49,"modifiers":null})") << fallback;
    }

    void storedValuesAndTheirFallbacks()
    {
        QFETCH(QByteArray, stored);
        QFETCH(AppShortcut, loaded);
        // Every row writes the same key, replacing the previous row's bytes.
        SettingsStore::setData(QStringLiteral("stopShortcut"), stored);
        QCOMPARE(HotkeyManager::loadShortcut(QStringLiteral("stopShortcut"), AppShortcut::defaultStop), loaded);
        // Reading never rewrites the stored value.
        QCOMPARE(SettingsStore::dataValue(QStringLiteral("stopShortcut")), std::optional<QByteArray>(stored));
        // Removing the key covers the case where nothing is stored and leaves nothing behind for
        // the next row.
        SettingsStore::remove(QStringLiteral("stopShortcut"));
        QCOMPARE(HotkeyManager::loadShortcut(QStringLiteral("stopShortcut"), AppShortcut::defaultStop),
            AppShortcut::defaultStop);
    }
};

QUILLVANE_TEST_MAIN(TestAppShortcut)
#include "test_app_shortcut.moc"
