#pragma once

#include <QProcess>
#include <QString>

#include <optional>

// Mousepad, Debian's small GTK text editor, editing a new document at a given path: the real
// application the dictated text is typed into. The text is read back by saving the document
// (Ctrl+S goes straight to the path, without a dialog). The editor is killed when the object
// goes, whatever happened in between.
class EditorWindow
{
public:
    explicit EditorWindow(QString documentPath);
    ~EditorWindow();
    EditorWindow(const EditorWindow &) = delete;
    EditorWindow &operator=(const EditorWindow &) = delete;

    bool start(QString *error);
    // Waits until the editor's window is the active window; remembers it.
    bool waitUntilActive(int timeoutMs);
    // Makes the editor's window active again; true when it is.
    bool activate();
    bool isActive() const;

    // Saves the document and returns its text; nothing when the file cannot be read.
    std::optional<QString> savedText();
    // Saves again and again, by the clock, until the document holds `expected` or `timeoutMs`
    // have passed; the last saved text, or "(not saved)".
    QString saveUntil(const QString &expected, int timeoutMs);

private:
    QString m_documentPath;
    QProcess m_process;
    std::optional<quint32> m_window;
};
