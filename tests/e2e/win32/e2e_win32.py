#!/usr/bin/env python3
"""End-to-end tests of the Windows program in a real window under Wine and
Xvfb, driven through winedrive.py: the window on start, whole jobs with the
scripted transcoder (as Flickwright.dll, and as ffmpeg.exe behind the real
front), the Convert command's refusals, failures and the session's end, and
the toolkit's own tests on real windows. The window at other resolutions is
e2e_win32_dpi.py's.

    e2e_win32.py CASE --exe Flickwright.exe --inspect fw_inspect.exe
                 --scripted scripted_transcoder.exe [--front front.exe]
                 [--toolkit-test toolkit_win32_test.exe]
                 --logo resources/logo.png --work DIR --artifacts DIR

The case "prefix" makes the Wine prefix the other cases (and the other
Windows modules) run in. Exit status: 0 passed, 1 failed, 77 skipped.
"""
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, ".."), os.path.join(HERE, "..", "..", "media")]
import harness  # noqa: E402
import metadata_clips  # noqa: E402
import winedrive as w  # noqa: E402
from media import placeholder  # noqa: E402
from winedrive import (CANCEL_ID, CLOSE, CONVERT, FIRST_FORMAT_ITEM, FORMAT_ITEMS, JOB_SCRIPT, LAYOUT,  # noqa: E402
                       LOGO, OPEN, OPEN_NAME_ID, PROGRESS, PROGRESS_GROUP, SC_MINIMIZE, SC_RESTORE,
                       SOURCE_EDIT, SOURCE_GROUP, SWITCHED, WM_ENDSESSION, WM_QUERYENDSESSION, WM_SYSCOMMAND,
                       WS_CAPTION, WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU, WS_THICKFRAME, WWW, FORMAT_GROUP,
                       Failure, PointerShape, Screen, check, drawn_difference, log, read_png, run_job, wait_for,
                       windows_path)

# The picture of the idle window the README shows (docs/images/ holds a copy).
WINDOW_PICTURE = "flickwright-windows.png"


