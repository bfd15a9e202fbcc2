#!/usr/bin/env python3
"""Checks that every repository path README.md and docs/*.md name exists.

    check_doc_paths.py SOURCE_DIR

A path is a word in inline code, in a fenced code block or the target of a
Markdown link whose first part is a file or folder at the repository's root
(`tests/e2e/harness.py`, `scripts/start.sh test`, `STYLE.md`), so that
installed paths, MIME types and command options are left alone. Build outputs
(`build/...`), absolute paths, addresses and patterns (`*`, `<name>`, `$VAR`)
are not checked. Prints each missing path with its file and line; exit status
1 when there is one.
"""

import os
import re
import sys

PATTERN_CHARS = set("*?<>{}$%|")
# Built by the presets, never committed.
IGNORED_TOP = {"build"}


def documents(root):
    docs = [os.path.join(root, "README.md")]
    folder = os.path.join(root, "docs")
    if os.path.isdir(folder):
        docs += sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".md"))
    return [d for d in docs if os.path.isfile(d)]


def named_words(text):
    """(line number, word, folder relative to which a link is read) of every
    word that may name a path: inline code, fenced code, link targets."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            for word in line.split():
                yield number, word, False
            continue
        for span in re.findall(r"`([^`]+)`", line):
            for word in span.split():
                yield number, word, False
        for target in re.findall(r"\]\(([^)\s]+)\)", line):
            yield number, target.split("#")[0], True


def candidate(word, root):
    """The repository path a word names, or None."""
    word = word.strip("\"'.,;:()[]")
    if not word or "://" in word or word.startswith(("/", "~", "-")) or PATTERN_CHARS & set(word):
        return None
    top = word.split("/")[0]
    if top in IGNORED_TOP or top in ("", ".", ".."):
        return None
    if "/" not in word and not os.path.isfile(os.path.join(root, word)):
        return None  # a bare name is a path only when it is a file at the root
    if not os.path.exists(os.path.join(root, top)):
        return None
    return word


def missing_paths(root):
    missing = []
    for doc in documents(root):
        with open(doc, encoding="utf-8") as f:
            text = f.read()
        here = os.path.dirname(doc)
        for number, word, is_link in named_words(text):
            if is_link:
                if not word or "://" in word or word.startswith(("mailto:", "/")):
                    continue
                path = os.path.normpath(os.path.join(here, word))
                if not os.path.exists(path):
                    missing.append((os.path.relpath(doc, root), number, word))
                continue
            path = candidate(word, root)
            if path and not os.path.exists(os.path.join(root, path)):
                missing.append((os.path.relpath(doc, root), number, path))
    return missing


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    missing = missing_paths(sys.argv[1])
    for doc, number, path in missing:
        print("%s:%d: %s does not exist" % (doc, number, path))
    if missing:
        return 1
    print("every path the README and docs/ name exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
