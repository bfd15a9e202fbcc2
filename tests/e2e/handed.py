"""A movie handed to the program from outside, the same on both platforms:
the ways a file manager starts the program with files ("Open With", a drop
on the program's icon), each of which must act exactly as a pick in the open
dialog (the source box shows the file and the first file seeds the output
folder) or, for what is no movie, leave the window as it was.
"""

import os

from harness import log


def open_with_cases(first, second, name=lambda path: path, more=None):
    """Rows (what, arguments, working folder or None, what the source box
    then shows) for two movies in folders of their own. name(path) is the
    program's name of a path; more maps a row's what to rows of the
    platform's own that follow it."""
    home = os.path.dirname(first)
    rows = [
        ("a relative path", [os.path.basename(first)], home, name(first)),
        ("a missing file", [name(os.path.join(home, "missing.mov"))], None, ""),
        ("a folder", [name(home)], None, ""),
        ("several files", [name(second), name(first)], None, name(second)),
        ("a full path", [name(first)], None, name(first)),
    ]
    cases = []
    for row in rows:
        cases.append(row)
        cases += (more or {}).get(row[0], [])
    return cases


def open_with(cases, start, expect_source, expect_quiet, then=None):
    """Starts the program afresh for each row of cases (start(arguments,
    folder)), checks the source box (expect_source(shown, what)) and that
    nothing else happens (expect_quiet(what)); then(what), if given, goes on
    from there."""
    for what, argv, cwd, shown in cases:
        log("started with", what)
        start(argv, cwd)
        expect_source(shown, what)
        expect_quiet(what)
        if then:
            then(what)
