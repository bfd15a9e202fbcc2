#!/usr/bin/env python3
"""The Windows downloads as shipped, with the real Windows FFmpeg they carry.

    contents           reads the zip, the installer and the FFmpeg source
                       download made from this build: the file list and the
                       zip's one folder, the bitness of every program, the two
                       FFmpeg builds (32-bit ffmpeg.exe, 64-bit ffmpeg-x64.exe)
                       from Debian's recorded source packages (LGPL only, one
                       configure line, zimg built in, no DLL of their own),
                       the licences, the installer's files, the source
                       packages and build script in the source download (no
                       Wine needed)
    package_zip        the zip unpacked; each FFmpeg it carries that the
                       machine runs says its version and configure line;
                       movies made by Debian's FFmpeg converted through the
                       real window to all eight formats, each output read back
                       with Debian's ffprobe, by the 64-bit FFmpeg where
                       Windows is 64-bit (seen in the process the front
                       starts); a file that is no movie gives the failure text
                       and leaves nothing
    package_ffmpeg_choice
                       the unpacked zip's front, run as the program runs it:
                       the FFmpeg process it starts is the 64-bit one on 64-bit
                       Windows; without it, or with a damaged one, the 32-bit
                       one (or, where the machine runs no 32-bit programs, the
                       front's clear failure, and no file)
    package_installer  the installer run silently under Wine: files (one
                       FFmpeg, the one the machine runs), shortcut and Apps &
                       features entry; installing again over an installation
                       holding the other FFmpeg removes that one; the installed
                       program started from the shortcut's target converts a
                       movie; the silent uninstaller leaves no file, folder or
                       registry key of ours

    e2e_win32_package.py CASE --build DIR --exe Flickwright.exe
        --inspect fw_inspect.exe --formats front_formats.h
        --format-table job/formats.h --work DIR --artifacts DIR

The Wine cases run through winedrive.py, in the Wine prefix of the work
folder, as the other Windows end-to-end tests do. Exit status:
0 passed, 1 failed, 77 skipped (a Wine the machine cannot run: a 32-bit one
needs a kernel that runs 32-bit programs; or no Xvfb, xdotool, FFmpeg).
"""
import glob
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import zipfile

# The driver is imported from beside this file; no bytecode left in the sources.
sys.dont_write_bytecode = True
# This folder and the shared pieces (harness, media) one folder up.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "e2e", "win32"), os.path.join(HERE, "..", "e2e"), os.path.join(HERE, "..", "media")]
import look_clips  # noqa: E402
import media  # noqa: E402
import movie_clips  # noqa: E402
import winedrive as w  # noqa: E402
from winedrive import (CLOSE, CONVERT, FIRST_FORMAT_ITEM, MSG_TEXT_ID, PROGRESS, PROGRESS_GROUP,  # noqa: E402
                       SOURCE_EDIT, Failure, check, log, wait_for, windows_path)

PACKAGE_FILES = ["Flickwright.exe", "Flickwright.dll", "ffmpeg.exe", "ffmpeg-x64.exe", "README.txt", "LICENSE.txt",
                 "FFMPEG.txt", "FFmpeg-COPYING.LGPLv2.1.txt", "BUILDINFO.txt"]
# The two FFmpeg builds: file name -> (build-ffmpeg.sh's name, PE machine).
FFMPEGS = {"ffmpeg.exe": ("i686", 0x14C), "ffmpeg-x64.exe": ("x86_64", 0x8664)}
PROGRAMS = ["Flickwright.exe", "Flickwright.dll"] + sorted(FFMPEGS)
MACHINES = {"win32": 0x14C, "win64": 0x8664}
# The filters the front's colour and interlace work uses (zscale: zimg).
COLOUR_FILTERS = ["zscale", "tonemap", "setparams", "bwdif", "separatefields", "weave", "select", "setfield"]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Flickwright"


# ---------------------------------------------------------------- what to expect

def recorded_sources():
    """The Debian source packages the Windows FFmpeg is built from:
    ({package: version}, {file name: SHA-256})."""
    packages, files = {}, {}
    with open(os.path.join(ROOT, "packaging", "windows", "ffmpeg-sources.sha256")) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "source":
                packages[parts[1]] = parts[2]
            elif len(parts) == 2 and re.fullmatch(r"[0-9a-f]{64}", parts[0]):
                files[parts[1]] = parts[0]
    check("ffmpeg" in packages and "lame" in packages and len(files) >= 6, "ffmpeg-sources.sha256 is incomplete")
    return packages, files


def ffmpeg_version():
    """The version ffmpeg -version prints: upstream and Debian revision of
    the recorded source package (7:5.1.9-0+deb12u1 gives 5.1.9-0+deb12u1)."""
    return recorded_sources()[0]["ffmpeg"].split(":", 1)[-1]


def built_ffmpeg(build, arch):
    """(ffmpeg.exe bytes, configure line) of the FFmpeg of arch (i686,
    x86_64) the packaging took from build-ffmpeg.sh for this build."""
    folder = os.path.join(build, "ffmpeg-" + arch)
    with open(os.path.join(folder, "ffmpeg.exe"), "rb") as f:
        exe = f.read()
    with open(os.path.join(folder, "configuration.txt")) as f:
        return exe, f.read().strip()


ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def packages(build):
    """(bits, zip, setup) of the downloads made in this build folder."""
    bits = {0x14C: "win32", 0x8664: "win64"}[w.pe_machine(os.path.join(build, "Flickwright.exe"))]
    zips = glob.glob(os.path.join(build, "Flickwright-*-%s.zip" % bits))
    setups = glob.glob(os.path.join(build, "Flickwright-*-%s-setup.exe" % bits))
    check(len(zips) == 1 and len(setups) == 1, "the downloads in %s: %r %r" % (build, zips, setups))
    return bits, zips[0], setups[0]


