"""End-to-end tests of the Linux program in a real window on Xvfb.

    e2e_gtk.py CASE --program build/linux/flickwright --x-helper PATH --artifacts DIR

Each case starts its own X server and program; run it under its own D-Bus
session (dbus-run-session). Exit status: 0 passed, 1 failed, 77 skipped.
"""

import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, ".."), os.path.join(HERE, "..", "..", "media")]
import fwdrive  # noqa: E402
import look_clips  # noqa: E402
import media  # noqa: E402
import metadata_clips  # noqa: E402
import movie_clips  # noqa: E402
from harness import check, log, wait_for  # noqa: E402

BROWSE_TITLE = "Please select a output folder"
OPEN_TITLE = "Open"
FORMATS = ["MPEG4", "DivX", "DVD (NTSC)", "DVD (PAL)", "VCD (NTSC)", "VCD (PAL)", "Xvid", "Song PSP"]
# The picture of the idle window the README shows (docs/images/ holds a copy).
WINDOW_PICTURE = "flickwright-linux.png"
BUSY_CONTROLS = [("push button", "Open"), ("push button", "Convert"), ("push button", "Close")]


# ----- steps a person takes -----

def pick_source(s, path, expected=None):
    """Open, type the file's path, and Open in the chooser."""
    s.click(s.control("push button", "Open"))
    s.choose_path(OPEN_TITLE, path, "Open")
    wait_for("%s in the source box" % (expected or path), lambda: s.entry_text() == (expected or path))


def choose_format(s, name):
    button = s.control("radio button", name)
    s.click(button)
    wait_for("%s selected" % name, lambda: s.checked(button))


def expect_message(s, caption, text):
    got_caption, got_text, node = s.wait_message()
    check(got_caption == caption and got_text == text,
          "expected box %r / %r, got %r / %r" % (caption, text, got_caption, got_text))
    return node


def is_idle(s):
    controls = [s.control(role, name) for role, name in BUSY_CONTROLS] + [s.entry()]
    radios = [s.control("radio button", f) for f in FORMATS]
    return all(s.sensitive(c) for c in controls + radios)


def is_busy(s):
    controls = [s.control(role, name) for role, name in BUSY_CONTROLS] + [s.entry()]
    radios = [s.control("radio button", f) for f in FORMATS]
    return not any(s.sensitive(c) for c in controls + radios)


def expect_idle(s):
    wait_for("the window idle", lambda: is_idle(s) and s.progress() == 0 and s.convert_caption() == "Convert")


def wrap_ffmpeg(s, gate=None, readrate=None):
    """Puts an ffmpeg first on PATH (where the front finds it) that runs the
    real one with the front's own arguments. With gate, it starts only once
    that file exists, so that a job stays busy for as long as the test needs.
    With readrate, FFmpeg reads the movie at that many times its own pace,
    as from a slow disk: FFmpeg reports its progress every half second of
    the clock, so a conversion that lasts long enough shows the bar moving on
    however fast a machine."""
    bin_dir = os.path.join(s.work, "bin")
    os.makedirs(bin_dir)
    script = "#!/bin/sh\n"
    if gate:
        script += "while [ ! -e '%s' ]; do sleep 0.1; done\n" % gate
    script += "exec '%s'%s \"$@\"\n" % (shutil.which("ffmpeg"), " -readrate %s" % readrate if readrate else "")
    wrapper = os.path.join(bin_dir, "ffmpeg")
    with open(wrapper, "w") as f:
        f.write(script)
    os.chmod(wrapper, 0o755)
    s.env["PATH"] = bin_dir + os.pathsep + s.env.get("PATH", "")


