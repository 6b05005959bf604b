#!/usr/bin/env python3
"""Plays a match for Tarn's Chess inside the real xboard, in match mode under a virtual X server.

The first player is an engine folder (tarnplay beside tarn.ini and the data files it names). The
second is another engine folder, an xboard engine command, or a UCI engine run through polyglot.
Each game pair starts from one opening of tools/openings.pgn and is played once with each colour,
by its own xboard on its own display in its own folders, several pairs at once. Prints progress,
then wins, draws and losses of the first player, its score and Elo difference with 95% intervals
and the least time each engine had left after a move; optionally stops early by a sequential
probability ratio test. All finished games go to one PGN file, from which a later run continues
the match; the PGN files of several runs can be tallied together without playing.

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

import clock_report

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OPENINGS = os.path.join(TOOLS, "openings.pgn")
EXTRA_PATH = ["/usr/games", "/usr/local/games"]
FIRST_NAME, SECOND_NAME = "First", "Second"
Z95 = 1.959963984540054  # the two-sided 95% quantile of the normal distribution
SHORT_OF_TIME = 1000  # milliseconds left after a move under which a game is named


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
    return -400 * math.log10(1 / score - 1) + 0.0  # + 0.0: an even score is +0, not -0


def score_of_elo(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def draw_factor(wins, draws, losses):
    """The variance of a game's score under the trinomial distribution of the results over the
    variance of a win-or-loss game of the same mean score: draws make a score less variable. One
    more game, half won and half lost, keeps a match of only draws from passing for a certain one."""
    wins, losses = wins + 0.5, losses + 0.5
    games = wins + draws + losses
    score = (wins + draws / 2) / games
    return ((wins + draws / 4) / games - score * score) / (score * (1 - score))


def score_interval(wins, draws, losses, z=Z95):
    """The Wilson score interval of the score, the games counted as many win-or-loss games as
    have the same variance. It stays inside [0, 1], touching an end only for a clean sweep, and
    matches the normal approximation of the trinomial variance for large samples."""
    games = wins + draws + losses
    score = (wins + draws / 2) / games
    effective = games / draw_factor(wins, draws, losses)
    spread = z * z / effective
    centre = (score + spread / 2) / (1 + spread)
    half = z * math.sqrt(score * (1 - score) / effective + spread / (4 * effective)) / (1 + spread)
    low = 0.0 if score == 0 else max(centre - half, 0.0)
    high = 1.0 if score == 1 else min(centre + half, 1.0)
    return low, high


def summary(wins, draws, losses):
    """Score and Elo with their 95% intervals; an Elo bound is infinite where the score's is 0 or 1."""
    score = (wins + draws / 2) / (wins + draws + losses)
    low, high = score_interval(wins, draws, losses)
    return score, low, high, elo_of_score(score), elo_of_score(low), elo_of_score(high)


def elo_interval_text(low, high, decimals):
    """'[-12, +30]', or '< -127' and '> +127' where a bound is infinite."""
    if low == -math.inf:
        return f"< {high:+.{decimals}f}"
    if high == math.inf:
        return f"> {low:+.{decimals}f}"
    return f"[{low:+.{decimals}f}, {high:+.{decimals}f}]"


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


TAG = re.compile(r'^\[(\w+) "(.*)"\]$')


def game_tags(record):
    return dict(re.findall(r'^\[(\w+) "(.*)"\]', record, re.MULTILINE))


def with_tags(record, tags):
    """The record with the given tags set: a tag it has takes the new value, others follow its last."""
    lines = record.rstrip("\n").split("\n")
    end = 0
    while end < len(lines) and TAG.match(lines[end]):
        end += 1
    for name, value in tags:
        line = f'[{name} "{value}"]'
        for index in range(end):
            if TAG.match(lines[index])[1] == name:
                lines[index] = line
                break
        else:
            lines.insert(end, line)
            end += 1
    return "\n".join(lines) + "\n"


