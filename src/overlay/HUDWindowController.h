#pragma once

#include "HUDContentWrapper.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppState;
class HUDPanel;
class WindowSystem;

// Owns the floating overlay panel: creates it on first use, shows it at the bottom centre of
// the available area of the screen the user works on (the one holding the active window) with
// a 0.3 s fade-in, and fades it out over 0.2 s
// before taking it off the screen. The panel never takes the focus from the application the
// user dictates into.
//
// The overlay's stop, cancel and reset buttons leave through the signals of the same names;
// the copy button puts AppState's last transcribed text on the clipboard.
class HUDWindowController : public QObject
{
    Q_OBJECT
public:
    // `appState` is held weakly. `windowSystem` tells where the active window lies; without it
    // the overlay goes to the screen under the pointer.
    explicit HUDWindowController(
        AppState *appState, std::shared_ptr<WindowSystem> windowSystem = nullptr, QObject *parent = nullptr);
    ~HUDWindowController() override;

    // Makes the panel if needed, gives it fresh content (an idle word reveal), places it and
    // fades it in. A show during a fade-out cancels the pending hide.
    virtual void showHUD();
    // Fades the panel out, then hides it. Nothing happens before the first show.
    virtual void hideHUD();
    // Gives the existing panel fresh content for the current AppState, as after a finished
    // result. Nothing happens without a panel or once AppState is gone.
    virtual void refreshContent();

    // The cancel shortcut's display text, asked for at every rebuild of the content; without
    // a provider the overlay says "Esc".
    void setCancelShortcutLabelProvider(HUDContentWrapper::LabelProvider provider);
    // The reset shortcut's display text, asked for in the same way; without a provider the
    // overlay shows the default reset shortcut.
    void setResetShortcutLabelProvider(HUDContentWrapper::LabelProvider provider);
    // How the target application's icon is found; by default from the icon theme or the
    // application's window.
    void setApplicationIconProvider(HUDContentWrapper::IconProvider provider);

    // Puts AppState's current last transcribed text, as plain text, on the clipboard.
    void copyFinalText();

    HUDPanel *panel() const { return m_panel.get(); }
    AppState *appState() const;
    // The content currently shown by the panel, if any.
    HUDContentWrapper *content() const;

Q_SIGNALS:
    void stopRequested();
    void cancelRequested();
    void resetRequested();

private:
    void makePanel();
    void installContent();
    void placePanel();

    QPointer<AppState> m_appState;
    std::shared_ptr<WindowSystem> m_windowSystem;
    std::unique_ptr<HUDPanel> m_panel;
    HUDContentWrapper::ShortcutLabels m_shortcutLabels;
    HUDContentWrapper::IconProvider m_applicationIcon;
};