def start_job(s, fmt, out_dir=None):
    """Convert into out_dir, or into the folder the browser opens on (the
    one it last had), without waiting for the end."""
    choose_format(s, fmt)
    s.click(s.control("push button", "Convert"))
    if out_dir is None:
        chooser = s.file_chooser(BROWSE_TITLE)
        s.click(wait_for("Select", lambda: s._sensitive_button(chooser, "Select")))
        wait_for("the browser to close", lambda: not s.x_window("^%s$" % BROWSE_TITLE))
    else:
        s.choose_path(BROWSE_TITLE, out_dir, "Select")


def run_job(s, out_dir, fmt, expected_out, watch=None):
    """Convert with the picked source into out_dir; returns what was seen.

    watch(s, seen) is called while the job runs, once it is busy."""
    start_job(s, fmt, out_dir)
    seen = {"busy": False, "positions": [], "caption": None, "watched": False}
    deadline = time.monotonic() + 240
    while not s.message_boxes():
        check(time.monotonic() < deadline, "the job did not end")
        busy = False
        try:
            if is_busy(s):
                busy = True
                seen["busy"] = True
                seen["caption"] = s.convert_caption()
                seen["positions"].append(s.progress())
        except Exception:
            pass  # the job ended between two reads
        if busy and watch and not seen["watched"]:
            seen["watched"] = True
            watch(s, seen)
        time.sleep(0.03)
    caption, text, node = s.wait_message()
    seen["message"] = (caption, text)
    seen["final_position"] = s.progress()
    s.close_message(node)
    expect_idle(s)
    check(seen["busy"], "the window never showed busy")
    check(seen["caption"] == 'Convert to "%s" ...' % expected_out,
          "job line was %r" % seen["caption"])
    return seen


def expect_success(seen, out):
    check(seen["message"] == ("INFORMATION", 'Success saving as "%s".' % out),
          "expected the success message, got %r" % (seen["message"],))
    check(seen["final_position"] == 100, "bar at %r while the success message was up" % seen["final_position"])


# What ffprobe must find in an output of each format the tests convert to:
# the container's format name and the codecs of its streams.
STREAMS = {
    "MPEG4": (media.MP4, ["mpeg4", "aac"]),
    "DVD (NTSC)": ("mpeg", ["mpeg2video", "ac3"]),
    "DVD (PAL)": ("mpeg", ["mpeg2video", "ac3"]),
    "VCD (PAL)": ("mpeg", ["mpeg1video", "mp2"]),
    "Xvid": ("avi", ["mpeg4", "mp3"]),
}


def expect_media(path, fmt):
    media.expect_streams(path, *STREAMS[fmt])


def convert(s, out_dir, fmt, out, watch=None):
    """A job into out_dir (see run_job) that ends in the success message and
    a file of the format's streams. Gives what was seen."""
    seen = run_job(s, out_dir, fmt, out, watch)
    expect_success(seen, out)
    expect_media(out, fmt)
    return seen


# ----- cases -----

