#!/usr/bin/env python3
"""xboard plays a two-game match between the installed engine and Fairy-Max under a virtual X
server. The engine is installed into a temporary prefix and started from the entry that xboard
makes of the plugin file for its engine list. The test passes when both games end without
an illegal move, a crash, a time forfeit or a false result claim, as xboard's saved games and its
debug log tell.

Usage: play_xboard_games.py BUILD_DIR
Skipped, with one line, where xboard, Xvfb or fairymax is missing.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile

from installed_tree import PLUGIN, entry_arguments, install, xboard_entry

GAMES = 2
TIME_LIMIT = 300  # seconds for the whole match; two games take well under a minute
# Each side has 5 seconds for every 20 moves, and xboard calls the flag of a side that runs out;
# games still going after 80 moves are drawn. xboard itself finds mates and tests every claim.
MATCH_OPTIONS = ["-tc", "0:05", "-mps", "20", "-autoCallFlag", "true",
                 "-adjudicateDrawMoves", "80", "-checkMates", "true", "-testClaims", "true"]
ENGINE_NAME = "Tarn's Chess"

# Endings that a sound engine never causes, as xboard writes them in the game's last comment. They
# count against the engine unless it won the game: then the opponent erred (Fairy-Max, too, can
# lose on time on a busy machine).
FAULTS = [
    ("Forfeit", "an illegal move"),
    ("llegal", "an illegal move"),
    ("on time", "a time forfeit (an engine too slow, or one that stopped)"),
    ("flag fell", "a time forfeit (an engine too slow, or one that stopped)"),
    ("False", "a false result claim"),
    ("Error", "a crash (xboard could not talk to an engine)"),
    ("exit", "a crash"),
    ("does not respond", "a crash"),
]
# xboard ends a game on a mate as soon as it is on the board ("Xboard adjudication: Checkmate"),
# so a game that ends on an engine's mate claim ended on a false one, which xboard took as the
# claimer's resignation.
CLAIMS = ["White mates", "Black mates"]
MOVE = r"([KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=?[QRBN])?|O-O(-O)?)[+#]?"
# What xboard writes in its debug log when the engine (the first program) errs.
LOG_FAULTS = [
    (re.compile(r"^\d+ <first : (Illegal move|Error \(.*\): " + MOVE + "$)"),
     "the engine refused a move"),
    (re.compile(r'^Illegal move ".*" from first'), "the engine played an illegal move"),
    (re.compile(r"first chess program .* exited unexpectedly"), "the engine crashed"),
]


def find_program(name):
    return shutil.which(name, path=os.environ.get("PATH", "") + os.pathsep + "/usr/games")


def start_display(log, size="1024x768"):
    """Starts Xvfb on a free display (it writes the number to the given pipe), its screen of the
    given size; returns the server and the display name, or the server and None when it did not
    come up."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen([find_program("Xvfb"), "-displayfd", str(write_end), "-nolisten",
                               "tcp", "-screen", "0", size + "x24"],
                              pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    while select.select([read_end], [], [], 20)[0]:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
        if number.endswith(b"\n"):
            break
    os.close(read_end)
    number = number.strip()
    return server, f":{number.decode()}" if number.isdigit() else None


def stop(process, group=False):
    """Ends a process, or with group its whole process group (xboard and the engines it started)."""
    def send(sig):
        try:
            if group:
                os.killpg(process.pid, sig)
            elif process.poll() is None:
                process.send_signal(sig)
        except ProcessLookupError:
            pass
    send(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        send(signal.SIGKILL)
        process.wait()


def games_of(pgn):
    """(tags, final comment) of each game in xboard's saved game file."""
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn.strip()):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', block, re.M))
        moves = block.split("\n\n", 1)[1] if "\n\n" in block else ""
        comments = re.findall(r"\{([^}]*)\}", moves)
        games.append((tags, comments[-1] if comments else ""))
    return games


