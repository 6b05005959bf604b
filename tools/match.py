#!/usr/bin/env python3
"""Plays a match for Tarn's Chess inside the real xboard, in match mode under a virtual X server.

The first player is an engine folder (tarnplay beside tarn.ini and the data files it names). The
second is another engine folder, an xboard engine command, or a UCI engine run through polyglot.
Each game pair starts from one opening of tools/openings.pgn and is played once with each colour,
by its own xboard on its own display in its own folders, several pairs at once. Prints progress,
then wins, draws and losses of the first player, its score and Elo difference with 95% intervals
and the least time each engine had left after a move, naming the games an engine lost on time by
a fault of its own; optionally stops early by a sequential probability ratio test. All finished
games go to one PGN file, from which a later run continues the match; the PGN files of several
runs can be tallied together without playing. With --cluster the pairs are played by the workers
of a Dask cluster instead.

Needs the Debian packages xboard and xvfb, and polyglot for a UCI opponent; with --cluster,
python3-distributed here and on the workers, the rest on the workers. Standard library only
otherwise.
"""

import argparse
import math
import os
import re
import signal
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # leaves no cache beside the tools

from match_pair import VirtualDisplay, find_program, opening_of, play_pair, quote  # noqa: E402
from match_pgn import count_openings, game_tags, pair_of, read_pgn  # noqa: E402
from match_tally import Tally, print_result  # noqa: E402

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OPENINGS = os.path.join(TOOLS, "openings.pgn")
DASK_PYTHON = "/usr/bin/python3"  # Debian's, for which python3-distributed is installed


def require_program(name, package):
    path = find_program(name)
    if path is None:
        sys.exit(f"match: '{name}' was not found: install the Debian package {package}")
    return path


def engine_data_files(folder):
    """The data files the engine in the folder reads, as its tarn.ini names them."""
    names = {"midgamedata": "points01.dat", "opengamedata": "open01.dat"}
    with open(os.path.join(folder, "tarn.ini"), encoding="latin-1", newline=None) as settings:
        for line in settings:
            key, equals, value = line.rstrip("\n").partition("=")
            key = key.strip(" ").lower()
            if equals and key in names:
                names[key] = value.strip(" ")[:12]
    return [names["midgamedata"], names["opengamedata"]]


def check_engine_folder(folder):
    """Exits with a message naming what the engine folder lacks."""
    if not os.path.isdir(folder):
        sys.exit(f"match: engine folder {folder} does not exist")
    engine = os.path.join(folder, "tarnplay")
    if not (os.path.isfile(engine) and os.access(engine, os.X_OK)):
        sys.exit(f"match: engine folder {folder} has no executable tarnplay")
    if not os.path.isfile(os.path.join(folder, "tarn.ini")):
        sys.exit(f"match: engine folder {folder} has no tarn.ini")
    for name in engine_data_files(folder):
        if not os.path.isfile(os.path.join(folder, name)):
            sys.exit(f"match: engine folder {folder} lacks {name}, which its tarn.ini names")


# --- The match -----------------------------------------------------------------------------------------

def run_match(options, tally, pairs):
    """Plays the given game pairs, several at once, adding their finished games to the tally."""
    stop = threading.Event()
    next_pair = [0]
    pair_lock = threading.Lock()

    def worker(pgn_out):
        display = VirtualDisplay(options.xvfb)
        try:
            while not stop.is_set():
                with pair_lock:
                    if next_pair[0] >= len(pairs):
                        return
                    pair = pairs[next_pair[0]]
                    next_pair[0] += 1
                # A pair stopped part-way answers the games it finished: they count.
                records, left_out = play_pair(options, display, pair, stop)
                tally.add(records, left_out, pgn_out)
                if tally.stopping():
                    stop.set()
        finally:
            display.close()

    print("match: " + match_plan(options, tally, pairs, f"{options.concurrency} at once, "),
          flush=True)
    with open(options.pgn, "a" if options.append else "w", encoding="latin-1") as pgn_out:
        threads = [threading.Thread(target=worker, args=(pgn_out,), daemon=True)
                   for _ in range(min(options.concurrency, len(pairs)))]
        for thread in threads:
            thread.start()
        # The waits sleep rather than join: a join cut short by Ctrl-C can leave its thread
        # looking finished, and the runner would exit with the games' xboards still running.
        try:
            while any(thread.is_alive() for thread in threads):
                time.sleep(0.5)
        except KeyboardInterrupt:
            print("match: stopped; finished games are counted", flush=True)
            stop.set()
            while any(thread.is_alive() for thread in threads):
                time.sleep(0.2)


def match_plan(options, tally, pairs, at_once=""):
    plan = f"{len(pairs) * 2} games, {at_once}{describe_time(options)}; work folder {options.work}"
    if options.resume:
        plan = (f"continues {options.resume} after its {tally.games()} finished games, "
                f"from opening {opening_of(options, pairs[0])}: " + plan)
    return plan


