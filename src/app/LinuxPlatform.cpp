/*
 * Builds the Linux AppPlatform by putting a concrete backend in each slot. Services used
 * throughout are single shared instances. Audio capture, the update presenter, the text injector
 * and the HUD controller are factory lambdas that build a new object on each call. The clipboard,
 * paste keystroke and insertion window system are shared by every injector the factory makes, and
 * the undoDesktopChanges hook holds them only weakly.
 */
#include "LinuxPlatform.h"

#include "overlay/HUDWindowController.h"
#include "platform/accessibility/AtspiTextInsertion.h"
#include "platform/audio/PulseAudioCapture.h"
#include "platform/audioinputs/PulseAudioInputList.h"
#include "platform/clipboard/QtClipboard.h"
#include "platform/desktopsettings/LinuxDesktopSettings.h"
#include "platform/filemanager/DBusFileManager.h"
#include "platform/inputtrust/X11InputControlTrust.h"
#include "platform/keygrab/X11GlobalKeyGrab.h"
#include "platform/keymonitor/QtKeyMonitor.h"
#include "platform/microphone/PulseMicrophoneAccess.h"
#include "platform/modelhub/HubClient.h"
#include "platform/notifications/DBusDesktopNotifications.h"
#include "platform/pastekeystroke/XTestPasteKeystroke.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/X11TaskbarPresence.h"
#include "platform/updater/MessageBoxUpdatePresenter.h"
#include "platform/windowsystem/X11WindowSystem.h"
#include "services/insertion/TextInjector.h"

AppPlatform linuxPlatform()
{
    AppPlatform platform;
    platform.taskbar = std::make_shared<X11TaskbarPresence>();
    platform.audioInputs = std::make_shared<PulseAudioInputList>();
    platform.speechEngine = std::make_shared<WhisperSpeechEngine>();
    platform.modelHub = std::make_shared<HubClient>();
    // This one object goes into both the hotkeys and the permissions lists, so both refer to a
    // single instance.
    auto inputTrust = std::make_shared<X11InputControlTrust>();
    platform.hotkeys = {std::make_shared<X11GlobalKeyGrab>(), std::make_shared<QtKeyMonitor>(), inputTrust};
    platform.permissions = {std::make_shared<PulseMicrophoneAccess>(), inputTrust,
        std::make_shared<LinuxDesktopSettings>(), std::make_shared<DBusFileManager>()};
    platform.updatePresenter = [] { return std::make_unique<MessageBoxUpdatePresenter>(); };
    platform.notifications = std::make_shared<DBusDesktopNotifications>();
    platform.audioCapture = [] { return std::make_unique<PulseAudioCapture>(); };
    // The paste keystroke and the insertion's window system are made before the application
    // connects its own quit steps, so that on a quit they put back a key bound and a focus moved
    // for a paste before anything else runs.
    auto clipboard = std::make_shared<QtClipboard>();
    auto pasteKeystroke = std::make_shared<XTestPasteKeystroke>(clipboard);
    auto insertionWindows = std::make_shared<X11WindowSystem>();
    // Weak captures keep the hook from extending these objects' lives; they stay alive while the
    // textInjector factory or an injector holds them, and the hook skips any that is already
    // destroyed.
    platform.undoDesktopChanges = [keystroke = std::weak_ptr<XTestPasteKeystroke>(pasteKeystroke),
                                      windows = std::weak_ptr<X11WindowSystem>(insertionWindows)] {
        if (const std::shared_ptr<XTestPasteKeystroke> alive = keystroke.lock())
            alive->restoreKeyboard();
        if (const std::shared_ptr<X11WindowSystem> alive = windows.lock())
            alive->restoreFocusMode();
    };
    // Each call makes a new TextInjector over the same clipboard, keystroke and window system, so
    // the objects the quit hook restores are the ones the injectors used.
    platform.textInjector = [clipboard, pasteKeystroke, insertionWindows] {
        return std::make_shared<TextInjector>(
            insertionWindows, clipboard, pasteKeystroke, std::make_shared<AtspiTextInsertion>());
    };
    // Each HUD gets its own X11WindowSystem, separate from the insertion one, so the quit hook's
    // restoreFocusMode never reaches it.
    platform.hudController = [](AppState *state) {
        return std::make_shared<HUDWindowController>(state, std::make_shared<X11WindowSystem>());
    };
    return platform;
}
