#!/usr/bin/env python3
r"""Runs one transcript case: starts a program in a fresh temporary folder, feeds it the case's
input lines and compares its standard output, exit status and files exactly.

  run_transcript.py [--platform posix|windows] [--emulator COMMAND] PROGRAM CASE

--platform is the one the program was built for (posix by default). Its text line end, LF or for
windows CR LF, ends every output line and every line in the files the program writes. --emulator
starts the program through COMMAND (Wine for Windows programs).

A case file is a list of sections, each opened by a line starting with "-- ":
  -- input [crlf]          lines written to the program's standard input (ending in CR LF with
                           crlf, otherwise in LF)
  -- wait N                the input before it is written, then nothing more until the program
                           has written N lines in all, as an interface waits for the engine's
                           move; without it the whole input is written at once
  -- wait for REGEX        the same, until a line that matches REGEX (a Python regular
                           expression, matched from the line's start) has been written; each wait
                           gives up after a minute, and the output then shows what was missing
  -- output                lines the program must write, exactly and completely, each with the
                           platform's line end
  -- output pattern        the same, each line a Python regular expression the written line must
                           match whole; a line "+ REGEX" stands for one or more lines that match
                           REGEX (thinking lines, whose times and counts vary)
  -- status N              the exit status the program must give
  -- timeout N             the program must have ended within N seconds (600 without it); a
                           bound on a run that could otherwise go on for minutes, not a speed goal
  -- platform NAME         the case shows behaviour of that platform only; for programs of another
                           the runner says so and exits with 77, the test's skip status
  -- file NAME [OPTS]      a file created in the folder before the run
  -- expect file NAME [OPTS]  a file the program writes, which must hold exactly these lines
                           after the run, each with the platform's line end unless OPTS say crlf
  -- expect unchanged NAME  a file that must hold exactly what its "-- file" section put there
  -- expect missing NAME   a file that must not exist after the run
  -- dir NAME              a folder created before the run
  -- link NAME TARGET      a symbolic link created before the run, leading to TARGET
  -- expect link NAME TARGET  NAME must still be a symbolic link leading to TARGET after the run
  -- copy PATH [NAME]      a file of the repository copied into the folder before the run
  -- program DIR           the program is copied into the folder DIR and run from there, as an
                           installed program is (without it, it runs from where it was built)
  -- cwd DIR               the program runs in the folder DIR instead of the case's folder
NAME and DIR are paths inside the case's folder; the folders on the way are made as needed.
A program that would find an installed data folder beside it (../share/games/tarnchess, or for
windows the data files in its own folder) is refused: every case sees only its own folder.
OPTS for files: crlf (lines end with CR LF), noeol (the last line has no line end), empty (no lines),
readonly (a created file that its permissions let nobody write).
The option escaped, on an input, output, file or expect file section, lets its lines hold any byte:
\xHH stands for the byte of the two hex digits HH (\x1a for a Ctrl-Z, \x0d for a carriage return,
\x00 for a zero byte) and \\ for one backslash; any other backslash is an error in the case file.
The option numbers, on an output section, lets a word "<n>" of its lines stand for any whole
number, for figures that vary from run to run (times, speeds).
Empty lines at the end of a section only separate it from the next, unless the section's head
carries the option exact (for example "-- output exact"): then they belong to the section, so that
output or a file that ends with empty lines can be written down.
Lines before the first section are comments: a case file starts with a line or two saying what
it shows.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def parse(path):
    sections = []
    current = None
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw[:-1] if raw.endswith(b"\r") else raw
            if line.startswith(b"-- "):
                current = (line[3:].decode().split(), [])
                sections.append(current)
            elif current is not None:
                current[1].append(line)
    # A case file ends with a line feed: drop the empty piece after it, and trailing empty lines
    # of the last section are kept only if written before the end.
    if sections and sections[-1][1] and sections[-1][1][-1] == b"":
        sections[-1][1].pop()
    return sections


LINE_ENDS = {"posix": b"\n", "windows": b"\r\n"}
SKIPPED = 77


def body_bytes(lines, opts, line_end=b"\n"):
    if "empty" in opts:
        return b""
    end = b"\r\n" if "crlf" in opts else line_end
    text = end.join(lines)
    if "noeol" not in opts:
        text += end
    return text


def strip_section_tail(lines):
    # A blank line separates sections in case files; it is not part of the section.
    while lines and lines[-1] == b"":
        lines = lines[:-1]
    return lines


ESCAPE = re.compile(rb"\\(x[0-9a-fA-F]{2}|\\)?")


class CaseError(Exception):
    pass


def unescape(line):
    def byte(match):
        code = match.group(1)
        if code is None:
            raise CaseError(f"a backslash that begins no escape in {line!r}")
        return b"\\" if code == b"\\" else bytes([int(code[1:], 16)])
    return ESCAPE.sub(byte, line)


def section_lines(lines, opts):
    lines = lines if "exact" in opts else strip_section_tail(lines)
    return [unescape(line) for line in lines] if "escaped" in opts else lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", choices=LINE_ENDS, default="posix")
    parser.add_argument("--emulator")
    parser.add_argument("program")
    parser.add_argument("case")
    args = parser.parse_args()
    program, case, line_end = args.program, args.case, LINE_ENDS[args.platform]
    sections = parse(case)
    found = installed_data(program, args.platform)
    if found:
        print(f"{program} would read the data files of {found}, not only the case's own")
        return 2
    for head, _ in sections:
        if head[0] == "platform" and head[1] != args.platform:
            print(f"skipped: the case shows {head[1]} behaviour, the program is built for "
                  f"{args.platform}")
            return SKIPPED
    fixtures = {}
    stdin = b""
    # (input bytes, output lines to wait for before the next input)
    pieces = []
    expected_output = None
    numbers = False
    output_pattern = False
    expected_status = None
    timeout = 600
    checks = []
    with tempfile.TemporaryDirectory() as folder:
        cwd = folder
        for head, lines in sections:
            kind = head[0]
            if kind == "input":
                stdin += body_bytes(section_lines(lines, head[1:]), head[1:])
            elif kind == "wait":
                until = (re.compile(b"(?m)^(?:" + " ".join(head[2:]).encode() + b")")
                         if head[1] == "for" else int(head[1]))
                pieces.append((stdin, until))
                stdin = b""
            elif kind == "output":
                expected_output = section_lines(lines, head[1:])
                numbers = "numbers" in head[1:]
                output_pattern = "pattern" in head[1:]
            elif kind == "status":
                expected_status = int(head[1])
            elif kind == "timeout":
                timeout = int(head[1])
            elif kind == "platform":
                pass
            elif kind == "program":
                place = os.path.join(folder, head[1])
                os.makedirs(place, exist_ok=True)
                program = shutil.copy2(program, place)
            elif kind == "cwd":
                cwd = os.path.join(folder, head[1])
                os.makedirs(cwd, exist_ok=True)
            elif kind == "file":
                path = os.path.join(folder, head[1])
                os.makedirs(os.path.dirname(path), exist_ok=True)
                fixtures[head[1]] = body_bytes(section_lines(lines, head[2:]), head[2:])
                with open(path, "wb") as f:
                    f.write(fixtures[head[1]])
                if "readonly" in head[2:]:
                    os.chmod(path, 0o444)
            elif kind == "link":
                os.symlink(head[2], os.path.join(folder, head[1]))
            elif kind == "dir":
                os.makedirs(os.path.join(folder, head[1]), exist_ok=True)
            elif kind == "copy":
                name = head[2] if len(head) > 2 else os.path.basename(head[1])
                with open(os.path.join(REPO, head[1]), "rb") as src:
                    data = src.read()
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            elif kind == "expect":
                if head[1] == "unchanged" and head[2] not in fixtures:
                    print(f"{case}: {head[2]} is expected unchanged but has no file section before")
                    return 2
                checks.append((head[1:], section_lines(lines, head[3:])))
            else:
                print(f"{case}: unknown section {kind}")
                return 2

        pieces.append((stdin, 0))
        command = ([args.emulator] if args.emulator else []) + [program]
        try:
            run = run_program(command, cwd, pieces, line_end, timeout)
        except subprocess.TimeoutExpired:
            print(f"the program did not end within {timeout} s")
            return 1
        failures = []
        if expected_output is not None:
            got = run.stdout.split(line_end)
            if got and got[-1] == b"":
                got.pop()
            if output_pattern:
                if not run.stdout.endswith(line_end) and run.stdout or \
                        not matches(expected_output, got):
                    failures.append("standard output does not match:\n" +
                                    "\n".join(f"  {l!r}" for l in got))
            elif not output_matches(expected_output, run.stdout, line_end, numbers):
                failures.append("standard output differs:\n" + diff(expected_output, got))
        if run.stderr:
            failures.append("standard error is not empty:\n" + run.stderr.decode(errors="replace"))
        if expected_status is not None and run.returncode != expected_status:
            failures.append(f"exit status {run.returncode}, expected {expected_status}")
        for head, lines in checks:
            path = os.path.join(folder, head[1])
            if head[0] == "link":
                if not os.path.islink(path) or os.readlink(path) != head[2]:
                    failures.append(f"{head[1]} is no longer a link to {head[2]}")
                continue
            if head[0] == "missing":
                if os.path.exists(path):
                    failures.append(f"{head[1]} exists")
                continue
            if not os.path.isfile(path):
                failures.append(f"{head[1]} is missing")
                continue
            with open(path, "rb") as f:
                data = f.read()
            if head[0] == "unchanged":
                want = fixtures[head[1]]
            else:
                want = body_bytes(lines, head[2:], line_end)
            if data != want:
                failures.append(f"{head[1]} differs:\n  expected {want!r}\n  got      {data!r}")
        for failure in failures:
            print(failure)
        return 1 if failures else 0


def matches(patterns, lines):
    """Whether the lines match the patterns in order, a "+ " pattern taking one or more lines."""
    regex = b"".join(b"(?:" + p[2:] + b"\n)+" if p.startswith(b"+ ") else b"(?:" + p + b")\n"
                     for p in patterns)
    text = b"".join(line + b"\n" for line in lines)
    return re.fullmatch(regex, text) is not None


DATA_FILES = ("tarn.ini", "points01.dat", "open01.dat")


def installed_data(program, platform):
    """The installed data folder the program would find beside it, or None."""
    here = os.path.dirname(os.path.abspath(program))
    if platform == "windows":
        held = [name for name in DATA_FILES if os.path.exists(os.path.join(here, name))]
        return here if held else None
    folder = os.path.join(os.path.dirname(here), "share", "games", "tarnchess")
    return folder if os.path.isdir(folder) else None


WAIT_LIMIT = 60  # seconds at most for one wait


class Run:
    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


def run_program(command, folder, pieces, line_end, timeout=600):
    """Runs the program in the folder, writing each piece of input and then waiting until it has
    written that piece's count of lines; closes the input after the last."""
    if len(pieces) == 1:
        done = subprocess.run(command, cwd=folder, input=pieces[0][0], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)
        return Run(done.returncode, done.stdout, done.stderr)
    program = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    output, errors = bytearray(), bytearray()

    def collect(stream, into):
        for chunk in iter(lambda: stream.read1(65536), b""):
            into.extend(chunk)

    readers = [threading.Thread(target=collect, args=(program.stdout, output), daemon=True),
               threading.Thread(target=collect, args=(program.stderr, errors), daemon=True)]
    for reader in readers:
        reader.start()
    deadline = time.monotonic() + timeout
    try:
        return feed(program, pieces, line_end, output, errors, readers, deadline)
    except subprocess.TimeoutExpired:
        # No program outlives its case.
        program.kill()
        program.wait()
        raise