# ---------------------------------------------------------------- contents

def zip_folder(zip_path):
    """The one folder the zip unpacks into: Flickwright-VERSION/."""
    return "Flickwright-%s/" % re.search(r"Flickwright-([0-9.]+)-", os.path.basename(zip_path)).group(1)


def dll_imports(exe_path):
    """The DLLs a Windows program imports, as MinGW's objdump lists them."""
    result = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe_path], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, check=True)
    return re.findall(r"^\s*DLL Name: (\S+)", result.stdout.decode("utf-8", "replace"), re.M)


def check_ffmpeg(name, exe, configuration, work):
    """One of the two FFmpeg builds as the downloads carry it: LGPL only,
    saying its version and configure line as ffmpeg -version prints them,
    with LAME, zimg and zlib, the colour filters and the decoders of
    today's and of classic movies built in, and needing no DLL beyond
    Windows' own (zimg's C++ runtime is linked in)."""
    check(b"--disable-everything" in exe and configuration.encode() in exe,
          "%s does not hold its configure line %r" % (name, configuration))
    check(ffmpeg_version().encode() in exe, "%s does not say it is %s" % (name, ffmpeg_version()))
    options = configuration.split()
    for forbidden in ("--enable-gpl", "--enable-version3", "--enable-nonfree"):
        check(forbidden not in options, "%s is not LGPL only: %s" % (name, forbidden))
    for needed in ("--enable-libmp3lame", "--enable-libzimg", "--enable-zlib", "--disable-autodetect",
                   "--disable-network", "--enable-w32threads", "--enable-indev=lavfi"):
        check(needed in options, "%s lacks %s" % (name, needed))
    lists = {o.split("=", 1)[0]: o.split("=", 1)[1].strip("'").split(",") for o in options if "=" in o}
    for needed in COLOUR_FILTERS + ["scale", "pad", "fps", "format", "setsar"]:
        check(needed in lists.get("--enable-filter", []), "%s lacks the %s filter" % (name, needed))
    for needed in ("h264", "hevc", "prores", "mpeg4", "mjpeg", "png", "aac", "alac", "mp3", "pcm_s16le", "rawvideo"):
        check(needed in lists.get("--enable-decoder", []), "%s lacks the %s decoder" % (name, needed))
    check(b"--enable-gpl" not in exe, "%s names --enable-gpl" % name)
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(exe)
    dlls = dll_imports(path)
    os.remove(path)
    check(dlls and not [d for d in dlls if d.lower().startswith("lib")],
          "%s needs DLLs that Windows does not have: %r" % (name, dlls))
    log(name, len(exe), "bytes; imports", " ".join(sorted(dlls)))


