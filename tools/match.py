#!/usr/bin/env python3
"""Plays a match for Tarn's Chess inside the real xboard, in match mode under a virtual X server.

The first player is an engine folder (tarnplay beside tarn.ini and the data files it names). The
second is another engine folder, an xboard engine command, or a UCI engine run through polyglot.
Each game pair starts from one opening of tools/openings.pgn and is played once with each colour,
by its own xboard on its own display in its own folders, several pairs at once. Prints progress,
then wins, draws and losses of the first player, its score and Elo difference with 95% intervals;
optionally stops early by a sequential probability ratio test. All games go to one PGN file.

Needs the Debian packages xboard and xvfb, and polyglot for a UCI opponent. Standard library only.
"""

import argparse
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OPENINGS = os.path.join(TOOLS, "openings.pgn")
EXTRA_PATH = ["/usr/games", "/usr/local/games"]
FIRST_NAME, SECOND_NAME = "First", "Second"


# --- Finding programs and checking engine folders --------------------------------------------------

def find_program(name):
    """The full path of a program on the PATH or in the games folders, or None."""
    return shutil.which(name, path=os.pathsep.join([os.environ.get("PATH", "")] + EXTRA_PATH))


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


# --- Statistics --------------------------------------------------------------------------------------

def elo_of_score(score):
    """The logistic Elo difference of a score; infinite for a score of 0 or 1."""
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1)


def score_of_elo(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def summary(wins, draws, losses):
    """Score and Elo with their 95% intervals, from the trinomial variance of one game."""
    games = wins + draws + losses
    score = (wins + draws / 2) / games
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    margin = 1.96 * math.sqrt(variance / games)
    low, high = max(score - margin, 0.0), min(score + margin, 1.0)
    return score, low, high, elo_of_score(score), elo_of_score(low), elo_of_score(high)


def log_likelihood_ratio(wins, draws, losses, elo0, elo1):
    """The normal approximation of the generalised SPRT's log-likelihood ratio of H1 against H0."""
    games = wins + draws + losses
    if games == 0 or wins + losses == 0 or (wins == 0 and draws == 0) or (losses == 0 and draws == 0):
        return 0.0
    score = (wins + draws / 2) / games
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    s0, s1 = score_of_elo(elo0), score_of_elo(elo1)
    return games * (s1 - s0) * (2 * score - s0 - s1) / (2 * variance)


# --- PGN -----------------------------------------------------------------------------------------------

def split_games(text):
    """The game records of a PGN text, each from its first tag to the line before the next game."""
    games, current, in_moves = [], [], False
    for line in text.splitlines():
        if line.startswith("[") and in_moves:
            games.append("\n".join(current).strip() + "\n")
            current, in_moves = [], False
        if line.strip() and not line.startswith("["):
            in_moves = True
        current.append(line)
    if current and "".join(current).strip():
        games.append("\n".join(current).strip() + "\n")
    return games


def game_tags(record):
    return dict(re.findall(r'^\[(\w+) "(.*)"\]', record, re.MULTILINE))


def first_player_points(record):
    """1, 0.5 or 0 for the first player, or None for an unfinished game."""
    tags = game_tags(record)
    result = tags.get("Result", "*")
    white_points = {"1-0": 1.0, "1/2-1/2": 0.5, "0-1": 0.0}.get(result)
    if white_points is None:
        return None
    return white_points if tags.get("White") == FIRST_NAME else 1 - white_points


def count_openings(path):
    with open(path, encoding="latin-1") as pgn:
        return len(split_games(pgn.read()))


# --- One game pair -------------------------------------------------------------------------------------

class VirtualDisplay:
    """An Xvfb server on a display number of its own choosing."""

    def __init__(self, xvfb):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "800x600x16", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
               "-saveSettingsOnExit", "false", "-xexit", "-noGUI"]
    if options.second_dir:
        command += ["-scp", "./tarnplay", "-sd", os.path.join(pair_dir, "second")]
    elif options.uci:
        polyglot = [options.polyglot, "-noini", "-ec", options.uci, "-ed", pair_dir,
                    "-log", "false", "-pg", "Book=false"]
        for setting in options.uci_option:
            polyglot += ["-uci", setting]
        # xboard interrupts a new engine before it has read its features, and polyglot would
        # quit on that signal: a shell that ignores it stands between them.
        inner = "trap '' INT; " + " ".join(quote(word) for word in polyglot)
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


