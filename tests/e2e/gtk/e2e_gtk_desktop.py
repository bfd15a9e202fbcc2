"""End-to-end tests of what the Linux program tells the desktop while a job
runs, over real D-Bus: a private system bus with a stand-in logind
(python3-dbusmock's template) for the sleep inhibitor, and the session bus the
case runs under for the dock's LauncherEntry progress. And the window under a
light and a dark theme.

    e2e_gtk_desktop.py CASE --program build/linux/flickwright --x-helper PATH --artifacts DIR

Run it under its own D-Bus session (dbus-run-session). Exit status: 0 passed,
1 failed, 77 skipped.
"""

import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import e2e_gtk  # noqa: E402
import fwdrive  # noqa: E402
import media  # noqa: E402
from harness import check, log, wait_for  # noqa: E402

DESKTOP_ENTRY = "application://example.flickwright.Flickwright.desktop"
INHIBITOR = ("sleep:idle", "Flickwright", "Converting a movie", "block")


class HelperSession(fwdrive.Session):
    """A program run with helper processes of the case's own, ended with it."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.helpers = []

    def _helper(self, command, log_name):
        out = open(os.path.join(self.work, log_name), "w")
        self.helpers.append(subprocess.Popen(command, env=self.env, stdout=out, stderr=subprocess.STDOUT))
        out.close()

    def _stop_helpers(self):
        for process in reversed(self.helpers):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            if process.stdout:
                process.stdout.close()
        self.helpers = []

    def close(self, failed):
        try:
            self.stop()
            self._stop_helpers()
        finally:
            super().close(failed)

    def other_window(self):
        """Another program's window, given the keyboard focus: the main window
        is no longer in front."""
        self._helper(["xmessage", "-name", "fw-other", "another program"], "xmessage.log")
        window = wait_for("the other window", lambda: (subprocess.run(
            ["xdotool", "search", "--classname", "fw-other"], env=self.env, capture_output=True,
            text=True).stdout.split() or [None])[0])
        self.xdotool("windowfocus", "--sync", window)
        return window


class DesktopSession(HelperSession):
    """A program run with a private system bus beside its session bus: on it
    a stand-in logind (unless told otherwise), and a listener on the session
    bus that writes down every LauncherEntry signal."""

    def __init__(self, *args, logind=True, **kwargs):
        super().__init__(*args, **kwargs)
        try:
            self.system_bus = self._start_system_bus()
            self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus
            if logind:
                self._helper([sys.executable, "-m", "dbusmock", "--system", "--template", "logind"], "logind.log")
                wait_for("the stand-in logind", lambda: self.inhibitors() is not None)
            self.signals_file = os.path.join(self.work, "launcher-signals.txt")
            self._helper(["dbus-monitor", "--session", "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
                         "launcher-signals.txt")
        except BaseException:
            self.close(False)
            raise

    def _start_system_bus(self):
        # A bus of the session kind (anyone may own a name on it) stands in
        # for the system bus; the program finds it by its address.
        self.helpers.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                                              "--print-address=1"], stdout=subprocess.PIPE, text=True))
        address = self.helpers[-1].stdout.readline().strip()
        check(address, "the private system bus did not start")
        return address

    def inhibitors(self):
        """The inhibitor locks logind holds, or None while it does not answer."""
        result = subprocess.run(["gdbus", "call", "--address", self.system_bus, "--dest", "org.freedesktop.login1",
                                 "--object-path", "/org/freedesktop/login1",
                                 "--method", "org.freedesktop.login1.Manager.ListInhibitors"],
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            return None
        return re.findall(r"\('([^']*)', '([^']*)', '([^']*)', '([^']*)'", result.stdout)

    def launcher_updates(self):
        """The LauncherEntry signals so far: (desktop entry, progress, visible)."""
        with open(self.signals_file) as f:
            text = f.read()
        updates = []
        for block in re.split(r"\n(?=signal )", text):
            if "member=Update" not in block:
                continue
            entry = re.search(r'string "([^"]*)"', block)
            progress = re.search(r'string "progress"\s+variant\s+double ([-0-9.e+]+)', block)
            visible = re.search(r'string "progress-visible"\s+variant\s+boolean (true|false)', block)
            check(entry and progress and visible, "an Update signal without its properties:\n%s" % block)
            updates.append((entry.group(1), float(progress.group(1)), visible.group(1) == "true"))
        return updates


def urgent(s, window_id):
    """Whether the X window asks for attention (the urgency bit of WM_HINTS)."""
    result = subprocess.run(["xprop", "-id", str(window_id), "-f", "WM_HINTS", "32i", " $0", "WM_HINTS"],
                            env=s.env, capture_output=True, text=True, check=True)
    flags = result.stdout.split()[-1]
    return flags.isdigit() and bool(int(flags) & 256)


def start_long_job(s, seconds=40):
    clip = os.path.join(s.work, "long.mov")
    media.make_clip(clip, seconds)
    s.start()
    e2e_gtk.pick_source(s, clip)
    return os.path.join(s.work, "long.dvd(ntsc).vob")


def case_job(s, args):
    """A real job: the lock held exactly while busy, the dock's progress
    rising from 0 and cleared at the end, and attention asked when the job
    ends behind another window."""
    out = start_long_job(s)
    main_window = s.main_x_window()
    check(s.inhibitors() == [], "a lock before any job: %r" % s.inhibitors())

    e2e_gtk.start_job(s, "DVD (NTSC)", None)
    wait_for("the window busy", lambda: e2e_gtk.is_busy(s))
    held = wait_for("the sleep lock", lambda: s.inhibitors() or None, 60)
    check(held == [INHIBITOR], "the lock taken was %r" % held)
    check(not urgent(s, main_window), "attention asked before the job ended")
    # Another window comes to the front while the job runs.
    other = s.other_window()
    wait_for("the bar to move", lambda: 0 < s.progress() < 100, 120)
    caption, text, node = s.wait_message(240)
    check((caption, text) == ("INFORMATION", 'Success saving as "%s".' % out), "message %r / %r" % (caption, text))
    check(s.inhibitors() == [INHIBITOR], "the lock let go before the window was idle")
    wait_for("attention asked", lambda: urgent(s, main_window), 30)
    s.xdotool("windowkill", other)
    s.close_message(node)
    e2e_gtk.expect_idle(s)
    wait_for("the attention request withdrawn", lambda: not urgent(s, main_window), 30)

    # Idle: the descriptor is closed, and logind lets the lock go.
    wait_for("the lock released", lambda: s.inhibitors() == [], 30)

    updates = wait_for("the cleared progress", lambda: (lambda u: u if u and not u[-1][2] else None)(
        s.launcher_updates()), 30)
    log("LauncherEntry updates:", len(updates), "first", updates[:2], "last", updates[-2:])
    check(all(entry == DESKTOP_ENTRY for entry, _, _ in updates), "entries %r" % {u[0] for u in updates})
    shown = [p for _, p, visible in updates if visible]
    check(updates[0] == (DESKTOP_ENTRY, 0.0, True), "the first update was %r" % (updates[0],))
    check(shown == sorted(shown), "the progress went back: %r" % shown)
    check(any(0 < p < 1 for p in shown), "no progress between 0 and 1: %r" % shown)
    check(shown[-1] == 1.0, "the last progress shown was %r, not the full bar" % shown[-1])
    check(updates[-1] == (DESKTOP_ENTRY, 0.0, False), "the last update was %r" % (updates[-1],))
    check([u for u in updates if not u[2]] == [updates[-1]], "the progress was hidden mid-job: %r" % updates)

    # A second job takes the lock again, and gives it back again.
    seen = e2e_gtk.run_job(s, None, "DVD (NTSC)", os.path.join(s.work, "long(1).dvd(ntsc).vob"),
                           lambda s, seen: seen.update(held=wait_for("the lock again", lambda: s.inhibitors() or None,
                                                                     60)))
    check(seen["held"] == [INHIBITOR], "the second lock was %r" % seen["held"])
    wait_for("the second lock released", lambda: s.inhibitors() == [], 30)


def case_killed(s, args):
    """The program killed mid-job: the kernel closes its descriptor, and
    logind lets the lock go."""
    start_long_job(s, 60)
    e2e_gtk.start_job(s, "DVD (NTSC)", None)
    wait_for("the sleep lock", lambda: s.inhibitors() == [INHIBITOR], 60)
    wait_for("the bar to move", lambda: 0 < s.progress() < 100, 120)
    os.kill(s.process.pid, signal.SIGKILL)
    s.process.wait(30)
    wait_for("the lock released after the kill", lambda: s.inhibitors() == [], 60)


def case_no_logind(s, args):
    """A system bus on which no logind answers: the job runs as before."""
    clip = os.path.join(s.work, "clip.mov")
    media.make_clip(clip, 3)
    s.start()
    e2e_gtk.pick_source(s, clip)
    out = os.path.join(s.work, "clip.mp4")
    e2e_gtk.expect_success(e2e_gtk.run_job(s, None, "MPEG4", out), out)
    e2e_gtk.expect_media(out, "MPEG4")


def case_themes(s, args):
    """The window under Adwaita and Adwaita-dark, kept as pictures; the logo's
    wordmark stands out from the window's background under both."""
    pictures = []
    for theme, name, dark in (("Adwaita", "gtk_theme_adwaita.png", False),
                              ("Adwaita:dark", "gtk_theme_adwaita_dark.png", True)):
        s.env["GTK_THEME"] = theme
        s.start()
        # The window on the accessibility bus may not have drawn its first
        # frame yet, however long one waits on a busy machine: its picture
        # is taken once it shows the theme's background and the logo.
        wait_for("the window drawn in %s" % theme, lambda: shows_theme(s, dark, name), 30)
        pictures.append(os.path.join(s.artifacts, name))
        log(theme, "screenshot:", pictures[-1])
        s.click(s.control("push button", "Close"))
        wait_for("the program to end", lambda: not s.running())
    for picture, dark in zip(pictures, (False, True)):
        background, wordmark = wordmark_lightness(picture)
        log(picture, "background lightness %.2f, wordmark %.2f" % (background, wordmark))
        check(abs(background - wordmark) > 0.35, "the wordmark hardly stands out in %s" % picture)
        check((background < 0.5) == dark, "%s is not the %s theme" % (picture, "dark" if dark else "light"))