def case_contents(s, args):
    bits, zip_path, setup = packages(args.build)
    machine = MACHINES[bits]
    version = re.search(r"Flickwright-([0-9.]+)-", os.path.basename(zip_path)).group(1)
    top = zip_folder(zip_path)
    sources, source_files = recorded_sources()
    os.makedirs(args.work, exist_ok=True)
    with zipfile.ZipFile(zip_path) as z:
        check(sorted(z.namelist()) == sorted([top] + [top + name for name in PACKAGE_FILES]),
              "the zip does not unpack into one folder %s with the program's files: %r" % (top, z.namelist()))
        for name in PROGRAMS:
            got = w.pe_machine_of(z.read(top + name))
            want = FFMPEGS[name][1] if name in FFMPEGS else machine
            check(got == want, "%s in the zip is for machine %#x, not %#x" % (name, got, want))
        with open(os.path.join(args.build, "Flickwright.exe"), "rb") as f:
            check(z.read(top + "Flickwright.exe") == f.read(), "the zip's Flickwright.exe is not this build's")
        ffmpegs = {name: z.read(top + name) for name in FFMPEGS}
        texts = {name: z.read(top + name).decode("utf-8") for name in PACKAGE_FILES if name.endswith(".txt")}
    # The two FFmpeg builds from the recorded Debian sources: one
    # configuration, for two targets.
    configurations = {}
    for name, (arch, _) in FFMPEGS.items():
        built, configurations[name] = built_ffmpeg(args.build, arch)
        check(ffmpegs[name] == built, "the zip's %s is not the %s FFmpeg built from Debian's sources" % (name, arch))
        check_ffmpeg(name, ffmpegs[name], configurations[name], args.work)
    alike = {name: re.sub(r"--(arch|cross-prefix)=\S+ ", "", c) for name, c in configurations.items()}
    check(len(set(alike.values())) == 1, "the two FFmpeg builds are configured differently: %r" % configurations)
    for name, text in texts.items():
        check("\n" not in text.replace("\r\n", ""), "%s has line ends Notepad would not show" % name)
        check(not re.search(r"@[A-Z_0-9]+@", text), "%s has an unfilled template field" % name)
    check(texts["LICENSE.txt"].startswith("MIT License"), "LICENSE.txt is not the MIT licence")
    lgpl = texts["FFmpeg-COPYING.LGPLv2.1.txt"]
    check("GNU LESSER GENERAL PUBLIC LICENSE" in lgpl and "Version 2.1" in lgpl, "FFmpeg's licence is not the LGPL 2.1")
    ff = texts["FFMPEG.txt"].replace("\r\n", "\n")
    needed = ["ffmpeg " + sources["ffmpeg"], "lame " + sources["lame"], "zimg " + sources["zimg"],
              "zlib " + sources["zlib"], "Public License, version 2.1 or (at your option) any later version",
              # zimg's and zlib's own licence texts, which ask to be passed on
              "DO WHAT THE", "Jean-loup Gailly and Mark Adler", "This notice may not be removed or altered",
              "Flickwright-%s-ffmpeg-source.tar.xz" % version] + sorted(source_files)
    for name, exe in ffmpegs.items():
        needed += [configurations[name], "%s: %s bytes, SHA-256 %s" % (
            name, len(exe), hashlib.sha256(exe).hexdigest())]
    # As a reader reads it, whatever its line breaks and alignment.
    read = " ".join(ff.split())
    for text in needed:
        check(" ".join(text.split()) in read, "FFMPEG.txt does not say %r" % text)
    # It names Debian's source packages, not a package registry's page.
    for text in ("npm", "http", "www.", "GPLv3"):
        check(text not in ff, "FFMPEG.txt names %r" % text)
    check(("Flickwright " + version) in texts["README.txt"], "README.txt does not name the version")
    check(all(name in texts["README.txt"] for name in FFMPEGS), "README.txt does not name both FFmpeg builds")
    check("GPLv3" not in texts["README.txt"], "README.txt still names the GPL 3 text")
    # How it was built: this tree's commit time, the one clock of the
    # downloads, and the compiler package's version as installed here.
    info = texts["BUILDINFO.txt"].replace("\r\n", "\n")
    epoch = subprocess.run([os.path.join(ROOT, "packaging", "buildinfo.sh"), "epoch"], stdout=subprocess.PIPE,
                           check=True, timeout=60).stdout.decode().strip()
    compiler = "g++-mingw-w64-%s-posix" % {"win32": "i686", "win64": "x86-64"}[bits]
    compiler_version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", compiler], stdout=subprocess.PIPE,
                                      check=True, timeout=60).stdout.decode()
    for text in ("\nSource-Date-Epoch: %s " % epoch, "\n %s (= %s)\n" % (compiler, compiler_version)):
        check(text in info, "BUILDINFO.txt does not say %r:\n%s" % (text.strip(), info))
    # And what made each FFmpeg, the 64-bit one's compiler among it.
    ffmpeg_tools = info.split("\nToolchain of ffmpeg.exe ")[-1]
    check("\n nasm (= " in ffmpeg_tools and "\nToolchain of ffmpeg-x64.exe " in ffmpeg_tools and
          "\n g++-mingw-w64-x86-64-posix (= " in ffmpeg_tools.split("\nToolchain of ffmpeg-x64.exe ")[-1],
          "BUILDINFO.txt does not name both FFmpeg builds' tools:\n%s" % info)

    with open(setup, "rb") as f:
        data = f.read()
    got = w.pe_machine_of(data)
    check(got == machine, "the installer is for machine %#x, not %#x" % (got, machine))
    check(b"Nullsoft" in data, "the installer is no NSIS installer")
    # What the installer may put in the program's folder, unpacked without
    # running it (7-Zip reads NSIS installers): the zip's files, byte for
    # byte (both FFmpeg builds, of which it installs one), and the
    # uninstaller.
    check(shutil.which("7z"), "7z is missing (Debian package p7zip-full)")
    unpacked = os.path.join(args.work, "package_contents")
    shutil.rmtree(unpacked, ignore_errors=True)
    subprocess.run(["7z", "x", "-y", "-bd", "-o" + unpacked, setup], stdout=subprocess.DEVNULL, check=True)
    got = sorted(f for f in os.listdir(unpacked) if not f.startswith("$"))
    check(got == sorted(PACKAGE_FILES + ["Uninstall.exe"]), "the installer holds %r" % got)
    with zipfile.ZipFile(zip_path) as z:
        for name in PACKAGE_FILES:
            with open(os.path.join(unpacked, name), "rb") as f:
                check(f.read() == z.read(top + name), "the installer's %s differs from the zip's" % name)
    shutil.rmtree(unpacked)

    # The source download: Debian's source packages, byte for byte as
    # recorded, the build script and the record, in one folder.
    source_tar = os.path.join(args.build, "Flickwright-%s-ffmpeg-source.tar.xz" % version)
    check(os.path.isfile(source_tar), "no FFmpeg source download %s" % source_tar)
    folder = "Flickwright-%s-ffmpeg-source/" % version
    with tarfile.open(source_tar) as t:
        members = {m.name: m for m in t.getmembers()}
        wanted = sorted(list(source_files) + ["build-ffmpeg.sh", "ffmpeg-sources.sha256", "README.txt"])
        got = sorted(name[len(folder):] for name in members if name != folder.rstrip("/"))
        check(got == wanted and all(name.startswith(folder) or name == folder.rstrip("/") for name in members),
              "the source download holds %r" % sorted(members))
        for name, digest in source_files.items():
            check(hashlib.sha256(t.extractfile(folder + name).read()).hexdigest() == digest,
                  "the source download's %s is not the recorded one" % name)
        for name in ("build-ffmpeg.sh", "ffmpeg-sources.sha256"):
            with open(os.path.join(ROOT, "packaging", "windows", name), "rb") as f:
                check(t.extractfile(folder + name).read() == f.read(), "the source download's %s is not ours" % name)
        check(members[folder + "build-ffmpeg.sh"].mode & 0o111, "build-ffmpeg.sh in the source download cannot run")
        readme = t.extractfile(folder + "README.txt").read().decode("utf-8")
        check(not re.search(r"@[A-Z_0-9]+@", readme), "the source README has an unfilled template field")
        check("i686" in readme and "x86_64" in readme, "the source README does not say how to build both")
        # Its script, run from the unpacked download, would build these very
        # programs: the same cache keys (sources, configure lines, tools).
        unpacked = os.path.join(args.work, "source_download")
        shutil.rmtree(unpacked, ignore_errors=True)
        t.extractall(unpacked)
    for arch, _ in FFMPEGS.values():
        key = subprocess.run([os.path.join(unpacked, folder, "build-ffmpeg.sh"), "key", arch], stdout=subprocess.PIPE,
                             check=True, timeout=60).stdout.decode().strip()
        with open(os.path.join(args.build, "ffmpeg-" + arch, "key.txt")) as f:
            check(key == f.read().strip(), "the source download's script would build another %s FFmpeg: key %s"
                  % (arch, key))
    shutil.rmtree(unpacked)
    # SHA256SUMS beside them names each download once, with its digest.
    with open(os.path.join(args.build, "SHA256SUMS")) as f:
        sums = sorted(line.split() for line in f.read().splitlines())
    digests = []
    for path in (zip_path, setup, source_tar):
        with open(path, "rb") as f:
            digests.append([hashlib.sha256(f.read()).hexdigest(), os.path.basename(path)])
    check(sums == sorted(digests), "SHA256SUMS says %r, the downloads are %r" % (sums, sorted(digests)))
    log("zip", os.path.getsize(zip_path), "bytes; installer", len(data), "bytes;",
        "; ".join("%s %d bytes" % (name, len(exe)) for name, exe in sorted(ffmpegs.items())),
        "; source", os.path.getsize(source_tar), "bytes")


