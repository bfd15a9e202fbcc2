"""End-to-end tests of the Linux program against hostile and odd conditions:
the program killed outright mid-job, an output folder it may not write to,
folders and sources that vanish mid-job, names that mean something to a
shell or to FFmpeg, the longest names the file system takes, a German
locale, and a full disk.

    e2e_gtk_hostile.py CASE --program build/linux/flickwright --x-helper PATH
                       --scripted PATH --artifacts DIR

Each case runs in its own X server, D-Bus session and program, as in
e2e_gtk.py, whose steps it reuses. In every case the window ends idle, with
a clear message where something went wrong, and every file the user had is
still there byte for byte.
"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import e2e_gtk  # noqa: E402
import harness  # noqa: E402
import media  # noqa: E402
from e2e_gtk import expect_idle, expect_media, pick_source, run_job, start_job  # noqa: E402
from harness import Skipped, check, log, wait_for  # noqa: E402


# ----- the user's files -----

def fingerprints(folder):
    """The user's files under the work folder, but for the session's home
    (the desktop's own files)."""
    return harness.fingerprints(folder, leave_out=("home",))


expect_kept = harness.expect_kept


def user_file(path, size=4096):
    with open(path, "wb") as f:
        f.write(os.urandom(size))


def failure(source):
    return ("ERROR", 'Can\'t codec "%s".' % source)


def finish_job(s, timeout=240):
    """Waits for the job's message, closes it, and checks the window idle."""
    caption, text, node = s.wait_message(timeout)
    s.close_message(node)
    expect_idle(s)
    return caption, text


def processes_naming(path):
    """Live processes (zombies do not count) whose arguments name path."""
    return e2e_gtk.tool_processes(path)


def set_source(s, path):
    """The source typed into the source box, as a person may do."""
    s.entry().queryEditableText().setTextContents(path)
    wait_for("the source box to read %r" % path, lambda: s.entry_text() == path)


def kill_program(s, out, tools):
    """Kills the program outright (SIGKILL); the processes that name its
    output file (tools) must end with it. They cannot end on their own while
    the test waits (a transcoder that hangs, or an FFmpeg that reads the
    movie at its own pace): that they end is the program's doing. How soon
    is logged, not checked: a busy machine is slower."""
    killed = time.monotonic()
    s.process.kill()
    s.process.wait(30)
    wait_for("%s to end with the program" % tools, lambda: not processes_naming(out), 30, interval=0.01)
    log("%s ended %.3f s after the program was killed" % (tools, time.monotonic() - killed))


# ----- cases -----

def case_killed(s, args):
    """The program killed outright (SIGKILL) mid-job takes its transcoder
    with it: the real front with Debian's FFmpeg (reading the 60 s movie at
    its own pace, so that it is still at work a minute later), and a quiet
    tool that would never notice on its own."""
    clip = os.path.join(s.work, "long.mov")
    media.make_clip(clip, 60)
    before = fingerprints(s.work)
    e2e_gtk.wrap_ffmpeg(s, readrate=1)
    s.start()
    pick_source(s, clip)
    out = os.path.join(s.work, "long.dvd(pal).vob")
    start_job(s, "DVD (PAL)")
    wait_for("the conversion pass", lambda: os.path.exists(out) and 0 < s.progress() < 100, 120)
    tools = processes_naming(out)
    check(len(tools) >= 2, "expected the front and FFmpeg, found %r" % tools)
    kill_program(s, out, "the front and FFmpeg")
    expect_kept(before, "killed with the real front")

    # A tool that writes nothing and waits for ever: no broken pipe ends it.
    quiet = os.path.join(s.work, "quiet")
    os.makedirs(quiet)
    program = shutil.copy(args.program, os.path.join(quiet, "flickwright"))
    shutil.copy(args.scripted, os.path.join(quiet, "Flickwright.dll"))
    with open(os.path.join(quiet, "Flickwright.dll.script"), "w") as f:
        f.write("probe:\nprobe-report 00:01:00.00 1500\nconvert:\nhang\n")
    s.start(program=program)
    set_source(s, clip)
    out = os.path.join(s.work, "long.mp4")
    start_job(s, "MPEG4", s.work)
    wait_for("the quiet tool", lambda: processes_naming(out), 60)
    kill_program(s, out, "the quiet tool")
    expect_kept(before, "killed with a quiet tool")


def expect_failure_into(s, clip, folder, fmt, out, what):
    """A job from clip into folder fails with the failure message, and the
    user's files stay as they were."""
    before = fingerprints(s.work)
    s.start()
    pick_source(s, clip)
    seen = run_job(s, folder, fmt, out)
    check(seen["message"] == failure(clip), "%s gave %r" % (what, seen["message"]))
    expect_kept(before, what)


def read_only_folder(s, path):
    """A folder this user may not write to: its permission bits where they
    bind, otherwise (root) a read-only bind mount of it. Gives the clean-up."""
    os.makedirs(path)
    user_file(os.path.join(path, "kept.txt"))
    os.chmod(path, 0o555)
    probe = os.path.join(path, ".probe")
    try:
        with open(probe, "w"):
            pass
        os.remove(probe)
    except OSError:
        return lambda: os.chmod(path, 0o755)
    os.chmod(path, 0o755)
    bind = subprocess.run(["mount", "--bind", path, path], capture_output=True, text=True)
    if bind.returncode != 0:
        raise Skipped("needs a folder the test cannot write to: permission bits do not bind root, and a "
                      "read-only bind mount needs CAP_SYS_ADMIN: %s" % bind.stderr.strip())
    subprocess.run(["mount", "-o", "remount,ro,bind", path], check=True)
    return lambda: subprocess.run(["umount", path], check=False)


def case_unwritable(s, args):
    """An output folder without write permission: the failure message,
    nothing written, the user's files as they were."""
    clip = os.path.join(s.work, "clip.mov")
    media.make_clip(clip, 2)
    locked = os.path.join(s.work, "locked")
    undo = read_only_folder(s, locked)
    try:
        expect_failure_into(s, clip, locked, "MPEG4", os.path.join(locked, "clip.mp4"), "unwritable folder")
        check(sorted(os.listdir(locked)) == ["kept.txt"], "the folder now holds %r" % os.listdir(locked))
    finally:
        undo()


def case_vanishing(s, args):
    """The output folder removed mid-job: the failure message. The source
    removed mid-job: FFmpeg holds it open and the job succeeds."""
    clip = os.path.join(s.work, "clip.mov")
    media.make_clip(clip, 20)
    gone = os.path.join(s.work, "gone")
    os.makedirs(gone)
    s.start()
    pick_source(s, clip)
    out = os.path.join(gone, "clip.dvd(ntsc).vob")
    start_job(s, "DVD (NTSC)", gone)
    wait_for("the conversion pass", lambda: os.path.exists(out), 120)
    shutil.rmtree(gone)
    check(finish_job(s) == failure(clip), "the job reported success into a removed folder")
    check(not os.path.exists(gone), "the removed folder came back")

    copy = os.path.join(s.work, "copy.mov")
    shutil.copyfile(clip, copy)
    set_source(s, copy)
    out = os.path.join(s.work, "copy.mp4")
    start_job(s, "MPEG4", s.work)
    wait_for("the conversion pass", lambda: os.path.exists(out), 120)
    os.remove(copy)
    check(finish_job(s) == ("INFORMATION", 'Success saving as "%s".' % out), "the job did not succeed")
    expect_media(out, "MPEG4")
    check(os.path.isfile(clip), "the other source is gone")


def case_names(s, args):
    """Names with quotes, a dollar, a semicolon and a leading dash reach
    FFmpeg as they are, and so do the longest names the file system takes;
    one character too many is a clear failure that writes nothing."""
    folder = os.path.join(s.work, "-odd; $HOME 'n' \"q\"")
    os.makedirs(folder)
    odd = os.path.join(folder, "-y it's \"$(touch pwned)\"; `x` $HOME.mov")
    media.make_clip(odd, 1)
    s.start()
    set_source(s, odd)
    out = os.path.join(folder, "-y it's \"$(touch pwned)\"; `x` $HOME.xvid.avi")
    e2e_gtk.convert(s, folder, "Xvid", out)
    check(not os.path.exists(os.path.join(s.work, "pwned")) and not os.path.exists(os.path.join(folder, "pwned")),
          "a name was run as a command")

    # 255 bytes, the most a name may have: the MPEG4 output's name is as long
    # as the source's. A longer suffix makes a name too long to exist.
    longest = os.path.join(s.work, "x" * 251 + ".mov")
    media.make_clip(longest, 1)
    before = fingerprints(s.work)
    set_source(s, longest)
    out = os.path.join(s.work, "x" * 251 + ".mp4")
    e2e_gtk.convert(s, s.work, "MPEG4", out)
    too_long = os.path.join(s.work, "x" * 251 + ".dvd(pal).vob")
    seen = run_job(s, s.work, "DVD (PAL)", too_long)
    check(seen["message"] == failure(longest), "got %r" % (seen["message"],))
    expect_kept(before, "longest names")


def german_locale(s):
    """The environment of a German locale with comma decimals: the system's
    if it has one, otherwise one compiled into the work folder."""
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if any(n.lower().replace("-", "") in ("de_de.utf8",) for n in names):
        return {"LC_ALL": "de_DE.UTF-8"}
    path = os.path.join(s.work, "locales")
    os.makedirs(path)
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(path, "de_DE.UTF-8")],
                          capture_output=True, text=True)
    if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(path, "de_DE.UTF-8")):
        raise Skipped("needs a German locale (de_DE.UTF-8): none is installed and localedef cannot make one: %s"
                      % made.stderr.strip()[-300:])
    return {"LC_ALL": "de_DE.UTF-8", "LOCPATH": path}