def play_pair(options, display, pair_number, stop):
    """Plays one game pair and answers its finished game records."""
    pair_dir = os.path.join(options.work, f"pair-{pair_number:04d}")
    home = os.path.join(pair_dir, "home")
    os.makedirs(home)
    shutil.copytree(options.first_dir, os.path.join(pair_dir, "first"))
    if options.second_dir:
        shutil.copytree(options.second_dir, os.path.join(pair_dir, "second"))
    opening_index = pair_number % options.opening_count + 1
    env = dict(os.environ, DISPLAY=display.name, HOME=home,
               PATH=os.pathsep.join([os.environ.get("PATH", "")] + EXTRA_PATH))
    with open(os.path.join(pair_dir, "xboard.log"), "w") as log:
        process = subprocess.Popen(xboard_command(options, pair_dir, opening_index), cwd=pair_dir,
                                   env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        deadline = time.monotonic() + pair_time_limit(options)
        while process.poll() is None:
            if stop.is_set() or time.monotonic() > deadline:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                if not stop.is_set():
                    print(f"match: pair {pair_number + 1} hung and was stopped", flush=True)
                break
            time.sleep(0.2)
    games_file = os.path.join(pair_dir, "games.pgn")
    if not os.path.exists(games_file):
        return []
    with open(games_file, encoding="latin-1") as pgn:
        return split_games(pgn.read())


# --- The match -----------------------------------------------------------------------------------------

class Tally:
    def __init__(self, options):
        self.options = options
        self.lock = threading.Lock()
        self.wins = self.draws = self.losses = self.unfinished = 0
        self.sprt_verdict = None

    def add(self, records, pgn_out):
        with self.lock:
            for record in records:
                points = first_player_points(record)
                if points is None:
                    self.unfinished += 1
                    continue
                pgn_out.write(record + "\n")
                if points == 1:
                    self.wins += 1
                elif points == 0:
                    self.losses += 1
                else:
                    self.draws += 1
            pgn_out.flush()
            self.report_progress()
            self.test_sprt()

    def games(self):
        return self.wins + self.draws + self.losses

    def report_progress(self):
        games = self.games()
        if games == 0:
            return
        score, low, high, elo, elo_low, elo_high = summary(self.wins, self.draws, self.losses)
        line = (f"games {games}/{self.options.games}  +{self.wins} ={self.draws} -{self.losses}"
                f"  score {score:.3f}  Elo {elo:+.0f} [{elo_low:+.0f}, {elo_high:+.0f}]")
        if self.options.sprt:
            llr = log_likelihood_ratio(self.wins, self.draws, self.losses, *self.options.sprt)
            line += f"  LLR {llr:+.2f} ({self.options.sprt_low:+.2f}, {self.options.sprt_high:+.2f})"
        print(line, flush=True)

    def test_sprt(self):
        if not self.options.sprt or self.sprt_verdict:
            return
        llr = log_likelihood_ratio(self.wins, self.draws, self.losses, *self.options.sprt)
        if llr >= self.options.sprt_high:
            self.sprt_verdict = "H1 accepted"
        elif llr <= self.options.sprt_low:
            self.sprt_verdict = "H0 accepted"


def run_match(options):
    pairs = (options.games + 1) // 2
    tally = Tally(options)
    stop = threading.Event()
    next_pair = [0]
    pair_lock = threading.Lock()

    def worker(pgn_out):
        display = VirtualDisplay(options.xvfb)
        try:
            while not stop.is_set():
                with pair_lock:
                    pair_number = next_pair[0]
                    if pair_number >= pairs:
                        return
                    next_pair[0] += 1
                records = play_pair(options, display, pair_number, stop)
                if stop.is_set():
                    return
                tally.add(records, pgn_out)
                if tally.sprt_verdict:
                    stop.set()
        finally:
            display.close()

    print(f"match: {pairs * 2} games, {options.concurrency} at once, "
          f"{describe_time(options)}; work folder {options.work}", flush=True)
    with open(options.pgn, "w", encoding="latin-1") as pgn_out:
        threads = [threading.Thread(target=worker, args=(pgn_out,), daemon=True)
                   for _ in range(min(options.concurrency, pairs))]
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
    return tally


def describe_time(options):
    if options.st:
        return f"{options.st:g} s a move"
    if options.increment is not None:
        return f"{options.base:g} s + {options.increment:g} s a move"
    return f"{options.moves} moves in {options.base:g} s"


def print_result(tally, options):
    games = tally.games()
    print()
    if tally.unfinished:
        print(f"unfinished games left out: {tally.unfinished}")
    if games == 0:
        print("no finished games")
        return
    score, low, high, elo, elo_low, elo_high = summary(tally.wins, tally.draws, tally.losses)
    print(f"games {games}: wins {tally.wins}, draws {tally.draws}, losses {tally.losses}"
          " (of the first player)")
    print(f"score {score:.3f}  95% interval [{low:.3f}, {high:.3f}]")
    print(f"Elo difference {elo:+.1f}  95% interval [{elo_low:+.1f}, {elo_high:+.1f}]")
    if options.sprt:
        llr = log_likelihood_ratio(tally.wins, tally.draws, tally.losses, *options.sprt)
        verdict = tally.sprt_verdict or "no decision"
        print(f"SPRT Elo0 {options.sprt[0]:g}, Elo1 {options.sprt[1]:g}: LLR {llr:+.2f}"
              f" (bounds {options.sprt_low:+.2f}, {options.sprt_high:+.2f}): {verdict}")
    print(f"games written to {options.pgn}")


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
    parser.add_argument("first", help="engine folder: tarnplay, tarn.ini and its data files")
    second = parser.add_mutually_exclusive_group(required=True)
    second.add_argument("--second", dest="second_dir", metavar="FOLDER",
                        help="the opponent is the engine in this folder")
    second.add_argument("--xboard-engine", metavar="COMMAND",
                        help="the opponent is this xboard engine, such as fairymax")
    second.add_argument("--uci", metavar="COMMAND",
                        help="the opponent is this UCI engine, such as stockfish, through polyglot")
    parser.add_argument("--uci-option", action="append", default=[], metavar="NAME=VALUE",
                        help="a UCI option for the UCI engine (repeatable), e.g. UCI_Elo=1350")
    parser.add_argument("--games", type=int, default=100, help="number of games (rounded up to even)")
    parser.add_argument("--tc", default="40/20",
                        help="time control: MOVES/SECONDS, SECONDS+INCREMENT or st=SECONDS")
    parser.add_argument("--concurrency", type=int, default=2, help="games played at once")
    parser.add_argument("--sprt", metavar="ELO0,ELO1",
                        help="stop early by SPRT between these Elo hypotheses, e.g. 0,20")
    parser.add_argument("--alpha", type=float, default=0.05, help="SPRT false-positive rate")
    parser.add_argument("--beta", type=float, default=0.05, help="SPRT false-negative rate")
    parser.add_argument("--pgn", default="match.pgn", help="file that receives all games")
    parser.add_argument("--openings", default=DEFAULT_OPENINGS, help="PGN of opening lines")
    parser.add_argument("--work", help="folder for the games' files (default: a new temporary one)")
    options = parser.parse_args(argv)

    parse_time_control(options.tc, options)
    if options.games < 1 or options.concurrency < 1:
        sys.exit("match: --games and --concurrency must be at least 1")
    if options.sprt:
        try:
            options.sprt = tuple(float(value) for value in options.sprt.split(","))
        except ValueError:
            options.sprt = ()
        if len(options.sprt) != 2 or options.sprt[0] >= options.sprt[1]:
            sys.exit("match: --sprt takes two Elo values, the lower first, such as 0,20")
        options.sprt_low = math.log(options.beta / (1 - options.alpha))
        options.sprt_high = math.log((1 - options.beta) / options.alpha)

    options.xboard = require_program("xboard", "xboard")
    options.xvfb = require_program("Xvfb", "xvfb")
    check_engine_folder(options.first)
    options.first_dir = os.path.abspath(options.first)
    if options.second_dir:
        check_engine_folder(options.second_dir)
        options.second_dir = os.path.abspath(options.second_dir)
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
    # A stop request ends the match as Ctrl-C does: the games in play are stopped with their
    # xboards, which run in sessions of their own and would otherwise outlive the runner.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    tally = run_match(options)
    print_result(tally, options)


if __name__ == "__main__":
    main(sys.argv[1:])
