"""Runs a command with DISPLAY on a private Xvfb (a free display number):

    with_xvfb.py COMMAND [ARGS...]

Exits with the command's exit code, or 77 (skipped) when Xvfb is missing.
"""

import os
import shutil
import subprocess
import sys


def main():
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped", flush=True)
        return 77
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().decode().strip()
    if not number:
        print("Xvfb did not start", flush=True)
        return 1
    env = dict(os.environ, DISPLAY=":" + number, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
