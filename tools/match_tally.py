"""The tally of a match: the first player's wins, draws and losses, the engines' clock figures and
faults, each round counted once, and the summary printed at the end."""

import re
import threading
from collections import Counter

from match_pgn import FIRST_NAME, SECOND_NAME, first_player_points, game_tags
from match_stats import elo_interval_text, log_likelihood_ratio, summary

SHORT_OF_TIME = 1000  # milliseconds left after a move under which a game is named
FAULT_LIMIT = 3  # games an engine loses by its own fault before the match stops
FAULT_ADVICE = (
    "An engine that never moves under xboard may hold its output back on a pipe or need an option "
    "to speak the xboard protocol: start its command by hand, type xboard, protover 2, new and go, "
    "and see whether a move line comes at once; try it behind stdbuf -oL, with its own option for "
    "xboard, or as a UCI engine with --uci. An engine whose pipe broke died in the game: --debug "
    "keeps xboard's log of every pair.")


class Tally:
    """The finished games of a match: the first player's results and the engines' clock figures."""

    def __init__(self, options):
        self.options = options
        self.lock = threading.Lock()
        self.wins = self.draws = self.losses = self.unfinished = 0
        self.least = {}  # engine name: (milliseconds, round) of the least time left after a move
        self.short_of_time = []  # (round, engine name, milliseconds) under SHORT_OF_TIME
        self.sprt_verdict = None
        self.faults = []  # (round, what the engine did wrong) of games lost by an engine's fault
        self.faults_of_run = Counter()  # engine name: games of this run it lost by its fault
        self.fault_stop = None  # the engine whose faults stopped the match
        self.rounds = set()  # the rounds counted

    def count(self, record):
        """Counts one game record; answers whether it was a finished game. A game lost on time by
        an engine's fault is finished but counts for neither side."""
        points = first_player_points(record)
        if points is None:
            self.unfinished += 1
            return False
        tags = game_tags(record)
        self.rounds.add(tags.get("Round"))
        if "EngineFault" in tags:
            self.faults.append((tags.get("Round", "?"), tags["EngineFault"]))
            return True
        if points == 1:
            self.wins += 1
        elif points == 0:
            self.losses += 1
        else:
            self.draws += 1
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
        """Counts the games of a pair played by this run and writes the finished ones to the PGN
        file; a round already counted, a pair played twice, counts once."""
        with self.lock:
            self.unfinished += left_out
            new = [record for record in records if game_tags(record).get("Round") not in self.rounds]
            finished = [record for record in new if self.count(record)]
            for record in finished:
                pgn_out.write(record + "\n")
            pgn_out.flush()
            if finished:
                self.report_progress()
                self.test_sprt()
                self.test_faults(finished)

    def test_faults(self, records):
        for record in records:
            fault = game_tags(record).get("EngineFault")
            if fault:
                self.faults_of_run[fault.partition(":")[0]] += 1
        for name, games in self.faults_of_run.items():
            if games >= FAULT_LIMIT and not self.fault_stop:
                self.fault_stop = name
                print(f"match: {name} lost {games} games on time by a fault of its own; the match "
                      "stops. " + FAULT_ADVICE, flush=True)

    def stopping(self):
        """Whether the match is over before its last game: the SPRT decided, or an engine failed."""
        return bool(self.sprt_verdict or self.fault_stop)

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


def print_result(tally, options):
    games = tally.games()
    print()
    if tally.unfinished:
        print(f"unfinished games left out: {tally.unfinished}")
    print_faults(tally)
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


def print_faults(tally):
    if tally.faults:
        in_order = sorted(tally.faults, key=lambda fault: round_order(fault[0]))
        print(f"games lost on time by a fault of an engine, left out: {len(tally.faults)}: "
              + ", ".join(f"{game} ({fault})" for game, fault in in_order))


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
