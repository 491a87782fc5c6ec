/*
 * Checks the key code table against evdev codes, X key codes (evdev plus 8), Qt keys and Qt key
 * events, in both directions. It checks that no two key codes share an evdev code, and that
 * unknown inputs give no value. It also checks that Qt and X modifier flags convert to and from
 * one 64-bit mask, with lock, keypad and group bits dropped. Each data row goes through every
 * direction in one method, so one wrong row fails every conversion for that key.
 */
#include "TestMain.h"

#include "platform/keygrab/KeyCodes.h"

#include <QKeyEvent>

#include <xcb/xproto.h>

class TestKeyCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row joins a key code to its evdev code and Qt key. The X key code is not listed because
    // the test derives it as evdev + 8: Escape (53, evdev 1) must give X key code 9, and 9 must
    // give back 53.
    void translation_data()
    {
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint16>("evdev");
        QTest::addColumn<int>("qtKey");
        QTest::newRow("Escape") << quint16(53) << quint16(1) << int(Qt::Key_Escape);
        QTest::newRow("Space") << quint16(49) << quint16(57) << int(Qt::Key_Space);
        QTest::newRow("R") << quint16(15) << quint16(19) << int(Qt::Key_R);
        QTest::newRow("K") << quint16(40) << quint16(37) << int(Qt::Key_K);
        QTest::newRow("Return") << quint16(36) << quint16(28) << int(Qt::Key_Return);
        QTest::newRow("Tab") << quint16(48) << quint16(15) << int(Qt::Key_Tab);
        QTest::newRow("Backspace") << quint16(51) << quint16(14) << int(Qt::Key_Backspace);
        QTest::newRow("F1") << quint16(122) << quint16(59) << int(Qt::Key_F1);
        QTest::newRow("F3") << quint16(99) << quint16(61) << int(Qt::Key_F3);
        QTest::newRow("F12") << quint16(111) << quint16(88) << int(Qt::Key_F12);
        QTest::newRow("A") << quint16(0) << quint16(30) << int(Qt::Key_A);
        QTest::newRow("Z") << quint16(6) << quint16(44) << int(Qt::Key_Z);
        QTest::newRow("digit 5") << quint16(23) << quint16(6) << int(Qt::Key_5);
        QTest::newRow("digit 6") << quint16(22) << quint16(7) << int(Qt::Key_6);
        QTest::newRow("semicolon") << quint16(41) << quint16(39) << int(Qt::Key_Semicolon);
        QTest::newRow("grave") << quint16(50) << quint16(41) << int(Qt::Key_QuoteLeft);
        QTest::newRow("left arrow") << quint16(123) << quint16(105) << int(Qt::Key_Left);
        QTest::newRow("up arrow") << quint16(126) << quint16(103) << int(Qt::Key_Up);
        QTest::newRow("forward delete") << quint16(117) << quint16(111) << int(Qt::Key_Delete);
        QTest::newRow("keypad Enter") << quint16(76) << quint16(96) << int(Qt::Key_Enter);
    }

    void translation()
    {
        QFETCH(quint16, keyCode);
        QFETCH(quint16, evdev);
        QFETCH(int, qtKey);
        QCOMPARE(KeyCodes::evdevCode(keyCode), std::optional<quint16>(evdev));
        QCOMPARE(KeyCodes::xKeycode(keyCode), std::optional<quint8>(evdev + 8));
        QCOMPARE(KeyCodes::fromXKeycode(evdev + 8), std::optional<quint16>(keyCode));
        QCOMPARE(KeyCodes::fromQtKey(qtKey), std::optional<quint16>(keyCode));

        // A real event carries the X key code; a synthesized one only its Qt key.
        const QKeyEvent real(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, evdev + 8, 0, 0);
        // The real event carries Key_unknown, so only its native scan code, evdev + 8, can yield
        // the key code; the synthesized one below has no scan code, so only its Qt key can.
        QCOMPARE(KeyCodes::fromKeyEvent(real), std::optional<quint16>(keyCode));
        const QKeyEvent synthesized(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCOMPARE(KeyCodes::fromKeyEvent(synthesized), std::optional<quint16>(keyCode));
    }

    void theTableIsOneToOne()
    {
        int known = 0;
        // If an evdev code does not lead back to the key code it came from, two key codes share
        // that evdev code, because the reverse lookup can return only one of them.
        for (int keyCode = 0; keyCode <= 200; ++keyCode) {
            const auto evdev = KeyCodes::evdevCode(static_cast<quint16>(keyCode));
            if (!evdev)
                continue;
            ++known;
            QCOMPARE(KeyCodes::fromEvdevCode(*evdev), std::optional<quint16>(keyCode));
        }
        // Requiring more than 100 mapped codes stops a nearly empty table from passing the round
        // trip.
        QVERIFY(known > 100);
    }

    void unknownKeys()
    {
        QCOMPARE(KeyCodes::xKeycode(52), std::nullopt); // no key sits there
        QCOMPARE(KeyCodes::xKeycode(0xFFFF), std::nullopt);
        // X key codes 0 to 7 lie below the offset of 8, so they would stand for negative evdev
        // codes.
        QCOMPARE(KeyCodes::fromXKeycode(0), std::nullopt);
        QCOMPARE(KeyCodes::fromXKeycode(7), std::nullopt);
        QCOMPARE(KeyCodes::fromQtKey(Qt::Key_Exclam), std::nullopt);
        // With no scan code and Key_unknown, neither the scan code route nor the Qt key route
        // finds a key.
        const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QCOMPARE(KeyCodes::fromKeyEvent(unknown), std::nullopt);
    }

    void modifiers_data()
    {
        QTest::addColumn<quint64>("bits");
        QTest::addColumn<int>("qt");
        QTest::addColumn<int>("x");
        QTest::newRow("none") << quint64(0) << int(Qt::NoModifier) << 0;
        QTest::newRow("shift") << quint64(0x20000) << int(Qt::ShiftModifier) << int(XCB_MOD_MASK_SHIFT);
        QTest::newRow("control") << quint64(0x40000) << int(Qt::ControlModifier) << int(XCB_MOD_MASK_CONTROL);
        QTest::newRow("option = Alt") << quint64(0x80000) << int(Qt::AltModifier) << int(XCB_MOD_MASK_1);
        QTest::newRow("command = Super") << quint64(0x100000) << int(Qt::MetaModifier) << int(XCB_MOD_MASK_4);
        // The combined row checks that flags add: 0x40000 | 0x80000 is 0xC0000, matching Control |
        // Mod1 on the X side.
        QTest::newRow("control + option") << quint64(0xC0000) << int(Qt::ControlModifier | Qt::AltModifier)
                                          << int(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    }

    void modifiers()
    {
        QFETCH(quint64, bits);
        QFETCH(int, qt);
        QFETCH(int, x);
        QCOMPARE(KeyCodes::fromQtModifiers(Qt::KeyboardModifiers(qt)), bits);
        QCOMPARE(KeyCodes::xModifiers(bits), quint16(x));
        QCOMPARE(KeyCodes::fromXModifiers(x), bits);
        // Locks (Caps Lock, Num Lock on Mod2), the keypad flag and the XKB group bits are dropped.
        QCOMPARE(KeyCodes::fromXModifiers(x | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | 0x2000), bits);
        // KeypadModifier is dropped too, so a keypad key keeps the mask of its plain modifiers.
        QCOMPARE(KeyCodes::fromQtModifiers(Qt::KeyboardModifiers(qt) | Qt::KeypadModifier), bits);
    }
};

QUILLVANE_TEST_MAIN(TestKeyCodes)
#include "test_key_codes.moc"
