"""A stand-in for a file manager's side of a drag: a small window in the
bottom-left corner of the screen that offers the given addresses as
text/uri-list (and, as file managers do, as plain text).

    drag_source.py URI...

drag() runs it and drags from the middle of its window to a point with real
pointer events (XTEST, through xdotool), as a person would. The program prints
"ready X Y" (the middle of its window) once it is on screen and "ended" when a drag is over, so the test
knows when the drop has been delivered.
"""

import os
import select
import subprocess
import sys
import time
import urllib.parse


def file_uri(path):
    """The address a file manager gives a local file."""
    return "file://" + urllib.parse.quote(os.path.abspath(path))


def _read_line(process, want, timeout):
    """Waits for a line that starts with the word want; gives its other
    words, or None."""
    deadline = time.monotonic() + timeout
    line = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stdout], [], [], 0.2)
        if ready:
            chunk = os.read(process.stdout.fileno(), 1)
            if not chunk:
                break
            line += chunk
            if line.endswith(b"\n"):
                words = line.decode().split()
                if words and words[0] == want:
                    return words[1:]
                line = b""
    return None


def drag(env, uris, x, y, python=sys.executable):
    """Drags the addresses onto the screen point x, y and drops them there.
    Once the drag source has seen the drag end, gives what the target asked
    of it: ["delete"] when it took the files as a move (after which a file
    manager deletes them), else []. None when the drag did not end."""
    source = subprocess.Popen([python, os.path.abspath(__file__)] + list(uris), env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        where = _read_line(source, "ready", 60)
        if where is None:
            return False
        x0, y0 = int(where[0]), int(where[1])
        time.sleep(0.3)

        # The test's own process, where the shared pieces are found.
        from harness import move_pointer

        def xdo(*args):
            subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True)

        move_pointer(env, x0, y0)
        xdo("mousedown", 1)
        # Past the drag threshold in small steps, then across to the target.
        for step in range(1, 6):
            move_pointer(env, x0 + 6 * step, y0 - 4 * step)
            time.sleep(0.05)
        sx, sy = x0 + 30, y0 - 20
        for step in range(1, 11):
            move_pointer(env, sx + (x - sx) * step // 10, sy + (y - sy) * step // 10)
            time.sleep(0.05)
        # A little wiggle over the target, so it sees the pointer settle.
        for dx in (1, 0):
            time.sleep(0.2)
            move_pointer(env, x + dx, y)
        time.sleep(0.3)
        xdo("mouseup", 1)
        return _read_line(source, "ended", 30)
    finally:
        source.terminate()
        try:
            source.wait(10)
        except subprocess.TimeoutExpired:
            source.kill()
            source.wait()


def main():
    import gi

    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk

    uri_list = Gdk.Atom.intern("text/uri-list", False)
    uris = sys.argv[1:]
    window = Gtk.Window(title="fw-drag-source")
    window.set_decorated(False)
    bottom = window.get_screen().get_height() - 100
    window.move(0, bottom)
    box = Gtk.EventBox()
    box.set_size_request(160, 100)
    box.add(Gtk.Label(label="files"))
    window.add(box)

    # What a file manager offers: the target chooses.
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [],
                        Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK)
    box.drag_source_add_uri_targets()
    box.drag_source_add_text_targets()

    def data_get(widget, context, data, info, time):
        if data.get_target() == uri_list:
            data.set_uris(uris)
        else:
            data.set_text("\n".join(uris), -1)

    asked = []

    def delete(widget, context):
        asked.append("delete")

    def ended(widget, context):
        print(" ".join(["ended"] + asked), flush=True)
        del asked[:]

    box.connect("drag-data-get", data_get)
    box.connect("drag-data-delete", delete)
    box.connect("drag-end", ended)
    window.connect("map-event", lambda *a: print("ready 80 %d" % (bottom + 50), flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