def case_window(s, args):
    """Layout, captions, keyboard order and shortcuts, the web label, Close."""
    s.start()
    box = s.window.queryComponent().getExtents(fwdrive.pyatspi.DESKTOP_COORDS)
    check((box.width, box.height) == (494, 328), "window is %dx%d" % (box.width, box.height))
    hints = subprocess.run(["xprop", "-id", str(s.main_x_window()), "WM_NORMAL_HINTS"], env=s.env,
                           capture_output=True, text=True).stdout
    check("minimum size: 494 by 328" in hints and "maximum size: 494 by 328" in hints,
          "the window can be resized: %s" % hints)
    check(s.x_title(s.main_x_window()) == "Flickwright 1.0", "title")
    icon = subprocess.run(["xprop", "-id", str(s.main_x_window()), "_NET_WM_ICON"], env=s.env,
                          capture_output=True, text=True).stdout
    check("Icon (32 x 32)" in icon, "the window shows no program icon")

    def at(node):
        b = node.queryComponent().getExtents(fwdrive.pyatspi.DESKTOP_COORDS)
        return (b.x - box.x, b.y - box.y, b.width, b.height)
    check(at(s.control("push button", "Open")) == (386, 104, 75, 25), "Open at %r" % (at(s.control("push button", "Open")),))
    check(at(s.control("push button", "Convert")) == (315, 294, 75, 25), "Convert placed")
    check(at(s.control("push button", "Close")) == (403, 294, 75, 25), "Close placed")
    check(at(s.entry()) == (32, 106, 341, 21), "source box at %r" % (at(s.entry()),))
    check(at(s.control("panel", "Source MOV File"))[:2] == (16, 82), "source group placed")
    check(at(s.control("panel", "AVI Video Format"))[:2] == (16, 152), "format group placed")
    check(at(s.find("progress bar", None, s.window))[0] == 32, "bar placed")
    check(s.find("icon", None, s.window) is not None, "no logo")
    # Four columns of two, filled column by column.
    pos = {f: at(s.control("radio button", f)) for f in FORMATS}
    for i in range(0, 8, 2):
        top, bottom = pos[FORMATS[i]], pos[FORMATS[i + 1]]
        check(top[0] == bottom[0] and top[1] < bottom[1], "%s above %s" % (FORMATS[i], FORMATS[i + 1]))
        if i:
            check(pos[FORMATS[i - 2]][0] < top[0], "%s right of %s" % (FORMATS[i], FORMATS[i - 2]))
    check(s.checked(s.control("radio button", "MPEG4")), "MPEG4 not selected at start")
    check(s.entry_text() == "" and s.progress() == 0 and s.convert_caption() == "Convert", "start state")
    check(s.find("label", "www.flickwright.example", s.window) is not None, "web label caption")
    # The idle window as it first shows: the picture the documentation uses.
    log("window screenshot:", s.screenshot(WINDOW_PICTURE, window_only=True, margin=0))

    # Keyboard order: source box, Open, the selected format, Convert, Close.
    choose_format(s, "VCD (NTSC)")
    s.focus_window("^Flickwright 1\\.0$")
    s.entry().queryComponent().grabFocus()
    wait_for("focus in the source box", lambda: s.entry().getState().contains(fwdrive.pyatspi.STATE_FOCUSED))
    # The accessibility tree learns of a focus change after the key has been
    # handled, and for a moment it may still show the control the focus left
    # (under load that moment is long). So each read waits for the focus to
    # have moved: one focused control, not the one before the key.
    def focused_names():
        return [node.name or node.getRoleName() for node in s._walk(s.window)
                if node.getState().contains(fwdrive.pyatspi.STATE_FOCUSED) and node.getRoleName() != "frame"]

    order = []
    previous = "text"
    for _ in range(5):
        s.keys("Tab")
        names = wait_for("the focus to move on from %r" % previous,
                         lambda: (lambda n: n if len(n) == 1 and n[0] != previous else None)(focused_names()))
        previous = names[0]
        order.append(previous)
    check(order == ["Open", "VCD (NTSC)", "Convert", "Close", "text"], "tab order %r" % order)

    # Enter in the source box starts nothing, Esc does not close.
    s.entry().queryComponent().grabFocus()
    s.keys("Return", "Escape")
    time.sleep(1.0)
    check(not s.message_boxes() and s.running(), "Enter or Esc did something")

    # Alt+O opens the source picker; Cancel leaves everything as it was.
    s.keys("alt+o")
    s.cancel_chooser(OPEN_TITLE)
    check(s.entry_text() == "", "cancelled pick changed the source box")
    # The source picker: .mov files in any case, the first filter active, and
    # the last pick offered again. (Sizes tell the files apart in its list.)
    folder = os.path.join(s.work, "pick")
    os.makedirs(folder)
    for size, name in enumerate(["a.mov", "B.MOV", "c.Mov", "d.mp4", "e"], start=1):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"x" * size)
    pick_source(s, os.path.join(folder, "B.MOV"))
    s.click(s.control("push button", "Open"))
    chooser = s.file_chooser(OPEN_TITLE)
    filters = wait_for("the filter box", lambda: s.find("combo box", None, chooser))
    check(filters.name == "MOV Video Files (*.mov)", "active filter %r" % filters.name)
    check([m.name for m in s.find_all("menu item", None, filters)] == ["MOV Video Files (*.mov)", "All Files (*.*)"],
          "filters %r" % [m.name for m in s.find_all("menu item", None, filters)])

    def listed():
        table = s.find("table", "Files", chooser).queryTable()
        rows = [(table.getAccessibleAt(r, 1).name, table.isRowSelected(r)) for r in range(table.nRows)]
        return rows if len(rows) == 3 else None
    rows = wait_for("the .mov files listed", listed)
    check(sorted(rows) == [("1 byte", False), ("2 bytes", True), ("3 bytes", False)], "listed %r" % rows)
    s.cancel_chooser(OPEN_TITLE)
    check(s.entry_text() == os.path.join(folder, "B.MOV"), "a cancelled pick changed the source box")
    # A typed name without an extension gets ".mov", unless a file of exactly
    # that name exists.
    for typed, picked in (("a", "a.mov"), ("e", "e")):
        pick_source(s, os.path.join(folder, typed), os.path.join(folder, picked))
    s.entry().queryEditableText().setTextContents("")

    # Alt+C is Convert: with no source, the first refusal.
    s.focus_window("^Flickwright 1\\.0$")
    s.keys("alt+c")
    s.close_message(expect_message(s, "ERROR", "Please select one source video file."))

    # The web label shows a hand and opens the address with the desktop's
    # handler, once a click.
    s.move_pointer(s.control("label", "www.flickwright.example"))
    wait_for("the hand over the web label", lambda: s.cursor_name() == "pointer", 30)
    for _ in range(2):
        s.click(s.control("label", "www.flickwright.example"))
    wait_for("two opened addresses", lambda: s.opened_urls() == ["https://www.flickwright.example/"] * 2)

    # Close ends the program.
    s.click(s.control("push button", "Close"))
    wait_for("the program to end", lambda: not s.running())
    check(s.process.returncode == 0, "exit code %r" % s.process.returncode)


