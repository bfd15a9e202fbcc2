#!/usr/bin/env python3
"""End-to-end tests under Wine of the Windows program on screens of other
resolutions (display scaling), in the real window:

    dpi         started at 96, 120, 144, 168 and 192 dpi (the Wine prefix's
                LogPixels, in a copy of the prefix of its own): the client and
                every control are the design scaled from 96 dpi (the web label
                sized by its caption in the font of that resolution), every
                caption fits its control, and the logo on screen is the
                drawing made for that scale; a picture of the window at each
    dpi_change  the window told of a move to a monitor of another resolution
                (WM_DPICHANGED, with the size it gave for it before) while a
                job waits in its probe: it lays itself out at 144, 192 and back
                at 96 dpi with fonts of each, keeps its busy state, and the job
                then runs to its end

    e2e_win32_dpi.py CASE --exe Flickwright.exe --inspect fw_inspect.exe
                     --scripted scripted_transcoder.exe --logo resources/logo.png
                     --work DIR --artifacts DIR [--build DIR]

Exit status: 0 passed, 1 failed, 77 skipped.
"""
import glob
import os
import re
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import winedrive as w  # noqa: E402
from media import placeholder  # noqa: E402
from pictures import resized  # noqa: E402
from winedrive import (CLOSE, CONVERT, FIRST_FORMAT_ITEM, FORMAT_GROUP, FORMAT_ITEMS, HANG_SCRIPT, LAYOUT,  # noqa: E402
                       LOGO, OPEN, PROGRESS_GROUP, SC_MINIMIZE, SC_RESTORE, SOURCE_GROUP, SWITCHED, WM_SYSCOMMAND,
                       WWW, Screen, check, drawn_difference, log, read_png, run_job, wait_for)

# The design's font: Tahoma, 8 points at 96 dpi.
FONT_HEIGHT = 11
# Windows' display scales, as resolutions.
DPIS = (96, 120, 144, 168, 192)
CAPTIONS = {OPEN: "Open", CONVERT: "Convert", CLOSE: "Close"}


def scale(value, dpi):
    """A design value at 96 dpi at another resolution, rounded half up, as
    the window scales its layout."""
    return (value * dpi + 48) // 96


def logo_drawing(args, dpi):
    """The logo's drawing made for a resolution, as resources/ holds it."""
    percent = dpi * 100 // 96
    name = "logo.png" if percent == 100 else "logo_%d.png" % percent
    return os.path.join(os.path.dirname(args.logo), name)


def check_layout(s, dpi):
    """The window at dpi: the design scaled, each caption within its control,
    in the design font at that resolution. Gives the controls."""
    main = s.ask("main")
    check(main["client"] == [scale(494, dpi), scale(328, dpi)], "client %r at %d dpi" % (main["client"], dpi))
    c = s.controls()
    for cid, rect in LAYOUT.items():
        want = [scale(v, dpi) for v in rect]
        check(c[cid]["rect"] == want, "control %d at %r at %d dpi, designed %r" % (cid, c[cid]["rect"], dpi, want))
    # The web label takes its caption's size in the underlined design font at
    # this resolution.
    extent = s.ask("extent %d 1 %s" % (-scale(FONT_HEIGHT, dpi), s.args.web_caption))
    want = [scale(16, dpi), scale(297, dpi)] + extent
    check(c[WWW]["rect"] == want, "the web label at %r at %d dpi, expected %r" % (c[WWW]["rect"], dpi, want))

    # Each button's caption, measured by the button in its own font, fits
    # it; and that font is the design font at this resolution (the caption
    # needs little more than its size in that font).
    items = [FIRST_FORMAT_ITEM + i for i in range(len(FORMAT_ITEMS))]
    for cid in list(CAPTIONS) + items:
        ideal = s.ask("ideal %d" % c[cid]["hwnd"])
        width, height = c[cid]["rect"][2:]
        caption = CAPTIONS.get(cid) or FORMAT_ITEMS[cid - FIRST_FORMAT_ITEM]
        text = s.ask("extent %d 0 %s" % (-scale(FONT_HEIGHT, dpi), caption))
        check(0 < ideal[0] <= width and 0 < ideal[1] <= height,
              "%r needs %r at %d dpi, has %dx%d" % (caption, ideal, dpi, width, height))
        check(text[0] <= ideal[0] <= text[0] + scale(30, dpi),
              "%r needs %r at %d dpi: not the design font (the caption alone is %r)" % (caption, ideal, dpi, text))
    # The radio buttons lie inside their group, in its columns.
    group_width, group_height = c[FORMAT_GROUP]["rect"][2:]
    for cid in items:
        x, y, width, height = c[cid]["rect"]
        check(x >= 0 and y >= 0 and x + width <= group_width and y + height <= group_height,
              "%s at %r leaves its group (%dx%d)" % (FORMAT_ITEMS[cid - FIRST_FORMAT_ITEM], c[cid]["rect"],
                                                     group_width, group_height))
    # The group captions, in the design font, fit their frames.
    for cid, caption in ((SOURCE_GROUP, "Source MOV File"), (FORMAT_GROUP, "AVI Video Format"),
                         (PROGRESS_GROUP, "Convert")):
        text = s.ask("extent %d 0 %s" % (-scale(FONT_HEIGHT, dpi), caption))
        check(text[0] + scale(16, dpi) <= c[cid]["rect"][2], "the caption %r is cut off at %d dpi" % (caption, dpi))

    return c