def first_player_points(record):
    """1, 0.5 or 0 for the first player, or None for an unfinished game."""
    tags = game_tags(record)
    result = tags.get("Result", "*")
    white_points = {"1-0": 1.0, "1/2-1/2": 0.5, "0-1": 0.0}.get(result)
    # A record cut short while xboard wrote it lacks the result after its moves.
    if white_points is None or not record.rstrip().endswith(result):
        return None
    return white_points if tags.get("White") == FIRST_NAME else 1 - white_points


def pair_of(record):
    """The game pair of a record the runner wrote, from its round "PAIR.GAME", or None."""
    match = re.fullmatch(r"(\d+)\.[12]", game_tags(record).get("Round", ""))
    return int(match[1]) if match else None


def read_pgn(path):
    if not os.path.isfile(path):
        sys.exit(f"match: PGN file {path} does not exist")
    with open(path, encoding="latin-1") as pgn:
        return split_games(pgn.read())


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


def opening_of(options, pair):
    """The opening line, counted from 1, of a game pair: pair 1 takes the first opening."""
    return (options.first_opening - 1 + pair - 1) % options.opening_count + 1


def least_time_left(options, debug_file):
    """For each game of the debug file that ended, the least milliseconds each engine, by its
    name, had left after a move, as the clock report counts them: under -st, a move's time less
    the longest thinking."""
    if not os.path.exists(debug_file):
        return []
    if options.st:
        base, increment, moves = options.st * 1000, 0, 0
    else:
        base = round(options.base * 1000)
        increment = round(options.increment * 1000) if options.increment is not None else 0
        moves = 0 if options.increment is not None else options.moves
    with open(debug_file, errors="replace") as lines:
        games = clock_report.read_games(lines, base, increment, moves)
    figures = []
    for game in games:
        if game.result is None:
            continue  # the game in play when xboard was stopped
        least = {}
        for who, name in (("first", FIRST_NAME), ("second", SECOND_NAME)):
            if game.thinking[who]:
                least[name] = base - max(game.thinking[who]) if options.st else game.least[who]
        figures.append(least)
    return figures