def case_convert(s, args):
    """Three real conversions picked through the dialogs, one of them DVD."""
    clips = os.path.join(s.work, "clips")
    outs = os.path.join(s.work, "converted")
    os.makedirs(clips)
    os.makedirs(outs)
    clip = os.path.join(clips, "holiday clip.MOV")
    media.make_clip(clip, 3)
    s.start()
    pick_source(s, clip)

    # First job: the browser opens on the source's folder, seeded by the pick.
    out = os.path.join(clips, "holiday clip.mp4")
    convert(s, None, "MPEG4", out)

    out = os.path.join(outs, "holiday clip.dvd(pal).vob")
    convert(s, outs, "DVD (PAL)", out)

    out = os.path.join(outs, "holiday clip.xvid.avi")
    convert(s, outs, "Xvid", out)

    # The same again: nothing is overwritten, the name is numbered.
    out2 = os.path.join(outs, "holiday clip(1).xvid.avi")
    convert(s, None, "Xvid", out2)


def case_phone_dvd(s, args):
    """An upright HLG phone movie (HEVC 10-bit, a rotation matrix, as phones
    write it) made into a DVD (PAL): the picture stands upright between
    black bars, the DVD declares 4:3, and its colours are the movie's as a
    DVD player shows them. Then a DV tape's movie made into a DVD (NTSC)
    stays interlaced, bottom field first, each field whole."""
    clips = os.path.join(s.work, "clips")
    os.makedirs(clips)
    clip = os.path.join(clips, "phone movie.mov")
    look_clips.make_hlg_phone(clip)
    s.start()
    pick_source(s, clip)
    out = os.path.join(clips, "phone movie.dvd(pal).vob")
    seen = run_job(s, None, "DVD (PAL)", out)
    expect_success(seen, out)
    media.expect_shape(out, 9 / 16, 4 / 3)
    look_clips.expect_colours(out, 3)

    tape = os.path.join(clips, "tape.mov")
    look_clips.make_dv(tape)
    pick_source(s, tape)
    out = os.path.join(clips, "tape.dvd(ntsc).vob")
    seen = run_job(s, None, "DVD (NTSC)", out)
    expect_success(seen, out)
    check(look_clips.expect_motion(out, 2) == "interlaced bb", "the DV movie's DVD is not bottom field first")


