"""The Linux side of the Windows shape tests (front_shape_test_win32.cpp).

The FFmpeg the Windows downloads carry has only what the program needs: no
test sources to make clips with, no QuickTime writer, and no cropdetect (a
GPL filter). So Debian's FFmpeg makes the clips before the Windows test, and
measures what the Windows front made from them after it:

    shape_clips.py make DIR      the clips of shape_table.h into DIR/clips, and
                                 an empty DIR/out for the Windows test
    shape_clips.py measure DIR   every output DIR/out/manifest.txt names: its
                                 declared aspect and where its picture sits
                                 (DIR stays, in the build folder, until the
                                 next make starts it afresh)

Exit status: 0 passed, 1 failed.
"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import media  # noqa: E402

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "shape_table.h")


def sources():
    """The rows of kSources in shape_table.h: name, file, width, height,
    aspect, rotated."""
    with open(TABLE) as f:
        text = f.read()
    block = text[text.index("kSources[]"):]
    block = block[:block.index("};")]
    rows = re.findall(r'\{"([^"]*)", "([^"]*)", (\d+), (\d+), "([^"]*)", (true|false),', block)
    if not rows:
        raise harness.Failure("no sources read from %s" % TABLE)
    return [(name, file, int(w), int(h), aspect, rotated == "true") for name, file, w, h, aspect, rotated in rows]


def ffmpeg(*args):
    result = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + list(args),
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise harness.Failure("ffmpeg %s: %s" % (" ".join(args), result.stderr.strip()))


def make(folder):
    # The same clips as the Linux shape test makes (shape_table.h's
    # MakeArguments and RotateArguments), from a fresh folder each run.
    clips, out = os.path.join(folder, "clips"), os.path.join(folder, "out")
    for path in (clips, out):
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    for name, file, width, height, aspect, rotated in sources():
        target = os.path.join(clips, file)
        made = os.path.join(clips, "flat " + file) if rotated else target
        ffmpeg("-f", "lavfi", "-i", "color=c=0xC0C0C0:s=%dx%d:r=10:d=1" % (width, height), "-c:v", "mpeg4",
               "-q:v", "3", *(["-aspect", aspect] if aspect else []), made)
        if rotated:
            ffmpeg("-i", made, "-c", "copy", "-metadata:s:v:0", "rotate=90", target)
            os.remove(made)
        harness.log("made %s (%s)" % (file, name))


def measure(folder):
    out = os.path.join(folder, "out")
    manifest = os.path.join(out, "manifest.txt")
    if not os.path.isfile(manifest):
        raise harness.Failure("no %s: the Windows shape test made nothing" % manifest)
    failures = 0
    with open(manifest, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for file, shown, declared in rows:
        try:
            media.expect_shape(os.path.join(out, file), float(shown), float(declared))
            harness.log("ok    %s" % file)
        except harness.Failure as failure:
            failures += 1
            harness.log("FAIL  %s" % failure)
    harness.log("%d of %d outputs of the Windows front fail" % (failures, len(rows)))
    if failures or not rows:
        raise harness.Failure("the Windows front's outputs do not keep their shapes")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "measure"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        (make if sys.argv[1] == "make" else measure)(sys.argv[2])
    except harness.Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