def check_logo(s, c, dpi):
    """The logo on screen is the drawing made for this resolution, blended
    onto the window's background, pixel for pixel."""
    path = logo_drawing(s.args, dpi)
    width, height, rows = read_png(path)
    x0, y0, w, h = c[LOGO]["screen"]
    check((w, h) == (width, height), "the logo is %dx%d at %d dpi, its drawing %dx%d" % (w, h, dpi, width, height))
    screen = Screen(s.display)
    ox, oy = s.ask("main")["origin"]
    mean, opaque = drawn_difference(screen, x0, y0, rows, screen.pixel(ox + 4, oy + 4))
    check(opaque > 1000, "the logo's drawing is empty")
    check(mean < 2, "the logo at %d dpi differs from %s (mean difference %.1f)" % (dpi, os.path.basename(path), mean))
    log("logo at %d dpi: %s, mean difference %.2f" % (dpi, os.path.basename(path), mean))


def to_corner(s):
    """Moves the window to the screen's corner, where it fits the screen
    whole at every resolution tried."""
    check(s.ask("move %d 0 0" % s.hwnd), "the window cannot be moved")
    wait_for("the window in the corner", lambda: s.ask("main")["window"][:2] == [0, 0])


def case_dpi(s, args):
    s.install("scripted")
    s.use_own_prefix()
    for dpi in DPIS:
        s.set_dpi(dpi)
        s.start_program()
        to_corner(s)
        c = check_layout(s, dpi)
        check_logo(s, c, dpi)
        s.screenshot("e2e_win32_dpi%d.png" % dpi, s.ask("main")["window"])
        s.click(c[CLOSE])
        check(s.wait_exit() == 0, "the program ended with an error at %d dpi" % dpi)