def case_prefix(s, args):
    """A fresh Wine prefix for the GUI tests."""
    shutil.rmtree(args.prefix, ignore_errors=True)
    subprocess.run([w.WINE, "wineboot", "-i"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=240, check=True)
    # Every program of the prefix runs in one Wine desktop that covers the X
    # screen. Without a window manager the X keyboard focus follows the
    # pointer, so keys would go wherever the pointer happens to be; inside
    # the desktop Wine gives them to the active window, as Windows does.
    for key, name, value in ((r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                             (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "1024x768")):
        subprocess.run([w.WINE, "reg", "add", key, "/v", name, "/d", value, "/f"], env=s.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    # The work folder as a drive of its own (winedrive.WORK_DRIVE).
    os.symlink(w.drives[w.WORK_DRIVE], os.path.join(args.prefix, "dosdevices", w.WORK_DRIVE.lower()))
    check(w.windows_path(s.media).startswith(w.WORK_DRIVE + "\\"), "the work folder is no drive")


def check_start_window(s, main):
    check(main["caption"] == "Flickwright 1.0", "caption %r" % main["caption"])
    check(main["client"] == [494, 328], "client size %r" % main["client"])
    style = main["style"]
    check(style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU and style & WS_MINIMIZEBOX,
          "the frame lacks caption, system menu or minimise box")
    check(not style & WS_MAXIMIZEBOX and not style & WS_THICKFRAME, "the frame can be resized or maximised")
    check(main["icon"], "the window has no icon")

    c = s.controls()
    for cid, rect in LAYOUT.items():
        check(tuple(c[cid]["rect"]) == rect, "control %d at %r, designed %r" % (cid, c[cid]["rect"], rect))
    check(c[SOURCE_EDIT]["parent"] == c[SOURCE_GROUP]["hwnd"] and c[OPEN]["parent"] == c[SOURCE_GROUP]["hwnd"],
          "the source box and Open are not inside their group")
    check(c[PROGRESS]["parent"] == c[PROGRESS_GROUP]["hwnd"], "the bar is not inside its group")
    texts = {SOURCE_GROUP: "Source MOV File", OPEN: "&Open", FORMAT_GROUP: "AVI Video Format",
             CONVERT: "&Convert", CLOSE: "Close", PROGRESS_GROUP: "Convert", SOURCE_EDIT: "",
             WWW: s.args.web_caption}
    for cid, text in texts.items():
        check(c[cid]["text"] == text, "control %d reads %r, expected %r" % (cid, c[cid]["text"], text))
    check(all(c[i]["enabled"] for i in SWITCHED), "a control is disabled on start")
    check((c[PROGRESS]["min"], c[PROGRESS]["max"], c[PROGRESS]["pos"]) == (0, 100, 0), "the bar is not 0..100 at 0")
    # Neither Open nor Convert is the default button.
    for b in (OPEN, CONVERT, CLOSE):
        check(not c[b]["style"] & 1, "button %d is a default button" % b)

    items = [c[FIRST_FORMAT_ITEM + i] for i in range(8)]
    check([i["text"] for i in items] == FORMAT_ITEMS, "format items %r" % [i["text"] for i in items])
    check([i["check"] for i in items] == [1, 0, 0, 0, 0, 0, 0, 0], "MPEG4 is not the one selected item")
    # Four columns of two, filled column by column.
    for col in range(4):
        upper, lower = items[2 * col], items[2 * col + 1]
        check(upper["rect"][0] == lower["rect"][0] and upper["rect"][1] < lower["rect"][1],
              "%s is not above %s" % (upper["text"], lower["text"]))
        if col:
            check(upper["rect"][0] > items[2 * col - 2]["rect"][0], "columns out of order")
    return c


def check_logo(s, c):
    """The logo as drawn on screen is logo.png blended onto the window's
    background."""
    width, height, rows = read_png(s.args.logo)
    x0, y0, w, h = c[LOGO]["screen"]
    check((w, h) == (width, height), "the logo control is %dx%d" % (w, h))
    ox, oy = s.ask("main")["origin"]
    screen = Screen(s.display)
    mean, opaque = drawn_difference(screen, x0, y0, rows, screen.pixel(ox + 4, oy + 4))
    check(opaque > 1000, "the logo picture is empty")
    check(mean < 6, "the logo on screen differs from logo.png (mean difference %.1f)" % mean)
    log("logo drawn, mean difference %.2f" % mean)


def case_start(s, args):
    """The window on start, its keyboard handling, and closing while idle."""
    s.install("scripted")
    main = s.start_program()
    c = check_start_window(s, main)
    check_logo(s, c)
    s.screenshot("e2e_win32_start.png")
    # The idle window as it first shows: the picture the documentation uses.
    s.screenshot(WINDOW_PICTURE, s.ask("main")["window"])

    # Focus order: source box, Open, the selected format, Convert, Close.
    order = [SOURCE_EDIT, OPEN, FIRST_FORMAT_ITEM, CONVERT, CLOSE, SOURCE_EDIT]
    check(main["focus"] == c[SOURCE_EDIT]["hwnd"], "the source box has not the focus on start")
    for want in order[1:]:
        s.key("Tab")
        wait_for("Tab to reach control %d" % want, lambda: s.ask("main")["focus"] == c[want]["hwnd"])
    s.key("shift+Tab")
    wait_for("Shift+Tab back to Close", lambda: s.ask("main")["focus"] == c[CLOSE]["hwnd"])

    # The arrow keys move the selection inside the format group, and Tab then
    # enters the group on the selected item.
    s.key("shift+Tab", "shift+Tab", "Down")
    wait_for("Down to select DivX", lambda: s.controls()[FIRST_FORMAT_ITEM + 1]["check"] == 1)
    check(s.controls()[FIRST_FORMAT_ITEM]["check"] == 0, "MPEG4 still selected")
    s.key("Tab", "shift+Tab")
    wait_for("Tab into the group on DivX", lambda: s.ask("main")["focus"] == c[FIRST_FORMAT_ITEM + 1]["hwnd"])
    s.key("Up")
    wait_for("Up to select MPEG4 again", lambda: s.controls()[FIRST_FORMAT_ITEM]["check"] == 1)

    # Enter in the source box starts nothing and Esc does not close.
    s.click(c[SOURCE_EDIT])
    wait_for("the source box's focus", lambda: s.ask("main")["focus"] == c[SOURCE_EDIT]["hwnd"])
    s.key("Return", "Escape")
    s.no_dialogs("Enter and Esc in the source box")
    check(s.program.poll() is None and s.ask("exists %d" % s.hwnd), "Esc closed the window")

    # Alt+O opens the open dialog; cancelling it changes nothing.
    s.key("alt+o")
    s.dialog("Open")
    s.key("Escape")
    wait_for("the open dialog to close", lambda: not s.dialogs())
    check(s.controls()[SOURCE_EDIT]["text"] == "", "cancelling the open dialog changed the source box")

    # The window can be minimised (and restored) from its system menu.
    s.ask("post %d %d %d 0" % (s.hwnd, WM_SYSCOMMAND, SC_MINIMIZE))
    wait_for("the window to be minimised", lambda: s.ask("main")["iconic"])
    s.ask("post %d %d %d 0" % (s.hwnd, WM_SYSCOMMAND, SC_RESTORE))
    wait_for("the window to be restored", lambda: not s.ask("main")["iconic"])
    check(s.ask("main")["client"] == [494, 328], "the client size changed after restoring")

    # Close while idle ends the program.
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def install_url_handler(s):
    """Makes a copy of the scripted transcoder the user's handler of https
    addresses; it records how it was started in urlopen.exe.record."""
    handler = os.path.join(s.app_dir, "urlopen.exe")
    shutil.copy(s.args.scripted, handler)
    command = '"%s" "%%1"' % windows_path(handler)
    subprocess.run([w.WINE, "reg", "add", r"HKCR\https\shell\open\command", "/ve", "/d", command,
                    "/f"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    return handler + ".record"


def opened_urls(record):
    if not os.path.exists(record):
        return []
    with open(record, "rb") as f:
        return [line for line in f.read().decode("utf-8", "replace").split("\n") if ":" in line]


def case_job_scripted(s, args):
    """A whole job with the scripted transcoder as Flickwright.dll, into the
    source's own folder (the browser's preselection); the hourglass over the
    window while busy, and the web label working in both states."""
    # The probe waits until the test ends it, so that the window stays busy
    # for as long as the checks take.
    s.install("scripted", w.HANG_SCRIPT)
    record = install_url_handler(s)
    clip = os.path.join(s.media, "clip.mov")
    placeholder(clip)
    main = s.start_program()
    pointer = PointerShape(s.display)
    ox, oy = main["origin"]
    c = s.controls()

    def kind(shape):
        # Size and hot spot: the same for every frame of an animated cursor.
        return shape[:4]

    def shape_at(x, y):
        """The pointer's shape at x, y once it has settled."""
        harness.move_pointer(s.env, x, y)
        # Nudge it, so that the window is asked for its cursor again.
        harness.move_pointer(s.env, x + 1, y)
        previous = pointer.shape()
        for _ in range(50):
            time.sleep(0.15)
            now = pointer.shape()
            if kind(now) == kind(previous):  # an animated cursor keeps only its kind
                return now
            previous = now
        return previous

    def shape_becomes(what, x, y, good):
        shape = wait_for(what, lambda: (lambda p: p if good(p) else None)(shape_at(x, y)), timeout=15)
        log(what, kind(shape))
        return shape

    def centre(control):
        x, y, w, h = control["screen"]
        return x + w // 2, y + h // 2

    background = (ox + 250, oy + 150 - 3)  # between two groups
    # The shapes while idle: arrow, hand over the web label, I-beam over the
    # source box.
    arrow = shape_at(*background)
    hand = shape_becomes("the hand over the web label", *centre(c[WWW]), lambda p: p != arrow)
    ibeam = shape_becomes("the I-beam over the source box", *centre(c[SOURCE_EDIT]),
                          lambda p: p not in (arrow, hand))
    idle_shapes = (arrow, hand, ibeam)

    def busy_checks(c):
        hourglass = shape_becomes("the hourglass", *background, lambda p: p not in idle_shapes)
        for control in (c[WWW], c[SOURCE_EDIT], c[PROGRESS], c[CONVERT]):
            shape_becomes("the hourglass over control %d" % control["id"], *centre(control),
                          lambda p: p not in idle_shapes and kind(p) == kind(hourglass))
        # The web label still opens the address while busy.
        s.click(c[WWW])
        wait_for("the address to open", lambda: len(opened_urls(record)) == 1, timeout=30)
        s.activate()
        # End the waiting probe: the job goes on with the conversion pass.
        check(s.ask("kill Flickwright.dll") == 1, "no waiting transcoder to end")

    run_job(s, clip, "media", os.path.join(s.media, "clip.mp4"), extra_busy_checks=busy_checks)
    shape_becomes("the arrow again", *background, lambda p: p == arrow)
    shape_becomes("the hand again", *centre(c[WWW]), lambda p: p == hand)
    s.click(s.controls()[WWW])
    wait_for("the address to open again", lambda: len(opened_urls(record)) == 2, timeout=30)
    s.activate()
    urls = opened_urls(record)
    check(all(s.args.web_url in u for u in urls), "opened %r, expected %r" % (urls, s.args.web_url))
    pointer.close()
    check(os.path.getsize(os.path.join(s.media, "clip.mp4")) == 4096, "the output is not what the tool wrote")
    # Alt+F4 while idle closes.
    s.key("alt+F4")
    check(s.wait_exit() == 0, "the program ended with an error")


def case_job_front(s, args):
    """A whole job through the Windows front, with the scripted transcoder as
    ffmpeg.exe, into a subfolder chosen in the browser, driven from the
    keyboard (Alt+O, Alt+C)."""
    if not s.args.front:
        raise Failure("the front was not built")
    s.install("front", JOB_SCRIPT)
    clip = os.path.join(s.media, "clip.mov")
    placeholder(clip)
    os.makedirs(os.path.join(s.media, "out"))
    s.start_program()
    run_job(s, clip, "media", os.path.join(s.media, "out", "clip.xvid.avi"), into="out", choose_format=6, keys=True)
    # Close from the system menu (Alt+Space, then C).
    s.key("alt+space")
    s.key("c")
    check(s.wait_exit() == 0, "the program ended with an error")


def case_job_metadata(s, args):
    """A whole job through the Windows front with the FFmpeg the downloads
    carry, of a movie whose title, comment, handler names and chapter titles
    hold a fake listing (another length, a huge bitrate) and fake progress
    reports: the bar moves with the conversion (run_job), and the movie is
    converted at the bitrate its own listing gives. Two minutes long, so that
    FFmpeg reports several times while the bar is watched, also on a busy
    machine, where the watching is slow too."""
    if not s.args.ffmpeg or not os.path.isfile(s.args.ffmpeg):
        raise Failure("no Windows FFmpeg at %r" % s.args.ffmpeg)
    s.install("front")
    shutil.copy(s.args.ffmpeg, os.path.join(s.app_dir, "ffmpeg.exe"))
    source = os.path.join(s.media, "imitating titles.mov")
    movie = metadata_clips.make_movie(source, 120)
    s.start_program()
    out = os.path.join(s.media, "imitating titles.mp4")
    run_job(s, source, "media", out, choose_format=0)
    verdict = metadata_clips.judge(out, movie)
    check(verdict is None, "%s: %s" % (os.path.basename(out), verdict))
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def case_refusals(s, args):
    """Each refusal of the Convert command with its exact text, with a
    Flickwright.dll that is no transcoder."""
    s.install("broken")
    clip = os.path.join(s.media, "clip.mov")
    placeholder(clip)
    gone = os.path.join(s.media, "gone")
    os.makedirs(gone)
    s.start_program()
    c = s.controls()

    def convert_with(text, expected):
        s.click(c[SOURCE_EDIT])
        s.key("ctrl+a", "BackSpace")
        if text:
            s.type(text)
        wait_for("the typed source", lambda: s.controls()[SOURCE_EDIT]["text"] == text)
        s.key("alt+c")
        s.answer_box("ERROR", expected)
        s.wait_idle()

    convert_with("", "Please select one source video file.")
    convert_with("   ", "Please select one source video file.")
    check(s.controls()[SOURCE_EDIT]["text"] == "", "spaces were not trimmed away")
    missing = windows_path(os.path.join(s.media, "missing.mov"))
    convert_with("  " + missing + " ", "The source video file not exists.")
    check(s.controls()[SOURCE_EDIT]["text"] == missing, "the source was not trimmed")
    convert_with(windows_path(s.media), "The source video file not exists.")

    # A real source: the browser opens on its folder; the tool is refused.
    s.pick_source(clip)
    # The open dialog offers the name picked last; cancelling keeps the box.
    s.key("alt+o")
    dialog = s.dialog("Open")
    offered = [k["text"] for k in dialog["controls"] if k["id"] == OPEN_NAME_ID and k["class"] == "Edit"]
    check(offered and offered[0] in (windows_path(clip), "clip.mov"), "the open dialog offers %r" % offered)
    log("the open dialog offers", offered[0])
    s.key("Escape")
    wait_for("the open dialog to close", lambda: not s.dialogs())
    check(s.controls()[SOURCE_EDIT]["text"] == windows_path(clip), "cancelling the open dialog changed the source")
    s.key("alt+c")
    s.browse("media")
    s.answer_box("ERROR", '"Flickwright.dll" error.')
    s.wait_idle()

    # Cancelling the browser shows nothing.
    s.key("alt+c")
    s.dialog("Browse for Folder")
    s.click_id(s.dialog("Browse for Folder"), CANCEL_ID)
    wait_for("the browser to close", lambda: not s.dialogs())
    s.no_dialogs("a cancelled browser")

    # A folder that is removed while the browser shows it.
    s.key("alt+c")
    s.browse("media", into="gone", before_ok=lambda: os.rmdir(gone))
    s.answer_box("ERROR", 'Directory "%s" don\'t exists.' % windows_path(gone))
    c = s.wait_idle()
    check(c[PROGRESS_GROUP]["text"] == "Convert", "a refusal changed the group caption")
    s.click(c[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def case_failure(s, args):
    """The failure message, the deleted empty output, and the window destroyed
    mid-job (end of the session) ending the transcoder."""
    s.install("scripted", "probe:\nprobe-report 00:00:05.00 800\nconvert:\nprogress 5 1 100\nexit 1\n")
    clip = os.path.join(s.media, "clip.mov")
    placeholder(clip)
    s.start_program()
    src = windows_path(clip)

    # A conversion that writes nothing.
    s.pick_source(clip)
    s.click(s.controls()[CONVERT])
    s.browse("media")
    s.wait_busy()
    s.answer_box("ERROR", 'Can\'t codec "%s".' % src)
    s.wait_idle()
    check(not os.path.exists(os.path.join(s.media, "clip.mp4")), "an output file appeared")

    # A conversion that leaves an empty file: it is deleted.
    s.set_script("probe:\nprobe-report 00:00:05.00 800\nconvert:\noutput 0\n")
    s.click(s.controls()[CONVERT])
    s.browse("media")
    s.answer_box("ERROR", 'Can\'t codec "%s".' % src)
    s.wait_idle()
    check(not os.path.exists(os.path.join(s.media, "clip.mp4")), "the empty output file was not deleted")

    # The session ends while a conversion runs: the query refuses, and the
    # window destroyed at the end of the session ends the transcoder.
    s.set_script("probe:\nprobe-report 00:00:05.00 800\nconvert:\nprogress 1 1 10\nhang\n")
    s.click(s.controls()[CONVERT])
    s.browse("media")
    s.wait_busy()
    wait_for("the conversion pass", lambda: s.controls()[PROGRESS]["pos"] > 0)
    check("flickwright.dll" in s.process_names(), "the transcoder does not run")
    check(s.ask("send %d %d 0 0" % (s.hwnd, WM_QUERYENDSESSION)) == 0, "the end-of-session query was allowed")
    s.ask("post %d %d 1 0" % (s.hwnd, WM_ENDSESSION))
    s.wait_exit()
    wait_for("the transcoder to end", lambda: "flickwright.dll" not in s.process_names(), timeout=30)


def case_toolkit(s, args):
    """The toolkit's own tests, on real windows on this display."""
    result = subprocess.run([w.WINE, s.args.toolkit_test], env=s.env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=240)
    print(result.stdout.decode("utf-8", "replace"))
    check(result.returncode == 0, "the toolkit tests failed")


CASES = {
    "prefix": case_prefix,
    "toolkit": case_toolkit,
    "start": case_start,
    "job_scripted": case_job_scripted,
    "job_front": case_job_front,
    "job_metadata": case_job_metadata,
    "refusals": case_refusals,
    "failure": case_failure,
}


def options(parser):
    w.transcoder_options(parser)
    parser.add_argument("--ffmpeg", help="the FFmpeg the Windows downloads carry (job_metadata)")


if __name__ == "__main__":
    sys.exit(w.main(CASES, options))
