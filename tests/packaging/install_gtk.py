"""Tests of the Linux program as installed: the install layout and the Debian
package, each ending with a real conversion in the installed program's window.

    install_gtk.py layout  --build-dir build/linux --app-id ID --version V --x-helper PATH --artifacts DIR
    install_gtk.py package (same options)

layout   installs the build into a fresh prefix (with a space in its name),
         checks what lies where, validates the desktop entry and the AppStream
         metadata, and starts the program through the prefix's bin/flickwright
         the way the desktop entry does, with a movie to open.
package  builds the Debian package with CPack, installs it with apt-get,
         starts the installed program from its desktop entry's Exec line with
         a movie, converts it, then removes and purges the package and checks
         that nothing of it is left. It changes the system, so it needs root
         and apt-get (it is skipped without them, and when a flickwright
         package is installed already, which it must not replace), and it
         purges the package again if it fails half-way.

Run each under its own D-Bus session (dbus-run-session).
Exit status: 0 passed, 1 failed, 77 skipped.
"""

import fcntl
import os
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "e2e", "gtk"), os.path.join(HERE, "..", "e2e")]
import e2e_gtk  # noqa: E402
import fwdrive  # noqa: E402
import media  # noqa: E402
from harness import Skipped, check, log, wait_for  # noqa: E402

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
APT_LOCK = ["-o", "DPkg::Lock::Timeout=300"]
PACKAGE_TEST_LOCK = "/run/lock/flickwright-package-test.lock"


class Session(fwdrive.Session):
    """A session whose program is started from a command line (a desktop
    entry's Exec line), not from a path of its own."""

    def start_command(self, argv, cwd=None):
        self.log_file = open(self.log_path(), "w")
        self.process = subprocess.Popen(argv, cwd=cwd or self.work, env=self.env, stdout=self.log_file,
                                        stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        self.window = wait_for("the main window", lambda: self.find(role="frame", name="Flickwright 1.0"))
        self.xdotool("windowmove", "--sync", self.main_x_window(), 550, 350)
        wait_for("the window in its place",
                 lambda: self.window.queryComponent().getExtents(fwdrive.pyatspi.DESKTOP_COORDS).x == 550)
        return self


# ----- reading what is installed -----

def desktop_entry(path):
    """The keys of a desktop file's [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def exec_command(entry, path):
    """The command a file manager runs for "Open With" on one file: the Exec
    line with %f replaced by the file's path (other field codes dropped)."""
    argv = []
    for word in shlex.split(entry["Exec"]):
        if word == "%f":
            argv.append(path)
        elif not (len(word) == 2 and word[0] == "%"):
            argv.append(word)
    return argv


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path)
    return struct.unpack(">II", head[16:24])


def run(argv, **kwargs):
    log("$", " ".join(shlex.quote(a) for a in argv))
    started = time.monotonic()
    result = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    log("  (%.1f s)" % (time.monotonic() - started))
    return result


def check_run(argv, what, **kwargs):
    result = run(argv, **kwargs)
    check(result.returncode == 0, "%s failed (%d):\n%s%s" % (what, result.returncode, result.stdout, result.stderr))
    return result


