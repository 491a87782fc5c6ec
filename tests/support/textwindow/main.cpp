// A small text window for insertion tests. It shows one editor (a QTextEdit, or a QLineEdit
// with --line), gives it the focus, prints "ready <window id>" on standard output once the
// window is shown, and after every change writes the editor's whole text to the file given by
// --output (replacing the file), so a test can read exactly what arrived.
//
// With --read-only the editor takes no text, as a focused view that only shows text: it never
// fetches a paste.
//
//   quillvane-text-window --output FILE [--line] [--read-only] [--title TITLE] [--text INITIAL [--select-all]]
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void writeText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("File that receives the text."), QStringLiteral("file"));
    const QCommandLineOption lineOption(QStringLiteral("line"), QStringLiteral("Use a one-line editor."));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("Window title."),
        QStringLiteral("title"), QStringLiteral("Quillvane Text Window"));
    const QCommandLineOption textOption(
        QStringLiteral("text"), QStringLiteral("Initial text."), QStringLiteral("text"));
    const QCommandLineOption selectAllOption(QStringLiteral("select-all"), QStringLiteral("Select the initial text."));
    const QCommandLineOption readOnlyOption(QStringLiteral("read-only"), QStringLiteral("Take no text."));
    parser.addOptions({outputOption, lineOption, titleOption, textOption, selectAllOption, readOnlyOption});
    parser.process(application);
    const QString output = parser.value(outputOption);

    QWidget window;
    window.setWindowTitle(parser.value(titleOption));
    window.resize(400, 200);
    auto *layout = new QVBoxLayout(&window);
    QWidget *editor = nullptr;
    if (parser.isSet(lineOption)) {
        auto *line = new QLineEdit(parser.value(textOption));
        QObject::connect(line, &QLineEdit::textChanged, [output](const QString &text) { writeText(output, text); });
        if (parser.isSet(selectAllOption))
            line->selectAll();
        line->setReadOnly(parser.isSet(readOnlyOption));
        editor = line;
    } else {
        auto *edit = new QTextEdit;
        edit->setAcceptRichText(false);
        edit->setPlainText(parser.value(textOption));
        QObject::connect(edit, &QTextEdit::textChanged, [output, edit] { writeText(output, edit->toPlainText()); });
        if (parser.isSet(selectAllOption))
            edit->selectAll();
        else
            edit->moveCursor(QTextCursor::End);
        edit->setReadOnly(parser.isSet(readOnlyOption));
        editor = edit;
    }
    layout->addWidget(editor);
    writeText(output, parser.value(textOption));
    window.show();
    editor->setFocus();
    QTimer::singleShot(0, &window, [&window] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return application.exec();
}
