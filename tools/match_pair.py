"""One game pair of a match, played by its own xboard on its own virtual display in its own
folders: the xboard command line, the pair's game records with the runner's tags, the least time
each engine had left after a move, and the games an engine lost by a fault of its own. Runs where
the runner runs, or on a cluster's worker, which has the programs but none of the runner's files."""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import clock_report
from engine_faults import EngineWatch, fault_of
from match_pgn import FIRST_NAME, SECOND_NAME, split_games, with_tags

EXTRA_PATH = ["/usr/games", "/usr/local/games"]
# The lines xboard sends a UCI opponent at the start of a game that polyglot turns into the options
# Hash, Threads and SyzygyPath, over those given: they are dropped, so that it plays every game with
# the options given and its own defaults.
UCI_OVERRIDES = "^(memory|cores|egtpath) "


def find_program(name):
    """The full path of a program on the PATH or in the games folders, or None."""
    return shutil.which(name, path=os.pathsep.join([os.environ.get("PATH", "")] + EXTRA_PATH))


class VirtualDisplay:
    """An Xvfb server on a display number of its own choosing."""

    def __init__(self, xvfb, die_with_thread=False):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "800x600x16", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=dying_with_thread() if die_with_thread else None)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            self.process.kill()
            sys.exit("match: Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()


def xboard_command(options, pair_dir, opening_index):
    first = os.path.join(pair_dir, "first")
    command = [options.xboard,
               "-fcp", "./tarnplay", "-fd", first, "-fn", FIRST_NAME,
               "-sn", SECOND_NAME,
               "-firstComputerString", "", "-secondComputerString", "",
               "-mg", "2", "-lgf", options.openings, "-lgi", str(opening_index),
               "-sgf", os.path.join(pair_dir, "games.pgn"),
               "-xponder", "-autoCallFlag", "true", "-matchPause", "1000",
               "-saveSettingsOnExit", "false", "-xexit", "-noGUI",
               "-debug", "-nameOfDebugFile", os.path.join(pair_dir, "xboard.debug")]
    if options.second_dir:
        command += ["-scp", "./tarnplay", "-sd", os.path.join(pair_dir, "second")]
    elif options.uci:
        polyglot = [options.polyglot, "-noini", "-ec", options.uci, "-ed", pair_dir,
                    "-log", "false", "-pg", "Book=false"]
        for setting in options.uci_option:
            polyglot += ["-uci", setting]
        # xboard interrupts a new engine before it has read its features, and polyglot would
        # quit on that signal: a shell that ignores it stands between them.
        inner = (f"trap '' INT; grep --line-buffered -v -E {quote(UCI_OVERRIDES)} | "
                 + " ".join(quote(word) for word in polyglot))
        command += ["-scp", "sh -c " + double_quote(inner), "-sd", pair_dir]
    else:
        command += ["-scp", options.xboard_engine, "-sd", pair_dir]
    if options.st:
        command += ["-st", minutes_seconds(options.st)]
    else:
        command += ["-tc", minutes_seconds(options.base), "-mps", str(options.moves)]
        if options.increment is not None:
            command += ["-inc", f"{options.increment:g}"]
    return command


def quote(word):
    return word if re.fullmatch(r"[\w./=:,+-]+", word) else "'" + word.replace("'", "'\\''") + "'"


def double_quote(text):
    """The text as one double-quoted word of an xboard engine command."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def minutes_seconds(seconds):
    minutes, rest = divmod(seconds, 60)
    return f"{int(minutes)}:{rest:g}" if rest else f"{int(minutes)}"


def pair_time_limit(options):
    """Seconds after which a game pair counts as hung: two long games at the full clock."""
    per_move = options.st if options.st else options.base / options.moves + (options.increment or 0)
    return 2 * 2 * 300 * per_move + 120


def opening_of(options, pair):
    """The opening line, counted from 1, of a game pair: pair 1 takes the first opening."""
    return (options.first_opening - 1 + pair - 1) % options.opening_count + 1


def clock_base(options):
    """The base time, increment and moves a session in milliseconds, as the clock report takes
    them; under -st, a move's time for a base that never grows."""
    if options.st:
        return options.st * 1000, 0, 0
    increment = round(options.increment * 1000) if options.increment is not None else 0
    return round(options.base * 1000), increment, 0 if options.increment is not None else options.moves


def finished_clocks(options, debug_file):
    """The clocks of the games of the debug file that ended, as the clock report counts them."""
    if not os.path.exists(debug_file):
        return []
    with open(debug_file, errors="replace") as lines:
        games = clock_report.read_games(lines, *clock_base(options))
    return [game for game in games if game.result is not None]  # not the one xboard was stopped in


def least_time_left(options, debug_file):
    """For each game of the debug file that ended, the least milliseconds each engine, by its
    name, had left after a move, as the clock report counts them."""
    return [least_left(options, game) for game in finished_clocks(options, debug_file)]


def least_left(options, game):
    """The least milliseconds each engine that moved, by its name, had left after a move in the
    game; under -st, a move's time less the longest thinking."""
    base, least = clock_base(options)[0], {}
    for who, name in (("first", FIRST_NAME), ("second", SECOND_NAME)):
        if game.thinking[who]:
            least[name] = base - max(game.thinking[who]) if options.st else game.least[who]
    return least


def play_pair(options, display, pair, stop):
    """Plays one game pair. Answers its game records, each with the runner's tags (the round
    "PAIR.GAME", the opening, the least time each engine had left and an engine's fault), and the
    number of games left out because xboard was stopped in one."""
    pair_dir = os.path.join(options.work, f"pair-{pair:04d}")
    home = os.path.join(pair_dir, "home")
    os.makedirs(home)
    shutil.copytree(options.first_dir, os.path.join(pair_dir, "first"))
    if options.second_dir:
        shutil.copytree(options.second_dir, os.path.join(pair_dir, "second"))
    opening = opening_of(options, pair)
    debug_file = os.path.join(pair_dir, "xboard.debug")
    env = dict(os.environ, DISPLAY=display.name, HOME=home,
               PATH=os.pathsep.join([os.environ.get("PATH", "")] + EXTRA_PATH))
    stopped = False
    with open(os.path.join(pair_dir, "xboard.log"), "w") as log:
        process = subprocess.Popen(xboard_command(options, pair_dir, opening), cwd=pair_dir,
                                   env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True, preexec_fn=dying_with(options))
        second_folder = os.path.join(pair_dir, "second") if options.second_dir else pair_dir
        watch = EngineWatch(process.pid, {os.path.join(pair_dir, "first"): FIRST_NAME,
                                          second_folder: SECOND_NAME}, debug_file)
        deadline = time.monotonic() + pair_time_limit(options)
        while process.poll() is None:
            watch.poll()
            if stop.is_set() or time.monotonic() > deadline:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                stopped = True
                if not stop.is_set():
                    print(f"match: pair {pair} hung and was stopped", flush=True)
                break
            time.sleep(0.2)
    games_file = os.path.join(pair_dir, "games.pgn")
    records = []
    if os.path.exists(games_file):
        with open(games_file, encoding="latin-1") as pgn:
            records = split_games(pgn.read())
    clocks = finished_clocks(options, debug_file)
    if not options.debug and os.path.exists(debug_file):
        os.remove(debug_file)
    if len(clocks) == len(records):
        figures = [least_left(options, clock) for clock in clocks]
    else:  # games and log disagree: no clock figures
        clocks, figures = [None] * len(records), [{}] * len(records)
    labelled = []
    for game, (record, clock, least) in enumerate(zip(records, clocks, figures), 1):
        tags = [("Round", f"{pair}.{game}"), ("OpeningNumber", str(opening))]
        tags += [(name + "LeastTime", f"{least[name] / 1000:.3f}") for name in sorted(least)]
        fault = fault_of(record, game, clock, watch.died)
        if fault:
            tags.append(("EngineFault", fault))
        labelled.append(with_tags(record, tags))
    # Stopped, xboard leaves out the game it was playing; the pair's next game never began.
    return labelled, 1 if stopped and len(records) < 2 else 0


def dying_with(options):
    """On a cluster's worker, xboard dies with the worker: a worker that is killed leaves no game
    playing on."""
    return dying_with_thread() if getattr(options, "die_with_thread", False) else None


def dying_with_thread():
    """A function for a child process to run before its program: it asks Linux to kill it when
    the thread that started it ends (PR_SET_PDEATHSIG)."""
    libc = ctypes.CDLL(None, use_errno=True)

    def die_with_parent():
        libc.prctl(1, signal.SIGKILL)  # 1: PR_SET_PDEATHSIG

    return die_with_parent
