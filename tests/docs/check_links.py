#!/usr/bin/env python3
"""Checks that every relative link in the project's documents leads somewhere.

Usage: check_links.py SOURCE
Reads SOURCE/README.md, SOURCE/CHANGELOG.md and SOURCE/docs/*.md. Every
Markdown link or image whose target has no scheme (http:, mailto: ...) must
name a file or folder that exists, relative to the document; a "#anchor"
after a Markdown file (or alone, for the document itself) must be one of its
headings, as GitHub makes anchors of them. Text in code spans and code
blocks is not read. Prints one line per broken link, "doc:line: ...", and
exits 1 when there is one, 0 otherwise.
"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
CODE_SPAN = re.compile(r"`+[^`]*`+")
FENCE = re.compile(r"^\s{0,3}(```|~~~)")


def prose_lines(text):
    """Yields (line number, line) for the lines outside code blocks (fenced,
    or indented by four spaces after a blank line), code spans blanked out."""
    fenced = in_block = False
    previous_blank = True
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            previous_blank = False
            continue
        if fenced:
            continue
        if line.strip() == "":
            previous_blank = True  # a block goes on after a blank line
            continue
        indented = line.startswith("    ") or line.startswith("\t")
        in_block = indented and (previous_blank or in_block)
        previous_blank = False
        if not in_block:
            yield number, CODE_SPAN.sub("", line)


def slug(heading):
    """The anchor GitHub makes of a heading: lower case, punctuation dropped,
    spaces made hyphens."""
    text = heading.strip().lower().replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    """The anchors of a Markdown file's headings."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = set()
    fenced = False
    for line in text.split("\n"):
        if FENCE.match(line):
            fenced = not fenced
        elif not fenced:
            match = re.match(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$", line)
            if match:
                base = slug(match.group(1))
                name, n = base, 0
                while name in found:  # a repeated heading gets -1, -2, ...
                    n += 1
                    name = f"{base}-{n}"
                found.add(name)
    return found


def problems(doc, root):
    """The broken links of one document, as printable lines."""
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    shown = os.path.relpath(doc, root)
    for number, line in prose_lines(text):
        targets = [m.group(1) for m in LINK.finditer(line)]
        reference = REFERENCE.match(line)
        if reference:
            targets.append(reference.group(1))
        for target in targets:
            if SCHEME.match(target):
                continue
            path, _, anchor = target.partition("#")
            full = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
            if not os.path.exists(full):
                yield f"{shown}:{number}: '{target}' leads to no file ({os.path.relpath(full, root)})"
            elif anchor and full.endswith(".md") and anchor not in anchors(full):
                yield f"{shown}:{number}: '{target}': no heading of {os.path.relpath(full, root)} has the anchor '#{anchor}'"


def main():
    if len(sys.argv) != 2:
        print("usage: check_links.py SOURCE", file=sys.stderr)
        return 2
    root = sys.argv[1]
    docs = [os.path.join(root, name) for name in ("README.md", "CHANGELOG.md")]
    docs += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    broken = []
    checked = 0
    for doc in docs:
        if not os.path.exists(doc):
            broken.append(f"{os.path.relpath(doc, root)}: missing")
            continue
        checked += 1
        broken += problems(doc, root)
    for line in broken:
        print(line)
    if broken:
        return 1
    print(f"ok: every relative link of {checked} documents leads to a file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
