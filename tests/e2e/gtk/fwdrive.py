"""Drives the Linux program in a real window on a private X server.

The program is used as a person would use it: pointer clicks and key presses
go through the X server's XTEST extension (xdotool), and what the window shows
is read back through the accessibility tree (AT-SPI), plus the X window titles
of dialogs. Everything waits by polling with generous time limits, so a loaded
machine only makes a run slower.

Run under a private D-Bus session (dbus-run-session); the session's
accessibility bus is started on demand.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
from harness import DEFAULT_TIMEOUT, check, wait_for  # noqa: E402

pyatspi = None  # imported once the X server runs (the accessibility bus needs it)


class Session:
    """One program run: its X server, environment, process and window."""

    def __init__(self, program, x_helper, artifacts, name, keep=False):
        self.program = program
        self.x_helper = x_helper
        self.artifacts = artifacts
        self.keep = keep
        os.makedirs(artifacts, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="fw-e2e-%s-" % name)
        self.x = harness.XServer("1600x1200x24", os.path.join(self.work, "xvfb.log"))
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.x.display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "GSETTINGS_BACKEND": "memory",
            "GTK_THEME": "Adwaita",
            "NO_AT_BRIDGE": "0",
            "LC_ALL": "C.UTF-8",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        self._install_fake_browser()
        os.environ["DISPLAY"] = self.x.display
        # Services of this D-Bus session (the accessibility bus and its
        # registry) are started on demand and need the display.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + self.x.display], check=True)
        global pyatspi
        if pyatspi is None:
            import pyatspi as module
            pyatspi = module
        self.process = None
        self.app = None

    def _install_fake_browser(self):
        """The desktop's handler for web addresses: it writes down each
        address it is asked to open."""
        self.urls_file = os.path.join(self.work, "opened-urls.txt")
        recorder = os.path.join(self.work, "record-url")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % self.urls_file)
        os.chmod(recorder, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "fw-test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test browser\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n" % recorder)
        os.makedirs(self.env["XDG_CONFIG_HOME"])
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=fw-test-browser.desktop\n"
                    "x-scheme-handler/https=fw-test-browser.desktop\n")

    def opened_urls(self):
        try:
            with open(self.urls_file) as f:
                return f.read().splitlines()
        except OSError:
            return []

    # ----- the program -----

    def start(self, program=None, cwd=None, args=()):
        self.log_file = open(os.path.join(self.work, "program.log"), "w")
        self.process = subprocess.Popen([program or self.program] + list(args), cwd=cwd or self.work, env=self.env,
                                        stdout=self.log_file, stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        self.window = wait_for("the main window", lambda: self.find(role="frame", name="Flickwright 1.0"))
        # With no window manager every window opens at the screen's corner,
        # and dialogs centred on the main window would hang off the screen.
        self.xdotool("windowmove", "--sync", self.main_x_window(), 550, 350)
        wait_for("the window in its place",
                 lambda: self.window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x * self.scale() == 550)
        return self

    def scale(self):
        """Screen pixels to each of the program's own (GDK_SCALE): the
        accessibility tree tells places and sizes in the program's."""
        return int(self.env.get("GDK_SCALE") or 1)

    def _find_app(self):
        check(self.process.poll() is None, "the program ended at start-up (see %s)" % self.log_path())
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                pass
        return None

    def log_path(self):
        return os.path.join(self.work, "program.log")

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.x.stop()

    def failed(self):
        """The program's last output, for the report of a failed case."""
        if self.process is None:
            return None
        try:
            with open(self.log_path()) as f:
                return "program output:\n" + f.read()[-4000:]
        except OSError:
            return None

    def close(self, failed):
        """Stops the program and the X server; the work folder stays after a
        failure (or with --keep)."""
        self.stop()
        if not (self.keep or failed):
            shutil.rmtree(self.work, ignore_errors=True)

    # ----- the accessibility tree -----

    def _walk(self, node, depth=0):
        yield node
        if depth > 40:
            return
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from self._walk(child, depth + 1)

    def find_all(self, role=None, name=None, root=None):
        found = []
        for node in self._walk(root or self.app):
            if role is not None and node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            found.append(node)
        return found

    def find(self, role=None, name=None, root=None):
        found = self.find_all(role, name, root)
        return found[0] if found else None

    def control(self, role, name):
        return wait_for("%s %r" % (role, name), lambda: self.find(role, name, self.window))

    @staticmethod
    def sensitive(node):
        return node.getState().contains(pyatspi.STATE_SENSITIVE)

    @staticmethod
    def checked(node):
        return node.getState().contains(pyatspi.STATE_CHECKED)

    def entry(self):
        return wait_for("the source box", lambda: self.find("text", None, self.window))

    def entry_text(self):
        text = self.entry().queryText()
        return text.getText(0, -1)

    def progress(self):
        """The bar's position on the window's 0 to 100 scale (GTK tells it
        as a fraction of its range)."""
        bar = wait_for("the progress bar", lambda: self.find("progress bar", None, self.window))
        value = bar.queryValue()
        span = value.maximumValue - value.minimumValue
        return round(100 * (value.currentValue - value.minimumValue) / span) if span > 0 else 0

    def convert_caption(self):
        """The caption of the progress group box (its label's text)."""
        for panel in self.find_all("panel", None, self.window):
            labels = self.find_all("label", None, panel)
            for label in labels:
                if label.name.startswith("Convert"):
                    return label.name
        return None

    # ----- input through the X server -----

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True)

    def center(self, node):
        x, y, width, height = self.on_screen(node)
        return x + width // 2, y + height // 2

    def click(self, node):
        """A real pointer click on the middle of a control."""
        harness.move_pointer(self.env, *self.center(node))
        self.xdotool("click", "1")

    def move_pointer(self, node):
        harness.move_pointer(self.env, *self.center(node))

    def focus_window(self, title_regex):
        """Gives the keyboard focus to a top-level window (there is no window
        manager to do it)."""
        window_id = wait_for("window %r" % title_regex, lambda: self.x_window(title_regex))
        self.xdotool("windowfocus", "--sync", window_id)
        return window_id

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        if any(ord(c) > 0x7F for c in text):
            # Each letter outside ASCII on a key of its own first, as on a
            # keyboard of its language (x_helper keys says why).
            subprocess.run([self.x_helper, "keys", text], env=self.env, check=True)
        self.xdotool("type", "--clearmodifiers", "--delay", "20", text)

    # ----- X windows -----

    def x_windows(self, title_regex):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_regex], env=self.env,
                                capture_output=True, text=True)
        # Not GTK's helper windows that lie mapped off screen (a drop leaves
        # one, named after the program).
        return [int(w) for w in result.stdout.split() if not self._off_screen(w)]

    def _off_screen(self, window_id):
        result = subprocess.run(["xwininfo", "-id", str(window_id)], env=self.env, capture_output=True, text=True)
        info = {}
        for line in result.stdout.splitlines():
            key, _, value = line.strip().partition(":")
            if key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                info[key] = int(value)
        return (len(info) == 4 and (info["Absolute upper-left X"] + info["Width"] <= 0
                                    or info["Absolute upper-left Y"] + info["Height"] <= 0))

    def x_window(self, title_regex):
        windows = self.x_windows(title_regex)
        return windows[0] if windows else None

    def x_title(self, window_id):
        result = subprocess.run(["xdotool", "getwindowname", str(window_id)], env=self.env, capture_output=True,
                                text=True)
        return result.stdout.rstrip("\n")

    def main_x_window(self):
        return wait_for("the main X window", lambda: self.x_window("^Flickwright 1\\.0$"))

    def wm_close(self, window_id):
        """What a window manager's close box (or Alt+F4) sends."""
        subprocess.run([self.x_helper, "close", str(window_id)], env=self.env, check=True)

    def cursor_name(self):
        result = subprocess.run([self.x_helper, "cursor"], env=self.env, capture_output=True, text=True)
        return result.stdout.strip()

    def on_screen(self, node):
        """Where a node is on the screen, in its pixels: x, y, width, height."""
        b = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return tuple(v * self.scale() for v in (b.x, b.y, b.width, b.height))

    def screenshot(self, name, window_only=False, around=(), margin=12):
        """A picture of the screen, or of the main window (and the given
        nodes, such as a message box over it) with a margin."""
        path = os.path.join(self.artifacts, name)
        command = ["import", "-window", "root"]
        if window_only:
            boxes = [self.on_screen(n) for n in (self.window,) + tuple(around)]
            left = max(0, min(b[0] for b in boxes) - margin)
            top = max(0, min(b[1] for b in boxes) - margin)
            right = max(b[0] + b[2] for b in boxes) + margin
            bottom = max(b[1] + b[3] for b in boxes) + margin
            command += ["-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage"]
        subprocess.run(command + [path], env=self.env, check=True)
        return path

    # ----- dialogs -----

    def message_boxes(self):
        """The message boxes on screen: (caption from the X window, text, node)."""
        boxes = []
        for node in self.find_all("alert", None, self.app):
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            labels = [l.name for l in self.find_all("label", None, node) if l.name]
            boxes.append((labels, node))
        return boxes

    def wait_message(self, timeout=DEFAULT_TIMEOUT):
        """Waits for one message box; gives (caption, text, node)."""
        def probe():
            boxes = self.message_boxes()
            if len(boxes) != 1:
                return None
            labels, node = boxes[0]
            captions = [self.x_title(w) for w in self.x_windows("^(ERROR|INFORMATION|Flickwright)$")]
            if len(captions) != 1:
                return None
            return captions[0], "\n".join(labels), node
        return wait_for("a message box", probe, timeout)

    def close_message(self, node):
        ok = wait_for("the OK button", lambda: self.find("push button", "OK", node))
        self.click(ok)
        wait_for("the message box to close", lambda: not self.message_boxes())

    def file_chooser(self, title):
        def probe():
            for node in self.find_all("file chooser", None, self.app):
                if node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
            for node in self.find_all("dialog", title, self.app):
                if node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
            return None
        chooser = wait_for("the %r chooser" % title, probe)
        wait_for("the chooser's X window", lambda: self.x_window("^%s$" % title))
        return chooser

    def choose_path(self, title, path, accept_label):
        """Types a path into a file chooser's location box and accepts it."""
        chooser = self.file_chooser(title)
        self.focus_window("^%s$" % title)
        self.keys("ctrl+l")
        location = wait_for("the location box", lambda: self._focused_text(chooser))
        self.type_text(path)
        # The box may complete a name inline, selected: drop any completion.
        self.keys("Delete")
        # The path is typed when the box holds it with nothing selected: a
        # completion can show the whole path, selected, while the keys that
        # would type its rest are still on their way.
        wait_for("the typed path %r" % path, lambda: self._holds_typed(location, path))
        button = wait_for("the %r button" % accept_label,
                          lambda: self._sensitive_button(chooser, accept_label))
        self.click(button)
        wait_for("the chooser to close", lambda: not self.x_window("^%s$" % title))

    def cancel_chooser(self, title):
        chooser = self.file_chooser(title)
        button = wait_for("the Cancel button", lambda: self._sensitive_button(chooser, "Cancel"))
        self.click(button)
        wait_for("the chooser to close", lambda: not self.x_window("^%s$" % title))

    @staticmethod
    def _holds_typed(box, text):
        content = box.queryText()
        return (content.getText(0, -1) == text and content.getNSelections() == 0
                and content.caretOffset == content.characterCount)

    def _focused_text(self, root):
        for node in self.find_all("text", None, root):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        return None

    def _sensitive_button(self, root, label):
        for node in self.find_all("push button", label, root):
            state = node.getState()
            if state.contains(pyatspi.STATE_SENSITIVE) and state.contains(pyatspi.STATE_SHOWING):
                return node
        return None



def main(cases, options, unmet, start, picture, quiet=()):
    """harness.main for a GTK test module, whose cases all take the work of
    Session: a case's session is start(args); --keep keeps its work folder.
    Exits with the case's outcome."""
    def all_options(parser):
        parser.add_argument("--x-helper", default="", help="x_helper program (the tests need it)")
        parser.add_argument("--artifacts", required=True)
        parser.add_argument("--keep", action="store_true", help="keep the work folder")
        options(parser)
    sys.exit(harness.main(cases, all_options, unmet, start, picture, quiet))
