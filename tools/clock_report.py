#!/usr/bin/env python3
"""Reports how close each engine came to losing on time, from the debug file xboard writes with
-debug -nameOfDebugFile FILE.

xboard stamps every line it sends to an engine and receives from it with its own millisecond
clock. An engine's thinking on a move is the time from the last line xboard sent it to the "move"
line it answered with; the engine's clock starts at the base time, loses each move's thinking,
gains the increment after each move and the base again after every MOVES moves of the game, the
moves of an opening xboard loaded counted as it counts them. For every game
of the file this prints its result and length, and for each engine its moves, its thinking, its
longest move and the least time it had left after a move, as xboard counted it.

  tools/clock_report.py xboard.debug --tc 0:30 --inc 1
  tools/clock_report.py xboard.debug --tc 5 --mps 40

Standard library only.
"""

import argparse
import re
import sys

LINE = re.compile(r"(\d+) ([<>])(first|second)\s*: (.*)")
# A move as xboard sends it to an engine: in coordinates or in SAN, with or without "usermove".
SENT_MOVE = re.compile(r"(usermove )?([a-h][1-8][a-h][1-8][qrbn]?|[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8]"
                       r"(=?[QRBN])?[+#]?|O-O(-O)?[+#]?)")
ENGINES = ("first", "second")


def milliseconds(minutes_seconds):
    """xboard's -tc value, minutes or minutes:seconds, in milliseconds."""
    minutes, _, seconds = minutes_seconds.partition(":")
    return (int(minutes or 0) * 60 + int(seconds or 0)) * 1000


class Game:
    def __init__(self, base, increment, moves_per_session):
        self.base, self.increment, self.moves_per_session = base, increment, moves_per_session
        self.last_sent = {}
        # Plies on the board before an engine's first move of its own: xboard counts the moves of
        # a session from the start of the game, the opening's moves included.
        self.plies_before = {who: 0 for who in ENGINES}
        self.clock = {who: base for who in ENGINES}
        self.least = {who: base for who in ENGINES}
        self.thinking = {who: [] for who in ENGINES}
        self.result = None

    def sent(self, who, time, text):
        self.last_sent[who] = time
        if not self.thinking[who] and SENT_MOVE.fullmatch(text):
            self.plies_before[who] += 1

    def moved(self, who, time):
        if who not in self.last_sent:
            return
        think = time - self.last_sent[who]
        self.thinking[who].append(think)
        self.clock[who] -= think
        self.least[who] = min(self.least[who], self.clock[who])
        self.clock[who] += self.increment
        # A side has made half the plies before its first move, rounded down, whatever its colour.
        moves = self.plies_before[who] // 2 + len(self.thinking[who])
        if self.moves_per_session and moves % self.moves_per_session == 0:
            self.clock[who] += self.base

    def played(self):
        return any(self.thinking[who] for who in ENGINES)


def read_games(lines, base, increment, moves_per_session):
    """The games of the debug file, each ended by the "result" line xboard sends the engines."""
    games = []
    game = Game(base, increment, moves_per_session)
    for line in lines:
        match = LINE.match(line.rstrip("\n"))
        if not match:
            continue
        time, direction, who, text = int(match[1]), match[2], match[3], match[4]
        if direction == ">":
            if text.startswith("result"):
                # xboard sends the result to both engines: the game ends at the first.
                if game.played():
                    game.result = text[len("result"):].strip()
                    games.append(game)
                game = Game(base, increment, moves_per_session)
            else:
                game.sent(who, time, text)
        elif text.startswith("move "):
            game.moved(who, time)
    if game.played():
        games.append(game)  # a game the file ends in
    return games


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("debug_file", help="the file xboard wrote with -debug -nameOfDebugFile")
    parser.add_argument("--tc", required=True, help="base time as given to xboard: minutes or minutes:seconds")
    parser.add_argument("--inc", type=float, default=0, help="increment in seconds (default 0)")
    parser.add_argument("--mps", type=int, default=0, help="moves per session, 0 for none (default 0)")
    options = parser.parse_args()

    with open(options.debug_file, errors="replace") as lines:
        games = read_games(lines, milliseconds(options.tc), round(options.inc * 1000), options.mps)
    if not games:
        sys.exit(f"clock_report: no games in {options.debug_file}")
    for number, game in enumerate(games, 1):
        plies = sum(len(game.thinking[who]) for who in ENGINES)
        print(f"game {number}: {game.result or 'unfinished'}; {plies} plies")
        for who in ENGINES:
            thinking = game.thinking[who]
            if thinking:
                print(f"  {who}: {len(thinking)} moves, thought {sum(thinking) / 1000:.1f} s, "
                      f"longest move {max(thinking)} ms, least left {game.least[who]} ms")


if __name__ == "__main__":
    main()