def case_metadata(s, args):
    """A movie whose title, comment, handler names and chapter titles hold a
    fake listing (another length, a huge bitrate) and fake progress reports:
    the bar moves with the conversion, and the movie is converted at the
    bitrate its own listing gives."""
    source = os.path.join(s.work, "imitating titles.mov")
    movie = metadata_clips.make_movie(source, 30)
    wrap_ffmpeg(s, readrate=10)
    s.start()
    pick_source(s, source)
    out = os.path.join(s.work, "imitating titles.mp4")
    seen = convert(s, None, "MPEG4", out)
    moving = [p for p in seen["positions"] if 0 < p < 100]
    log("bar positions", sorted(set(seen["positions"])))
    check(len(set(moving)) >= 2, "the bar did not move with the conversion: %r" % sorted(set(seen["positions"])))
    check(seen["positions"] == sorted(seen["positions"]), "the bar went back: %r" % seen["positions"])
    verdict = metadata_clips.judge(out, movie)
    check(verdict is None, "%s: %s" % (os.path.basename(out), verdict))


def case_phone_sync(s, args):
    """A 30 fps phone movie (upright, H.264 and AAC, as phones write it)
    made into a DVD (PAL): as long as the movie, and at each flash of its
    picture the beep that goes with it, within EBU R37."""
    clips = os.path.join(s.work, "clips")
    os.makedirs(clips)
    clip = os.path.join(clips, "phone 30fps.mov")
    movie_clips.make_clip(movie_clips.WINDOW_CLIP, clip)
    s.start()
    pick_source(s, clip)
    out = os.path.join(clips, "phone 30fps.dvd(pal).vob")
    seen = run_job(s, None, "DVD (PAL)", out)
    expect_success(seen, out)
    try:
        log(movie_clips.expect_converted(out, movie_clips.WINDOW_CLIP, movie_clips.WINDOW_FORMAT, clip))
        fault = ""
    except movie_clips.Failure as e:
        fault = str(e)
    check(not fault, fault)


def case_busy(s, args):
    """A longer job: busy state, close refused, the bar moving, a screenshot."""
    clip = os.path.join(s.work, "long.mov")
    media.make_clip(clip, 60)
    wrap_ffmpeg(s, readrate=10)
    s.start()
    pick_source(s, clip)
    main_window = s.main_x_window()
    out = os.path.join(s.work, "long.dvd(ntsc).vob")

    def watch(s, seen):
        # The busy cursor over the window, the web label's hand included.
        for control in (s.control("radio button", "Xvid"), s.control("label", "www.flickwright.example")):
            s.move_pointer(control)
            wait_for("the busy cursor over %s" % control.name, lambda: s.cursor_name() == "watch", 30)
        # Close refused: the window manager's close box and the Close button.
        s.wm_close(main_window)
        s.click(s.control("push button", "Close"))
        # Once the bar has moved, keep a picture of the window mid-job.
        def moved():
            position = s.progress()
            seen["positions"].append(position)
            return 0 < position < 100
        wait_for("the bar to move", moved, 120)
        seen["screenshot"] = s.screenshot("gtk_mid_job.png", window_only=True)
        log("mid-job screenshot:", seen["screenshot"])
        check(s.running() and s.x_window("^Flickwright 1\\.0$"), "the window closed while busy")

    seen = run_job(s, None, "DVD (NTSC)", out, watch)
    expect_success(seen, out)
    expect_media(out, "DVD (NTSC)")
    moving = [p for p in seen["positions"] if 0 < p < 100]
    check(moving, "the bar never stood between 0 and 100: %r" % seen["positions"])
    check(seen["positions"] == sorted(seen["positions"]), "the bar went back: %r" % seen["positions"])
    check(s.running(), "the program ended after a refused close")
    # Idle again: the default cursor, the label's hand, and closing is allowed.
    s.move_pointer(s.control("radio button", "Xvid"))
    wait_for("the default cursor", lambda: s.cursor_name() not in ("watch", "pointer"), 30)
    s.move_pointer(s.control("label", "www.flickwright.example"))
    wait_for("the hand over the web label", lambda: s.cursor_name() == "pointer", 30)
    s.wm_close(main_window)
    wait_for("the program to end", lambda: not s.running())


