"""End-to-end test under Wine of what the Windows program tells the desktop
while a job runs, in the real window. Wine writes down the system calls
(sleep held off and given back, the taskbar button flashing) on the program's
console when its debug channels ask it to, which serves as the recorder; Wine
has no taskbar progress, so the shell's TaskbarButtonCreated message, sent
mid-job, must leave the job unharmed.

    e2e_win32_desktop.py desktop_job --exe Flickwright.exe --inspect fw_inspect.exe --work DIR --artifacts DIR
                         --scripted scripted_transcoder.exe ...

Exit status: 0 passed, 1 failed, 77 skipped.
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import winedrive as w  # noqa: E402
from media import placeholder  # noqa: E402
from winedrive import CONVERT, check, log, wait_for, windows_path  # noqa: E402

ES_CONTINUOUS = 0x80000000
ES_SYSTEM_REQUIRED = 0x00000001


def execution_states(console):
    """The execution states the program asked for, in order, from Wine's
    note of each call."""
    with open(console, errors="replace") as f:
        return [int(v, 16) for v in re.findall(r"NtSetThreadExecutionState \((0x[0-9a-f]+),", f.read())]


def flashes(console):
    """How often the program asked a taskbar button to flash."""
    with open(console, errors="replace") as f:
        return len(re.findall(r":NtUserFlashWindowEx ", f.read()))


def case_desktop_job(s, args):
    """Two scripted jobs in the real window: sleep held off once per job and
    given back at its end, the taskbar button flashing only for the job that
    ends behind another window."""
    s.install("scripted", w.JOB_SCRIPT)
    # The calls the desktop makes, as Wine notes them: the execution state
    # (ntdll's warnings) and the flashing (the window channel's traces).
    s.env["WINEDEBUG"] = "-all,warn+ntdll,trace+win"
    console = os.path.join(s.work, "console.txt")
    clip = os.path.join(s.media, "clip.mov")
    placeholder(clip)
    s.start_program(console=console)
    check(execution_states(console) == [], "execution states before any job: %r" % execution_states(console))
    button_created = int(s.ask("register TaskbarButtonCreated"))
    check(button_created >= 0xC000, "TaskbarButtonCreated registered as %r" % button_created)

    def busy_checks(c):
        check(execution_states(console) == [ES_CONTINUOUS | ES_SYSTEM_REQUIRED],
              "while busy the states were %r" % execution_states(console))
        # The shell's message (Wine sends none); Wine has no taskbar progress.
        check(s.ask("post %d %d 0 0" % (s.hwnd, button_created)) is True, "the message could not be posted")

    w.run_job(s, clip, "media", os.path.join(s.media, "clip.mp4"), extra_busy_checks=busy_checks)
    states = execution_states(console)
    log("execution states after the first job:", ["0x%x" % v for v in states])
    check(states == [ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS], "the first job's states were %r" % states)
    check(flashes(console) == 0, "the button flashed for a job that ended in front")

    # The second job ends while another program's window is in front: its
    # probe waits until the other window has the focus.
    s.set_script(w.HANG_SCRIPT)
    s.pick_source(clip, again=True)
    s.click(s.controls()[CONVERT])
    s.browse("media")
    s.wait_busy()
    # Another program's window opens in front (Wine's own notepad).
    other = subprocess.Popen([w.WINE, "notepad"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("the main window behind", lambda: s.ask("main")["foreground"] not in (0, s.hwnd), timeout=60)
        check(s.ask("kill Flickwright.dll") == 1, "no waiting transcoder to end")
        caption, text, box = s.message_box(120)
        check((caption, text) == ("INFORMATION", 'Success saving as "%s".' % windows_path(
            os.path.join(s.media, "clip(1).mp4"))), "message %r %r" % (caption, text))
        wait_for("the button to flash", lambda: flashes(console) == 1, timeout=30)
        check(execution_states(console)[2:] == [ES_CONTINUOUS | ES_SYSTEM_REQUIRED],
              "sleep given back before the message was closed: %r" % execution_states(console))
    finally:
        s.ask("kill notepad.exe")
        other.wait(60)
    s.click_id(box, w.OK_ID)
    s.wait_idle()
    states = execution_states(console)
    check(states == [ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS] * 2, "the two jobs' states were %r" % states)
    check(flashes(console) == 1, "the button flashed %d times" % flashes(console))
    s.key("alt+F4")
    check(s.wait_exit() == 0, "the program ended with an error")


CASES = {"desktop_job": case_desktop_job}


if __name__ == "__main__":
    sys.exit(w.main(CASES, w.transcoder_options, tools=("Xvfb", "xdotool", "import")))
