#pragma once

#include "services/model/HUDOverlayStyle.h"
#include "services/shortcuts/AppShortcut.h"

#include <QHash>
#include <QMap>
#include <QWidget>

#include <memory>

class ActiveRecorderBinding;
class AppState;
class CustomShortcutRecorder;
class KeyMonitor;
class OverlayStylePreview;

// The settings page of the four global shortcuts (each re-recorded with a recorder and saved
// through the hotkey manager) and of the overlay style (four clickable previews).
class ShortcutsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutsTab(AppState &appState, QWidget *parent = nullptr);
    // For tests: the recorders watch the key presses through `keyMonitor`.
    ShortcutsTab(AppState &appState, std::shared_ptr<KeyMonitor> keyMonitor, QWidget *parent = nullptr);
    ~ShortcutsTab() override;

    // The recorder of "start", "stop", "cancel" or "reset".
    CustomShortcutRecorder *recorder(const QString &id) const { return m_recorders.value(id); }
    OverlayStylePreview *preview(HUDOverlayStyle style) const { return m_previews.value(style); }
    // Which recorder captures.
    ActiveRecorderBinding *activeRecorderID() const { return m_activeRecorderID; }

    // A row's shortcut: the hotkey manager's, or the row's default when there is no manager.
    static AppShortcut shortcutBindingValue(const QString &id);
    // Stores a row's shortcut through the hotkey manager; nothing without one.
    static void setShortcutBindingValue(const QString &id, const AppShortcut &shortcut);

private:
    QWidget *buildShortcutsCard(const std::shared_ptr<KeyMonitor> &keyMonitor);
    QWidget *buildOverlayCard();
    void updatePreviewSelection();

    AppState &m_appState;
    ActiveRecorderBinding *m_activeRecorderID;
    QHash<QString, CustomShortcutRecorder *> m_recorders;
    QMap<HUDOverlayStyle, OverlayStylePreview *> m_previews;
};
