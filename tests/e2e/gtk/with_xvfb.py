"""Runs a command with DISPLAY on a private Xvfb (a free display number):

    with_xvfb.py COMMAND [ARGS...]

Exits with the command's exit code, or 77 (skipped) when Xvfb is missing.
"""

import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402


def main():
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped", flush=True)
        return harness.SKIP
    try:
        x = harness.XServer("1280x1024x24")
    except harness.Failure as error:
        print(error, flush=True)
        return 1
    env = dict(os.environ, DISPLAY=x.display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        x.stop()


if __name__ == "__main__":
    sys.exit(main())