# ---------------------------------------------------------------- converting

def make_clips(folder):
    """Short, small movies from Debian's FFmpeg: with sound, without, a name
    with spaces and letters outside ASCII, and one long and large enough for
    the bar to be seen moving. Gives name -> Clip."""
    make = media.make_clip
    return {
        "sound": make(os.path.join(folder, "clip.mov"), 2),
        "silent": make(os.path.join(folder, "silent.mov"), 2, "176x144", pattern="testsrc2", video="h264", sound=False),
        "named": make(os.path.join(folder, "my clip \u00e9t\u00e9 \u00fc\u00df.mov"), 1, "240x180", rate=24,
                      video="h264", tone=300, sample_rate=22050, channels=1),
        "long": make(os.path.join(folder, "long clip.mov"), 20, "1280x720", pattern="testsrc2", video="h264", tone=500,
                     sample_rate=48000),
    }


def convert(s, source, fmt, watch=None):
    """One job through the real window: the source typed into the open
    dialog (unless it is in the box already), the format clicked, the output
    folder the browser's preselection (the source's folder). Gives the bar
    positions seen. With watch, a screenshot of that name is taken while the
    bar is between its ends."""
    # The source stays in its box after a job, as for a person converting
    # one movie to several formats.
    if s.controls()[SOURCE_EDIT]["text"] != windows_path(source):
        s.pick_source(source, again=True)
    s.click(s.controls()[FIRST_FORMAT_ITEM + fmt])
    wait_for("the format to be selected", lambda: s.controls()[FIRST_FORMAT_ITEM + fmt]["check"] == 1)
    s.click(s.controls()[CONVERT])
    s.browse(os.path.basename(os.path.dirname(source)))
    positions = []
    shot = []

    def finished():
        pos = s.controls()[PROGRESS]["pos"]
        if not positions or positions[-1] != pos:
            positions.append(pos)
        if watch and not shot and 0 < pos < 100:
            shot.append(s.screenshot(watch))
        return [d for d in s.dialogs() if any(k["id"] == MSG_TEXT_ID for k in d["controls"])]
    wait_for("the job's end", finished, timeout=300, interval=0.1)
    if watch:
        check(shot, "no picture mid-conversion; the bar went %r" % positions)
    check(positions == sorted(positions), "the bar went back: %r" % positions)
    return positions


def output_of(source, fmt, suffixes):
    return os.path.splitext(source)[0] + suffixes[fmt]


# ---------------------------------------------------------------- which FFmpeg

def windows_is_64bit(s):
    """A 64-bit Wine prefix (Windows) keeps its 32-bit system in syswow64."""
    return os.path.isdir(os.path.join(s.args.prefix, "drive_c", "windows", "syswow64"))


