#!/usr/bin/env python3
"""The Windows package, installed the way its README.txt says, is started by WinBoard's new entry.

  registered_name_test.py --zip ZIP --launcher EXE --book open01.dat --licence LICENSE
                          [--emulator COMMAND]

Checks what the zip holds (README.txt and LICENSE.txt, the licence's text, with CR LF line ends), unpacks it into a folder with a winboard.ini holding both program lists,
runs install.exe there, reads the first entry of the first-program list back and starts its text
as WinBoard does (the launcher EXE: change into the folder, CreateProcess with the unquoted text).
The engine must answer the handshake with its feature lines and "e4" with a reply from the
book, each line ending in CR LF and arriving while its input is still open, as WinBoard waits for
it. COMMAND (Wine) starts the Windows programs.
"""
import argparse
import os
import queue
import subprocess
import sys
import tempfile
import threading
import zipfile

PACKAGE_FILES = {"Tarn's Chess.exe", "install.exe", "tarn.ini", "points01.dat", "open01.dat",
                 "eval01.dat",
                 "README.txt", "LICENSE.txt"}

# WinBoard's own settings file, as it writes it on Windows, with one engine in each list.
WINBOARD_INI = (b'/firstChessProgramNames={fmax /fd="fairymax"\r\n'
                b'}\r\n'
                b'/secondChessProgramNames={fmax /fd="fairymax"\r\n'
                b'}\r\n'
                b'/boardSize=middling\r\n')
FIRST_LIST = "/firstChessProgramNames={"
INSTALLED_WINBOARD_INI = (b'/firstChessProgramNames={"Tarn\'s Chess"\r\n'
                          b'fmax /fd="fairymax"\r\n'
                          b'}\r\n'
                          b'/secondChessProgramNames={"Tarn\'s Chess"\r\n'
                          b'fmax /fd="fairymax"\r\n'
                          b'}\r\n'
                          b'/boardSize=middling\r\n')

INSTALLED = [
    "This program installs Tarn's Chess by editing winboard.ini",
    "",
    "",
    "Installation Complete",
    "",
    "To run Tarn's Chess, close this window and run the WinBoard Startup Dialog",
    "",
]

HANDSHAKE = b"xboard\nprotover 2\nnew\ne4\n"
QUIT = b"quit\n"
FEATURES = [
    "feature ping=0",
    "feature setboard=1",
    "feature playother=0",
    "feature san=1",
    "feature usermove=0",
    "feature time=0",
    "feature draw=0",
    "feature sigint=0",
    "feature sigterm=0",
    "feature reuse=0",
    "feature analyze=1",
    'feature myname="Tarn\'s Chess V015"',
    "feature colors=0",
    "feature ics=0",
    "feature name=0",
    "feature pause=0",
    "feature memory=1",
    'feature option="Search -combo *classic /// full"',
    'feature option="Hash -spin 16 1 1024"',
    "feature done=1",
]


def crlf_lines(data):
    """The lines of a text written with CR LF line ends; None if any line ends otherwise."""
    if not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n"):
        return None
    return data[:-2].decode().split("\r\n")


def book_replies(book, move):
    """The book's answers to a first move: the lines one tab deep below its top-level lines."""
    replies = set()
    under = False
    with open(book, encoding="ascii") as f:
        for line in f.read().splitlines()[1:]:
            depth = len(line) - len(line.lstrip("\t"))
            if depth == 0:
                under = line == move
            elif depth == 1 and under:
                replies.add(line.strip())
    return replies


