#!/usr/bin/env python3
"""The match runner plays the engine in its UCI mode against the same engine in its xboard mode:
tools/match.py with the engine folder as the first player and, through its --uci option, the
same engine behind polyglot as the second, two games at 40 moves in 10 seconds, two at once.

polyglot starts a UCI engine in the pair's own folder, which holds no data files, so the second
player is a small script that starts the engine in its folder, as an interface's "folder to start
it in" does. The test passes when the runner finishes, both games are saved with a result, and
none ended by an illegal move, a time forfeit or a crash, as the games' last comments tell.

Usage: uci_against_xboard_match.py BUILD_DIR
Skipped, with one line, where xboard, Xvfb or polyglot is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from play_xboard_games import find_program, games_of

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAMES = 2
TIME_LIMIT = 600  # seconds for the match; two games at 40/10 take about a minute
FAULTS = re.compile(r"llegal|[Ff]orfeit|on time|flag fell|[Ee]rror|exit|does not respond")


def main():
    build = os.path.abspath(sys.argv[1])
    missing = [name for name in ("xboard", "Xvfb", "polyglot") if not find_program(name)]
    if missing:
        print(f"UCI against xboard match SKIPPED: {', '.join(missing)} not found "
              "(Debian packages xboard, xvfb, polyglot)")
        return 0
    with tempfile.TemporaryDirectory(prefix="tarn-uci-match-") as scratch:
        engine = os.path.join(scratch, "engine")
        os.mkdir(engine)
        shutil.copy(os.path.join(build, "tarnplay"), engine)
        for name in os.listdir(os.path.join(REPO, "data")):
            shutil.copy(os.path.join(REPO, "data", name), engine)
        uci = os.path.join(scratch, "tarnplay-in-its-folder")
        with open(uci, "w") as f:
            f.write(f"#!/bin/sh\ncd '{engine}' && exec ./tarnplay\n")
        os.chmod(uci, 0o755)
        pgn = os.path.join(scratch, "match.pgn")
        try:
            run = subprocess.run(
                [sys.executable, os.path.join(REPO, "tools", "match.py"), engine, "--uci", uci,
                 "--games", str(GAMES), "--tc", "40/10", "--concurrency", "2", "--pgn", pgn,
                 "--work", os.path.join(scratch, "work")],
                capture_output=True, text=True, timeout=TIME_LIMIT)
        except subprocess.TimeoutExpired:
            print(f"UCI against xboard match FAILED: not finished within {TIME_LIMIT} s")
            return 1
        failures = [] if run.returncode == 0 else [f"the runner ended with {run.returncode}"]
        games = games_of(open(pgn).read()) if os.path.exists(pgn) else []
        if len(games) != GAMES:
            failures.append(f"{len(games)} games saved, expected {GAMES}")
        for number, (tags, ending) in enumerate(games, 1):
            print(f"game {number}: {tags.get('White')} - {tags.get('Black')} "
                  f"{tags.get('Result')} {{{ending}}}")
            if tags.get("Result") not in ("1-0", "0-1", "1/2-1/2"):
                failures.append(f"game {number} has no result")
            if FAULTS.search(ending):
                failures.append(f"game {number} ended by a fault: {{{ending}}}")
    if failures:
        print(run.stdout[-2000:] + run.stderr[-2000:])
        for failure in failures:
            print(failure)
        print("UCI against xboard match FAILED")
        return 1
    print(f"UCI against xboard match: {GAMES} games between the engine's xboard mode (First) and "
          "its UCI mode behind polyglot (Second), passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
