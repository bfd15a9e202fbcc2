#!/usr/bin/env python3
"""Checks the resources linked into the Windows program, reading the PE file
itself (no Wine needed, so the shipped 32-bit program is checked too):

- the manifest, as CREATEPROCESS_MANIFEST_RESOURCE_ID (1) of type RT_MANIFEST
  (24): common controls 6.0.0.0 with Microsoft's public key token, any
  language and architecture, asInvoker without uiAccess, and awareness of
  each monitor's resolution (per-monitor v2, then per-monitor, for Windows 10;
  per-monitor for 8.1, which Vista and 7 read as system-wide);
- the icon group MAINICON with a 32 x 32 and a 16 x 16 image of 32 bits;
- the logo LOGO, an RCDATA PNG of 340 x 61 pixels, 8-bit RGBA, and the same
  drawing at 125, 150, 175 and 200 % (LOGO_125...), each of its size scaled
  as the window scales its layout;
- a version resource;
- no MinGW runtime DLL among the imports, and none of the DPI functions of
  Windows 8.1 and 10 (looked up where they exist, so that it starts on 7).

    check_resources.py Flickwright.exe
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_RCDATA, RT_VERSION, RT_MANIFEST = 3, 14, 10, 16, 24
WINDOWS_10_DPI_FUNCTIONS = {"GetDpiForWindow", "GetDpiForSystem", "AdjustWindowRectExForDpi", "GetSystemMetricsForDpi",
                            "EnableNonClientDpiScaling", "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext",
                            "GetDpiForMonitor", "SetProcessDpiAwareness"}


class PE:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        assert self.data[pe:pe + 4] == b"PE\0\0", "no PE signature"
        self.machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", self.data, pe + 4)
        opt = pe + 24
        magic = self.magic = struct.unpack_from("<H", self.data, opt)[0]
        dirs = opt + (96 if magic == 0x10B else 112)
        self.dirs = [struct.unpack_from("<II", self.data, dirs + 8 * i) for i in range(16)]
        self.sections = []
        sec = opt + opt_size
        for i in range(sections):
            name, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", self.data, sec + 40 * i)
            self.sections.append((va, max(vsize, rsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("address outside the sections")

    def imports(self):
        """{DLL name in lower case: [names of the functions imported from it]}."""
        rva, size = self.dirs[1]
        found = {}
        pos = self.offset(rva)
        wide = self.magic != 0x10B
        entry, by_ordinal = (8, 1 << 63) if wide else (4, 1 << 31)
        while True:
            fields = struct.unpack_from("<IIIII", self.data, pos)
            if not any(fields):
                return found
            name = self.offset(fields[3])
            functions = found.setdefault(self.data[name:self.data.index(b"\0", name)].decode().lower(), [])
            thunk = self.offset(fields[0] or fields[4])
            while True:
                value = struct.unpack_from("<Q" if wide else "<I", self.data, thunk)[0]
                if not value:
                    break
                if not value & by_ordinal:
                    at = self.offset(value & 0x7FFFFFFF) + 2
                    functions.append(self.data[at:self.data.index(b"\0", at)].decode())
                thunk += entry
            pos += 20

    def resources(self):
        """{(type, name): bytes}, names as ints or upper-case strings."""
        rva, _ = self.dirs[2]
        base = self.offset(rva)
        out = {}

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if name & 0x80000000:
                    p = base + (name & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, p)[0]
                    name = self.data[p + 2:p + 2 + 2 * length].decode("utf-16-le").upper()
                yield name, target

        for rtype, t in entries(0):
            for rname, n in entries(t & 0x7FFFFFFF):
                for _, leaf in entries(n & 0x7FFFFFFF):
                    data_rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(data_rva)
                    out[(rtype, rname)] = self.data[start:start + size]
        return out


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def main():
    pe = PE(sys.argv[1])
    res = pe.resources()
    failures = []

    manifest = res.get((RT_MANIFEST, 1))
    check(manifest is not None, "no manifest resource 1 of type 24", failures)
    if manifest:
        ns = {"a": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3"}
        root = ET.fromstring(manifest)
        deps = [d.attrib for d in root.iterfind("a:dependency/a:dependentAssembly/a:assemblyIdentity", ns)]
        want = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}
        check(want in deps, "no dependency on common controls 6: %r" % deps, failures)
        levels = [e.attrib for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
        check(levels == [{"level": "asInvoker", "uiAccess": "false"}], "execution level %r" % levels, failures)
        settings = "{urn:schemas-microsoft-com:asm.v3}application/{urn:schemas-microsoft-com:asm.v3}windowsSettings/"
        aware = [e.text.strip() for e in root.iterfind(
            settings + "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")]
        awareness = [[a.strip() for a in e.text.split(",")] for e in root.iterfind(
            settings + "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")]
        check(aware == ["true/pm"], "dpiAware %r, not per monitor" % aware, failures)
        check(awareness == [["PerMonitorV2", "PerMonitor"]], "dpiAwareness %r" % awareness, failures)

    group = res.get((RT_GROUP_ICON, "MAINICON"))
    check(group is not None, "no icon group MAINICON", failures)
    if group:
        count = struct.unpack_from("<H", group, 4)[0]
        images = []
        for i in range(count):
            w, h, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            image = res.get((RT_ICON, icon_id), b"")
            header = struct.unpack_from("<IiiHH", image) if len(image) >= 16 else None
            images.append((w, h, bits, header and header[4]))
        check(sorted(images) == [(16, 16, 32, 32), (32, 32, 32, 32)], "MAINICON images %r" % images, failures)

    for percent in (100, 125, 150, 175, 200):
        name = "LOGO" if percent == 100 else "LOGO_%d" % percent
        logo = res.get((RT_RCDATA, name), b"")
        check(logo[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % name, failures)
        if logo[:8] == b"\x89PNG\r\n\x1a\n":
            w, h, depth, colour = struct.unpack_from(">IIBB", logo, 16)
            want = ((340 * percent + 50) // 100, (61 * percent + 50) // 100, 8, 6)
            check((w, h, depth, colour) == want, "%s is %dx%d depth %d type %d" % (name, w, h, depth, colour),
                  failures)

    version = res.get((RT_VERSION, 1), b"")
    check(b"\xbd\x04\xef\xfe" in version, "no version resource", failures)

    imports = pe.imports()
    runtime = [n for n in imports if n.startswith(("libstdc++", "libgcc", "libwinpthread"))]
    check(not runtime, "imports MinGW runtime DLLs: %r" % runtime, failures)
    # The per-monitor DPI functions arrived with Windows 8.1 and 10: imported
    # by name, the program would not start on Windows 7. It looks them up.
    later = [f for dll in imports.values() for f in dll if f in WINDOWS_10_DPI_FUNCTIONS]
    check(not later, "imports what Windows 7 lacks: %r" % later, failures)
    check("GetDeviceCaps" in imports.get("gdi32.dll", []), "takes no resolution from the system", failures)

    for f in failures:
        print("FAIL:", f)
    print("machine 0x%x, %d resources, %s" % (pe.machine, len(res), "ok" if not failures else "failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
