#pragma once

#include "services/permissions/PermissionsManager.h"
#include "services/shortcuts/HotkeyManager.h"

#include <functional>
#include <memory>

class AppState;
class AudioCapture;
class AudioInputList;
class DesktopNotifications;
class HUDWindowController;
class ModelHub;
class SpeechEngine;
class TaskbarPresence;
class TextInjector;
class UpdatePresenter;

// Everything the application needs of the desktop, so that the same application can run on
// the real Linux backends or on test doubles.
struct AppPlatform
{
    std::shared_ptr<TaskbarPresence> taskbar;
    std::shared_ptr<AudioInputList> audioInputs;
    std::shared_ptr<SpeechEngine> speechEngine;
    std::shared_ptr<ModelHub> modelHub;
    HotkeyManager::Platform hotkeys;
    PermissionsManager::Platform permissions;
    std::function<std::unique_ptr<UpdatePresenter>()> updatePresenter;
    // Where notices for the user go; the tray icon's balloon stands in without it.
    std::shared_ptr<DesktopNotifications> notifications;
    // Puts back what the application changed in the desktop outside itself (a key bound and the
    // keyboard focus moved for a paste). Quitting calls it first, and again before anything that
    // can end the process early.
    std::function<void()> undoDesktopChanges;
    // Made by the one-time setup.
    std::function<std::unique_ptr<AudioCapture>()> audioCapture;
    std::function<std::shared_ptr<TextInjector>()> textInjector;
    std::function<std::shared_ptr<HUDWindowController>(AppState *)> hudController;
};