def case_failure(s, args):
    """A file named .mov that is no video: the failure message, idle again."""
    src = os.path.join(s.work, "notes.mov")
    with open(src, "w") as f:
        f.write("This is a shopping list, not a movie.\n" * 50)
    s.start()
    pick_source(s, src)
    out = os.path.join(s.work, "notes.mp4")
    seen = run_job(s, None, "MPEG4", out)
    check(seen["message"] == ("ERROR", 'Can\'t codec "%s".' % src), "got %r" % (seen["message"],))
    check(not os.path.exists(out), "an empty output file was left")
    # The window works again: the next refusal comes at once.
    s.entry().queryEditableText().setTextContents("")
    s.click(s.control("push button", "Convert"))
    s.close_message(expect_message(s, "ERROR", "Please select one source video file."))


def case_refusals(s, args):
    """The refusal boxes, in the order the checks run."""
    clip = os.path.join(s.work, "clip.mov")
    media.make_clip(clip, 1)
    # A copy of the program without its transcoder beside it.
    lonely = os.path.join(s.work, "lonely")
    os.makedirs(lonely)
    program = shutil.copy(args.program, os.path.join(lonely, "flickwright"))
    s.start(program=program)

    def convert_expect(text):
        s.click(s.control("push button", "Convert"))
        s.close_message(expect_message(s, "ERROR", text))
        expect_idle(s)

    convert_expect("Please select one source video file.")
    s.entry().queryEditableText().setTextContents("   ")
    convert_expect("Please select one source video file.")
    check(s.entry_text() == "", "the spaces were not trimmed away")
    s.entry().queryEditableText().setTextContents("  %s/missing.mov " % s.work)
    convert_expect("The source video file not exists.")
    check(s.entry_text() == "%s/missing.mov" % s.work, "the path was not trimmed")
    s.entry().queryEditableText().setTextContents(s.work)  # a folder is no source
    convert_expect("The source video file not exists.")

    # A folder that does not exist, typed into the browser. (The message
    # "Directory ... don't exists." cannot be reached through this chooser.)
    s.entry().queryEditableText().setTextContents(clip)
    gone = os.path.join(s.work, "gone")
    s.click(s.control("push button", "Convert"))
    s.choose_path(BROWSE_TITLE, gone, "Select")
    # The chooser makes a typed folder that does not exist (it may create
    # folders), so the folder test passes and the tool check refuses next.
    s.close_message(expect_message(s, "ERROR", '"Flickwright.dll" error.'))
    check(os.path.isdir(gone), "the chooser did not make the typed folder")

    # A real folder: the tool is missing beside this copy of the program.
    s.click(s.control("push button", "Convert"))
    s.choose_path(BROWSE_TITLE, s.work, "Select")
    s.close_message(expect_message(s, "ERROR", '"Flickwright.dll" error.'))
    expect_idle(s)

    # The right tool file, but one that cannot be run: the launch fails.
    front = os.path.join(os.path.dirname(args.program), "Flickwright.dll")
    shutil.copyfile(front, os.path.join(lonely, "Flickwright.dll"))  # without its execute bit
    s.click(s.control("push button", "Convert"))
    s.choose_path(BROWSE_TITLE, s.work, "Select")
    s.close_message(expect_message(s, "ERROR", "Can't start to codec video."))
    expect_idle(s)

    # Cancelling the browser shows nothing and starts nothing.
    s.click(s.control("push button", "Convert"))
    s.cancel_chooser(BROWSE_TITLE)
    expect_idle(s)
    check(not s.message_boxes(), "a message after Cancel")


