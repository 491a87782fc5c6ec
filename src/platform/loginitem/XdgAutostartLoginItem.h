#pragma once

#include "LoginItem.h"

#include <QString>

// The login item of the XDG autostart specification: the desktop starts every application
// that has an entry in $XDG_CONFIG_HOME/autostart. Registering writes
// "quillvane.desktop" there, whose Exec line starts `executable`; unregistering removes it.
// An entry that is marked hidden or disabled counts as not registered.
class XdgAutostartLoginItem : public LoginItem
{
public:
    // `executable` defaults to the running program's absolute path.
    explicit XdgAutostartLoginItem(QString executable = {});

    bool isEnabled() const override;
    Status setEnabled(bool enabled) override;

    // $XDG_CONFIG_HOME/autostart/quillvane.desktop.
    static QString entryPath();
    // The whole desktop entry that starts `executable`.
    static QString desktopEntry(const QString &executable);
    // `executable` as the program of an Exec value: quoted, with the escapes that the
    // Desktop Entry specification asks for inside quotes and in string values.
    static QString execValue(const QString &executable);

private:
    QString m_executable;
};