def runs_32bit_programs():
    """Whether this machine runs 32-bit Windows programs: decided by trying
    the 32-bit Wine (it needs a kernel that runs 32-bit programs)."""
    try:
        return subprocess.run([w.WINE32, "--version"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


def ffmpeg_processes(folder, wineprefix):
    """The FFmpeg processes of the programs in folder running now in the Wine
    prefix wineprefix, as (file name, bits of the process image): under Wine
    a Windows process is a Linux process whose command line is the Windows
    one and whose image is Wine's loader of the program's bitness (an ELF of
    that class). The prefix tells this session's processes from those of a
    test beside it, whose work folder has the same Windows name (W:)."""
    prefix = windows_path(folder).rstrip("\\").lower() + "\\"
    ours = ("WINEPREFIX=" + wineprefix).encode()
    found = set()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                first = f.read().split(b"\0")[0].decode("utf-8", "replace")
            with open("/proc/%s/exe" % pid, "rb") as f:
                elf = f.read(5)
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:  # gone, or not ours to read
            continue
        name = first.lower()
        if (name.startswith(prefix) and name[len(prefix):] in FFMPEGS and elf[:4] == b"\x7fELF"
                and ours in environ):
            found.add((name[len(prefix):], {1: 32, 2: 64}.get(elf[4])))
    return found


class FfmpegWatch:
    """Notes, in the background, every FFmpeg process of a folder seen while
    it runs."""

    def __init__(self, folder, wineprefix):
        import threading
        self.folder = folder
        self.wineprefix = wineprefix
        self.seen = set()
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop.is_set():
            self.seen |= ffmpeg_processes(self.folder, self.wineprefix)
            self.stop.wait(0.02)

    def end(self):
        self.stop.set()
        self.thread.join()
        return self.seen


def expected_ffmpeg(s):
    """The FFmpeg the front must choose in this prefix."""
    return ("ffmpeg-x64.exe", 64) if windows_is_64bit(s) else ("ffmpeg.exe", 32)


def succeed(s, source, fmt, suffixes, facts, clip, watch=None):
    positions = convert(s, source, fmt, watch)
    out = output_of(source, fmt, suffixes)
    check(s.controls()[PROGRESS]["pos"] == 100, "the bar is not full during the success message")
    s.answer_box("INFORMATION", 'Success saving as "%s".' % windows_path(out))
    c = s.wait_idle()
    check(c[PROGRESS]["pos"] == 0 and c[PROGRESS_GROUP]["text"] == "Convert", "the window is not back to idle")
    media.expect_format(out, fmt, facts, clip)
    log("format", fmt, os.path.basename(out), "bar", positions)
    return positions


def case_zip(s, args):
    bits, _, _ = packages(s.args.build)
    suffixes = unpack_zip(s)
    # Each FFmpeg it carries that this machine runs says what it is, under
    # Wine.
    for name, (arch, machine) in sorted(FFMPEGS.items()):
        if machine == 0x14C and not runs_32bit_programs():
            log(name, "-version not asked: this machine runs no 32-bit programs")
            continue
        wine = w.WINE32 if machine == 0x14C else w.WINE64
        result = subprocess.run([wine, os.path.join(s.app_dir, name), "-version"], env=dict(s.env, WINELOADER=wine),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
        said = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        log(name, "-version:", said.splitlines()[:3])
        _, configuration = built_ffmpeg(s.args.build, arch)
        check(result.returncode == 0 and said.startswith("ffmpeg version %s " % ffmpeg_version()),
              "%s -version says %r" % (name, said[:200]))
        check("configuration: %s\n" % configuration in said, "%s -version shows another configure line" % name)
    facts = media.format_facts(s.args.formats)
    clips = make_clips(s.media)
    s.start_program()

    # The bar moving with the real FFmpeg, seen on a longer movie, converted
    # by the FFmpeg this Windows should run: the 64-bit one on 64-bit Windows.
    watch = FfmpegWatch(s.app_dir, s.env["WINEPREFIX"])
    positions = succeed(s, clips["long"].path, 3, suffixes, facts, clips["long"],
                        watch="e2e_win32_zip_%s_midway.png" % bits)
    seen = watch.end()
    log("bar", positions, "FFmpeg processes seen", sorted(seen))
    check(any(0 < p < 100 for p in positions), "the bar did not move: %r" % positions)
    check(seen == {expected_ffmpeg(s)}, "the front ran %r, not %r" % (sorted(seen), expected_ffmpeg(s)))
    # Every format from a movie with sound. Without sound: PSP, which gets a
    # silent track, and a format that stays silent (the front's own tests
    # take every format through Debian's FFmpeg without sound).
    for fmt in range(8):
        succeed(s, clips["sound"].path, fmt, suffixes, facts, clips["sound"])
    for fmt in (7, 2):
        succeed(s, clips["silent"].path, fmt, suffixes, facts, clips["silent"])
    # Spaces and letters outside ASCII in the name, through the program, the
    # front and FFmpeg (PSP: its stream listing too).
    succeed(s, clips["named"].path, 7, suffixes, facts, clips["named"])

    # A file named .mov that is no movie: the failure text, and nothing left.
    notes = os.path.join(s.media, "notes.mov")
    with open(notes, "w") as f:
        f.write("Shopping list: milk, bread.\r\n")
    before = sorted(os.listdir(s.media))
    convert(s, notes, 0)
    s.answer_box("ERROR", 'Can\'t codec "%s".' % windows_path(notes))
    s.wait_idle()
    check(sorted(os.listdir(s.media)) == before, "the failed job left %r" %
          sorted(set(os.listdir(s.media)) - set(before)))
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def unpack_zip(s):
    """The zip unpacked where a person would unpack it: it is one folder,
    Flickwright-VERSION, and the program runs from there (s.app_dir becomes
    that folder). Gives the output suffixes."""
    _, zip_path, _ = packages(s.args.build)
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(s.app_dir)
    check(os.listdir(s.app_dir) == [zip_folder(zip_path).rstrip("/")], "the zip unpacked into %r" % os.listdir(s.app_dir))
    s.app_dir = os.path.join(s.app_dir, zip_folder(zip_path))
    for name in PROGRAMS:
        os.chmod(os.path.join(s.app_dir, name), 0o755)
    return media.output_suffixes(s.args.format_table)


def case_phone_dvd(s, args):
    """Through the window of the unpacked zip, with the FFmpeg it carries: an
    upright HLG phone movie (HEVC 10-bit, a rotation matrix, as phones write
    it) made into a DVD (PAL) stands upright between black bars, declares
    4:3 and shows the movie's colours as a DVD player shows them; a DV
    tape's movie made into a DVD (NTSC) stays interlaced, bottom field first,
    each field whole."""
    suffixes = unpack_zip(s)
    phone = os.path.join(s.media, "phone movie.mov")
    look_clips.make_hlg_phone(phone)
    s.start_program()
    convert(s, phone, 3)
    out = output_of(phone, 3, suffixes)
    s.answer_box("INFORMATION", 'Success saving as "%s".' % windows_path(out))
    s.wait_idle()
    media.expect_shape(out, 9 / 16, 4 / 3)
    look_clips.expect_colours(out, 3)
    log("HLG phone movie to DVD (PAL): upright between bars, 4:3, its colours")
    tape = os.path.join(s.media, "tape.mov")
    look_clips.make_dv(tape)
    convert(s, tape, 2)
    out = output_of(tape, 2, suffixes)
    s.answer_box("INFORMATION", 'Success saving as "%s".' % windows_path(out))
    s.wait_idle()
    check(look_clips.expect_motion(out, 2) == "interlaced bb", "the DV movie's DVD is not bottom field first")
    log("DV movie to DVD (NTSC): interlaced, bottom field first")
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def case_phone_sync(s, args):
    """Through the window of the unpacked zip, with the FFmpeg it carries: a
    30 fps phone movie (upright, H.264 and AAC, as phones write it) made
    into a DVD (PAL) is as long as the movie, and at each flash of its
    picture comes the beep that goes with it, within EBU R37."""
    suffixes = unpack_zip(s)
    phone = os.path.join(s.media, "phone 30fps.mov")
    movie_clips.make_clip(movie_clips.WINDOW_CLIP, phone)
    s.start_program()
    convert(s, phone, movie_clips.WINDOW_FORMAT)
    out = output_of(phone, movie_clips.WINDOW_FORMAT, suffixes)
    s.answer_box("INFORMATION", 'Success saving as "%s".' % windows_path(out))
    s.wait_idle()
    try:
        log(movie_clips.expect_converted(out, movie_clips.WINDOW_CLIP, movie_clips.WINDOW_FORMAT, phone))
        fault = ""
    except movie_clips.Failure as e:
        fault = str(e)
    check(not fault, fault)
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def case_sound_only(s, args):
    """A sound file is no movie: the failure message, and nothing left."""
    unpack_zip(s)
    song = os.path.join(s.media, "song only.mov")
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=2", "-c:a", "aac", song], check=True)
    s.start_program()
    before = sorted(os.listdir(s.media))
    convert(s, song, 3)
    s.answer_box("ERROR", 'Can\'t codec "%s".' % windows_path(song))
    s.wait_idle()
    check(sorted(os.listdir(s.media)) == before, "the failed job left %r" %
          sorted(set(os.listdir(s.media)) - set(before)))
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")


def case_ffmpeg_choice(s, args):
    """The unpacked zip's front, started as the program starts it for a
    conversion, in three folders: as unpacked, without ffmpeg-x64.exe, and
    with a damaged one (cut off after 64 KiB, as an interrupted copy leaves
    it). Which FFmpeg process it starts is seen from outside."""
    unpack_zip(s)
    facts = media.format_facts(s.args.formats)
    suffixes = media.output_suffixes(s.args.format_table)
    clip = media.make_clip(os.path.join(s.media, "phone.mov"), 6, "1280x720", pattern="testsrc2", video="h264",
                           tone=500, sample_rate=48000)
    x64 = os.path.join(s.app_dir, "ffmpeg-x64.exe")
    with open(x64, "rb") as f:
        whole = f.read()
    dvd = 3  # DVD (PAL)

    def run(setup):
        out = output_of(clip.path, dvd, suffixes)
        if os.path.exists(out):
            os.remove(out)
        watch = FfmpegWatch(s.app_dir, s.env["WINEPREFIX"])
        result = subprocess.run([w.WINE, os.path.join(s.app_dir, "Flickwright.dll"), "-i", windows_path(clip.path),
                                 "-y", "-target", "pal-dvd", windows_path(out)], env=s.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=300)
        seen = watch.end()
        said = result.stdout.decode("utf-8", "replace")
        log(setup, "exit", result.returncode, "FFmpeg processes", sorted(seen))
        return result.returncode, said, seen, out

    code, said, seen, out = run("as unpacked")
    check(code == 0, "the conversion failed: %s" % said[-1500:])
    check(seen == {expected_ffmpeg(s)}, "the front ran %r, not %r" % (sorted(seen), expected_ffmpeg(s)))
    media.expect_format(out, dvd, facts, clip)

    for setup, content in (("without ffmpeg-x64.exe", None), ("with a damaged ffmpeg-x64.exe", whole[:65536])):
        if os.path.exists(x64):
            os.remove(x64)
        if content is not None:
            with open(x64, "wb") as f:
                f.write(content)
        code, said, seen, out = run(setup)
        check(not seen & {("ffmpeg-x64.exe", 64)}, "%s: a 64-bit FFmpeg ran: %r" % (setup, sorted(seen)))
        if runs_32bit_programs():
            check(code == 0, "%s: the conversion failed: %s" % (setup, said[-1500:]))
            check(("ffmpeg.exe", 32) in seen, "%s: the 32-bit FFmpeg did not run: %r" % (setup, sorted(seen)))
            media.expect_format(out, dvd, facts, clip)
        else:
            # The 32-bit FFmpeg cannot start here either: the front says so,
            # and there is no file.
            check(code != 0 and "FFmpeg could not be started" in said,
                  "%s, on a machine that runs no 32-bit programs: exit %d, %r" % (setup, code, said[-1500:]))
            check(not os.path.exists(out), "%s: the failed conversion left %s" % (setup, out))


# ---------------------------------------------------------------- installer

def drive_c(s):
    return os.path.join(s.args.prefix, "drive_c")


def files_under(root):
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def registry_lines(s):
    """Lines of the prefix's registry that name the program."""
    lines = set()
    for name in ("system.reg", "user.reg", "userdef.reg"):
        path = os.path.join(s.args.prefix, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                lines |= {line.strip() for line in f if "flickwright" in line.lower()}
    return lines


def flush_wine(s):
    """Ends the prefix's processes, so that Wine writes its registry out."""
    subprocess.run([w.WINESERVER, "-k"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([w.WINESERVER, "-w"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def read_link(path):
    """The target, working folder and icon a shell link (.lnk) stores:
    the target from its link information, the others from its strings."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"\x4c\0\0\0", "%s is no shell link" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # an item id list first
        at += 2 + struct.unpack_from("<H", data, at)[0]
    check(flags & 0x2, "the shortcut has no link information")
    info_size, header = struct.unpack_from("<II", data, at)
    if header >= 0x24:
        start = at + struct.unpack_from("<I", data, at + 28)[0]
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        target = data[start:end].decode("utf-16-le")
    else:
        start = at + struct.unpack_from("<I", data, at + 16)[0]
        target = data[start:data.index(b"\0", start)].decode("latin-1")
    at += info_size
    strings = {}
    unicode = flags & 0x80
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * (2 if unicode else 1)
            # Wine counts the terminating zero too.
            text = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "latin-1")
            strings[name] = text.rstrip("\0")
            at += 2 + size
    return target, strings.get("folder"), strings.get("icon")


def wine_reg_query(s, key):
    result = subprocess.run([w.WINE, "reg", "query", key], env=s.env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=120)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def case_installer(s, args):
    bits, zip_path, setup = packages(s.args.build)
    folder = "Program Files" if bits == "win64" else (
        "Program Files (x86)" if os.path.isdir(os.path.join(drive_c(s), "Program Files (x86)")) else "Program Files")
    install_dir = os.path.join(drive_c(s), folder, "Flickwright")
    shortcut = os.path.join(drive_c(s), "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Flickwright.lnk")
    # Wine's menu builder would copy the shortcut into the Linux desktop's own
    # menus.
    s.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
    check(not os.path.exists(install_dir) and not os.path.exists(shortcut), "the prefix already has the program")
    files_before = files_under(drive_c(s))
    registry_before = registry_lines(s)

    # A folder of the user's that holds a file of one of the program's names
    # is refused, and nothing in it changes. (/D= is taken only unquoted, so
    # the name has no space.)
    theirs = os.path.join(drive_c(s), "MyThings")
    os.makedirs(theirs)
    with open(os.path.join(theirs, "README.txt"), "w") as f:
        f.write("my own notes\r\n")
    result = subprocess.run([w.WINE, setup, "/S", "/D=C:\\MyThings"], env=s.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=300)
    check(result.returncode != 0, "the installer took a folder of the user's")
    check(os.listdir(theirs) == ["README.txt"], "the refused installer wrote %r" % os.listdir(theirs))
    with open(os.path.join(theirs, "README.txt")) as f:
        check(f.read() == "my own notes\n", "the user's README.txt was changed")
    check(wine_reg_query(s, UNINSTALL_KEY)[0] != 0, "the refused installer made an entry")
    shutil.rmtree(theirs)
    files_before = files_under(drive_c(s))

    log("silent install", os.path.basename(setup))
    result = subprocess.run([w.WINE, setup, "/S"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=300)
    check(result.returncode == 0, "the installer ended with %d" % result.returncode)

    # The files where they belong, as the zip has them, one FFmpeg (the one
    # this Windows runs), and the uninstaller.
    ffmpeg = expected_ffmpeg(s)[0]
    other = [name for name in FFMPEGS if name != ffmpeg][0]
    installed = [name for name in PACKAGE_FILES if name != other] + ["Uninstall.exe"]
    check(sorted(os.listdir(install_dir)) == sorted(installed), "installed: %r" % sorted(os.listdir(install_dir)))
    # Installed again over an installation that holds the other FFmpeg (as
    # an earlier version's does, which installed ffmpeg.exe everywhere):
    # that one goes.
    with zipfile.ZipFile(zip_path) as z, open(os.path.join(install_dir, other), "wb") as f:
        f.write(z.read(zip_folder(zip_path) + other))
    result = subprocess.run([w.WINE, setup, "/S"], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=300)
    check(result.returncode == 0, "installing again ended with %d" % result.returncode)
    check(sorted(os.listdir(install_dir)) == sorted(installed),
          "installed over the earlier one: %r" % sorted(os.listdir(install_dir)))
    log("installed", ffmpeg, "alone, also over an installation holding", other)
    with zipfile.ZipFile(zip_path) as z:
        for name in installed[:-1]:
            with open(os.path.join(install_dir, name), "rb") as f:
                check(f.read() == z.read(zip_folder(zip_path) + name),
                      "the installed %s differs from the zip's" % name)
    check(os.path.isfile(shortcut), "no Start menu shortcut")
    target, work_folder, icon = read_link(shortcut)
    log("shortcut", target, work_folder, icon)
    check(target.lower() == ("C:\\%s\\Flickwright\\Flickwright.exe" % folder).lower(), "the shortcut starts %r" % target)
    check(work_folder and work_folder.lower() == target.lower().rsplit("\\", 1)[0],
          "the shortcut starts in %r" % work_folder)
    check(icon and icon.lower() == target.lower(), "the shortcut's icon is %r" % icon)
    code, entry = wine_reg_query(s, UNINSTALL_KEY)
    log("Apps & features entry:", entry.strip().replace("\r", ""))
    check(code == 0, "no Apps & features entry")
    for name, value in (("DisplayName", "Flickwright"), ("DisplayVersion", re.search(
            r"Flickwright-([0-9.]+)-", zip_path).group(1)), ("Publisher", "The Flickwright developers")):
        check(re.search(r"%s\s+REG_SZ\s+%s\s*$" % (name, re.escape(value)), entry, re.M),
              "the entry's %s is not %r" % (name, value))
    check(re.search(r"UninstallString\s+REG_SZ\s+\"C:\\.*\\Flickwright\\Uninstall.exe\"", entry, re.I),
          "the entry's UninstallString")

    # The installed program, started from the shortcut's target, converts.
    s.app_dir = os.path.join(drive_c(s), target[3:].replace("\\", "/")).rsplit("/", 1)[0]
    facts = media.format_facts(s.args.formats)
    suffixes = media.output_suffixes(s.args.format_table)
    clip = media.make_clip(os.path.join(s.media, "holiday.mov"), 1, "160x120", pattern="testsrc2", video="h264",
                           sound=False)
    clip_path = clip.path
    s.start_program()
    succeed(s, clip_path, 7, suffixes, facts, clip)
    s.click(s.controls()[CLOSE])
    check(s.wait_exit() == 0, "the program ended with an error")
    s.inspector.stdin.write(b"quit\n")
    s.inspector.stdin.flush()
    s.inspector.wait(timeout=60)

    # A file of the user's in the program's folder stays, and the folder
    # with it. The silent uninstaller runs a copy of itself from the
    # temporary folder and returns at once; it is done when its last step,
    # removing the entry, is.
    notes = os.path.join(install_dir, "my notes.txt")
    with open(notes, "w") as f:
        f.write("keep me\r\n")
    log("silent uninstall")
    subprocess.run([w.WINE, "C:\\%s\\Flickwright\\Uninstall.exe" % folder, "/S"], env=s.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    wait_for("the uninstaller to remove the entry", lambda: wine_reg_query(s, UNINSTALL_KEY)[0] != 0, timeout=120)
    check(not os.path.exists(shortcut), "the shortcut is left")
    check(os.listdir(install_dir) == ["my notes.txt"], "the uninstaller left %r" % os.listdir(install_dir))
    os.remove(notes)
    os.rmdir(install_dir)
    flush_wine(s)
    left = sorted(p for p in files_under(drive_c(s)) - files_before if "flickwright" in p.lower() or
                  p.startswith(folder) or "Start Menu" in p)
    check(not left, "the uninstaller left %r" % left)
    added = registry_lines(s) - registry_before
    check(not added, "registry lines of ours are left: %r" % sorted(added))
    check(os.path.isfile(output_of(clip_path, 7, suffixes)), "the user's converted movie went with the program")


CASES = {"contents": case_contents, "package_zip": case_zip, "package_phone_dvd": case_phone_dvd,
         "package_phone_sync": case_phone_sync,
         "package_sound_only": case_sound_only, "package_ffmpeg_choice": case_ffmpeg_choice,
         "package_installer": case_installer}


def options(parser):
    parser.add_argument("--build", required=True)
    parser.add_argument("--formats", required=True)
    parser.add_argument("--format-table", required=True)


if __name__ == "__main__":
    sys.exit(w.main(CASES, options, tools=("Xvfb", "xdotool", "import", "ffmpeg", "ffprobe"),
                    without_wine=("contents",)))
