#!/usr/bin/env python3
"""End-to-end tests of a movie handed to the Windows program from outside:
named on its command line (what Explorer's "Open with" and a drop on the
program's icon run) or dropped on its window. Either must act exactly as a
pick in the open dialog: the source box shows the file, the open dialog offers
it, and the first one seeds the output folder, so the folder browser opens on
the file's folder.

Same arguments as e2e_win32.py; driven through winedrive.py. Cases open_with
and drop. The drop is a real X drag (tests/e2e/gtk/drag_source.py) that Wine
turns into WM_DROPFILES, as it does for a drag from a Linux file manager.
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path[:0] = [HERE, os.path.join(HERE, ".."), os.path.join(HERE, "..", "gtk")]
import drag_source  # noqa: E402
import winedrive as E  # noqa: E402
import handed  # noqa: E402
import harness  # noqa: E402
import media  # noqa: E402
from winedrive import CLOSE, CONVERT, OPEN, SOURCE_EDIT, check, log, wait_for, windows_path  # noqa: E402

# A Python that has GTK, for the drag source (Debian's own).
GTK_PYTHON = "/usr/bin/python3"


def clips(s):
    """Two movies in folders of their own, named as people name their files.
    (The scripted transcoder does not read them.)"""
    # Wine reads Linux names (arguments, dropped files) in the locale's
    # encoding: a UTF-8 one, as on any desktop.
    s.env["LC_ALL"] = "C.UTF-8"
    return media.handed_movies(s.media, media.placeholder)


def start_with(s, args=(), cwd=None):
    """Starts the program with command-line arguments, as Explorer does,
    after closing the one that runs."""
    if s.program and s.program.poll() is None:
        s.click(s.controls()[CLOSE])
        check(s.wait_exit() == 0, "the program ended with an error")
    return s.start_program(args, cwd)


def expect_source(s, path, what):
    wait_for("%r in the source box (%s)" % (path, what), lambda: s.controls()[SOURCE_EDIT]["text"] == path, 30)


def expect_quiet(s, what):
    s.no_dialogs(what)
    c = s.wait_idle()
    check(c[E.PROGRESS_GROUP]["text"] == "Convert", "%s: the group caption changed" % what)


def convert_into(s, folder_name):
    """Convert, and confirm the folder the browser opens on."""
    s.click(s.controls()[CONVERT])
    s.browse(folder_name)
    s.wait_busy()


def expect_success(s, out):
    s.answer_box("INFORMATION", 'Success saving as "%s".' % windows_path(out))
    s.wait_idle()
    check(os.path.getsize(out) == 4096, "no output file %s" % out)


def case_open_with(s, args):
    """The program started with a movie on its command line."""
    s.install("scripted", E.JOB_SCRIPT)
    first, second = clips(s)
    home = os.path.dirname(first)
    cases = handed.open_with_cases(first, second, windows_path)
    handed.open_with(cases, lambda argv, cwd: start_with(s, argv, cwd),
                     lambda shown, what: expect_source(s, shown, what), lambda what: expect_quiet(s, what))

    # As after a pick: the open dialog offers the file, cancelling it keeps
    # the source, and the browser opens on the file's folder.
    s.key("alt+o")
    dialog = s.dialog("Open")
    offered = [k["text"] for k in dialog["controls"] if k["id"] == E.OPEN_NAME_ID and k["class"] == "Edit"]
    check(offered and offered[0] in (windows_path(first), os.path.basename(first)),
          "the open dialog offers %r" % offered)
    s.key("Escape")
    wait_for("the open dialog to close", lambda: not s.dialogs())
    expect_source(s, windows_path(first), "after the open dialog")
    convert_into(s, "mes vidéos")
    expect_success(s, os.path.join(home, "été à la plage.mp4"))
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def use_root_window(s, on):
    """Wine's virtual desktop takes X drags itself and hands nothing on:
    for the drop the program (and its inspector) run on the X screen's own
    root window, as on a Linux desktop with Wine's default settings."""
    for exe in ("Flickwright.exe", os.path.basename(s.args.inspect)):
        key = r"HKCU\Software\Wine\AppDefaults\%s\Explorer" % exe
        command = ["reg", "add", key, "/v", "Desktop", "/d", "root", "/f"] if on else ["reg", "delete", key, "/f"]
        subprocess.run([E.WINE] + command, env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=on)


