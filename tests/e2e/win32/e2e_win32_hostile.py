#!/usr/bin/env python3
"""End-to-end tests of the Windows program against hostile and odd
conditions, under Wine and Xvfb with the driver winedrive.py (the arguments
of e2e_win32.py, the same Wine prefix fixture):

- the program ended outright mid-job (TerminateProcess, as a task manager
  does) takes its front and the front's FFmpeg with it, through the job
  objects; the FFmpeg in this test is the scripted transcoder standing in as
  ffmpeg.exe beside the front, quiet until it is ended;
- names with a quote, a dollar, a semicolon and a leading dash, and paths
  longer than MAX_PATH once the output's suffix is added.

In every case the window ends idle, with a clear message where something
went wrong, and the user's files are kept byte for byte.
"""
import os
import sys
import time

sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import winedrive as w  # noqa: E402
from harness import expect_kept, fingerprints  # noqa: E402
from media import placeholder  # noqa: E402
from winedrive import CONVERT, JOB_SCRIPT, check, log, run_job, wait_for, windows_path  # noqa: E402


def make_clip(path):
    placeholder(path, random=True)


def case_killed(s, args):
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


def case_names(s, args):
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
    s.pick_source(long_clip, again=True)
    s.click(s.controls()[w.FIRST_FORMAT_ITEM + 3])
    s.click(s.controls()[CONVERT])
    # The browser opens on the last output folder; the long one is the
    # folder just above it.
    def up_to_deep():
        dialog = s.dialog("Browse for Folder")
        tree = [c for c in dialog["controls"] if c["class"] == w.BROWSE_TREE_CLASS][0]
        wait_for("the tree's focus", lambda: s.ask("main")["focus"] == tree["hwnd"])
        s.key("Up")
        wait_for("the long folder selected", lambda: [
            c for c in s.dialog("Browse for Folder")["controls"]
            if c["id"] == w.BROWSE_EDIT_ID and c["text"] == os.path.basename(deep)])
    s.browse("-odd; $x 'n'", before_ok=up_to_deep)
    out = os.path.join(deep, "clip.dvd(pal).vob")
    caption, text, box = s.message_box(timeout=120)
    log("a path of %d characters:" % len(windows_path(out)), caption, text)
    if caption == "INFORMATION":
        check(text == 'Success saving as "%s".' % windows_path(out), "message %r" % text)
        check(os.path.getsize(out) == 4096, "success without the output file")
    else:
        check((caption, text) == ("ERROR", 'Can\'t codec "%s".' % windows_path(long_clip)), "message %r" % text)
    s.click_id(box, w.OK_ID)
    s.wait_idle()
    expect_kept(before, "long path")


CASES = {
    "hostile_killed": case_killed,
    "hostile_names": case_names,
}

if __name__ == "__main__":
    sys.exit(w.main(CASES, w.transcoder_options))