def case_theme_change(s, args):
    """The desktop switches to its dark theme while the program runs (its
    settings manager tells every program), and back: the logo follows."""
    s.env.pop("GTK_THEME", None)
    config = os.path.join(s.work, "xsettingsd.conf")

    def use_theme(name):
        with open(config, "w") as f:
            f.write('Net/ThemeName "%s"\n' % name)

    use_theme("Adwaita")
    s._helper(["xsettingsd", "-c", config], "xsettingsd.log")
    manager = s.helpers[-1]
    s.start()

    def shows(dark, name):
        return shows_theme(s, dark, name)

    wait_for("the light theme", lambda: shows(False, "gtk_theme_change_light.png"), 30)
    for dark, theme, name in ((True, "Adwaita-dark", "gtk_theme_change_dark.png"),
                              (False, "Adwaita", "gtk_theme_change_light.png")):
        use_theme(theme)
        manager.send_signal(signal.SIGHUP)  # the manager reads its settings again
        wait_for("the window and its logo in %s" % theme, lambda: shows(dark, name), 30)
        log("switched to", theme, "picture:", os.path.join(s.artifacts, name))
    s.click(s.control("push button", "Close"))
    wait_for("the program to end", lambda: not s.running())


def shows_theme(s, dark, name):
    """The main window, pictured as `name`, shows the light or dark theme's
    background with the logo's wordmark standing out from it."""
    picture = s.screenshot(name, window_only=True)
    background, wordmark = wordmark_lightness(picture)
    return (background < 0.5) == dark and abs(background - wordmark) > 0.35