def case_drop(s, args):
    """Files dropped on the window from a file manager."""
    s.install("scripted", E.HANG_SCRIPT)
    first, second = clips(s)
    use_root_window(s, True)
    try:
        main = s.start_program()
        ox, oy = main["origin"]
        background = (ox + 250, oy + 147)  # between two groups

        def drop(paths, at, shown, what):
            """Drops the files at a point; shown: what the source box then
            holds (the same as before when the drop is turned away)."""
            log("dropping", what)
            before = s.controls()[SOURCE_EDIT]["text"]
            asked = drag_source.drag(s.env, [drag_source.file_uri(p) for p in paths], *at, python=GTK_PYTHON)
            check(asked is not None, "the drag of %s did not end" % what)
            check("delete" not in asked, "%s was taken as a move: the file manager deletes the file" % what)
            if windows_path(shown) == before:
                time.sleep(1.5)  # time for a drop that should not count
            expect_source(s, windows_path(shown), what)

        drop([first], background, first, "a movie on the window")
        c = s.controls()
        x, y, w, h = c[SOURCE_EDIT]["screen"]
        # On the source box the file is taken as well; of several files the
        # first one counts.
        drop([second, first], (x + w // 2, y + h // 2), second, "two movies on the source box")
        drop([os.path.dirname(first)], background, second, "a folder")
        drop([os.path.join(s.media, "missing.mov")], background, second, "a missing file")
        expect_quiet(s, "the refused drops")

        # The open dialog offers the dropped file, as after a pick; while it
        # is up, the window takes no drop (moved aside, so that the window
        # shows beside it).
        s.click(c[OPEN])
        dialog = s.dialog("Open")
        offered = [k["text"] for k in dialog["controls"] if k["id"] == E.OPEN_NAME_ID and k["class"] == "Edit"]
        check(offered and offered[0] in (windows_path(second), os.path.basename(second)),
              "the open dialog offers %r" % offered)
        check(s.ask("move %d 0 400" % dialog["window"]["hwnd"]), "the open dialog cannot be moved")
        wait_for("the open dialog aside", lambda: s.dialog("Open")["window"]["screen"][1] >= 400)
        drop([first], background, second, "a movie while the open dialog is up")
        s.click_id(s.dialog("Open"), E.CANCEL_ID)
        wait_for("the open dialog to close", lambda: not s.dialogs())
        check(s.controls()[SOURCE_EDIT]["text"] == windows_path(second), "the source changed")

        # While a job runs a drop changes nothing; the job converts the movie
        # it started with, into the folder the first drop seeded.
        convert_into(s, "mes vidéos")
        drop([first], background, second, "a movie while busy")
        check(not s.controls()[CONVERT]["enabled"], "the window left its busy state")
        s.screenshot("e2e_win32_drop_busy.png")
        check(s.ask("kill Flickwright.dll") == 1, "no waiting transcoder to end")
        expect_success(s, os.path.join(os.path.dirname(first), "Zoë 2.mp4"))
        # Idle again, drops work again.
        drop([first], background, first, "a movie after the job")
        s.click(s.controls()[CLOSE])
        check(s.wait_exit() == 0, "the program ended with an error")
    finally:
        use_root_window(s, False)


CASES = {"open_with": case_open_with, "drop": case_drop}


def unmet_drop():
    if subprocess.run([GTK_PYTHON, "-c", "import gi"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        return "no Python with GTK (python3-gi) for the drag source"
    return None


if __name__ == "__main__":
    if sys.argv[1:2] == ["drop"] and unmet_drop():
        harness.log("SKIP drop -", unmet_drop())
        sys.exit(harness.SKIP)
    sys.exit(E.main(CASES, E.transcoder_options))