def case_locale(s, args):
    """Under a German locale (comma decimals) the bar still moves and the
    job succeeds."""
    s.env.update(german_locale(s))
    decimal = subprocess.run([sys.executable, "-c", "import locale; locale.setlocale(locale.LC_ALL, ''); "
                              "print(locale.localeconv()['decimal_point'])"], env=s.env,
                             capture_output=True, text=True).stdout.strip()
    check(decimal == ",", "the locale has no comma decimals (%r)" % decimal)
    clip = os.path.join(s.work, "lang.mov")
    media.make_clip(clip, 40)
    e2e_gtk.wrap_ffmpeg(s, readrate=10)
    s.start()
    pick_source(s, clip)
    out = os.path.join(s.work, "lang.dvd(pal).vob")
    seen = run_job(s, None, "DVD (PAL)", out)
    e2e_gtk.expect_success(seen, out)
    moving = sorted(set(p for p in seen["positions"] if 0 < p < 100))
    check(len(moving) >= 2, "the bar did not move: %r" % seen["positions"])


def case_full_disk(s, args):
    """An output folder on a disk that fills up mid-job: the failure message,
    the window idle, the user's files on that disk untouched."""
    disk = os.path.join(s.work, "small disk")
    os.makedirs(disk)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk], capture_output=True, text=True)
    if mounted.returncode != 0:
        raise Skipped("needs CAP_SYS_ADMIN to mount a small tmpfs: %s" % mounted.stderr.strip())
    try:
        user_file(os.path.join(disk, "kept.bin"), 256 * 1024)
        clip = os.path.join(s.work, "big.mov")
        media.make_clip(clip, 10)
        expect_failure_into(s, clip, disk, "DVD (PAL)", os.path.join(disk, "big.dvd(pal).vob"), "full disk")
    finally:
        subprocess.run(["umount", "-l", disk], check=False)


CASES = {
    "killed": case_killed,
    "unwritable": case_unwritable,
    "vanishing": case_vanishing,
    "names": case_names,
    "locale": case_locale,
    "full_disk": case_full_disk,
}


def options(parser):
    e2e_gtk.program_options(parser)
    parser.add_argument("--scripted", required=True, help="the scripted transcoder")


def main():
    e2e_gtk.main(CASES, options, "hostile-%s")


if __name__ == "__main__":
    main()
