#!/usr/bin/python3
# The system's Python, which python3-gi serves (not another one found first on the PATH).
"""A GTK text window for insertion tests, in GTK 3 or GTK 4.

It shows one text view, gives it the focus, prints "ready <window id>" on standard output once
the window is shown, and after every change writes the view's whole text to the file given by
--output (replacing the file), so a test can read exactly what arrived.

With --read-only the view only shows its text: it cannot be edited, yet it keeps the focus and
still lists itself as editable text on the accessibility bus.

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


def announce(xid):
    print("ready %d" % xid, flush=True)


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
    write_text(arguments.output, arguments.text)
    return view


def run_gtk3(arguments):
    gi.require_version("Gtk", "3.0")
    gi.require_version("GdkX11", "3.0")
    from gi.repository import GdkX11, Gtk  # noqa: F401 (GdkX11 gives the window its X id)

    window = Gtk.Window(title=arguments.title)
    window.set_default_size(400, 200)
    window.connect("destroy", Gtk.main_quit)
    view = make_view(Gtk, arguments)
    window.add(view)
    window.show_all()
    view.grab_focus()
    announce(window.get_window().get_xid())
    Gtk.main()


def run_gtk4(arguments):
    gi.require_version("Gtk", "4.0")
    gi.require_version("GdkX11", "4.0")
    from gi.repository import GdkX11, Gtk

    loop = GLib.MainLoop()
    window = Gtk.Window(title=arguments.title)
    window.set_default_size(400, 200)
    window.connect("close-request", lambda closing: loop.quit() or False)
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
