#pragma once

#include "platform/windowsystem/RunningApplication.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class HUDView;

// The overlay panel's content: one HUDView fed from AppState, rebuilt on every change of a
// property it shows. The labels of the cancel and reset shortcuts are asked for at each rebuild
// and not observed. A new wrapper starts with an idle word reveal.
class HUDContentWrapper : public QWidget
{
    Q_OBJECT
public:
    using LabelProvider = std::function<QString()>;
    using IconProvider = std::function<QIcon(const RunningApplication &)>;

    // The labels of the cancel and reset shortcuts are asked for at each rebuild.
    struct ShortcutLabels
    {
        LabelProvider cancel;
        LabelProvider reset;
    };

    HUDContentWrapper(
        AppState *appState, ShortcutLabels shortcutLabels, IconProvider applicationIcon, QWidget *parent = nullptr);

    HUDView *view() const { return m_view; }

Q_SIGNALS:
    void stopRequested();
    void cancelRequested();
    void resetRequested();
    void copyRequested();

private:
    void rebuild();
    QIcon targetIcon(const std::optional<RunningApplication> &target);

    QPointer<AppState> m_appState;
    ShortcutLabels m_shortcutLabels;
    IconProvider m_applicationIcon;
    HUDView *m_view;
    std::optional<RunningApplication> m_iconOwner;
    QIcon m_icon;
};