def expected_files(app_id):
    """Every file and link of the layout, relative to the prefix."""
    files = {
        "bin/flickwright",
        "lib/flickwright/flickwright",
        "lib/flickwright/Flickwright.dll",
        "share/applications/%s.desktop" % app_id,
        "share/metainfo/%s.metainfo.xml" % app_id,
        "share/icons/hicolor/scalable/apps/%s.svg" % app_id,
        "share/man/man1/flickwright.1.gz",
        "share/doc/flickwright/copyright",
        "share/doc/flickwright/changelog.Debian.gz",
        "share/lintian/overrides/flickwright",
    }
    files |= {"share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id) for n in ICON_SIZES}
    return files


def check_tree(prefix, args):
    """What lies where under a prefix, and the validators' verdicts."""
    found = set()
    for folder, dirs, names in os.walk(prefix):
        for name in names + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    wanted = expected_files(args.app_id)
    check(found == wanted, "installed files differ: extra %r, missing %r" % (sorted(found - wanted),
                                                                             sorted(wanted - found)))

    # The link reaches the program, and the program's tool lies beside the
    # link's target, not beside the link.
    link = os.path.join(prefix, "bin", "flickwright")
    check(os.path.islink(link) and not os.path.isabs(os.readlink(link)), "bin/flickwright is no relative link")
    program = os.path.join(prefix, "lib", "flickwright", "flickwright")
    check(os.path.realpath(link) == os.path.realpath(program), "bin/flickwright leads to %s" % os.path.realpath(link))
    for name in ("flickwright", "Flickwright.dll"):
        path = os.path.join(prefix, "lib", "flickwright", name)
        check(os.access(path, os.X_OK), "%s is not executable" % path)
    with open(program, "rb") as f:
        check(args.app_id.encode() in f.read(), "the program does not use the application id %s" % args.app_id)

    desktop = os.path.join(prefix, "share", "applications", args.app_id + ".desktop")
    check_run(["desktop-file-validate", desktop], "desktop-file-validate")
    entry = desktop_entry(desktop)
    check(entry.get("Exec") == "flickwright %f", "Exec=%r" % entry.get("Exec"))
    check("video/quicktime" in entry.get("MimeType", "").split(";"), "MimeType=%r" % entry.get("MimeType"))
    check(entry.get("Icon") == args.app_id, "Icon=%r" % entry.get("Icon"))

    metainfo = os.path.join(prefix, "share", "metainfo", args.app_id + ".metainfo.xml")
    check_run(["appstreamcli", "validate", "--no-net", metainfo], "appstreamcli validate")
    check_run(["appstreamcli", "validate-tree", "--no-net", prefix], "appstreamcli validate-tree")
    component = ET.parse(metainfo).getroot()
    check(component.findtext("id") == args.app_id, "metainfo id %r" % component.findtext("id"))
    check(component.findtext("launchable") == args.app_id + ".desktop", "launchable %r" % component.findtext("launchable"))
    check(component.findtext("screenshots/screenshot/caption"), "no screenshot caption")
    check(component.findtext("description/p"), "no description")
    releases = [r.get("version") for r in component.findall("releases/release")]
    check(releases[:1] == [args.version], "newest release %r, the project is %s" % (releases, args.version))

    for n in ICON_SIZES:
        path = os.path.join(prefix, "share", "icons", "hicolor", "%dx%d" % (n, n), "apps", args.app_id + ".png")
        check(png_size(path) == (n, n), "%s is %r" % (path, png_size(path)))
    svg = ET.parse(os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps", args.app_id + ".svg"))
    check(svg.getroot().tag == "{http://www.w3.org/2000/svg}svg", "the scalable icon is no SVG")
    return entry


def open_and_convert(s, argv, clip, fmt, suffix, app_id, entry):
    """Starts the program with a movie to open, as a file manager does, and
    converts it into the folder offered: the movie's own."""
    s.start_command(argv)
    wait_for("the movie in the source box", lambda: s.entry_text() == clip)
    # A desktop shell ties the window to its menu entry (and icon) by the
    # application id, or else by the window class.
    props = subprocess.run(["xprop", "-id", str(s.main_x_window()), "_GTK_APPLICATION_ID", "WM_CLASS"], env=s.env,
                           capture_output=True, text=True).stdout
    check('_GTK_APPLICATION_ID(UTF8_STRING) = "%s"' % app_id in props, "the window's application id: %s" % props)
    check('WM_CLASS(STRING) = "%s",' % entry["StartupWMClass"] in props, "the window's class: %s" % props)
    out = os.path.splitext(clip)[0] + suffix
    e2e_gtk.convert(s, None, fmt, out)
    s.click(s.control("push button", "Close"))
    wait_for("the program to end", lambda: not s.running())
    check(s.process.returncode == 0, "exit code %r" % s.process.returncode)


# ----- cases -----

def case_layout(s, args):
    prefix = os.path.join(s.work, "any prefix")
    check_run(["cmake", "--install", args.build_dir, "--prefix", prefix], "cmake --install")
    entry = check_tree(prefix, args)

    clips = os.path.join(s.work, "my movies")
    os.makedirs(clips)
    clip = os.path.join(clips, "beach.mov")
    media.make_clip(clip, 2)
    # The prefix's share/ among the desktop's data folders, its bin/ on the
    # PATH, as for an installed program.
    s.env["XDG_DATA_DIRS"] = os.pathsep.join([os.path.join(prefix, "share"), "/usr/local/share", "/usr/share"])
    s.env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + s.env.get("PATH", "")
    # GLib finds the handlers of a type through the folder's MIME cache,
    # which a package's installation updates: the README's step does it.
    check_run(["update-desktop-database", os.path.join(prefix, "share", "applications")], "update-desktop-database")
    check(args.app_id + ".desktop" in gio_apps_for("video/quicktime", s.env),
          "the desktop entry is not offered for QuickTime movies")
    open_and_convert(s, exec_command(entry, clip), clip, "MPEG4", ".mp4", args.app_id, entry)


def installed(package):
    result = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Status}", package], capture_output=True, text=True)
    return result.returncode == 0 and result.stdout not in ("", "not-installed")


def gio_apps_for(mime_type, env):
    """The desktop ids that GLib offers for a type: the "Open With" list of
    GNOME's file manager."""
    script = ("import gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio; "
              "print('\\n'.join(a.get_id() for a in Gio.AppInfo.get_all_for_type(%r)))" % mime_type)
    result = check_run(["/usr/bin/python3", "-c", script], "asking GLib for the %s handlers" % mime_type, env=env)
    return result.stdout.split()


def icon_found(app_id, env):
    """Whether GTK's icon theme finds the icon (the menu entry's picture)."""
    script = ("import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
              "t = Gtk.IconTheme.get_default(); print(bool(t.lookup_icon(%r, 48, 0)))" % app_id)
    return check_run(["/usr/bin/python3", "-c", script], "looking the icon up", env=env).stdout.strip() == "True"


def case_package(s, args):
    package = "flickwright"
    debs = os.path.join(s.work, "deb")
    check_run(["cpack", "-G", "DEB", "-B", debs, "--config", os.path.join(args.build_dir, "CPackConfig.cmake")],
              "cpack")
    deb = [os.path.join(debs, n) for n in os.listdir(debs) if n.endswith(".deb")]
    check(len(deb) == 1, "cpack made %r" % deb)
    deb = deb[0]
    check(os.path.basename(deb).startswith("%s_%s-" % (package, args.version)), "package file %s" % deb)
    fields = check_run(["dpkg-deb", "--field", deb, "Package", "Depends"], "dpkg-deb").stdout
    log(fields)
    depends = [d.split()[0] for d in fields.split("Depends:", 1)[1].split(",")]
    for needed in ("ffmpeg", "libgtk-3-0", "libc6"):
        check(needed in depends, "Depends lacks %s: %s" % (needed, fields))
    if shutil.which("lintian"):
        # Warnings are reported by scripts/package-deb.sh's user; errors fail.
        result = run(["lintian", "--tag-display-limit", "0", deb])
        log(result.stdout + result.stderr)
        check(not [l for l in result.stdout.splitlines() if l.startswith("E:")], "lintian reports errors")
    else:
        log("lintian is not installed: the package's lint is not checked")

    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    # One such test at a time on the machine (another clone's test command
    # may run beside this one): the package is the system's, and a test
    # that found it installed by another would remove it under that one.
    lock = open(PACKAGE_TEST_LOCK, "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    if installed(package):
        lock.close()
        raise Skipped("a flickwright package is installed already, and the test does not replace it")
    try:
        check_run(["apt-get", "install", "-y", "-q", "--no-install-recommends"] + APT_LOCK + ["./" + os.path.basename(deb)],
                  "apt-get install", cwd=debs, env=env)
        owned = check_run(["dpkg", "-L", package], "dpkg -L").stdout.splitlines()
        desktop = "/usr/share/applications/%s.desktop" % args.app_id
        check(desktop in owned and "/usr/bin/flickwright" in owned, "dpkg -L: %r" % owned)
        # Our files and our own folders; shared folders such as /usr/bin stay.
        ours = [p for p in owned if not os.path.isdir(p) or os.path.basename(p) == "flickwright"]

        # What the desktop offers: the entry among the handlers of .mov
        # files, and its icon in the theme.
        check(args.app_id + ".desktop" in gio_apps_for("video/quicktime", s.env),
              "the desktop entry is not offered for QuickTime movies")
        check(icon_found(args.app_id, s.env), "the icon theme does not find %s" % args.app_id)

        clips = os.path.join(s.work, "clips")
        os.makedirs(clips)
        clip = os.path.join(clips, "party night.mov")
        media.make_clip(clip, 2)
        entry = desktop_entry(desktop)
        argv = exec_command(entry, clip)
        check(argv == ["flickwright", clip], "Exec line gives %r" % argv)
        open_and_convert(s, argv, clip, "VCD (PAL)", ".vcd(pal).vob", args.app_id, entry)

        check_run(["apt-get", "remove", "-y", "-q"] + APT_LOCK + [package], "apt-get remove", env=env)
        # Without configuration files the removal leaves nothing to purge
        # and apt forgets the package; dpkg purges what may remain.
        check_run(["dpkg", "--purge", package], "dpkg --purge", env=env)
        check(not installed(package), "the package is still installed")
        left = [p for p in ours if os.path.lexists(p)]
        check(not left, "left behind: %r" % left)
        check(args.app_id + ".desktop" not in gio_apps_for("video/quicktime", s.env),
              "the desktop entry is still offered for QuickTime movies")
        cache = "/usr/share/applications/mimeinfo.cache"
        if os.path.exists(cache):
            with open(cache) as f:
                check(args.app_id not in f.read(), "%s still names %s" % (cache, args.app_id))
    finally:
        if installed(package):
            log("purging the package left installed")
            result = run(["dpkg", "--purge", package], env=env)
            log(result.stdout + result.stderr)
        lock.close()


def cannot_install():
    """What installing the package for the test needs and the machine
    lacks, or None."""
    if os.geteuid() != 0:
        return "installing a package needs root"
    for tool in ("apt-get", "dpkg", "dpkg-deb", "dpkg-query", "cpack"):
        if not shutil.which(tool):
            return "%s is missing" % tool
    # Whether a flickwright package is installed already is asked only under
    # the machine's lock (case_package): another test command's package test
    # holds it installed for a minute, and that is no reason to skip.
    return None


CASES = {"layout": case_layout, "package": case_package}


def options(parser):
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)


def unmet(args):
    args.build_dir = os.path.abspath(args.build_dir)
    missing = e2e_gtk.missing_tools() + [t for t in ("desktop-file-validate", "update-desktop-database", "appstreamcli")
                                         if not shutil.which(t)]
    if missing:
        return "missing %s" % ", ".join(missing)
    return cannot_install() if args.case == "package" else None


def start(args):
    return Session(None, os.path.abspath(args.x_helper) if args.x_helper else "", os.path.abspath(args.artifacts),
                   "install-" + args.case, keep=args.keep)


def main():
    # Ended from outside (a time limit), the cleanup still runs: the package
    # does not stay installed.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, lambda number, frame: sys.exit(128 + number))
    fwdrive.main(CASES, options, unmet, start, "gtk_install_%s_failure.png")


if __name__ == "__main__":
    main()