def check(pgn, debug_lines, engine_name, expected_games):
    failures = []
    games = games_of(pgn) if pgn.strip() else []
    if len(games) != expected_games:
        failures.append(f"{len(games)} games saved, expected {expected_games}")
    for number, (tags, ending) in enumerate(games, 1):
        white, black, result = tags.get("White", "?"), tags.get("Black", "?"), tags.get("Result", "?")
        print(f"game {number}: {white} - {black} {result} {{{ending}}}")
        if engine_name not in white + black:
            failures.append(f"game {number}: {engine_name} did not play")
        if result not in ("1-0", "0-1", "1/2-1/2"):
            failures.append(f"game {number}: no result ({result})")
        if result == ("1-0" if engine_name in white else "0-1"):
            continue  # the engine won: whatever ended the game was the opponent's doing
        for text, fault in FAULTS:
            if text in ending:
                failures.append(f"game {number} ended by {fault}: {{{ending}}}")
        if ending in CLAIMS:
            failures.append(f"game {number} ended on a mate claim that xboard did not see on the "
                            f"board: {{{ending}}}")
    for line in debug_lines:
        for pattern, fault in LOG_FAULTS:
            if pattern.search(line):
                failures.append(f"debug log: {fault}: {line}")
    return failures


def missing_programs():
    """The programs of the xboard games that this machine lacks, as one line; None if it has all."""
    missing = [name for name in ("xboard", "Xvfb", "fairymax") if not find_program(name)]
    if not missing:
        return None
    return f"{', '.join(missing)} not found (Debian packages xboard, xvfb, fairymax)"


def play_match(display, scratch, first, games, user=None):
    """xboard, on the X display, plays a match of the given number of games between the engine
    that the xboard arguments first start (-fcp and -fd) and Fairy-Max, in a home folder of its
    own below scratch, run as the given user (a pwd entry) when one is given. Returns True when
    every game ended cleanly; otherwise prints the failures with the last lines of xboard's debug
    log and output, and returns False."""
    folder = tempfile.mkdtemp(prefix="match-", dir=scratch)
    home = os.path.join(folder, "home")  # keeps xboard's settings file out of the user's
    os.mkdir(home)
    as_user = {}
    if user:
        for path in (folder, home):
            os.chown(path, user.pw_uid, user.pw_gid)
        as_user = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []}
    pgn_path = os.path.join(folder, "games.pgn")
    debug_path = os.path.join(folder, "debug.txt")
    log_path = os.path.join(folder, "xboard.log")
    with open(log_path, "wb") as log:
        env = dict(os.environ, HOME=home, DISPLAY=display)
        xboard = subprocess.Popen(
            [find_program("xboard"), *first,
             "-scp", find_program("fairymax"), "-sd", folder,
             "-secondComputerString", "", "-mg", str(games), *MATCH_OPTIONS,
             "-sgf", pgn_path, "-debug", "-nameOfDebugFile", debug_path,
             "-xexit", "-saveSettingsOnExit", "false"],
            cwd=folder, env=env, stdout=log, stderr=log, start_new_session=True, **as_user)
        try:
            status = xboard.wait(TIME_LIMIT)
        except subprocess.TimeoutExpired:
            status = None
        stop(xboard, group=True)
    pgn = open(pgn_path, errors="replace").read() if os.path.exists(pgn_path) else ""
    debug = open(debug_path, errors="replace").read() if os.path.exists(debug_path) else ""
    failures = check(pgn, debug.split("\n"), ENGINE_NAME, games)
    if status is None:
        failures.append(f"xboard did not finish the match within {TIME_LIMIT} s")
    elif status != 0:
        failures.append(f"xboard ended with status {status}")
    if failures:
        for failure in failures:
            print(failure)
        print("last lines of xboard's debug log:")
        print("\n".join(debug.split("\n")[-20:]))
        print("last lines xboard wrote:")
        print("\n".join(open(log_path, errors="replace").read().split("\n")[-10:]))
    return not failures


def main():
    build = os.path.abspath(sys.argv[1])
    missing = missing_programs()
    if missing:
        print(f"xboard games SKIPPED: {missing}")
        return 0
    with tempfile.TemporaryDirectory(prefix="tarn-xboard-") as scratch:
        root = install(build, os.path.join(scratch, "prefix"))
        with open(os.path.join(root, PLUGIN)) as f:
            engine = entry_arguments(xboard_entry(f.read()))
        with open(os.path.join(scratch, "xvfb.log"), "wb") as log:
            server, display = start_display(log)
        try:
            if display is None:
                print("xboard games FAILED: Xvfb did not start")
                return 1
            passed = play_match(display, scratch, engine, GAMES)
        finally:
            stop(server)
    if not passed:
        print("xboard games FAILED")
        return 1
    print(f"xboard games: {GAMES} games between the installed engine and Fairy-Max, passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
