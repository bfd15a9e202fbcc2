"""What every end-to-end test shares, on both platforms: failing and skipping,
waiting by polling, a private X server, the user's files kept byte for byte,
and the one way a test module runs a case from its list.

A case is a function case(session, args). A test module calls

    harness.main(CASES, options, unmet, start, picture)

and exits with what it gives: 0 passed, 1 failed, 77 skipped (the machine
lacks what the case needs, which the case may also find out itself by
raising Skipped).
"""

import argparse
import hashlib
import os
import subprocess
import time
import traceback

SKIP = 77
DEFAULT_TIMEOUT = 60.0


class Failure(AssertionError):
    pass


class Skipped(Exception):
    """Raised by a case that the machine cannot run; the test is skipped."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(*parts):
    print(time.strftime("%H:%M:%S"), *parts, flush=True)


def wait_for(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.05, retry_on=Exception):
    """Polls probe() until it gives a true value, which is returned. An error
    of the kind retry_on counts as not yet (a window's tree may change under
    our feet); any other error ends the wait at once."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except retry_on as error:
            last_error = error
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s%s" % (what, " (%r)" % last_error if last_error else ""))
        time.sleep(interval)


def pointer_at(env):
    """Where the pointer is on the X display of env: (x, y)."""
    shown = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=env, capture_output=True, text=True,
                           check=True).stdout
    where = dict(line.split("=", 1) for line in shown.split() if "=" in line)
    return int(where["X"]), int(where["Y"])


def move_pointer(env, x, y):
    """Moves the pointer to x, y (real pointer events, XTEST) and waits until
    it is there. Not xdotool's own mousemove --sync: that waits for the
    pointer to leave where it was, so a move to where it already is (a
    second click on the same button) stalls it for 15 s."""
    if pointer_at(env) == (x, y):
        return
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=env, check=True)
    wait_for("the pointer at %d, %d" % (x, y), lambda: pointer_at(env) == (x, y), interval=0.01)


class XServer:
    """A private Xvfb on a free display number (chosen by Xvfb itself).
    Its output goes to log_path, or nowhere."""

    def __init__(self, screen, log_path=None):
        read_end, write_end = os.pipe()
        self.log = open(log_path, "w") if log_path else subprocess.DEVNULL
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise Failure("Xvfb did not start" + (" (see %s)" % log_path if log_path else ""))
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.log is not subprocess.DEVNULL:
            self.log.close()


# ----- the user's files -----

def fingerprints(folder, leave_out=()):
    """Every file under folder with the SHA-256 of its bytes, but for the
    folders named in leave_out right under it."""
    found = {}
    for root, folders, files in os.walk(folder):
        if root == folder:
            folders[:] = [f for f in folders if f not in leave_out]
        for name in files:
            path = os.path.join(root, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                found[path] = hashlib.sha256(f.read()).hexdigest()
    return found


def expect_kept(before, what):
    """The files seen before are all still there, unchanged."""
    for path, digest in before.items():
        check(os.path.isfile(path), "%s: the user's %s is gone" % (what, path))
        with open(path, "rb") as f:
            check(hashlib.sha256(f.read()).hexdigest() == digest, "%s: the user's %s was changed" % (what, path))


# ----- running a case -----

def main(cases, options, unmet, start, picture, quiet=()):
    """Runs the case named first on the command line.

    options(parser)  adds the module's options (every module has --artifacts)
    unmet(args)      why the machine cannot run the case (it is skipped), or None
    start(args)      the case's session, or None for a case that needs none; a
                     session has screenshot(name), failed() (what it can tell
                     about a failure: the program's output) and close(failed)
    picture          the name of the screenshot a failure leaves, with %s for
                     the case
    quiet            cases that are no tests (a demonstration): their success
                     is not announced

    A failure leaves its picture in the artifacts folder (one from an earlier
    run is removed first); the session is closed whatever happens."""
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(cases))
    options(parser)
    args = parser.parse_args()
    reason = unmet(args)
    if reason:
        log("SKIP", args.case, "-", reason)
        return SKIP
    shot = picture % args.case
    stale = os.path.join(args.artifacts, shot)
    if os.path.exists(stale):
        os.remove(stale)
    session = None
    failed = True
    try:
        session = start(args)
        cases[args.case](session, args)
        failed = False
        if args.case not in quiet:
            log("PASS", args.case)
        return 0
    except Skipped as reason:
        failed = False
        log("SKIP", args.case, "-", reason)
        return SKIP
    except Exception as error:  # report, keep a picture, and clean up
        traceback.print_exc()
        if session is not None:
            try:
                log("failure screenshot:", session.screenshot(shot))
            except Exception:
                pass
            told = session.failed()
            if told:
                log(told)
        log("FAIL", args.case, "-", error)
        return 1
    finally:
        if session is not None:
            session.close(failed)