def feed(program, pieces, line_end, output, errors, readers, deadline):
    def waited(until):
        if isinstance(until, int):
            return output.count(line_end) >= until
        return until.search(bytes(output)) is not None

    try:
        for data, until in pieces:
            program.stdin.write(data)
            program.stdin.flush()
            given_up = time.monotonic() + WAIT_LIMIT
            while not waited(until) and program.poll() is None:
                if time.monotonic() > deadline:
                    raise subprocess.TimeoutExpired(program.args, 0)
                if time.monotonic() > given_up:
                    break
                time.sleep(0.01)
    except BrokenPipeError:
        pass
    finally:
        try:
            program.stdin.close()
        except BrokenPipeError:
            pass
    program.wait(max(deadline - time.monotonic(), 0.1))
    for reader in readers:
        reader.join()
    return Run(program.returncode, bytes(output), bytes(errors))


ANY_NUMBER = b"<n>"


def output_matches(expected, output, line_end, numbers):
    """The output is exactly the expected lines; with numbers, a word <n> matches any number."""
    if not numbers:
        return output == b"".join(line + line_end for line in expected)
    pattern = b"".join(
        re.escape(line).replace(re.escape(ANY_NUMBER), rb"-?\d+") + re.escape(line_end)
        for line in expected)
    return re.fullmatch(pattern, output) is not None


def diff(expected, got):
    out = []
    for i in range(max(len(expected), len(got))):
        e = expected[i] if i < len(expected) else None
        g = got[i] if i < len(got) else None
        mark = "  " if e == g else "! "
        out.append(f"{mark}{i + 1:3}: expected {e!r:40} got {g!r}")
    return "\n".join(out)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except CaseError as error:
        print(f"{sys.argv[-1]}: {error}")
        sys.exit(2)