def case_stop(s, args):
    """Told to stop mid-job (as at the session's end), the program ends the
    transcoder and what it started (an FFmpeg reading the 60 s movie at its
    own pace, which would go on for a minute)."""
    clip = os.path.join(s.work, "long.mov")
    media.make_clip(clip, 60)
    wrap_ffmpeg(s, readrate=1)
    s.start()
    pick_source(s, clip)
    out = os.path.join(s.work, "long.dvd(pal).vob")
    start_job(s, "DVD (PAL)")
    wait_for("the conversion pass", lambda: os.path.exists(out) and 0 < s.progress() < 100, 120)
    tools = tool_processes(out)
    check(len(tools) >= 2, "expected the front and FFmpeg, found %r" % tools)
    s.process.send_signal(signal.SIGTERM)
    s.process.wait(60)
    wait_for("the transcoder processes to end", lambda: not tool_processes(out), 30)

    # Told to stop while a modal dialog is open: the dialog does not hold it.
    s.start()
    s.click(s.control("push button", "Open"))
    s.file_chooser(OPEN_TITLE)
    s.process.send_signal(signal.SIGTERM)
    s.process.wait(60)


def case_session(s, args):
    """The session's end: while a job runs the program holds off a log-off
    (an inhibitor at the session manager), and lets it go when idle."""
    import json
    calls_path = os.path.join(s.work, "session-manager.jsonl")
    manager = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "fake_session_manager.py"),
                                calls_path], env=s.env)

    def calls(name=None):
        try:
            with open(calls_path) as f:
                entries = [json.loads(line) for line in f if line.strip()]
        except OSError:
            return []
        return [e for e in entries if name is None or e["call"] == name]

    def answers():
        """The program's answers to "may the session end?"."""
        ours = [c["path"] for c in calls("RegisterClient") if c["app"] == "example.flickwright.Flickwright"]
        return [c for c in calls("EndSessionResponse") if c["path"] in ours]

    try:
        wait_for("the session manager", lambda: calls("ready"))
        clip = os.path.join(s.work, "long.mov")
        media.make_clip(clip, 60)
        s.start()
        wait_for("the program to register",
                 lambda: [c for c in calls("RegisterClient") if c["app"] == "example.flickwright.Flickwright"])

        # Idle: asked whether the session may end, nothing holds it off.
        manager.send_signal(signal.SIGUSR1)
        answer = wait_for("the idle answer", answers)[0]
        check(answer["ok"] and answer["inhibitors"] == [] and not calls("Inhibit"), "idle answer %r" % answer)

        pick_source(s, clip)
        out = os.path.join(s.work, "long.dvd(pal).vob")

        def log_off(s, seen):
            inhibit = wait_for("an inhibitor", lambda: calls("Inhibit"), 60)[0]
            check(inhibit["flags"] & 1, "the inhibitor does not hold off a log-off: %r" % inhibit)
            seen["cookie"] = inhibit["cookie"]
            manager.send_signal(signal.SIGUSR1)
            answer = wait_for("the busy answer", lambda: answers()[1:], 60)[0]
            check([c for c, _ in answer["inhibitors"]] == [inhibit["cookie"]],
                  "the session manager saw no inhibitor while busy: %r" % answer)
            check(s.running() and s.x_window("^Flickwright 1\\.0$"), "the window went away")

        seen = run_job(s, None, "DVD (PAL)", out, log_off)
        expect_success(seen, out)
        # Idle again: the inhibitor is gone.
        wait_for("the inhibitor to go", lambda: [c["cookie"] for c in calls("Uninhibit")] == [seen["cookie"]])
        check(len(calls("Inhibit")) == 1, "more than one inhibitor: %r" % calls("Inhibit"))
    finally:
        manager.terminate()
        manager.wait(10)


