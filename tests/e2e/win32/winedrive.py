"""Drives the Windows program in a real window under Wine, on a private X
server.

The program is driven as a person would drive it: pointer clicks and key
presses through XTEST (xdotool), the real open dialog and folder browser.
What it shows is read back with fw_inspect, a Windows console program of our
own that answers one JSON line per request (window texts, enabled states, the
progress bar's position, message boxes). Screenshots go to the artifacts
folder.

Each case runs on its own Xvfb display with a fresh copy of the program in a
folder of its own, in the Wine prefix of its work folder (WORK/wineprefix),
which the case "prefix" makes (the tests e2e_win32_prefix, _prefix_b). The
work folder is a drive of its own there, W: (as a user's movies are on C:
or D:, not on the drive Wine makes of the Linux root): the folder browser's
preselection walks the path from the drive down, and Wine tells a folder
from its name and its time, so a folder above the work folder that changes
meanwhile (/tmp, where everyone makes files) would stop the walk. The
transcoder is the scripted one (tests/support/transcoder), copied as
Flickwright.dll, or the real front with the scripted transcoder standing in
as ffmpeg.exe.

The case modules (e2e_win32.py, e2e_win32_hostile.py, e2e_win32_open.py,
e2e_win32_package.py) run through main() of this module, with these options:

    MODULE CASE --exe Flickwright.exe --inspect fw_inspect.exe --work DIR --artifacts DIR [...]

Exit status: 0 passed, 1 failed, 77 skipped (a Wine the machine cannot run:
a 32-bit one needs a kernel that runs 32-bit programs; or no Xvfb/xdotool).
"""
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import Failure, check, log  # noqa: E402
from pictures import Screen, drawn_difference, read_png  # noqa: E402,F401  (the case modules take them from here)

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
WM_CHAR = 0x0102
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


def wait_for(what, probe, timeout=60.0, interval=0.2):
    """Polls probe() until it gives a true value, which is returned; a probe
    that fails a check counts as not yet."""
    return harness.wait_for(what, probe, timeout, interval, retry_on=Failure)


# The work folder's drive.
WORK_DRIVE = "W:"
# Wine's drives, {letter: Linux folder}: Z: the Linux root, and those of the
# work folder and of the prefix's C: (main() and Session.use_own_prefix).
drives = {"Z:": "/"}


def windows_path(path):
    """The Windows name of a Linux path, as Wine gives it: by the innermost
    of its drives that holds it (C: inside W:, W: inside Z:)."""
    path = os.path.abspath(path)
    holding = [(len(root), letter) for letter, root in drives.items()
               if root == "/" or path == root or path.startswith(root + os.sep)]
    letter = max(holding)[1]
    root = drives[letter].rstrip(os.sep)
    return letter + (path[len(root):] or os.sep).replace("/", "\\")


