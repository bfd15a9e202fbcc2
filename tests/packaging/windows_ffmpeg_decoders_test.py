#!/usr/bin/env python3
"""The Windows FFmpeg decodes what Debian's Linux FFmpeg decodes of QuickTime,
but for gaps each named here with its reason.

    windows_ffmpeg_decoders_test.py --ffmpeg FFMPEG.EXE --runner run-under-wine.sh

The decoder list the shipped FFmpeg prints under Wine (-decoders) against
Debian's FFmpeg: every decoder Debian's has for a video or audio codec the
QuickTime/MP4 demuxer can hand over must be in it, but for the gaps below.
The codecs are read from Debian's libavformat itself (its QuickTime and RIFF
tag tables, which the demuxer falls back on, and the PCM forms its sound
descriptions name), not from the build script, so that a decoder the build
leaves out by mistake is seen. A gap that closes fails the test too, so that
what the documentation says of the Windows FFmpeg stays true.

The movies of the classic codecs, PNG among them, and one with a compressed
header (which zlib unpacks, as it does PNG's pictures) go through the Windows
front in the movie tests (front_movie_classic, front_movie_writers).

Exit status: 0 passed, 1 failed, 77 skipped (no Wine of the FFmpeg's
bitness runs here).
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Failure, check, log  # noqa: E402

SKIP = 77

# The QuickTime codecs people still have in old movies, each by the name of
# its decoder: Debian's FFmpeg has them all, and so must the Windows FFmpeg.
CLASSIC = ["cinepak", "svq1", "svq3", "rpza", "smc", "qtrle", "mjpeg", "mjpegb", "dvvideo", "png",
           "adpcm_ima_qt", "mace3", "mace6", "qdm2", "qdmc", "pcm_mulaw", "pcm_alaw", "pcm_s8", "pcm_u8",
           "pcm_s16be", "pcm_s16le", "pcm_s24be", "pcm_s24le", "pcm_s32be", "pcm_s32le",
           "pcm_f32be", "pcm_f32le", "pcm_f64be", "pcm_f64le"]

# Debian's decoders that the Windows FFmpeg may lack because another decoder
# of the same codec is in: those that wrap an outside library (libdav1d,
# libopus, libvpx, ...) or a hardware decoder of Linux or a GPU vendor's
# driver (NVIDIA's CUVID, Intel's Quick Sync, the kernel's V4L2
# memory-to-memory devices). The build is LGPL only and links no outside
# library but LAME (an encoder), zimg and zlib.
WRAPPER = re.compile(r"^lib|_(cuvid|qsv|v4l2m2m)$")

# The decoders of deflate-coded pictures, which need zlib, by the names
# -decoders prints (configure knows camtasia as tscc): PNG and the
# screen-recorder codecs. The Windows FFmpeg must have them all.
ZLIB_DECODERS = ["png", "camtasia", "exr", "flashsv", "g2m", "lscr", "mscc", "mvha", "mwsc", "rasc", "rscc",
                 "screenpresso", "srgc", "tdsc", "wcmv", "zerocodec", "zlib", "zmbv"]
# Codecs whose own decoder is in but decodes nothing on Windows, and why.
GAPS = {
    "av1": "FFmpeg 5.1's own av1 decoder decodes only through hardware acceleration (D3D11VA, DXVA2), which the "
           "build leaves out with everything detected on the build machine; in software AV1 needs dav1d or "
           "libaom, outside libraries",
}

# AVCodecTag and the head of AVCodec, as libavformat and libavcodec export
# them (public, stable since FFmpeg 4).


class CodecTag(ctypes.Structure):
    _fields_ = [("id", ctypes.c_int), ("tag", ctypes.c_uint)]


class Codec(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("long_name", ctypes.c_char_p), ("type", ctypes.c_int),
                ("id", ctypes.c_int)]


VIDEO, AUDIO = 0, 1  # AVMediaType


def debian_mov_decoders():
    """Debian's FFmpeg's decoders of the video and audio codecs the
    QuickTime/MP4 demuxer hands over: {decoder name: codec name}."""
    names = {lib: ctypes.util.find_library(lib) for lib in ("avformat", "avcodec")}
    check(all(names.values()), "Debian's FFmpeg libraries are missing: %r" % names)
    avformat, avcodec = (ctypes.CDLL(names[lib]) for lib in ("avformat", "avcodec"))
    ids = set()
    for table in ("mov_video", "mov_audio", "riff_video", "riff_audio"):
        get = getattr(avformat, "avformat_get_%s_tags" % table)
        get.restype = ctypes.POINTER(CodecTag)
        tags = get()
        i = 0
        while tags[i].id:
            ids.add(tags[i].id)
            i += 1
    # Sound descriptions (lpcm, and the endianness box) name PCM by sample
    # format and byte order.
    avcodec.av_get_pcm_codec.restype = ctypes.c_int
    for sample_format in range(12):  # AV_SAMPLE_FMT_U8 .. AV_SAMPLE_FMT_S64P
        for big_endian in (0, 1):
            ids.add(avcodec.av_get_pcm_codec(sample_format, big_endian))
    avcodec.av_codec_iterate.restype = ctypes.POINTER(Codec)
    avcodec.av_codec_iterate.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    avcodec.av_codec_is_decoder.argtypes = [ctypes.POINTER(Codec)]
    avcodec.avcodec_get_name.restype = ctypes.c_char_p
    found = {}
    state = ctypes.c_void_p()
    while True:
        codec = avcodec.av_codec_iterate(ctypes.byref(state))
        if not codec:
            break
        c = codec.contents
        if avcodec.av_codec_is_decoder(codec) and c.id in ids and c.type in (VIDEO, AUDIO):
            found[c.name.decode()] = avcodec.avcodec_get_name(c.id).decode()
    return found


def windows_decoders(runner, ffmpeg):
    """The decoders the Windows FFmpeg lists under Wine: {name: V, A or S}."""
    result = subprocess.run([runner, ffmpeg, "-hide_banner", "-decoders"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=120)
    said = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0, "ffmpeg.exe -decoders: exit %d\n%s" % (result.returncode, said[-2000:]))
    listed = re.findall(r"^ ([VAS])[.A-Z]{5} (\S+)", said.split(" ------", 1)[-1], re.M)
    check(listed, "ffmpeg.exe -decoders listed nothing:\n%s" % said[-2000:])
    return {name: kind for kind, name in listed}


def check_decoders(runner, ffmpeg):
    debian = debian_mov_decoders()
    windows = windows_decoders(runner, ffmpeg)
    # The reading of Debian's tables found what it must (else the comparison
    # below would prove little).
    check(not set(CLASSIC + ZLIB_DECODERS) - set(debian), "Debian's FFmpeg lacks %s for QuickTime movies: the codec "
          "tables were not read" % sorted(set(CLASSIC + ZLIB_DECODERS) - set(debian)))
    lacking = sorted(set(CLASSIC + ZLIB_DECODERS) - set(windows))
    check(not lacking, "the Windows FFmpeg lacks %s" % lacking)
    own = {debian[d] for d in windows if d in debian}  # the codecs the Windows FFmpeg has a decoder of
    missing = sorted(set(debian) - set(windows))
    unexplained = [d for d in missing if not (WRAPPER.search(d) and debian[d] in own)]
    log("Debian's FFmpeg has %d decoders of the video and audio codecs of QuickTime movies; the Windows FFmpeg "
        "lists %d decoders and lacks %d of those:" % (len(debian), len(windows), len(missing)))
    log("  outside libraries: " + " ".join(d for d in missing if d.startswith("lib")))
    log("  hardware: " + " ".join(d for d in missing if WRAPPER.search(d) and not d.startswith("lib")))
    check(not unexplained, "the Windows FFmpeg lacks the decoders %s of QuickTime codecs that Debian's FFmpeg has"
          % ", ".join("%s (%s)" % (d, debian[d]) for d in unexplained))
    for codec, reason in sorted(GAPS.items()):
        wrappers = sorted(d for d in debian if debian[d] == codec and WRAPPER.search(d))
        check(wrappers and not set(wrappers) & set(windows),
              "the Windows FFmpeg has %s; %s is no longer a gap" % (sorted(set(wrappers) & set(windows)), codec))
        log("  not decoded on Windows: %s (Debian's FFmpeg has %s): %s" % (codec, ", ".join(wrappers), reason))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("--ffmpeg", "--runner"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if subprocess.run([args.runner, "--can-run", args.ffmpeg]).returncode == SKIP:
        return SKIP
    try:
        check_decoders(args.runner, args.ffmpeg)
    except Failure as failure:
        print("FAIL:", failure, flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
