#!/usr/bin/env python3
"""The documentation path check (cmake/check_doc_paths.py) on small trees:
what it must report and what it must leave alone.

    doc_paths_test.py CHECK_SCRIPT
"""

import importlib.util
import os
import shutil
import sys
import tempfile

spec = importlib.util.spec_from_file_location("check_doc_paths", sys.argv[1])
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

# A tree with a few real files; each case writes README.md (and a page in
# docs/) and names the paths the check must report.
TREE = ["STYLE.md", "scripts/start.sh", "tests/e2e/harness.py", "docs/images/window.png"]
CASES = [
    ("a path in inline code that exists", "Run `scripts/start.sh`.", None, []),
    ("a path in inline code that does not", "See `tests/e2e/harnes.py`.", None, ["tests/e2e/harnes.py"]),
    ("a command with a missing script", "`scripts/stop.sh --now`", None, ["scripts/stop.sh"]),
    ("a folder with its slash", "`tests/e2e/` and `tests/window/`", None, ["tests/window/"]),
    ("a root file, present and missing", "`STYLE.md`, `scripts/` and `scripts/test.sh`", None,
     ["scripts/test.sh"]),
    ("a fenced block", "```sh\nscripts/start.sh\nscripts/gone.sh 10\n```", None, ["scripts/gone.sh"]),
    ("build outputs, patterns, installed paths, MIME types, addresses",
     "`build/linux/flickwright`, `tests/*_test.cpp`, `tests/<name>/`, `/usr/lib/x`, `share/applications/`, "
     "`video/quicktime`, `https://example.org/tests/x`, `$HOME/tests`", None, []),
    ("a link from the README", "![w](docs/images/window.png) [gone](docs/nothing.md)", None, ["docs/nothing.md"]),
    ("a link from a page in docs/, read from its folder", "", "[ok](images/window.png) [bad](../STYLE.txt)",
     ["../STYLE.txt"]),
    ("a page in docs/ naming a missing path", "", "`scripts/install.sh`", ["scripts/install.sh"]),
]

failures = []
for name, readme, page, expected in CASES:
    root = tempfile.mkdtemp(prefix="doc-paths-")
    try:
        for path in TREE:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), "w").close()
        with open(os.path.join(root, "README.md"), "w") as f:
            f.write(readme)
        if page is not None:
            with open(os.path.join(root, "docs", "page.md"), "w") as f:
                f.write(page)
        got = [path for _, _, path in check.missing_paths(root)]
        if got != expected:
            failures.append("%s: reported %r, expected %r" % (name, got, expected))
    finally:
        shutil.rmtree(root, ignore_errors=True)

for failure in failures:
    print("FAIL", failure)
if not failures:
    print("every case as expected")
sys.exit(1 if failures else 0)
