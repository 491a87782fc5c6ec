#!/usr/bin/python3
# The system's Python, which python3-gi serves (not another one found first on the PATH).
"""A GTK text window for insertion tests, in GTK 3 or GTK 4.

It shows one text view, gives it the focus, prints "ready <window id>" on standard output once
the window is shown, and after every change writes the view's whole text to the file given by
--output (replacing the file), so a test can read exactly what arrived.

With --read-only the view only shows its text: it cannot be edited, yet it keeps the focus and
still lists itself as editable text on the accessibility bus.

It reports on standard output, one line each, every key press that reaches the window
("key <name>") and every paste the view is asked for ("paste-clipboard"). A line "sync" on
standard input is answered with "synced" once the window has handled every event that the X
server had sent it before, so a test can tell that no key press is still on its way.

    gtk-text-window.py --gtk 3|4 --output FILE [--read-only] [--title TITLE] [--text INITIAL]
"""

import argparse
import os
import sys

import gi
from gi.repository import GLib


def write_text(path, text):
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as file:
        file.write(text)
    os.replace(temporary, path)


def report(line):
    print(line, flush=True)


def report_key(Gdk, keyval):
    report("key %s" % Gdk.keyval_name(keyval))
    return False


def announce(xid):
    report("ready %d" % xid)


def answer_sync_requests(Gdk):
    """Answers each "sync" line on standard input with "synced" once the events that the X
    server sent before it have been handled: a round trip fetches them all, and idle callbacks of
    low priority run only after the event sources (and the frame clock that releases held
    events) have nothing left to do."""

    def settle_then_answer(rounds):
        def step():
            if rounds[0] > 0:
                rounds[0] -= 1
                Gdk.Display.get_default().sync()
                return True
            report("synced")
            return False

        return step

    def on_input(fd, condition):
        data = os.read(fd, 4096)
        if not data:
            return False
        for _ in range(data.count(b"sync")):
            GLib.idle_add(settle_then_answer([3]), priority=GLib.PRIORITY_LOW)
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)


def make_view(Gtk, arguments):
    view = Gtk.TextView()
    buffer = view.get_buffer()
    buffer.set_text(arguments.text)
    buffer.place_cursor(buffer.get_end_iter())
    buffer.connect(
        "changed",
        lambda changed: write_text(
            arguments.output,
            changed.get_text(changed.get_start_iter(), changed.get_end_iter(), True),
        ),
    )
    view.set_editable(not arguments.read_only)
    view.connect("paste-clipboard", lambda pasting: report("paste-clipboard"))
    write_text(arguments.output, arguments.text)
    return view


def run_gtk3(arguments):
    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    gi.require_version("GdkX11", "3.0")
    from gi.repository import Gdk, GdkX11, Gtk  # noqa: F401 (GdkX11 gives the window its X id)

    window = Gtk.Window(title=arguments.title)
    window.set_default_size(400, 200)
    window.connect("destroy", Gtk.main_quit)
    # The window sees each key press before the view it passes it on to.
    window.connect("key-press-event", lambda widget, event: report_key(Gdk, event.keyval))
    answer_sync_requests(Gdk)
    view = make_view(Gtk, arguments)
    window.add(view)
    window.show_all()
    view.grab_focus()
    announce(window.get_window().get_xid())
    Gtk.main()


def run_gtk4(arguments):
    gi.require_version("Gtk", "4.0")
    gi.require_version("Gdk", "4.0")
    gi.require_version("GdkX11", "4.0")
    from gi.repository import Gdk, GdkX11, Gtk

    loop = GLib.MainLoop()
    window = Gtk.Window(title=arguments.title)
    window.set_default_size(400, 200)
    window.connect("close-request", lambda closing: loop.quit() or False)
    # In the capture phase the window sees each key press before the view.
    keys = Gtk.EventControllerKey()
    keys.set_propagation_phase(Gtk.PropagationPhase.CAPTURE)
    keys.connect("key-pressed", lambda controller, keyval, keycode, state: report_key(Gdk, keyval))
    window.add_controller(keys)
    answer_sync_requests(Gdk)
    view = make_view(Gtk, arguments)
    window.set_child(view)
    window.present()
    view.grab_focus()
    announce(GdkX11.X11Surface.get_xid(window.get_surface()))
    loop.run()


def main():
    parser = argparse.ArgumentParser(description="A GTK text window for insertion tests.")
    parser.add_argument("--gtk", choices=("3", "4"), required=True)
    parser.add_argument("--output", required=True, help="File that receives the text.")
    parser.add_argument("--read-only", action="store_true", help="Take no text.")
    parser.add_argument("--title", default="Quillvane GTK Text Window")
    parser.add_argument("--text", default="", help="Initial text.")
    arguments = parser.parse_args()
    # Only an X11 window can be the target of the X11 paste keystroke.
    os.environ["GDK_BACKEND"] = "x11"
    # The window's class names the application, as a GTK application's own name does.
    GLib.set_prgname("gtk-text-window")
    if arguments.gtk == "3":
        run_gtk3(arguments)
    else:
        run_gtk4(arguments)
    return 0


if __name__ == "__main__":
    sys.exit(main())
