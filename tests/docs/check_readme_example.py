#!/usr/bin/env python3
"""Checks that the README's example shows what the programs really print.

Usage: check_readme_example.py SOURCE PARHISTOS50 REPORT
Takes from SOURCE/README.md the console text of "$ scripts/run.sh </dev/null"
(the indented lines after it, up to the next line that is not indented) and
the lines after "# prints: " of the report's example (that line's text and
each following line's after "#         "). In a temporary folder
laid out as scripts/run.sh leaves it (build-run/example/run1, a copy of
SOURCE/examples/run1) it runs PARHISTOS50 run1 from build-run/example, with
standard input from /dev/null, and REPORT build-run/example/run1 from the
top, and compares what each prints on standard output, byte for byte, and
its exit status 0. Prints what differs and exits 1 when a check fails.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def readme_example(readme):
    """The run's console text and the report's printed line, from the README."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    start = lines.index("    $ scripts/run.sh </dev/null") + 1
    block = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    while block and block[-1] == "":
        block.pop()
    starts = [i for i, line in enumerate(lines) if "# prints: " in line]
    if len(starts) != 1:
        sys.exit(f"FAIL: README.md has {len(starts)} '# prints: ' lines, expected one")
    printed = [lines[starts[0]].split("# prints: ", 1)[1]]
    for line in lines[starts[0] + 1:]:
        if "#         " not in line:
            break
        printed.append(line.split("#         ", 1)[1])
    return "\n".join(block) + "\n", "\n".join(printed) + "\n"


def run(command, cwd):
    """Runs command in cwd with standard input from /dev/null; returns its
    standard output, failing on a non-zero exit status."""
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    if result.returncode != 0:
        sys.exit(f"FAIL: {' '.join(command)}: exit status {result.returncode}: "
                 f"{result.stderr.decode(errors='replace')}")
    return result.stdout.decode(errors="replace")


def compare(what, shown, printed):
    if shown != printed:
        sys.exit(f"FAIL: the README shows for {what}:\n{shown}but it prints:\n{printed}")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_readme_example.py SOURCE PARHISTOS50 REPORT")
    source, program, report = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    console, report_line = readme_example(os.path.join(source, "README.md"))
    with tempfile.TemporaryDirectory() as work:
        example = os.path.join(work, "build-run", "example")
        shutil.copytree(os.path.join(source, "examples", "run1"), os.path.join(example, "run1"))
        compare("scripts/run.sh", console, run([program, "run1"], example))
        compare("the report", report_line, run([report, "build-run/example/run1"], work))
    print("ok: the README's example prints what the programs print")
    return 0


if __name__ == "__main__":
    sys.exit(main())