def case_dpi_change(s, args):
    # The probe waits until the test ends it: the window stays busy while
    # it moves between resolutions.
    s.install("scripted", HANG_SCRIPT)
    clip = os.path.join(s.media, "clip.mov")
    placeholder(clip)
    s.start_program()
    to_corner(s)
    check_layout(s, 96)

    def busy_checks(before):
        line = before[PROGRESS_GROUP]["text"]
        for dpi in (144, 192, 96):
            sent = s.ask("dpichange %d %d" % (s.hwnd, dpi))
            check(sent and sent["answered"], "the window did not tell its size at %d dpi" % dpi)
            # The window goes where the system suggests, at the size it
            # answered for; that size holds the frame of the new resolution,
            # which Wine, knowing one resolution only, draws at its own:
            # the window keeps its designed client all the same.
            main = s.ask("main")
            check(main["window"][:2] == sent["rect"][:2], "the window is at %r, suggested %r" % (main["window"],
                                                                                               sent["rect"]))
            c = check_layout(s, dpi)
            # The job's state is as it was.
            check(not any(c[cid]["enabled"] for cid in SWITCHED), "a control turned enabled at %d dpi" % dpi)
            check(c[PROGRESS_GROUP]["text"] == line, "the job line reads %r" % c[PROGRESS_GROUP]["text"])
            wait_for("the window painted at %d dpi" % dpi, lambda: check_logo(s, s.controls(), dpi) or True,
                     timeout=20)
            s.screenshot("e2e_win32_dpi_change_%d.png" % dpi, main["window"])
            log("laid out at %d dpi, window %r" % (dpi, main["window"]))

        # A rectangle of the system's own making that does not fit (as for a
        # window moved by a program): the window goes there and keeps its
        # designed client.
        main = s.ask("main")
        x, y, width, height = main["window"]
        sent = s.ask("dpichange %d 96 %d %d %d %d" % (s.hwnd, x + 3, y + 2, width + 7, height - 5))
        main = s.ask("main")
        check(main["window"][:2] == [x + 3, y + 2],
              "the window is at %r, suggested %r" % (main["window"], sent["rect"]))
        check_layout(s, 96)
        s.ask("move %d 0 0" % s.hwnd)
        # End the waiting probe: the job goes on with the conversion pass.
        check(s.ask("kill Flickwright.dll") == 1, "no waiting transcoder to end")

    run_job(s, clip, "media", os.path.join(s.media, "clip.mp4"), extra_busy_checks=busy_checks)
    check(os.path.getsize(os.path.join(s.media, "clip.mp4")) == 4096, "the output is not what the tool wrote")

    # Told while minimised, it lays itself out when restored.
    s.ask("post %d %d %d 0" % (s.hwnd, WM_SYSCOMMAND, SC_MINIMIZE))
    wait_for("the window to be minimised", lambda: s.ask("main")["iconic"])
    s.ask("dpichange %d 120" % s.hwnd)
    s.ask("post %d %d %d 0" % (s.hwnd, WM_SYSCOMMAND, SC_RESTORE))
    wait_for("the window to be restored", lambda: not s.ask("main")["iconic"])
    wait_for("the window laid out at 120 dpi", lambda: check_layout(s, 120), timeout=20)
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


# The installer's parts as Modern UI builds them: its window's buttons, the
# header's picture, the footer, and the picture beside the welcome page.
NEXT_ID = 1
HEADER_PICTURE_ID = 1046
FOOTER_ID = 1028
SS_TYPEMASK, SS_BITMAP = 0x1F, 0x0E


def installer_manifest_awareness(setup):
    """What the installer's manifest (resource 1 of type 24) declares of
    the display's resolution."""
    import xml.etree.ElementTree as ET
    from check_resources import PE, RT_MANIFEST
    manifest = PE(setup).resources().get((RT_MANIFEST, 1))
    check(manifest, "the installer has no manifest")
    root = ET.fromstring(manifest)
    return [e.text.strip() for e in root.iter("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")]


def bmp_size(path):
    """Width and height of a BMP file."""
    with open(path, "rb") as f:
        header = f.read(26)
    check(header[:2] == b"BM", "%s is no BMP file" % path)
    width, height = struct.unpack_from("<ii", header, 18)
    return width, abs(height)


def check_picture(s, control, drawings, unpacked, stock, what):
    """The picture a control shows: the installer unpacked, for the size of
    the control, the smallest of the drawings (PNGs of resources/installer/,
    by scale) that covers it (the largest where none does), and the screen
    shows that drawing fitted to the control, not Modern UI's stock
    picture."""
    x0, y0, width, height = control["screen"]
    sizes = {p: read_png(path)[:2] for p, path in drawings.items()}
    covering = [p for p in sorted(sizes) if sizes[p][0] >= width and sizes[p][1] >= height]
    percent = covering[0] if covering else max(sizes)
    # In the running installer's folder of its own, the one unpacked last (an
    # installer ended before leaves its folder behind). By the time the file
    # was made (its inode's change time): the installer gives every file it
    # unpacks the downloads' one time stamp.
    found = glob.glob(os.path.join(s.own_prefix, "drive_c", "users", "**", unpacked), recursive=True)
    check(found, "the installer unpacked no %s" % unpacked)
    taken = bmp_size(max(found, key=os.path.getctime))
    check(taken == sizes[percent], "the installer took a picture of %dx%d for a place of %dx%d, not the %d %% "
                                   "drawing" % (taken + (width, height, percent)))
    screen = Screen(s.display)
    mean = drawn_difference(screen, x0, y0, resized(read_png(drawings[percent])[2], width, height))[0]
    log("%s: %dx%d, the %d %% drawing, mean difference %.2f" % (what, width, height, percent, mean))
    check(mean < 8, "%s is not the %d %% drawing (mean difference %.1f)" % (what, percent, mean))
    if stock:
        other = drawn_difference(screen, x0, y0, resized(stock, width, height))[0]
        check(other > 3 * mean, "%s is as near Modern UI's stock picture (%.1f) as Flickwright's" % (what, other))
    return percent


