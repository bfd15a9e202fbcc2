#!/usr/bin/env python3
"""End-to-end tests of the Windows program against hostile and odd
conditions, under Wine and Xvfb with the harness of e2e_win32.py (same
arguments, same Wine prefix fixture):

- the program ended outright mid-job (TerminateProcess, as a task manager
  does) takes its front and the front's FFmpeg with it, through the job
  objects; the FFmpeg here is the scripted transcoder standing in as
  ffmpeg.exe beside the front, quiet until it is ended;
- names with a quote, a dollar, a semicolon and a leading dash, and paths
  longer than MAX_PATH once the output's suffix is added.

In every case the window ends idle, with a clear message where something
went wrong, and the user's files are kept byte for byte.
"""
import hashlib
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_win32  # noqa: E402
from e2e_win32 import CONVERT, JOB_SCRIPT, check, log, run_job, wait_for, windows_path  # noqa: E402


def fingerprints(folder):
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[path] = hashlib.sha256(f.read()).hexdigest()
    return found


def expect_kept(before, what):
    for path, digest in before.items():
        check(os.path.isfile(path), "%s: the user's %s is gone" % (what, path))
        with open(path, "rb") as f:
            check(hashlib.sha256(f.read()).hexdigest() == digest, "%s: the user's %s was changed" % (what, path))


def make_clip(path):
    with open(path, "wb") as f:
        f.write(os.urandom(1000))


def pick_again(s, path):
    """Picks another source in the open dialog, which offers the last pick:
    the offered name is replaced by the typed one."""
    s.click(s.controls()[e2e_win32.OPEN])
    dialog = s.dialog("Open")
    name_box = [c for c in dialog["controls"] if c["id"] == e2e_win32.OPEN_NAME_ID and c["class"] == "Edit"][0]
    wait_for("the file name box's focus", lambda: s.ask("main")["focus"] == name_box["hwnd"])
    s.key("ctrl+a")
    s.type(windows_path(path))
    s.key("Return")
    wait_for("the source box to show the picked file",
             lambda: s.controls()[e2e_win32.SOURCE_EDIT]["text"] == windows_path(path))
    wait_for("the open dialog to close", lambda: not s.dialogs())


def case_killed(s):
    """TerminateProcess on the program mid-job ends its front and the
    front's FFmpeg."""
    s.install("front", "probe:\nprobe-report 00:00:10.00 1500\nconvert:\nhang\n")
    clip = os.path.join(s.media, "clip.mov")
    make_clip(clip)
    before = fingerprints(s.media)
    s.start_program()
    s.pick_source(clip)
    s.click(s.controls()[CONVERT])
    s.browse("media")
    s.wait_busy()
    wait_for("the front and its FFmpeg in the conversion pass",
             lambda: {"flickwright.dll", "ffmpeg.exe"} <= set(s.process_names()), timeout=60, interval=0.1)
    killed = time.monotonic()
    check(s.ask("kill Flickwright.exe") == 1, "the program was not ended")
    wait_for("the front and FFmpeg to end",
             lambda: not {"flickwright.exe", "flickwright.dll", "ffmpeg.exe"} & set(s.process_names()),
             timeout=30, interval=0.05)
    log("front and FFmpeg ended %.2f s after the program was ended" % (time.monotonic() - killed))
    expect_kept(before, "program ended")


def case_names(s):
    """Odd characters in names reach the tool within the specified command
    line; a path past MAX_PATH with its suffix either converts or fails with
    the failure message, never reported as success without its file."""
    s.install("scripted", JOB_SCRIPT)
    folder = os.path.join(s.media, "-odd; $x 'n'")
    os.makedirs(folder)
    clip = os.path.join(folder, "-y it's $HOME; %PATH%.mov")
    make_clip(clip)
    before = fingerprints(s.media)
    s.start_program()
    out = os.path.join(folder, "-y it's $HOME; %PATH%.mp4")
    run_job(s, clip, "-odd; $x 'n'", out)
    check(os.path.getsize(out) == 4096, "the output is not what the tool wrote")
    expect_kept(before, "odd names")

    # A source whose Windows path is 255 characters: its DVD output's is 264,
    # past MAX_PATH (260 with the closing zero).
    prefix = len(windows_path(s.media)) + 1
    deep = os.path.join(s.media, "d" * (255 - prefix - len("\\clip.mov")))
    os.makedirs(deep)
    long_clip = os.path.join(deep, "clip.mov")
    make_clip(long_clip)
    check(len(windows_path(long_clip)) == 255, "the long path is %d long" % len(windows_path(long_clip)))
    before = fingerprints(s.media)
    pick_again(s, long_clip)
    s.click(s.controls()[e2e_win32.FIRST_FORMAT_ITEM + 3])
    s.click(s.controls()[CONVERT])
    # The browser opens on the last output folder; the long one is the
    # folder just above it.
    def up_to_deep():
        dialog = s.dialog("Browse for Folder")
        tree = [c for c in dialog["controls"] if c["class"] == e2e_win32.BROWSE_TREE_CLASS][0]
        wait_for("the tree's focus", lambda: s.ask("main")["focus"] == tree["hwnd"])
        s.key("Up")
        wait_for("the long folder selected", lambda: [
            c for c in s.dialog("Browse for Folder")["controls"]
            if c["id"] == e2e_win32.BROWSE_EDIT_ID and c["text"] == os.path.basename(deep)])
    s.browse("-odd; $x 'n'", before_ok=up_to_deep)
    out = os.path.join(deep, "clip.dvd(pal).vob")
    caption, text, box = s.message_box(timeout=120)
    log("a path of %d characters:" % len(windows_path(out)), caption, text)
    if caption == "INFORMATION":
        check(text == 'Success saving as "%s".' % windows_path(out), "message %r" % text)
        check(os.path.getsize(out) == 4096, "success without the output file")
    else:
        check((caption, text) == ("ERROR", 'Can\'t codec "%s".' % windows_path(long_clip)), "message %r" % text)
    s.click_id(box, e2e_win32.OK_ID)
    s.wait_idle()
    expect_kept(before, "long path")


HOSTILE = {
    "hostile_killed": case_killed,
    "hostile_names": case_names,
}

if __name__ == "__main__":
    e2e_win32.CASES.clear()
    e2e_win32.CASES.update(HOSTILE)
    sys.exit(e2e_win32.main())