def play_pair(options, display, pair, stop):
    """Plays one game pair. Answers its game records, each with the runner's tags (the round
    "PAIR.GAME", the opening and the least time each engine had left), and the number of games
    left out because xboard was stopped in one."""
    pair_dir = os.path.join(options.work, f"pair-{pair:04d}")
    home = os.path.join(pair_dir, "home")
    os.makedirs(home)
    shutil.copytree(options.first_dir, os.path.join(pair_dir, "first"))
    if options.second_dir:
        shutil.copytree(options.second_dir, os.path.join(pair_dir, "second"))
    opening = opening_of(options, pair)
    env = dict(os.environ, DISPLAY=display.name, HOME=home,
               PATH=os.pathsep.join([os.environ.get("PATH", "")] + EXTRA_PATH))
    stopped = False
    with open(os.path.join(pair_dir, "xboard.log"), "w") as log:
        process = subprocess.Popen(xboard_command(options, pair_dir, opening), cwd=pair_dir,
                                   env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        deadline = time.monotonic() + pair_time_limit(options)
        while process.poll() is None:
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
    debug_file = os.path.join(pair_dir, "xboard.debug")
    figures = least_time_left(options, debug_file)
    if not options.debug and os.path.exists(debug_file):
        os.remove(debug_file)
    if len(figures) != len(records):
        figures = [{}] * len(records)  # games and log disagree: no clock figures
    labelled = []
    for game, (record, least) in enumerate(zip(records, figures), 1):
        tags = [("Round", f"{pair}.{game}"), ("OpeningNumber", str(opening))]
        tags += [(name + "LeastTime", f"{least[name] / 1000:.3f}") for name in sorted(least)]
        labelled.append(with_tags(record, tags))
    # Stopped, xboard leaves out the game it was playing; the pair's next game never began.
    return labelled, 1 if stopped and len(records) < 2 else 0


# --- The match -----------------------------------------------------------------------------------------

class Tally:
    """The finished games of a match: the first player's results and the engines' clock figures."""

    def __init__(self, options):
        self.options = options
        self.lock = threading.Lock()
        self.wins = self.draws = self.losses = self.unfinished = 0
        self.least = {}  # engine name: (milliseconds, round) of the least time left after a move
        self.short_of_time = []  # (round, engine name, milliseconds) under SHORT_OF_TIME
        self.sprt_verdict = None

    def count(self, record):
        """Counts one game record; answers whether it was a finished game."""
        points = first_player_points(record)
        if points is None:
            self.unfinished += 1
            return False
        if points == 1:
            self.wins += 1
        elif points == 0:
            self.losses += 1
        else:
            self.draws += 1
        tags = game_tags(record)
        game = tags.get("Round", "?")
        for name in (FIRST_NAME, SECOND_NAME):
            try:
                left = round(float(tags[name + "LeastTime"]) * 1000)
            except (KeyError, ValueError):
                continue
            if name not in self.least or left < self.least[name][0]:
                self.least[name] = (left, game)
            if left < SHORT_OF_TIME:
                self.short_of_time.append((game, name, left))
        return True

    def add(self, records, left_out, pgn_out):
        with self.lock:
            self.unfinished += left_out
            finished = [record for record in records if self.count(record)]
            for record in finished:
                pgn_out.write(record + "\n")
            pgn_out.flush()
            if finished:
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
                f"  score {score:.3f}  Elo {elo:+.0f} {elo_interval_text(elo_low, elo_high, 0)}")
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
                if tally.sprt_verdict:
                    stop.set()
        finally:
            display.close()

    plan = (f"{len(pairs) * 2} games, {options.concurrency} at once, {describe_time(options)}; "
            f"work folder {options.work}")
    if options.resume:
        plan = (f"continues {options.resume} after its {tally.games()} finished games, "
                f"from opening {opening_of(options, pairs[0])}: " + plan)
    print("match: " + plan, flush=True)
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
    print(f"Elo difference {elo:+.1f}  95% interval {elo_interval_text(elo_low, elo_high, 1)}")
    if options.sprt:
        llr = log_likelihood_ratio(tally.wins, tally.draws, tally.losses, *options.sprt)
        verdict = tally.sprt_verdict or "no decision"
        print(f"SPRT Elo0 {options.sprt[0]:g}, Elo1 {options.sprt[1]:g}: LLR {llr:+.2f}"
              f" (bounds {options.sprt_low:+.2f}, {options.sprt_high:+.2f}): {verdict}")
    print_clock_figures(tally)
    if not options.summarise:
        print(f"games written to {options.pgn}")


def round_order(game):
    """A sort key of rounds "PAIR.GAME" in the order they were played; others after them."""
    numbers = re.fullmatch(r"(\d+)\.(\d+)", game)
    return (0, int(numbers[1]), int(numbers[2])) if numbers else (1, 0, 0)


def print_clock_figures(tally):
    if not tally.least:
        print("least time left after a move: not known (the games carry no clock figures)")
        return
    print("least time left after a move: " + ", ".join(
        f"{name} {tally.least[name][0] / 1000:.3f} s (game {tally.least[name][1]})"
        for name in (FIRST_NAME, SECOND_NAME) if name in tally.least))
    if not tally.short_of_time:
        print(f"games with under {SHORT_OF_TIME / 1000:g} s left after a move: none")
        return
    shown = 10
    in_order = sorted(tally.short_of_time, key=lambda figure: round_order(figure[0]))
    games = ", ".join(f"{game} ({name} {left / 1000:.3f} s)" for game, name, left in in_order[:shown])
    more = len(tally.short_of_time) - shown
    print(f"games with under {SHORT_OF_TIME / 1000:g} s left after a move: "
          f"{len(tally.short_of_time)}: {games}" + (f" and {more} more" if more > 0 else ""))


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
    run_match(options, tally, pairs)
    print_result(tally, options)


if __name__ == "__main__":
    main(sys.argv[1:])