def read_picture(path):
    """The rows (RGBA) of a picture in any format ImageMagick reads, such as
    Modern UI's stock pictures (BMP files of 16 colours)."""
    width, height = bmp_size(path)
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], stdout=subprocess.PIPE, check=True).stdout
    check(len(data) == width * height * 4, "%s read as %d bytes" % (path, len(data)))
    return [data[y * width * 4:(y + 1) * width * 4] for y in range(height)]


def case_installer_look(s, args):
    setups = glob.glob(os.path.join(args.build, "Flickwright-*-setup.exe"))
    check(len(setups) == 1, "the installers in %s: %r" % (args.build, setups))
    setup = setups[0]
    version = re.search(r"Flickwright-([0-9.]+)-", os.path.basename(setup)).group(1)
    check(installer_manifest_awareness(setup) == ["true"], "the installer does not declare itself DPI-aware")
    pictures = os.path.join(os.path.dirname(args.logo), "installer")

    def drawings(name):
        return {p: os.path.join(pictures, name + ("" if p == 100 else "_%d" % p) + ".png")
                for p in (100, 125, 150, 175, 200)}
    welcome, header = drawings("welcome"), drawings("header")
    # What Modern UI shows beside its welcome page unless told otherwise.
    stock = "/usr/share/nsis/Contrib/Graphics/Wizard/win.bmp"
    stock_welcome = read_picture(stock) if os.path.exists(stock) else None

    s.use_own_prefix()
    title = "Flickwright %s Setup" % version
    for dpi in (96, 144):
        s.set_dpi(dpi)
        s.program = subprocess.Popen([w.WINE, setup], env=s.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        s.inspector = subprocess.Popen([w.WINE, args.inspect], env=s.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        page = wait_for("the welcome page", lambda: s.ask("window " + title), timeout=120)

        def controls():
            # By its handle: the window's title changes from page to page.
            window = s.ask("top %d" % page["window"]["hwnd"])
            return window["controls"] if window else []

        def picture_beside():
            return [c for c in controls()
                    if c["class"] == "Static" and c["style"] & SS_TYPEMASK == SS_BITMAP and c["visible"]]
        beside = wait_for("the welcome page's picture", picture_beside)
        check(len(beside) == 1, "the welcome page shows %d pictures" % len(beside))
        footer = [c for c in page["controls"] if c["id"] == FOOTER_ID]
        check(footer and footer[0]["text"] == "Flickwright %s" % version,
              "the footer reads %r" % (footer and footer[0]["text"]))
        check(not any("Nullsoft" in c["text"] for c in page["controls"]), "the installer names its maker")
        wait_for("the welcome page drawn", lambda: check_picture(
            s, beside[0], welcome, "modern-wizard.bmp", stock_welcome, "the welcome picture at %d dpi" % dpi), timeout=30)
        s.screenshot("e2e_win32_installer_welcome_%d.png" % dpi, page["window"]["screen"])

        # The next page, with the header.
        s.click_id({"window": page["window"], "controls": page["controls"]}, NEXT_ID)

        def header_picture():
            found = [c for c in controls() if c["id"] == HEADER_PICTURE_ID and c["visible"]]
            return found[0] if found else None
        picture = wait_for("the header's picture", header_picture)
        wait_for("the header drawn", lambda: check_picture(
            s, picture, header, "modern-header.bmp", None, "the header picture at %d dpi" % dpi), timeout=30)
        s.screenshot("e2e_win32_installer_licence_%d.png" % dpi, page["window"]["screen"])
        # Nothing was installed; the installer ends with Wine.


CASES = {
    "dpi": case_dpi,
    "dpi_change": case_dpi_change,
    "installer_look": case_installer_look,
}


def options(parser):
    w.transcoder_options(parser)
    parser.add_argument("--build", help="the build folder that holds the downloads (installer_look)")


if __name__ == "__main__":
    sys.exit(w.main(CASES, options))