def play(command_line, cwd, timeout=60):
    """Sends the handshake and e4, waits for the engine's move before it sends quit, as WinBoard
    does, and gives the exit status and every line the engine wrote (None for one that did not
    end in CR LF), or a failure text."""
    engine = subprocess.Popen(command_line, cwd=cwd, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    arrived = queue.Queue()

    def read_lines():
        for raw in engine.stdout:
            arrived.put(raw[:-2].decode(errors="replace") if raw.endswith(b"\r\n") else None)
        arrived.put(EOFError)

    threading.Thread(target=read_lines, daemon=True).start()
    engine.stdin.write(HANDSHAKE)
    engine.stdin.flush()
    lines = []
    try:
        while not (lines and lines[-1] and lines[-1].startswith("move ")):
            line = arrived.get(timeout=timeout)
            if line is EOFError:
                return engine.wait(timeout=timeout), lines, "the engine ended before it moved"
            lines.append(line)
    except queue.Empty:
        engine.kill()
        return None, lines, f"no move line within {timeout} s while the engine's input was open"
    engine.stdin.write(QUIT)
    engine.stdin.close()
    status = engine.wait(timeout=timeout)
    for line in iter(arrived.get, EOFError):
        lines.append(line)
    return status, lines, None


def check_package(archive, licence, failures):
    names = [info.filename for info in archive.infolist() if not info.is_dir()]
    files = {os.path.basename(name): name for name in names}
    if set(files) != PACKAGE_FILES or len(names) != len(files):
        failures.append(f"the zip holds {sorted(names)}, expected one folder with "
                        f"{sorted(PACKAGE_FILES)}")
        return files
    if len({os.path.dirname(name) for name in names}) != 1:
        failures.append(f"the zip's files are not in one folder: {sorted(names)}")
    if crlf_lines(archive.read(files["README.txt"])) is None:
        failures.append("README.txt has line ends other than CR LF")
    with open(licence, encoding="utf-8") as f:
        licence_lines = f.read().splitlines()
    if crlf_lines(archive.read(files["LICENSE.txt"])) != licence_lines:
        failures.append("LICENSE.txt is not the text of LICENSE with CR LF line ends")
    settings = archive.read(files["tarn.ini"]).decode().splitlines()
    installed = [line.split("=", 1)[1].strip().lower() for line in settings
                 if "=" in line and line.split("=", 1)[0].strip().lower() == "installed"]
    if not installed or "true" in installed:
        failures.append(f"tarn.ini needs an installed line that is not true: {settings}")
    return files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--book", required=True)
    parser.add_argument("--licence", required=True)
    parser.add_argument("--emulator")
    args = parser.parse_args()
    emulator = [args.emulator] if args.emulator else []
    if not os.path.isfile(args.zip):
        print(f"{args.zip} is missing: build it with cmake --build BUILD --target package")
        return 1

    failures = []
    with tempfile.TemporaryDirectory() as root:
        folder = os.path.join(root, "WinBoard")
        os.mkdir(folder)
        with zipfile.ZipFile(args.zip) as archive:
            files = check_package(archive, args.licence, failures)
            if failures:
                print("\n".join(failures))
                return 1
            for name, member in files.items():
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(archive.read(member))
        with open(os.path.join(folder, "winboard.ini"), "wb") as f:
            f.write(WINBOARD_INI)

        run = subprocess.run(emulator + [os.path.join(folder, "install.exe")], cwd=folder,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if run.returncode != 0 or crlf_lines(run.stdout) != INSTALLED or run.stderr:
            failures.append(f"install.exe exited with {run.returncode} and wrote {run.stdout!r}"
                            f" {run.stderr!r}")

        with open(os.path.join(folder, "winboard.ini"), "rb") as f:
            winboard = f.read()
        if winboard != INSTALLED_WINBOARD_INI:
            failures.append(f"winboard.ini after install.exe: {winboard!r}")
        # The first entry of the first list, which WinBoard reads as a quoted text: without its
        # quotes it is the command line that starts the engine.
        first = [line[len(FIRST_LIST):] for line in (crlf_lines(winboard) or [])
                 if line.startswith(FIRST_LIST)]
        command = first[0].strip('"') if first else ""

        status, lines, failure = play(emulator + [args.launcher, "WinBoard", command], root)
        if failure and not lines:
            # Under Wine a start now and then ends at once without a byte of output; a second
            # start tells that apart from an entry that cannot start the engine at all.
            print(f"the first start ended without output (exit status {status}); started again")
            status, lines, failure = play(emulator + [args.launcher, "WinBoard", command], root)
        replies = sorted(book_replies(args.book, "e4"))
        expected = ["feature done=0"] + FEATURES + ["move " + reply for reply in replies]
        known = 1 + len(FEATURES)
        if (failure or status != 0 or len(lines) != known + 1 or lines[:known] != expected[:known]
                or lines[known] not in expected[known:]):
            failures.append(f"the engine started from {command!r}: {failure or ''} exit status "
                            f"{status}, lines {lines} (None: not ended by CR LF); expected the "
                            f"{len(FEATURES)} feature lines after the first, then one of "
                            f"{expected[known:]}")

    print("\n".join(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
