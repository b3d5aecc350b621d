#!/usr/bin/env python3
"""A drop site of a real toolkit for the drag tests: a GTK 3 window at a
given place that takes text/uri-list with the copy action ("take") or
only a type no one offers ("refuse"). Prints "ready <window id>" once
mapped and "drop <uri> ..." for each drop; ends when killed or after a
minute."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401


def main():
    mode = sys.argv[1]
    x, y, width, height = (int(v) for v in sys.argv[2:6])
    window = Gtk.Window(title="vela.blocks drop target")
    window.set_default_size(width, height)
    window.move(x, y)
    kind = "text/uri-list" if mode == "take" else "application/x-vela-blocks-nothing"
    window.drag_dest_set(Gtk.DestDefaults.ALL, [Gtk.TargetEntry.new(kind, 0, 0)], Gdk.DragAction.COPY)

    def received(_widget, _context, _x, _y, data, _info, _time):
        print("drop " + " ".join(data.get_uris()), flush=True)

    def mapped(_widget, _event):
        print("ready %d" % window.get_window().get_xid(), flush=True)
        return False

    window.connect("drag-data-received", received)
    window.connect("map-event", mapped)
    window.connect("destroy", Gtk.main_quit)
    GLib.timeout_add_seconds(60, Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