def pe_machine_of(data):
    """The machine field of a Windows program's PE header (0x14C i386,
    0x8664 x86-64)."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[offset:offset + 4] == b"PE\0\0", "no PE header")
    return struct.unpack_from("<H", data, offset + 4)[0]


def pe_machine(path):
    with open(path, "rb") as f:
        return pe_machine_of(f.read(4096))


def choose_wine(exe):
    """Makes WINE the loader of exe's bitness and tries it: gives the reason
    to skip when it does not run (a 32-bit Wine needs a kernel that runs
    32-bit programs), else None."""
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
    bits = "32-bit" if WINE == WINE32 else "64-bit"
    return "%s does not run (a %s Wine needs a kernel that runs %s programs)" % (WINE, bits, bits)


# ---------------------------------------------------------------- the pointer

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


def end_stuck_starts(prefix):
    """Kills the Unix processes of the prefix that Wine never finished
    starting: a Windows process ended while it was starting a child can leave
    that child stuck in Wine's start-up for good, outside any Windows job, and
    holding the server open (cmake/run-under-wine.sh does the same after each
    test program)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                first = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if ("WINEPREFIX=" + prefix).encode() in environ and first in (WINE32, WINE64):
            try:
                os.kill(int(pid), 9)
                log("ended a Wine process that never finished starting (%s)" % pid)
            except OSError:
                pass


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
        self.own_prefix = None

    # -- set-up and tear-down

    def start_display(self):
        self.xvfb = harness.XServer("1024x768x24")
        self.display = self.xvfb.display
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

    def use_own_prefix(self):
        """Moves the session to a copy of the Wine prefix of its own, which
        goes with the session: a setting changed there (the resolution)
        reaches no other test, whatever becomes of this one."""
        self.own_prefix = os.path.join(self.work, "wineprefix")
        subprocess.run(["cp", "-a", self.args.prefix, self.own_prefix], check=True)
        self.env["WINEPREFIX"] = self.own_prefix
        drives["C:"] = os.path.abspath(os.path.join(self.own_prefix, "drive_c"))

    def end_wine(self):
        """Ends every Windows program of the prefix, and Wine's own."""
        try:
            if self.inspector and self.inspector.poll() is None:
                self.inspector.stdin.write(b"quit\n")
                self.inspector.stdin.flush()
        except OSError:
            pass
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end_stuck_starts(self.env["WINEPREFIX"])
        subprocess.run([WINESERVER, "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        for p in (self.program, self.inspector):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        self.program = self.inspector = None
        self.hwnd = None  # Wine started afresh gives out the same handles

    def set_dpi(self, dpi):
        """The resolution of the session's own prefix (its LogPixels), which
        the programs started next run at; Wine is started afresh."""
        check(self.own_prefix, "the resolution is set in a prefix of the session's own only")
        self.end_wine()
        subprocess.run([WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=True)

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

    def start_program(self, args=(), cwd=None, console=None, again=True):
        """Starts the program (in its folder, or in cwd) with command-line
        arguments, and the inspector if it does not run yet; waits for a main
        window other than the one of a program started before. console: a
        file for what the program (and Wine on its behalf) writes there.

        On a busy machine Wine now and then never brings its desktop up, and
        a window program waits for it for ever: the screen stays black. Then
        Wine is ended and the program started once more (again); a program
        whose window does not come on a desktop that is there fails."""
        previous = getattr(self, "hwnd", None)
        out = open(console, "w") if console else subprocess.DEVNULL
        try:
            self.program = subprocess.Popen([WINE, os.path.join(self.app_dir, "Flickwright.exe")] + list(args),
                                            cwd=cwd or self.app_dir, env=self.env, stdout=out, stderr=out)
        finally:
            if console:
                out.close()
        if self.inspector is None:
            self.inspector = subprocess.Popen([WINE, self.args.inspect], env=self.env, stdin=subprocess.PIPE,
                                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

        def ours():
            main = self.ask("main")
            return main if main["found"] and main["visible"] and main["hwnd"] != previous else None
        try:
            main = wait_for("the main window", ours, timeout=120)
        except Failure:
            if not again or self.desktop_shown():
                raise
            log("no Wine desktop after 120 s: Wine is ended and the program started again")
            self.screenshot("e2e_win32_%s_no_desktop.png" % self.name)
            self.end_wine()
            return self.start_program(args, cwd, console and console + ".again", again=False)
        self.hwnd = main["hwnd"]
        # Wine's drives are there once its mount manager has started, which
        # can be after the window on a busy machine; the folder browser lists
        # what there is when it opens, and without them it stays at My
        # Computer.
        letters = sorted(drives)
        mask = sum(1 << (ord(letter[0]) - ord("A")) for letter in letters)
        wait_for("Wine's drives %s" % " ".join(letters), lambda: self.ask("drives") & mask == mask)
        # Wait until the window is painted and has its keyboard focus.
        wait_for("the focus in the window", lambda: self.ask("main")["focus"] != 0)
        return main

    def failed(self):
        return None  # the program's console says nothing

    def close(self, failed=False):
        if self.env:
            # Ends whatever is left in the prefix (a program that refused to
            # close, a transcoder), then Wine's own processes.
            self.end_wine()
        for p in (self.program, self.inspector):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        if self.own_prefix:
            shutil.rmtree(self.own_prefix, ignore_errors=True)
        if self.xvfb:
            self.xvfb.stop()
        # A failed case's folder stays for a look; the next run of the case
        # starts from a new one all the same.
        if not failed:
            shutil.rmtree(self.work, ignore_errors=True)

    # -- reading the program

    def desktop_shown(self):
        """Wine's desktop covers the screen (the X screen's own root is
        black): its far corner, where no window of the tests lies."""
        screen = Screen(self.display)
        return screen.pixel(screen.width - 2, screen.height - 2) != (0, 0, 0)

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
        harness.move_pointer(self.env, x, y)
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

    def screenshot(self, name, rect=None):
        """A picture of the screen, or of the rectangle [x, y, width, height]
        of it (a window's "window" or "screen" as fw_inspect reports it)."""
        os.makedirs(self.args.artifacts, exist_ok=True)
        path = os.path.join(self.args.artifacts, name)
        crop = ["-crop", "%dx%d+%d+%d" % (rect[2], rect[3], rect[0], rect[1]), "+repage"] if rect else []
        subprocess.run(["import", "-display", self.display, "-window", "root"] + crop + [path], check=True)
        log("screenshot", path)
        return path

    # -- what a person does

    def wait_idle(self):
        return wait_for("the window to be idle",
                        lambda: (lambda c: c if all(c[i]["enabled"] for i in SWITCHED) else None)(self.controls()))

    def wait_busy(self):
        # The busy switch turns the controls off one after the other, and the
        # inspector reads them from another process: wait for the last one.
        return wait_for("the window to be busy",
                        lambda: (lambda c: c if not any(c[cid]["enabled"] for cid in SWITCHED) else None)(
                            self.controls()))

    def pick_source(self, path, use_mnemonic=False, again=False):
        """Picks the source in the real open dialog by typing its name: on
        the dialog's first showing into its empty name box (under its one
        filter), again over the name it offers from the pick before."""
        if use_mnemonic:
            self.key("alt+o")
        else:
            self.click(self.controls()[OPEN])
        dialog = self.dialog("Open")
        name_box = [c for c in dialog["controls"] if c["id"] == OPEN_NAME_ID and c["class"] == "Edit"]
        check(name_box, "the open dialog has no file name box")
        if not again:
            check(name_box[0]["text"] == "", "the open dialog offers a name on its first showing")
            filter_box = [c for c in dialog["controls"] if c["class"] == "ComboBox" and c["id"] == 1136]
            check(filter_box and filter_box[0]["text"] == "MOV Video Files (*.mov)",
                  "the open dialog's filter is %r" % (filter_box and filter_box[0]["text"]))
        wait_for("the file name box's focus", lambda: self.ask("main")["focus"] == name_box[0]["hwnd"])
        if again:
            self.key("ctrl+a", "BackSpace")
            self.type_into(name_box[0]["hwnd"], windows_path(path))
        else:
            self.type(windows_path(path))
        self.key("Return")
        wait_for("the source box to show the picked file",
                 lambda: self.controls()[SOURCE_EDIT]["text"] == windows_path(path))
        wait_for("the open dialog to close", lambda: not self.dialogs())

    def type_into(self, box, text):
        """Types text into an edit box of the open dialog: ASCII with key
        presses, each letter outside ASCII as the character message a
        keyboard of that language sends (xdotool's spare-key trick for such
        letters races with Wine's reading of the keyboard map)."""
        typed = ""

        def shows(expected):
            return lambda: [c for c in self.dialog("Open")["controls"] if c["hwnd"] == box][0]["text"] == expected
        for run in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]", text):
            if ord(run[0]) < 0x80:
                self.type(run)
            else:
                self.ask("post %d %d %d 0" % (box, WM_CHAR, ord(run)))
            typed += run
            wait_for("the typed text %r" % typed, shows(typed), timeout=20)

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



# ---------------------------------------------------------------- a whole job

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
# The same job whose probe waits after its report until the test ends it
# ("kill Flickwright.dll"), so that the window stays busy for as long as
# the checks take.
HANG_SCRIPT = JOB_SCRIPT.replace("probe-report 00:00:10.00 1500\n", "probe-report 00:00:10.00 1500\nhang\n")


# ---------------------------------------------------------------- running a case

def transcoder_options(parser):
    """The options of the cases that install the program with the scripted
    transcoder or the front (Session.install), and check its window."""
    parser.add_argument("--toolkit-test")
    parser.add_argument("--scripted", required=True)
    parser.add_argument("--front")
    parser.add_argument("--logo", required=True)
    parser.add_argument("--web-caption", default="www.flickwright.example")
    parser.add_argument("--web-url", default="https://www.flickwright.example/")


def main(cases, options, tools=("Xvfb", "xdotool", "import"), without_wine=()):
    """harness.main for a Windows test module: a case gets a Session named
    after it, on its own display, in the Wine prefix of its work folder
    (the case "prefix" makes it). The cases in
    without_wine get no session and need neither Wine nor a display. Gives
    the exit status."""
    def all_options(parser):
        parser.add_argument("--exe", required=True)
        parser.add_argument("--inspect", required=True)
        parser.add_argument("--work", required=True)
        parser.add_argument("--artifacts", required=True)
        options(parser)

    def unmet(args):
        args.prefix = os.path.join(args.work, "wineprefix")
        drives[WORK_DRIVE] = os.path.abspath(args.work)
        drives["C:"] = os.path.abspath(os.path.join(args.prefix, "drive_c"))
        if args.case in without_wine:
            return None
        missing = [tool for tool in tools if not shutil.which(tool)]
        if missing:
            return "%s missing" % ", ".join(missing)
        return choose_wine(args.exe)

    def start(args):
        if args.case in without_wine:
            return None
        if args.case != "prefix" and not os.path.isdir(args.prefix):
            raise Failure("no Wine prefix in %s; run the case prefix there first" % args.work)
        session = Session(args, args.case)
        session.start_display()
        return session
    return harness.main(cases, all_options, unmet, start, "e2e_win32_%s_failure.png")