def case_demo(s, args):
    """Not a test: the start script's demonstration on a machine without a
    display. A generated clip is converted through the real window; the clip,
    the converted file and two screenshots stay in the artifacts folder."""
    def say(line):
        print(line, flush=True)  # for a person: no time stamps
    folder = s.artifacts
    clip = os.path.join(folder, "demo.mov")
    say("Making a 30-second test clip: %s" % clip)
    media.make_clip(clip, 30)
    s.start()
    say("The window is up; picking the clip with the Open button.")
    pick_source(s, clip)
    out = os.path.join(folder, "demo.mp4")
    # Confirm the folder the browser opens on: the clip's own.
    start_job(s, "MPEG4")
    wait_for("the bar to move", lambda: s.message_boxes() or 0 < s.progress() < 100, 120)
    mid = s.screenshot("demo-converting.png", window_only=True)
    say("Converting to MPEG4; a picture of the busy window: %s" % mid)
    caption, text, node = s.wait_message(240)
    done = s.screenshot("demo-finished.png", window_only=True, around=(node,))
    say("The program says: %s: %s" % (caption, text))
    s.close_message(node)
    s.click(s.control("push button", "Close"))
    wait_for("the program to end", lambda: not s.running())
    check(caption == "INFORMATION", "the conversion failed: %s" % text)
    check(os.path.isfile(out) and os.path.getsize(out) > 0, "the converted file %s is not there" % out)
    say("")
    say("Demonstration finished. Files in %s:" % folder)
    say("  %-22s the generated source clip" % os.path.basename(clip))
    say("  %-22s the converted file" % os.path.basename(out))
    say("  %-22s the window while converting" % os.path.basename(mid))
    say("  %-22s the screen with the success message" % os.path.basename(done))


def tool_processes(out):
    """Processes whose command line names the output file."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
            with open("/proc/%s/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state != "Z" and out.encode() in argv:
            found.append(int(pid))
    return found


CASES = {
    "window": case_window,
    "convert": case_convert,
    "busy": case_busy,
    "failure": case_failure,
    "phone_dvd": case_phone_dvd,
    "metadata": case_metadata,
    "phone_sync": case_phone_sync,
    "refusals": case_refusals,
    "stop": case_stop,
    "session": case_session,
    "demo": case_demo,
}


def missing_tools():
    missing = [tool for tool in ("Xvfb", "xdotool", "import", "ffmpeg", "ffprobe", "dbus-update-activation-environment")
               if not shutil.which(tool)]
    # Only whether it is there: importing it now would start the
    # accessibility services before the X server runs.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    return missing


def unmet(args):
    missing = missing_tools()
    return "missing %s" % ", ".join(missing) if missing else None


def program_options(parser):
    parser.add_argument("--program", required=True)


def main(cases=CASES, options=program_options, name="%s", unmet=unmet):
    """Runs a case of cases on a Session of the program; name and the
    failure picture's name tell the module's cases from the others."""
    def start(args):
        return fwdrive.Session(os.path.abspath(args.program), os.path.abspath(args.x_helper) if args.x_helper else "",
                               os.path.abspath(args.artifacts), name % args.case, keep=args.keep)
    fwdrive.main(cases, options, unmet, start, "gtk_%s_failure.png" % (name.replace("-", "_")), quiet=("demo",))


if __name__ == "__main__":
    main()
