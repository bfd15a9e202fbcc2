#!/usr/bin/env python3
"""End-to-end tests of the Windows program in a real window under Wine and
Xvfb.

The program is driven as a person would drive it: pointer clicks and key
presses through XTEST (xdotool), the real open dialog and folder browser.
What it shows is read back with fw_inspect, a Windows console program of our
own that answers one JSON line per request (window texts, enabled states, the
progress bar's position, message boxes). Screenshots go to the artifacts
folder.

Each case runs on its own Xvfb display with a fresh copy of the program in a
folder of its own. The transcoder is the scripted one (tests/support/
transcoder), copied as Flickwright.dll, or the real front with the scripted
transcoder standing in as ffmpeg.exe.

    e2e_win32.py --case NAME --exe Flickwright.exe --inspect fw_inspect.exe
                 --scripted scripted_transcoder.exe [--front front.exe]
                 --logo resources/logo.png --work DIR --artifacts DIR

Exit status: 0 passed, 1 failed, 77 skipped (a program this machine's Wine
cannot run, or no Xvfb/xdotool).
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import traceback
import zlib

SKIP = 77
# The Wine loader of the program's bitness; main() picks it (choose_wine).
WINE32 = "/usr/lib/wine/wine"
WINE64 = "/usr/lib/wine/wine64"
WINE = WINE64
WINESERVER = "/usr/lib/wine/wineserver"

# Control ids of the program's window (window/main_window_win32.cpp).
LOGO, WWW, SOURCE_GROUP, SOURCE_EDIT, OPEN, FORMAT_GROUP, CONVERT, CLOSE, PROGRESS_GROUP, PROGRESS = range(100, 110)
FORMAT_ITEMS = ["MPEG4", "DivX", "DVD (NTSC)", "DVD (PAL)", "VCD (NTSC)", "VCD (PAL)", "Xvid", "Song PSP"]
FIRST_FORMAT_ITEM = 200
# The controls the busy switch disables.
SWITCHED = [OPEN, CONVERT, FORMAT_GROUP, SOURCE_EDIT, CLOSE]

# Message box parts as Wine (and Windows) build them.
MSG_TEXT_ID = 0xFFFF
OK_ID = 1
CANCEL_ID = 2
# The open dialog's file name box and the folder browser's parts.
OPEN_NAME_ID = 1148
BROWSE_TREE_CLASS = "SysTreeView32"
BROWSE_EDIT_ID = 14149

WM_NULL = 0x0000
WM_CLOSE = 0x0010
WM_QUERYENDSESSION = 0x0011
WM_ENDSESSION = 0x0016
WM_SYSCOMMAND = 0x0112
SC_CLOSE = 0xF060
SC_MINIMIZE = 0xF020
SC_RESTORE = 0xF120

WS_MAXIMIZEBOX = 0x00010000
WS_MINIMIZEBOX = 0x00020000
WS_THICKFRAME = 0x00040000
WS_SYSMENU = 0x00080000
WS_CAPTION = 0x00C00000

# The layout at 96 dpi: control -> (left, top, width, height) in its parent.
LAYOUT = {
    LOGO: (16, 9, 340, 61),
    SOURCE_GROUP: (16, 82, 463, 60),
    SOURCE_EDIT: (16, 24, 341, 21),
    OPEN: (370, 22, 75, 25),
    FORMAT_GROUP: (16, 152, 462, 69),
    CONVERT: (315, 294, 75, 25),
    CLOSE: (403, 294, 75, 25),
    PROGRESS_GROUP: (16, 231, 463, 50),
    PROGRESS: (16, 20, 429, 17),
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(*parts):
    print(time.strftime("%H:%M:%S"), *parts, flush=True)


def wait_for(what, probe, timeout=60.0, interval=0.2):
    """Polls probe() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
        except Failure:
            last = None
        if last:
            return last
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def windows_path(path):
    """The Windows name of a Linux path (Wine's drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def pe_machine(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, offset + 4)[0]


def choose_wine(exe):
    """Makes WINE the loader of exe's bitness and tries it: gives the reason
    to skip when this machine cannot run it (a 32-bit Wine needs a kernel
    that runs 32-bit programs), else None."""
    global WINE
    machine = pe_machine(exe)
    if machine not in (0x14C, 0x8664):
        raise Failure("%s is no Windows program Wine can run" % exe)
    WINE = WINE32 if machine == 0x14C else WINE64
    try:
        if subprocess.run([WINE, "--version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return None
    except OSError:  # no such loader, or one the kernel cannot execute
        pass
    return "%s cannot run on this machine" % WINE


# ---------------------------------------------------------------- pictures

def read_png(path):
    """Decodes an 8-bit RGBA PNG (colour type 6) into rows of RGBA bytes."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    idat = b""
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            if depth != 8 or colour != 6:
                raise Failure("logo.png is not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


class Screen:
    """An RGB screenshot of the whole X screen."""

    def __init__(self, display):
        out = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
        parts = out.split(maxsplit=4)
        check(parts[0] == b"P6", "screenshot is no PPM")
        self.width, self.height = int(parts[1]), int(parts[2])
        self.pixels = parts[4]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class PointerShape:
    """The pointer's shape as the X server shows it (XFixes)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        self.xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        check(self.display, "cannot open the X display")
        # The server answers in the form of the version the client asked for.
        major, minor = ctypes.c_int(6), ctypes.c_int(0)
        self.xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                   ctypes.POINTER(ctypes.c_int)]
        check(self.xfixes.XFixesQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor)),
              "no XFixes extension")

    def shape(self):
        image = self.xfixes.XFixesGetCursorImage(self.display)
        check(image, "no cursor image")
        c = image.contents
        shape = (c.width, c.height, c.xhot, c.yhot, tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)))
        self.x11.XFree(image)
        return shape

    def close(self):
        self.x11.XCloseDisplay(self.display)


# ---------------------------------------------------------------- the session

class Session:
    """Xvfb, Wine and one copy of the program in a folder of its own."""

    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.work = os.path.join(args.work, name)
        shutil.rmtree(self.work, ignore_errors=True)
        self.app_dir = os.path.join(self.work, "app")
        self.media = os.path.join(self.work, "media")
        os.makedirs(self.app_dir)
        os.makedirs(self.media)
        self.xvfb = None
        self.program = None
        self.inspector = None
        self.display = None
        self.env = None

    # -- set-up and tear-down

    def start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display,
            "WINEPREFIX": self.args.prefix,
            "WINELOADER": WINE,
            "WINEDEBUG": "-all",
            # No downloads of Wine's .NET and HTML engines.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.env.pop("FW_SCRIPTED_SCRIPT", None)
        self.env.pop("FW_SCRIPTED_RECORD", None)

    def install(self, tool, script=None):
        """Copies the program and its transcoder into the app folder.
        tool: "scripted" (the scripted transcoder as Flickwright.dll),
        "front" (the front, with the scripted transcoder as ffmpeg.exe) or
        "broken" (a Flickwright.dll that is no program)."""
        shutil.copy(self.args.exe, os.path.join(self.app_dir, "Flickwright.exe"))
        dll = os.path.join(self.app_dir, "Flickwright.dll")
        if tool == "scripted":
            shutil.copy(self.args.scripted, dll)
            self.script_path = dll + ".script"
        elif tool == "front":
            shutil.copy(self.args.front, dll)
            ffmpeg = os.path.join(self.app_dir, "ffmpeg.exe")
            shutil.copy(self.args.scripted, ffmpeg)
            self.script_path = ffmpeg + ".script"
        else:
            with open(dll, "wb") as f:
                f.write(b"this is no transcoder\r\n" * 20)
            self.script_path = None
        if script is not None:
            self.set_script(script)

    def set_script(self, script):
        with open(self.script_path, "w") as f:
            f.write(script)

    def start_program(self):
        self.program = subprocess.Popen([WINE, os.path.join(self.app_dir, "Flickwright.exe")], cwd=self.app_dir,
                                        env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.inspector = subprocess.Popen([WINE, self.args.inspect], env=self.env, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        main = wait_for("the main window", lambda: (lambda m: m if m["found"] and m["visible"] else None)(
            self.ask("main")), timeout=120)
        self.hwnd = main["hwnd"]
        # Wait until the window is painted and has its keyboard focus.
        wait_for("the focus in the window", lambda: self.ask("main")["focus"] != 0)
        return main

    def close(self):
        try:
            if self.inspector and self.inspector.poll() is None:
                self.inspector.stdin.write(b"quit\n")
                self.inspector.stdin.flush()
        except OSError:
            pass
        if self.env:
            # Ends whatever is left in the prefix (a program that refused to
            # close, a transcoder), then Wine's own processes.
            subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run([WINESERVER, "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60)
        for p in (self.program, self.inspector):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    # -- reading the program

    def ask(self, request):
        self.inspector.stdin.write((request + "\n").encode())
        self.inspector.stdin.flush()
        line = self.inspector.stdout.readline()
        if not line:
            raise Failure("fw_inspect ended")
        return json.loads(line)

    def controls(self):
        found = self.ask("controls")
        check(found is not None, "the main window is gone")
        return {c["id"]: c for c in found}

    def dialogs(self):
        return self.ask("dialogs")

    def dialog(self, title, timeout=60):
        """Waits for the program's top-level window with this title."""
        def probe():
            for d in self.dialogs():
                if d["window"]["text"] == title and d["window"]["enabled"]:
                    return d
            return None
        return wait_for('the window "%s"' % title, probe, timeout)

    def no_dialogs(self, what, seconds=1.5):
        """Nothing but the main window may appear for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.dialogs()
            check(not found, "%s: unexpected window %r" % (what, [d["window"]["text"] for d in found]))
            time.sleep(0.2)

    def message_box(self, timeout=60):
        """Waits for a message box and gives (caption, text, box)."""
        def probe():
            for d in self.dialogs():
                if d["window"]["class"] == "#32770":
                    texts = [c for c in d["controls"] if c["id"] == MSG_TEXT_ID]
                    if texts:
                        return d
            return None
        box = wait_for("a message box", probe, timeout)
        text = [c for c in box["controls"] if c["id"] == MSG_TEXT_ID][0]["text"]
        return box["window"]["text"], text, box

    def process_names(self):
        return [p.lower() for p in self.ask("processes")]

    # -- driving it

    def xdo(self, *argv):
        subprocess.run(["xdotool"] + [str(a) for a in argv], env=self.env, check=True)

    def click_at(self, x, y):
        self.xdo("mousemove", "--sync", x, y)
        self.xdo("click", 1)

    def click(self, control):
        x, y, w, h = control["screen"]
        self.click_at(x + w // 2, y + h // 2)

    def click_id(self, dialog, control_id):
        for c in dialog["controls"]:
            if c["id"] == control_id and c["visible"]:
                return self.click(c)
        raise Failure("no control %d in %r" % (control_id, dialog["window"]["text"]))

    def activate(self):
        """Clicks the window's background, as a person does to bring it back
        to the front (the browser the web label starts takes the focus).
        Waits first for the stand-in browser to end, which it does at once."""
        wait_for("the browser to end", lambda: "urlopen.exe" not in self.process_names())
        ox, oy = self.ask("main")["origin"]
        self.click_at(ox + 250, oy + 147)
        wait_for("the main window to be active", lambda: self.ask("main")["foreground"] == self.hwnd)

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdo("type", "--delay", 40, text)

    def screenshot(self, name):
        os.makedirs(self.args.artifacts, exist_ok=True)
        path = os.path.join(self.args.artifacts, name)
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True)
        log("screenshot", path)
        return path

    # -- what a person does

    def wait_idle(self):
        return wait_for("the window to be idle",
                        lambda: (lambda c: c if all(c[i]["enabled"] for i in SWITCHED) else None)(self.controls()))

    def wait_busy(self):
        return wait_for("the window to be busy",
                        lambda: (lambda c: c if not c[CONVERT]["enabled"] else None)(self.controls()))

    def pick_source(self, path, use_mnemonic=False):
        """Picks the source in the real open dialog by typing its name."""
        if use_mnemonic:
            self.key("alt+o")
        else:
            self.click(self.controls()[OPEN])
        dialog = self.dialog("Open")
        name_box = [c for c in dialog["controls"] if c["id"] == OPEN_NAME_ID and c["class"] == "Edit"]
        check(name_box, "the open dialog has no file name box")
        check(name_box[0]["text"] == "", "the open dialog offers a name on its first showing")
        filter_box = [c for c in dialog["controls"] if c["class"] == "ComboBox" and c["id"] == 1136]
        check(filter_box and filter_box[0]["text"] == "MOV Video Files (*.mov)",
              "the open dialog's filter is %r" % (filter_box and filter_box[0]["text"]))
        wait_for("the file name box's focus", lambda: self.ask("main")["focus"] == name_box[0]["hwnd"])
        self.type(windows_path(path))
        self.key("Return")
        wait_for("the source box to show the picked file",
                 lambda: self.controls()[SOURCE_EDIT]["text"] == windows_path(path))
        wait_for("the open dialog to close", lambda: not self.dialogs())

    def browse(self, expect_selected, into=None, before_ok=None):
        """Answers the folder browser: checks the preselected folder (the name
        the browser shows in its Folder box), optionally moves into a
        subfolder with the keyboard, and presses OK."""
        dialog = self.dialog("Browse for Folder")
        title = [c for c in dialog["controls"] if c["class"] == "Static" and c["visible"] and c["text"]]
        check(any(c["text"] == "Please select a output folder" for c in title),
              "the browser's instruction reads %r" % [c["text"] for c in title])

        def folder_box():
            d = self.dialog("Browse for Folder")
            box = [c for c in d["controls"] if c["id"] == BROWSE_EDIT_ID]
            return box[0]["text"] if box else None
        wait_for("the browser to preselect %r" % expect_selected, lambda: folder_box() == expect_selected)
        if into:
            tree = [c for c in dialog["controls"] if c["class"] == BROWSE_TREE_CLASS][0]
            wait_for("the tree's focus", lambda: self.ask("main")["focus"] == tree["hwnd"])
            # Right opens the selected folder, Right again goes to its first
            # subfolder.
            self.key("Right")
            self.key("Right")
            wait_for("the browser to select %r" % into, lambda: folder_box() == into)
        if before_ok:
            before_ok()
        self.click_id(self.dialog("Browse for Folder"), OK_ID)

    def answer_box(self, caption, text):
        got_caption, got_text, box = self.message_box()
        check((got_caption, got_text) == (caption, text),
              "message box %r %r, expected %r %r" % (got_caption, got_text, caption, text))
        check(box["owner"] == self.hwnd, "the message box is not owned by the main window")
        self.click_id(box, OK_ID)
        wait_for("the message box to close", lambda: not any(
            d["window"]["hwnd"] == box["window"]["hwnd"] for d in self.dialogs()))
        return box

    def wait_exit(self, timeout=60):
        deadline = time.monotonic() + timeout
        while self.program.poll() is None:
            check(time.monotonic() < deadline, "the program did not end")
            time.sleep(0.2)
        return self.program.returncode


# ---------------------------------------------------------------- cases

def case_prefix(args):
    """A fresh Wine prefix for the GUI tests."""
    shutil.rmtree(args.prefix, ignore_errors=True)
    s = Session(args, "prefix")
    try:
        s.start_display()
        subprocess.run([WINE, "wineboot", "-i"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=240, check=True)
        # Every program of the prefix runs in one Wine desktop that covers
        # the X screen. Without a window manager the X keyboard focus follows
        # the pointer, so keys would go wherever the pointer happens to be;
        # inside the desktop Wine gives them to the active window, as Windows
        # does.
        for key, name, value in ((r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                                 (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "1024x768")):
            subprocess.run([WINE, "reg", "add", key, "/v", name, "/d", value, "/f"], env=s.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    finally:
        s.close()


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
    screen = Screen(s.display)
    ox, oy = s.ask("main")["origin"]
    back = screen.pixel(ox + 4, oy + 4)
    diff = 0
    opaque = 0
    for y in range(height):
        row = rows[y]
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            want = [(v * a + bk * (255 - a)) / 255 for v, bk in zip((r, g, b), back)]
            got = screen.pixel(x0 + x, y0 + y)
            diff += sum(abs(p - q) for p, q in zip(got, want))
            opaque += a > 128
    mean = diff / (width * height * 3)
    check(opaque > 1000, "the logo picture is empty")
    check(mean < 6, "the logo on screen differs from logo.png (mean difference %.1f)" % mean)
    log("logo drawn, mean difference %.2f" % mean)


def case_start(s):
    """The window on start, its keyboard handling, and closing while idle."""
    s.install("scripted")
    main = s.start_program()
    c = check_start_window(s, main)
    check_logo(s, c)
    s.screenshot("e2e_win32_start.png")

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


def face_colour(s):
    """The window's background (the button-face colour) on screen."""
    ox, oy = s.ask("main")["origin"]
    return Screen(s.display).pixel(ox + 4, oy + 4)


def edit_colour(s, c):
    """The background colour inside the source box, on the row under its
    text (the text itself may fill the box's whole width)."""
    x, y, w, h = c[SOURCE_EDIT]["screen"]
    screen = Screen(s.display)
    colours = {screen.pixel(x + i, y + h - 3) for i in range(6, w - 6, 5)}
    return colours.pop() if len(colours) == 1 else None


def run_job(s, source, out_dir_name, expect_output, into=None, choose_format=None, keys=False,
            extra_busy_checks=None):
    """One job from the open dialog to the success message; checks the busy
    window, the close refusals and the rising bar on the way."""
    s.pick_source(source, use_mnemonic=keys)
    if choose_format is not None:
        s.click(s.controls()[FIRST_FORMAT_ITEM + choose_format])
        wait_for("the format to be selected", lambda: s.controls()[FIRST_FORMAT_ITEM + choose_format]["check"] == 1)
    if keys:
        s.key("alt+c")
    else:
        s.click(s.controls()[CONVERT])
    s.browse(out_dir_name, into=into)

    c = s.wait_busy()
    out = windows_path(expect_output)
    check(c[PROGRESS_GROUP]["text"] == 'Convert to "%s" ...' % out, "job line %r" % c[PROGRESS_GROUP]["text"])
    for cid in SWITCHED:
        check(not c[cid]["enabled"], "control %d is enabled while busy" % cid)
    check(not any(c[FIRST_FORMAT_ITEM + i]["enabled"] for i in range(8)), "a format item is enabled while busy")
    check(c[WWW]["enabled"], "the web label is disabled while busy")
    # The source box shows the button-face colour while busy.
    wait_for("the source box in the button-face colour", lambda: edit_colour(s, c) == face_colour(s))

    positions = [c[PROGRESS]["pos"]]
    shot = [False]

    def sample():
        now = s.controls()[PROGRESS]["pos"]
        if now != positions[-1]:
            positions.append(now)
        if not shot[0] and 20 <= now < 100:
            s.screenshot("e2e_win32_%s_midway.png" % s.name)
            shot[0] = True

    # Every way of closing is refused while the job runs.
    check(s.ask("main")["foreground"] == s.hwnd, "the window is not active")
    s.key("alt+F4")
    sample()
    s.ask("post %d %d %d 0" % (s.hwnd, WM_SYSCOMMAND, SC_CLOSE))
    s.ask("post %d %d 0 0" % (s.hwnd, WM_CLOSE))
    check(s.ask("send %d %d 0 0" % (s.hwnd, WM_QUERYENDSESSION)) == 0, "the end-of-session query was allowed")
    s.click(c[CLOSE])
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        sample()
        time.sleep(0.1)
    check(s.ask("exists %d" % s.hwnd) and s.program.poll() is None, "the window closed while busy")
    if extra_busy_checks:
        extra_busy_checks(c)

    def finished():
        sample()
        return [d for d in s.dialogs() if any(k["id"] == MSG_TEXT_ID for k in d["controls"])]
    wait_for("the job's end", finished, timeout=120, interval=0.1)
    rising = [p for p in positions if 0 < p < 100]
    log("bar positions", positions)
    check(len(set(rising)) >= 2, "the bar did not rise: %r" % positions)
    check(positions == sorted(positions), "the bar went back: %r" % positions)
    check(shot[0], "no screenshot mid-job")

    # The bar stands at its maximum while the success message is up.
    check(s.controls()[PROGRESS]["pos"] == 100, "the bar is not full during the success message")
    s.answer_box("INFORMATION", 'Success saving as "%s".' % out)
    c = s.wait_idle()
    check(c[PROGRESS_GROUP]["text"] == "Convert", "group caption %r after the job" % c[PROGRESS_GROUP]["text"])
    check(c[PROGRESS]["pos"] == 0, "the bar is not back at 0")
    wait_for("the source box in the window colour", lambda: edit_colour(s, c) not in (None, face_colour(s)))
    check(os.path.isfile(expect_output), "no output file")
    return c


JOB_SCRIPT = """probe:
probe-report 00:00:10.00 1500
convert:
progress 50 0.2 120
output 4096
"""


def install_url_handler(s):
    """Makes a copy of the scripted transcoder the user's handler of https
    addresses; it records how it was started in urlopen.exe.record."""
    handler = os.path.join(s.app_dir, "urlopen.exe")
    shutil.copy(s.args.scripted, handler)
    command = '"%s" "%%1"' % windows_path(handler)
    subprocess.run([WINE, "reg", "add", r"HKCR\https\shell\open\command", "/ve", "/d", command,
                    "/f"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    return handler + ".record"


def opened_urls(record):
    if not os.path.exists(record):
        return []
    with open(record, "rb") as f:
        return [line for line in f.read().decode("utf-8", "replace").split("\n") if ":" in line]


def case_job_scripted(s):
    """A whole job with the scripted transcoder as Flickwright.dll, into the
    source's own folder (the browser's preselection); the hourglass over the
    window while busy, and the web label working in both states."""
    # The probe waits after its report until the test ends it, so that the
    # window stays busy for as long as the checks take.
    s.install("scripted", JOB_SCRIPT.replace("probe-report 00:00:10.00 1500\n",
                                             "probe-report 00:00:10.00 1500\nhang\n"))
    record = install_url_handler(s)
    clip = os.path.join(s.media, "clip.mov")
    with open(clip, "wb") as f:
        f.write(b"\0" * 1000)
    main = s.start_program()
    pointer = PointerShape(s.display)
    ox, oy = main["origin"]
    c = s.controls()

    def kind(shape):
        # Size and hot spot: the same for every frame of an animated cursor.
        return shape[:4]

    def shape_at(x, y):
        """The pointer's shape at x, y once it has settled."""
        s.xdo("mousemove", "--sync", x, y)
        # Nudge it, so that the window is asked for its cursor again.
        s.xdo("mousemove_relative", "--sync", 1, 0)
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


def case_job_front(s):
    """A whole job through the Windows front, with the scripted transcoder as
    ffmpeg.exe, into a subfolder chosen in the browser, driven from the
    keyboard (Alt+O, Alt+C)."""
    if not s.args.front:
        raise Failure("the front was not built")
    s.install("front", JOB_SCRIPT)
    clip = os.path.join(s.media, "clip.mov")
    with open(clip, "wb") as f:
        f.write(b"\0" * 1000)
    os.makedirs(os.path.join(s.media, "out"))
    s.start_program()
    run_job(s, clip, "media", os.path.join(s.media, "out", "clip.xvid.avi"), into="out", choose_format=6, keys=True)
    # Close from the system menu (Alt+Space, then C).
    s.key("alt+space")
    s.key("c")
    check(s.wait_exit() == 0, "the program ended with an error")


def case_refusals(s):
    """Each refusal of the Convert command with its exact text, with a
    Flickwright.dll that is no transcoder."""
    s.install("broken")
    clip = os.path.join(s.media, "clip.mov")
    with open(clip, "wb") as f:
        f.write(b"\0" * 1000)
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


def case_failure(s):
    """The failure message, the deleted empty output, and the window destroyed
    mid-job (end of the session) ending the transcoder."""
    s.install("scripted", "probe:\nprobe-report 00:00:05.00 800\nconvert:\nprogress 5 1 100\nexit 1\n")
    clip = os.path.join(s.media, "clip.mov")
    with open(clip, "wb") as f:
        f.write(b"\0" * 1000)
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


def case_dpi(s):
    """At 144 dpi the window and its controls are scaled from 96 dpi; the
    logo keeps its picture's size."""
    s.install("scripted")
    key = r"HKCU\Control Panel\Desktop"
    subprocess.run([WINE, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f"], env=s.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    try:
        main = s.start_program()

        def scale(v):
            return (v * 144 + 48) // 96

        check(main["client"] == [scale(494), scale(328)], "client size %r at 144 dpi" % main["client"])
        c = s.controls()
        for cid, (left, top, width, height) in LAYOUT.items():
            want = (scale(left), scale(top)) + ((width, height) if cid == LOGO else (scale(width), scale(height)))
            check(tuple(c[cid]["rect"]) == want, "control %d at %r, expected %r" % (cid, c[cid]["rect"], want))
        s.screenshot("e2e_win32_dpi144.png")
        s.click(c[CLOSE])
        check(s.wait_exit() == 0, "the program ended with an error")
    finally:
        subprocess.run([WINE, "reg", "delete", key, "/v", "LogPixels", "/f"], env=s.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def case_toolkit(s):
    """The toolkit's own tests, on real windows on this display."""
    result = subprocess.run([WINE, s.args.toolkit_test], env=s.env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=240)
    print(result.stdout.decode("utf-8", "replace"))
    check(result.returncode == 0, "the toolkit tests failed")


CASES = {
    "toolkit": case_toolkit,
    "start": case_start,
    "dpi": case_dpi,
    "job_scripted": case_job_scripted,
    "job_front": case_job_front,
    "refusals": case_refusals,
    "failure": case_failure,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=["prefix"] + sorted(CASES))
    parser.add_argument("--exe", required=True)
    parser.add_argument("--inspect", required=True)
    parser.add_argument("--toolkit-test")
    parser.add_argument("--scripted", required=True)
    parser.add_argument("--front")
    parser.add_argument("--logo", required=True)
    parser.add_argument("--web-caption", default="www.flickwright.example")
    parser.add_argument("--web-url", default="https://www.flickwright.example/")
    parser.add_argument("--work", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    args.prefix = os.path.join(args.work, "wineprefix")

    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("e2e: %s is missing; skipped" % tool)
            return SKIP
    cannot = choose_wine(args.exe)
    if cannot:
        print("e2e: %s; skipped" % cannot)
        return SKIP

    if args.case == "prefix":
        case_prefix(args)
        return 0
    if not os.path.isdir(args.prefix):
        print("e2e: no Wine prefix; run the e2e_win32_prefix test first")
        return 1
    session = Session(args, args.case)
    stale = os.path.join(args.artifacts, "e2e_win32_%s_failure.png" % args.case)
    if os.path.exists(stale):
        os.remove(stale)
    try:
        session.start_display()
        CASES[args.case](session)
        log("PASS", args.case)
        return 0
    except Exception as e:  # report, keep a picture, and clean up
        traceback.print_exc()
        try:
            session.screenshot("e2e_win32_%s_failure.png" % args.case)
        except Exception:
            pass
        log("FAIL", args.case, e)
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
