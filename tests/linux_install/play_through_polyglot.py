#!/usr/bin/env python3
"""xboard plays two games between the installed engine in its UCI mode and Fairy-Max, the engine
driven by Debian's polyglot (xboard -> polyglot -> tarnplay), under a virtual X server. The engine
is installed into a temporary prefix, and xboard is given the polyglot line the README gives a
player (-fcp "polyglot -noini -ec <prefix>/games/tarnplay -ed <prefix>/share/games/tarnchess"), so
that polyglot starts the engine in its data folder.

The test passes when both games end without an illegal move, a crash, a time forfeit or a false
result claim, as xboard's saved games and its debug log tell, and when polyglot's log shows the
engine speaking UCI: its "uciok" and a "bestmove" for every move it played, and no line of the
xboard protocol after the one it writes before it reads anything.

Usage: play_through_polyglot.py BUILD_DIR
Skipped, with one line, where xboard, Xvfb, fairymax or polyglot is missing.
"""
import os
import re
import subprocess
import sys
import tempfile

from installed_tree import install
from play_xboard_games import ENGINE_NAME, check, find_program, start_display, stop

GAMES = 2
TIME_LIMIT = 300  # seconds for both games; they take well under a minute
MATCH_OPTIONS = ["-tc", "0:05", "-mps", "20", "-autoCallFlag", "true",
                 "-adjudicateDrawMoves", "80", "-checkMates", "true", "-testClaims", "true"]
# What the engine may write to polyglot: UCI's lines, and the one line of start-up.
UCI_LINE = re.compile(r"^(id |option name |uciok$|readyok$|bestmove |info |feature done=0$)")


def missing_programs():
    missing = [name for name in ("xboard", "Xvfb", "fairymax", "polyglot") if not find_program(name)]
    if not missing:
        return None
    return f"{', '.join(missing)} not found (Debian packages xboard, xvfb, fairymax, polyglot)"


def engine_lines(log):
    """The lines the engine wrote, as polyglot logged them."""
    return [line.split("Engine->Adapter: ", 1)[1] for line in log.split("\n")
            if "Engine->Adapter: " in line]


def check_uci(log):
    failures = []
    lines = [line for line in engine_lines(log) if line != "EOF"]
    if "uciok" not in lines:
        failures.append("the engine never answered uciok")
    for line in lines:
        if not UCI_LINE.match(line):
            failures.append(f"the engine wrote a line that is not UCI: {line}")
    sent = sum(1 for line in log.split("\n") if "Adapter->Engine: go " in line)
    answered = sum(1 for line in lines if line.startswith("bestmove "))
    if sent == 0 or answered != sent:
        failures.append(f"{sent} go commands, {answered} bestmove answers")
    print(f"polyglot log: {sent} go commands, each answered by bestmove")
    return failures


def play(display, scratch, root):
    folder = tempfile.mkdtemp(prefix="polyglot-", dir=scratch)
    home = os.path.join(folder, "home")  # keeps xboard's and polyglot's settings out of the user's
    os.mkdir(home)
    pgn_path = os.path.join(folder, "games.pgn")
    debug_path = os.path.join(folder, "debug.txt")
    log_path = os.path.join(folder, "xboard.log")
    polyglot_log = os.path.join(folder, "polyglot.log")
    engine = os.path.join(root, "games", "tarnplay")
    data = os.path.join(root, "share", "games", "tarnchess")
    # The line a player gives xboard, with polyglot's log switched on.
    polyglot = (f"{find_program('polyglot')} -noini -ec {engine} -ed {data} "
                f"-log true -lf {polyglot_log}")
    with open(log_path, "wb") as log:
        env = dict(os.environ, HOME=home, DISPLAY=display)
        xboard = subprocess.Popen(
            [find_program("xboard"), "-fcp", polyglot, "-fd", folder,
             "-scp", find_program("fairymax"), "-sd", folder,
             "-firstComputerString", "", "-secondComputerString", "", "-mg", str(GAMES),
             *MATCH_OPTIONS, "-sgf", pgn_path, "-debug", "-nameOfDebugFile", debug_path,
             "-xexit", "-saveSettingsOnExit", "false"],
            cwd=folder, env=env, stdout=log, stderr=log, start_new_session=True)
        try:
            status = xboard.wait(TIME_LIMIT)
        except subprocess.TimeoutExpired:
            status = None
        stop(xboard, group=True)
    read = lambda path: open(path, errors="replace").read() if os.path.exists(path) else ""
    pgn, debug, engine_log = read(pgn_path), read(debug_path), read(polyglot_log)
    failures = check(pgn, debug.split("\n"), ENGINE_NAME, GAMES) + check_uci(engine_log)
    if status is None:
        failures.append(f"xboard did not finish the games within {TIME_LIMIT} s")
    elif status != 0:
        failures.append(f"xboard ended with status {status}")
    if failures:
        for failure in failures:
            print(failure)
        print("last lines of polyglot's log:")
        print("\n".join(engine_log.split("\n")[-20:]))
        print("last lines of xboard's debug log:")
        print("\n".join(debug.split("\n")[-20:]))
    return not failures


def main():
    build = os.path.abspath(sys.argv[1])
    missing = missing_programs()
    if missing:
        print(f"polyglot games SKIPPED: {missing}")
        return 0
    with tempfile.TemporaryDirectory(prefix="tarn-polyglot-") as scratch:
        root = install(build, os.path.join(scratch, "prefix"))
        with open(os.path.join(scratch, "xvfb.log"), "wb") as log:
            server, display = start_display(log)
        try:
            if display is None:
                print("polyglot games FAILED: Xvfb did not start")
                return 1
            passed = play(display, scratch, root)
        finally:
            stop(server)
    if not passed:
        print("polyglot games FAILED")
        return 1
    print(f"polyglot games: {GAMES} games between the installed engine in its UCI mode, driven by "
          "polyglot, and Fairy-Max, passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
