"""End-to-end tests of a movie handed to the Linux program from outside: named
on its command line (what a file manager's "Open With" runs) or dropped on
its window from a file manager. Either must act exactly as a pick in the open
dialog: the source box shows the file and the first one seeds the output
folder, so the folder browser opens on the file's folder.

    e2e_gtk_open.py CASE --program build/linux/flickwright --x-helper PATH --artifacts DIR

Run under its own D-Bus session, like e2e_gtk.py, whose driver it uses.
"""

import importlib.util
import os
import sys
import time

sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import drag_source  # noqa: E402
import e2e_gtk  # noqa: E402
import fwdrive  # noqa: E402
import handed  # noqa: E402
import media  # noqa: E402
from e2e_gtk import expect_idle, expect_success, run_job  # noqa: E402
from harness import check, log, wait_for  # noqa: E402

uri = drag_source.file_uri


def clips(s):
    """Two real clips in folders of their own, named as people name their
    files."""
    return media.handed_movies(s.work, lambda path: media.make_clip(path, 1))


def restart(s, args=(), cwd=None):
    if s.running():
        s.process.terminate()
        s.process.wait(20)
    s.start(args=args, cwd=cwd)


def expect_no_dialog(s, what):
    """Nothing but the main window shows up for a while."""
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline:
        check(not s.message_boxes(), "%s: a message box" % what)
        check(not [n for n in s.find_all("file chooser", None, s.app)
                   if n.getState().contains(fwdrive.pyatspi.STATE_SHOWING)], "%s: a file chooser" % what)
        time.sleep(0.2)


def case_open_with(s, args):
    """The program started with a movie, as a file manager starts it."""
    first, second = clips(s)
    home = os.path.dirname(first)
    cases = handed.open_with_cases(first, second, more={
        "a relative path": [("a file address", [uri(first)], None, first)],
        "a folder": [("an option-like name", ["--help"], home, "")],
    })

    def source_box(shown, what):
        wait_for("%r in the source box (%s)" % (shown, what), lambda: s.entry_text() == shown, 30)

    def quiet(what):
        expect_no_dialog(s, what)
        expect_idle(s)

    def then(what):
        if what == "several files":
            # The first file seeded the folder: the browser opens on it.
            out = os.path.splitext(second)[0] + ".mp4"
            expect_success(run_job(s, None, "MPEG4", out), out)
    handed.open_with(cases, lambda argv, cwd: restart(s, argv, cwd), source_box, quiet, then)
    # Seeded as a pick: the browser opens on the movie's folder, and a file
    # picked afterwards changes the source but not that folder.
    e2e_gtk.pick_source(s, second)
    out = os.path.join(home, "Zoë 2.xvid.avi")
    e2e_gtk.convert(s, None, "Xvid", out)
    s.click(s.control("push button", "Close"))
    wait_for("the program to end", lambda: not s.running())


def case_drop(s, args):
    """Files dropped on the window from a file manager."""
    first, second = clips(s)
    home = os.path.dirname(first)
    gate = os.path.join(s.work, "go")
    e2e_gtk.wrap_ffmpeg(s, gate=gate)
    s.start()
    window = s.window.queryComponent().getExtents(fwdrive.pyatspi.DESKTOP_COORDS)
    background = (window.x + 250, window.y + 145)  # between the two groups

    def drop(uris, at, shown, what, dialog_up=False):
        """Drops the addresses at a point; shown: what the source box then
        holds (the same as before when the drop is turned away)."""
        log("dropping %s" % what)
        asked = drag_source.drag(s.env, uris, *at)
        check(asked is not None, "the drag of %s did not end" % what)
        check("delete" not in asked, "%s was taken as a move: the file manager deletes the file" % what)
        wait_for("%r in the source box after %s" % (shown, what), lambda: s.entry_text() == shown, 30)
        if dialog_up:
            time.sleep(1.5)
        else:
            expect_no_dialog(s, what)
        check(s.entry_text() == shown, "the source box changed late after %s" % what)

    drop([uri(first)], background, first, "a movie on the window")
    # On the source box the file is taken too, not pasted as text; of
    # several files the first one counts.
    drop([uri(second), uri(first)], s.center(s.entry()), second, "two movies on the source box")
    drop([uri(home)], background, second, "a folder")
    drop(["https://www.flickwright.example/clip.mov"], background, second, "a web address")
    drop([uri(os.path.join(home, "missing.mov"))], background, second, "a missing file")
    expect_idle(s)

    # The open dialog offers the dropped file, as after a pick. While it is
    # up (moved aside, so that the window shows beside it), the window takes
    # no drop.
    s.click(s.control("push button", "Open"))
    dialog = s.file_chooser(e2e_gtk.OPEN_TITLE)

    def offered():
        """The open dialog shows the dropped file's folder, with its one
        .mov file selected."""
        table = s.find("table", "Files", dialog).queryTable()
        rows = [table.isRowSelected(r) for r in range(table.nRows)]
        folders = [b for b in s.find_all("toggle button", "other folder", dialog) if s.checked(b)]
        return rows == [True] and folders
    wait_for("the dropped file offered by the open dialog", offered)
    chooser = s.x_window("^%s$" % e2e_gtk.OPEN_TITLE)
    s.xdotool("windowmove", "--sync", chooser, 0, 700)
    drop([uri(first)], background, second, "a movie while the open dialog is up", dialog_up=True)
    s.xdotool("windowmove", "--sync", chooser, 0, 0)
    s.cancel_chooser(e2e_gtk.OPEN_TITLE)
    check(s.entry_text() == second, "the source changed")

    # While a job runs a drop changes nothing; the job converts the movie
    # it started with, into the folder the first drop seeded.
    def busy_drop(s, seen):
        drop([uri(first)], background, second, "a movie while busy")
        check(e2e_gtk.is_busy(s), "the window left its busy state")
        s.screenshot("gtk_drop_busy.png", window_only=True)
        with open(gate, "w"):
            pass

    out = os.path.join(home, "Zoë 2.mp4")
    expect_success(run_job(s, None, "MPEG4", out, busy_drop), out)
    check(s.entry_text() == second, "the source changed after the job")
    # Idle again, drops work again.
    drop([uri(first)], s.center(s.control("push button", "Convert")), first, "a movie after the job")


e2e_gtk.CASES.update({"open_with": case_open_with, "drop": case_drop})

if __name__ == "__main__":
    if "drop" in sys.argv[1:2] and importlib.util.find_spec("gi") is None:
        print("skipped: missing python3-gi (the drag source)", flush=True)
        sys.exit(77)
    e2e_gtk.main()
