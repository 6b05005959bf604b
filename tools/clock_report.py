#!/usr/bin/env python3
"""Reports how close each engine came to losing on time, from the debug file xboard writes with
-debug -nameOfDebugFile FILE.

xboard stamps every line it sends to an engine and receives from it with its own millisecond
clock (a line it wrote in pieces carries a stamp before each piece, and is read whole). An engine's thinking on a move is the time from the last line xboard sent it to the "move"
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

# Each write of xboard's is stamped, so a line it sent in pieces carries a stamp before each piece,
# and a stamp whose write was empty may stand before another engine's:
#   94460 >second: usermove 94460 >second: e2e4
STAMP = re.compile(r"(\d+) ([<>])(first|second)\s*: ")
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
        self.started = False  # an engine was told to go, or moved

    def sent(self, who, time, text):
        self.last_sent[who] = time
        self.started = self.started or text == "go"
        if not self.thinking[who] and SENT_MOVE.fullmatch(text):
            self.plies_before[who] += 1

    def moved(self, who, time):
        if who not in self.last_sent:
            return
        self.started = True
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


def protocol_line(line):
    """(time, direction, engine, text) of a line xboard sent or received, or None: the pieces of
    the last stamp's engine joined, the time that of the last stamp."""
    stamps = list(STAMP.finditer(line))
    if not stamps or stamps[0].start() != 0:
        return None
    last = stamps[-1]
    pieces = [line[stamp.end():following.start() if following else len(line)]
              for stamp, following in zip(stamps, stamps[1:] + [None])
              if (stamp[2], stamp[3]) == (last[2], last[3])]
    return int(last[1]), last[2], last[3], "".join(pieces)


def read_games(lines, base, increment, moves_per_session):
    """The games of the debug file, each ended by the "result" line xboard sends the engines; a
    game counts once it began, an engine told to go, even if neither engine moved in it."""
    games = []
    game = Game(base, increment, moves_per_session)
    for line in lines:
        parsed = protocol_line(line.rstrip("\n"))
        if parsed is None:
            continue
        time, direction, who, text = parsed
        if direction == ">":
            if text.startswith("result"):
                # xboard sends the result to both engines: the game ends at the first.
                if game.started:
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