def wordmark_lightness(picture):
    """The lightness of the window's background and of the logo's wordmark
    (its darkest or lightest pixels, whichever lie further from the
    background), read with ImageMagick."""
    def lightness(geometry, statistic):
        result = subprocess.run(["convert", picture, "-crop", geometry, "+repage", "-colorspace", "Gray",
                                 "-format", "%[fx:" + statistic + "]", "info:"],
                                capture_output=True, text=True, check=True)
        return float(result.stdout.strip())
    # The screenshot has a 12-pixel margin around the window. The logo lies
    # 9 pixels below the window's top, its word 70 pixels right of its left
    # edge; the strip above it is the bare window.
    background = lightness("300x4+20+14", "mean")
    darkest = lightness("220x24+100+33", "minima")
    lightest = lightness("220x24+100+33", "maxima")
    wordmark = darkest if abs(darkest - background) > abs(lightest - background) else lightest
    return background, wordmark


CASES = {
    "job": case_job,
    "killed": case_killed,
    "no_logind": case_no_logind,
    "themes": case_themes,
    "theme_change": case_theme_change,
}


def unmet(args):
    missing = e2e_gtk.missing_tools()
    missing += [tool for tool in ("dbus-daemon", "dbus-monitor", "gdbus", "convert", "xmessage", "xprop",
                                  "xsettingsd") if not shutil.which(tool)]
    if importlib.util.find_spec("dbusmock") is None:
        missing.append("python3-dbusmock")
    return "missing %s" % ", ".join(missing) if missing else None


def main():
    def start(args):
        session_kind = HelperSession if args.case.startswith("theme") else DesktopSession
        extra = {"logind": args.case != "no_logind"} if session_kind is DesktopSession else {}
        return session_kind(os.path.abspath(args.program), os.path.abspath(args.x_helper) if args.x_helper else "",
                            os.path.abspath(args.artifacts), "desktop-" + args.case, keep=args.keep, **extra)
    fwdrive.main(CASES, e2e_gtk.program_options, unmet, start, "gtk_desktop_%s_failure.png")


if __name__ == "__main__":
    main()