def cluster_match():
    """The module that plays a match on a Dask cluster. Where this Python lacks Dask and Debian's
    has it, the runner starts again in Debian's."""
    try:
        import match_cluster
    except ImportError:
        here = os.path.realpath(sys.executable)
        if os.path.exists(DASK_PYTHON) and here != os.path.realpath(DASK_PYTHON):
            sys.stdout.flush()
            os.execv(DASK_PYTHON, [DASK_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])
        sys.exit("match: --cluster needs Dask: install the Debian package python3-distributed")
    return match_cluster


def describe_time(options):
    if options.st:
        return f"{options.st:g} s a move"
    if options.increment is not None:
        return f"{options.base:g} s + {options.increment:g} s a move"
    return f"{options.moves} moves in {options.base:g} s"


# --- Continuing a match ----------------------------------------------------------------------------------

def resume_plan(options, records):
    """The pairs still to play of a match whose games so far are the records, and the opening of
    its first pair. A pair that has a game in the records is done; one the last run stopped before
    it finished a game is played again. Records without the runner's rounds count as pairs played
    in turn from the first opening."""
    pairs = (options.games + 1) // 2
    done = {pair_of(record) for record in records}
    first_opening = 1
    if None in done:
        done = set(range(1, (len(records) + 1) // 2 + 1))
    else:
        for record in records:
            try:
                opening = int(game_tags(record)["OpeningNumber"])
            except (KeyError, ValueError):
                continue
            if not 1 <= opening <= options.opening_count:
                sys.exit(f"match: {options.resume} was played from another opening file: it "
                         f"names opening {opening} of {options.opening_count}")
            first_opening = (opening - pair_of(record)) % options.opening_count + 1
            break
    return [pair for pair in range(1, pairs + 1) if pair not in done], first_opening


# --- Arguments -----------------------------------------------------------------------------------------

def parse_time_control(text, options):
    """'40/20': 40 moves in 20 seconds; '60+0.5': 60 seconds and 0.5 a move; 'st=1': 1 s a move."""
    options.st, options.increment = None, None
    match = re.fullmatch(r"(\d+)/(\d+(?:\.\d+)?)", text)
    if match:
        options.moves, options.base = int(match[1]), float(match[2])
        return
    match = re.fullmatch(r"(\d+(?:\.\d+)?)\+(\d+(?:\.\d+)?)", text)
    if match:
        options.moves, options.base, options.increment = 40, float(match[1]), float(match[2])
        return
    match = re.fullmatch(r"st=(\d+)", text)
    if match:
        options.st = int(match[1])
        return
    sys.exit(f"match: time control '{text}' is not MOVES/SECONDS, SECONDS+INCREMENT or st=SECONDS")


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Plays a match for Tarn's Chess under xboard and prints its score and Elo.")
    parser.add_argument("first", nargs="?",
                        help="engine folder: tarnplay, tarn.ini and its data files")
    second = parser.add_mutually_exclusive_group()
    second.add_argument("--second", dest="second_dir", metavar="FOLDER",
                        help="the opponent is the engine in this folder")
    second.add_argument("--xboard-engine", metavar="COMMAND",
                        help="the opponent is this xboard engine, such as fairymax")
    second.add_argument("--uci", metavar="COMMAND",
                        help="the opponent is this UCI engine, such as stockfish, through polyglot")
    parser.add_argument("--uci-option", action="append", default=[], metavar="NAME=VALUE",
                        help="a UCI option for the UCI engine (repeatable), e.g. UCI_Elo=1350")
    parser.add_argument("--games", type=int, default=100,
                        help="number of games of the match (rounded up to even), those of a "
                             "resumed match included")
    parser.add_argument("--tc", default="40/20",
                        help="time control: MOVES/SECONDS, SECONDS+INCREMENT or st=SECONDS")
    parser.add_argument("--concurrency", type=int, default=2, help="games played at once")
    parser.add_argument("--sprt", metavar="ELO0,ELO1",
                        help="stop early by SPRT between these Elo hypotheses, e.g. 0,20")
    parser.add_argument("--alpha", type=float, default=0.05, help="SPRT false-positive rate")
    parser.add_argument("--beta", type=float, default=0.05, help="SPRT false-negative rate")
    parser.add_argument("--pgn", default="match.pgn", help="file that receives the finished games")
    parser.add_argument("--openings", default=DEFAULT_OPENINGS, help="PGN of opening lines")
    parser.add_argument("--first-opening", type=int, metavar="N",
                        help="the first pair starts from opening N (default 1)")
    parser.add_argument("--resume", metavar="PGN",
                        help="continue the match whose games are in this PGN file: its games "
                             "count, and the pairs it lacks are played")
    parser.add_argument("--summarise", nargs="+", metavar="PGN",
                        help="tally the games of these PGN files together, playing none")
    parser.add_argument("--work", help="folder for the games' files (default: a new temporary one)")
    parser.add_argument("--debug", action="store_true",
                        help="keep xboard's debug log of every pair in its work folder")
    parser.add_argument("--cluster", metavar="ADDRESS",
                        help="play the pairs on the workers of the Dask scheduler at this "
                             "address, such as tcp://scheduler-host:8786, not here")
    options = parser.parse_args(argv)

    if options.sprt:
        try:
            options.sprt = tuple(float(value) for value in options.sprt.split(","))
        except ValueError:
            options.sprt = ()
        if len(options.sprt) != 2 or options.sprt[0] >= options.sprt[1]:
            sys.exit("match: --sprt takes two Elo values, the lower first, such as 0,20")
        options.sprt_low = math.log(options.beta / (1 - options.alpha))
        options.sprt_high = math.log((1 - options.beta) / options.alpha)
    opponent = options.second_dir or options.xboard_engine or options.uci
    if options.summarise:
        if options.first or opponent or options.resume or options.first_opening:
            sys.exit("match: --summarise tallies PGN files and plays no games: "
                     "give it no engines, --resume or --first-opening")
        return options
    if options.cluster and options.summarise:
        sys.exit("match: --summarise tallies PGN files and plays no games: give it no --cluster")
    if options.first is None:
        parser.error("the engine folder of the first player is required")
    if not opponent:
        parser.error("one of the arguments --second --xboard-engine --uci is required")
    if options.resume and options.first_opening:
        sys.exit("match: --resume continues at the match's own next opening: "
                 "give it no --first-opening")

    parse_time_control(options.tc, options)
    if options.games < 1 or options.concurrency < 1:
        sys.exit("match: --games and --concurrency must be at least 1")

    # On a cluster the workers find the programs, and a worker that lacks one says so.
    if not options.cluster:
        options.xboard = require_program("xboard", "xboard")
        options.xvfb = require_program("Xvfb", "xvfb")
    check_engine_folder(options.first)
    options.first_dir = os.path.abspath(options.first)
    if options.second_dir:
        check_engine_folder(options.second_dir)
        options.second_dir = os.path.abspath(options.second_dir)
    elif options.cluster:
        pass
    elif options.uci:
        options.polyglot = require_program("polyglot", "polyglot")
        options.uci = require_program(options.uci, f"that provides {options.uci}")
    else:
        program = options.xboard_engine.split()[0]
        path = require_program(program, f"that provides {program}")
        options.xboard_engine = " ".join([quote(path)] + options.xboard_engine.split()[1:])
    options.openings = os.path.abspath(options.openings)
    if not os.path.isfile(options.openings):
        sys.exit(f"match: opening file {options.openings} does not exist")
    options.opening_count = count_openings(options.openings)
    if options.opening_count == 0:
        sys.exit(f"match: opening file {options.openings} holds no games")
    if options.first_opening is None:
        options.first_opening = 1
    elif not 1 <= options.first_opening <= options.opening_count:
        sys.exit(f"match: --first-opening must be from 1 to {options.opening_count}, "
                 f"the openings of {options.openings}")
    # The games of a resumed match stay where they are: new ones are added to its file if it is
    # also the --pgn file, and otherwise go to a file of their own.
    options.append = bool(options.resume) and (
        os.path.abspath(options.pgn) == os.path.abspath(options.resume))
    if options.work:
        os.makedirs(options.work, exist_ok=True)
        if os.listdir(options.work):
            sys.exit(f"match: work folder {options.work} is not empty")
        options.work = os.path.abspath(options.work)
    else:
        options.work = tempfile.mkdtemp(prefix="tarn-match-")
    return options


def main(argv):
    options = parse_arguments(argv)
    tally = Tally(options)
    if options.summarise:
        for path in options.summarise:
            for record in read_pgn(path):
                tally.count(record)
        print_result(tally, options)
        return
    pairs = list(range(1, (options.games + 1) // 2 + 1))
    if options.resume:
        records = read_pgn(options.resume)
        pairs, options.first_opening = resume_plan(options, records)
        for record in records:
            tally.count(record)
        tally.test_sprt()
        if tally.sprt_verdict:
            print(f"match: the SPRT has decided on the games of {options.resume}; no games to play",
                  flush=True)
            print_result(tally, options)
            return
        if not pairs:
            print(f"match: {options.resume} holds every pair of a match of {options.games} games;"
                  " no games to play", flush=True)
            print_result(tally, options)
            return
    # A stop request ends the match as Ctrl-C does: the games in play are stopped with their
    # xboards, which run in sessions of their own and would otherwise outlive the runner.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    if options.cluster:
        cluster_match().run_cluster_match(options, tally, pairs, match_plan(options, tally, pairs))
    else:
        run_match(options, tally, pairs)
    print_result(tally, options)


if __name__ == "__main__":
    main(sys.argv[1:])
