#!/usr/bin/env python3
"""Checks that the README's examples show what the programs really print.

Usage: check_readme_example.py SOURCE PARHISTOS50 REPORT
Takes from SOURCE/README.md the console text of "$ scripts/run.sh </dev/null"
(the indented lines after it, up to the next line that is not indented), and
each report command, "build-run/parhistos-report ..." (with its continuation
lines, each ending in " \\"), with the lines after "# prints: " that follow
it (that line's text and each following line's after "#         "). In a
temporary folder laid out as the repository's top with scripts/run.sh's
build (examples/ a copy of SOURCE/examples, build-run/example/run1 a copy of
SOURCE/examples/run1) it runs PARHISTOS50 run1 from build-run/example, with
standard input from /dev/null, and each report command from the top with
REPORT for its program, and compares what each prints on standard output,
byte for byte, and its exit status 0. Then examples/ must be as it was: the
README's commands write nothing into the repository's files. Prints what
differs and exits 1 when a check fails.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

REPORT_COMMAND = "    build-run/parhistos-report "


def run_console(lines):
    """The console text shown after "$ scripts/run.sh </dev/null"."""
    start = lines.index("    $ scripts/run.sh </dev/null") + 1
    block = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    while block and block[-1] == "":
        block.pop()
    return "\n".join(block) + "\n"


def report_examples(lines):
    """Each report command as its arguments after the program, with the text
    its "# prints: " lines show."""
    examples = []
    i = 0
    while i < len(lines):
        if not lines[i].startswith(REPORT_COMMAND):
            i += 1
            continue
        command = lines[i][len(REPORT_COMMAND):]
        while command.endswith(" \\"):
            i += 1
            command = command[:-2] + " " + lines[i].strip()
        i += 1
        if i == len(lines) or "# prints: " not in lines[i]:
            sys.exit(f"FAIL: README.md shows no '# prints: ' after build-run/parhistos-report {command}")
        printed = [lines[i].split("# prints: ", 1)[1]]
        for line in lines[i + 1:]:
            if "#         " not in line:
                break
            printed.append(line.split("#         ", 1)[1])
        examples.append((shlex.split(command), "\n".join(printed) + "\n"))
    if not examples:
        sys.exit("FAIL: README.md shows no build-run/parhistos-report command")
    return examples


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


def snapshot(folder):
    """Every file under folder, by its relative path, with its bytes."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_readme_example.py SOURCE PARHISTOS50 REPORT")
    source, program, report = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    lines = open(os.path.join(source, "README.md"), encoding="utf-8").read().split("\n")
    console, reports = run_console(lines), report_examples(lines)
    with tempfile.TemporaryDirectory() as work:
        examples = os.path.join(work, "examples")
        shutil.copytree(os.path.join(source, "examples"), examples)
        before = snapshot(examples)
        example = os.path.join(work, "build-run", "example")
        shutil.copytree(os.path.join(source, "examples", "run1"), os.path.join(example, "run1"))
        compare("scripts/run.sh", console, run([program, "run1"], example))
        for args, printed in reports:
            compare(f"the report {' '.join(args)}", printed, run([report] + args, work))
        changed = sorted(set(before.items()) ^ set(snapshot(examples).items()))
        if changed:
            sys.exit(f"FAIL: the README's commands change examples/: {sorted({path for path, _ in changed})}")
    print(f"ok: the README's example and its {len(reports)} report commands print what the programs print")
    return 0


if __name__ == "__main__":
    sys.exit(main())
