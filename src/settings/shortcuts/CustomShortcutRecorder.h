#pragma once

#include "services/shortcuts/AppShortcut.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <memory>

class ActiveRecorderBinding;
class KeyMonitor;
class ShortcutMonitor;

// Reading and writing side of the shortcut a recorder edits.
struct ShortcutBinding
{
    std::function<AppShortcut()> read;
    std::function<void(const AppShortcut &)> write;
};

// A small button showing one shortcut. Clicking it starts a capture ("Press a key..."): the next
// key press in the application, with the modifiers held, becomes the shortcut, written once
// through the binding; Escape ends the capture without a change; modifier keys alone are ignored.
// The recorders of one tab share an ActiveRecorderBinding, so at most one of them captures.
class CustomShortcutRecorder : public QAbstractButton
{
    Q_OBJECT
public:
    CustomShortcutRecorder(QString id, ShortcutBinding shortcut, ActiveRecorderBinding *activeRecorderID,
        QWidget *parent = nullptr, std::shared_ptr<KeyMonitor> keyMonitor = nullptr);
    ~CustomShortcutRecorder() override;

    const QString &id() const { return m_id; }
    bool isActive() const;
    // The text of the face: "Press a key..." while capturing, else the shortcut.
    QString recorderLabel() const;
    ShortcutMonitor *monitor() const { return m_monitor; }

    // The button's action: makes this recorder the capturing one.
    void beginRecording();
    // The key action of a capture: stores the shortcut, then ends the capture.
    void applyRecordedShortcut(quint16 keyCode, quint64 modifiers);
    // The cancel action of a capture.
    void clearActiveRecorder();
    // The recorder leaves the screen: its capture, if any, ends without a change.
    void recorderDisappeared();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void recorderActiveChanged(const std::optional<QString> &activeID);
    QFont faceFont() const;

    QString m_id;
    ShortcutBinding m_shortcut;
    QPointer<ActiveRecorderBinding> m_activeRecorderID;
    ShortcutMonitor *m_monitor;
};
