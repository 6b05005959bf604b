#!/usr/bin/env python3
"""Counts the positions of a test suite (EPD, such as tools/wac.epd) that Tarn's Chess solves.

  solve_suite.py check [--seconds 3] [--epd FILE] [--out FILE]
      Asks Stockfish (one thread) for its move in every position and lists those where it plays
      none of the suite's best moves (or one of its moves to avoid); --out writes the positions
      where it agrees, as EPD.
  solve_suite.py solve FOLDER [--search full|classic] [--seconds 1] [--epd FILE]
      Lets the engine in FOLDER (tarnplay beside tarn.ini and its data files) think on every
      position through its own protocol (new, force, setboard, st, go) and counts the positions
      where it plays a best move. FOLDER is copied first, with the search chosen in its tarn.ini.

A position is solved when the move is one of its "bm" moves and none of its "am" moves. Moves are
compared as origin, destination and promotion, read against the position, so that a check sign,
a mate sign, a promotion written with or without "=", an origin hint given or left out, and
Stockfish's coordinates all compare as the same move. Standard library only; the check needs the
Debian package stockfish.
"""

import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # leaves no cache beside the tools

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEFAULT_EPD = os.path.join(TOOLS, "wac.epd")

# --- Positions and moves -------------------------------------------------------------------------

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
SLIDES = {"B": [(1, 1), (1, -1), (-1, 1), (-1, -1)], "R": [(1, 0), (-1, 0), (0, 1), (0, -1)]}
SLIDES["Q"] = SLIDES["B"] + SLIDES["R"]

SAN = re.compile(r"([NBRQK])?([a-h])?([1-8])?(x)?([a-h][1-8])(?:=?([NBRQ]))?")
COORDINATES = re.compile(r"([a-h][1-8])([a-h][1-8])([nbrq])?")


class Position:
    """The pieces of a FEN's first field by square, (file, rank) from (0, 0) for a1, and the side to
    move, 'w' or 'b'."""

    def __init__(self, fen):
        fields = fen.split()
        self.fen = fen
        self.side = fields[1]
        self.pieces = {}
        for row, text in enumerate(fields[0].split("/")):
            file = 0
            for letter in text:
                if letter.isdigit():
                    file += int(letter)
                else:
                    self.pieces[(file, 7 - row)] = letter
                    file += 1

    def own(self, square, kind):
        """Whether the side to move has a piece of the kind ('P', 'N', ...) on the square."""
        letter = self.pieces.get(square)
        return letter is not None and letter == (kind if self.side == "w" else kind.lower())

    def reaches(self, origin, target, kind):
        """Whether a piece of the kind on origin attacks or moves to target, pins left aside."""
        step = (target[0] - origin[0], target[1] - origin[1])
        if kind == "N":
            return step in KNIGHT_STEPS
        if kind == "K":
            return step in KING_STEPS
        for direction in SLIDES[kind]:
            square = (origin[0] + direction[0], origin[1] + direction[1])
            while 0 <= square[0] < 8 and 0 <= square[1] < 8:
                if square == target:
                    return True
                if square in self.pieces:
                    break
                square = (square[0] + direction[0], square[1] + direction[1])
        return False


def square_of(name):
    return ("abcdefgh".index(name[0]), int(name[1]) - 1)


def read_move(position, text):
    """The moves a text may mean in the position, as a set of (origin, destination, promotion):
    one for coordinates and castling, the candidates by piece kind, origin hints and reach for a
    move in algebraic notation (a pinned rival is not told apart, which can only add a move no
    legal text names). Empty for a text that is neither."""
    text = text.rstrip("+#!?")
    rank = 0 if position.side == "w" else 7
    if text in ("O-O", "0-0"):
        return {((4, rank), (6, rank), None)}
    if text in ("O-O-O", "0-0-0"):
        return {((4, rank), (2, rank), None)}
    match = COORDINATES.fullmatch(text)
    if match:
        return {(square_of(match[1]), square_of(match[2]), match[3] and match[3].upper())}
    match = SAN.fullmatch(text)
    if not match:
        return set()
    kind, file_hint, rank_hint, captures, target, promotion = match.groups()
    target = square_of(target)
    if kind is None:
        return pawn_moves(position, target, file_hint, captures, promotion)
    moves = set()
    for origin in list(position.pieces):
        if not position.own(origin, kind) or not position.reaches(origin, target, kind):
            continue
        if file_hint and origin[0] != "abcdefgh".index(file_hint):
            continue
        if rank_hint and origin[1] != int(rank_hint) - 1:
            continue
        moves.add((origin, target, None))
    return moves


def pawn_moves(position, target, file_hint, captures, promotion):
    forward = 1 if position.side == "w" else -1
    behind = target[1] - forward
    if captures or (file_hint and file_hint != "abcdefgh"[target[0]]):
        origins = [("abcdefgh".index(file_hint), behind)] if file_hint else []
    else:
        origins = [(target[0], behind)]
        if (target[0], behind) not in position.pieces:
            origins = [(target[0], behind - forward)]
    return {(origin, target, promotion) for origin in origins if position.own(origin, "P")}


class Record:
    """One EPD line: the position, its best moves, its moves to avoid and its id."""

    def __init__(self, line):
        self.line = line
        fields = line.split(None, 4)
        if len(fields) < 5:
            raise ValueError(f"not an EPD record: {line}")
        self.fen = " ".join(fields[:4])
        self.operations = {}
        for operation in fields[4].split(";"):
            name, _, value = operation.strip().partition(" ")
            if name:
                self.operations[name] = value.strip()
        self.id = self.operations.get("id", "").strip('"') or self.fen
        self.best = self.operations.get("bm", "").split()
        self.avoid = self.operations.get("am", "").split()
        self.position = Position(self.fen)
        for text in self.best + self.avoid:
            if not read_move(self.position, text):
                raise ValueError(f"{self.id}: no move {text} in {self.fen}")

    def solved_by(self, text):
        """Whether the move text is one of the best moves and none of the moves to avoid."""
        moves = read_move(self.position, text)

        def named(texts):
            return any(moves & read_move(self.position, listed) for listed in texts)

        return bool(moves) and (named(self.best) or not self.best) and not named(self.avoid)


def read_suite(path):
    with open(path, encoding="latin-1") as suite:
        try:
            return [Record(line) for line in suite if line.strip() and not line.startswith("#")]
        except ValueError as fault:
            sys.exit(f"solve_suite: {path}: {fault}")


# --- Programs ------------------------------------------------------------------------------------

class Program:
    """A chess program on pipes, its lines read by a thread so that a wait can time out."""

    def __init__(self, command, folder=None):
        self.process = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, encoding="latin-1", bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, *lines):
        for line in lines:
            self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix, seconds, seen=None):
        """The first line that starts with the prefix; None when the program ends or the time is
        up. Every line read before it goes to `seen`."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(prefix):
                return line
            if seen is not None:
                seen.append(line)

    def close(self, quit_line):
        try:
            self.send(quit_line)
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def stockfish_moves(records, seconds):
    """Stockfish's move in each position, one thread, from a fresh game each time."""
    program = shutil.which("stockfish") or shutil.which("stockfish", path="/usr/games")
    if program is None:
        sys.exit("solve_suite: 'stockfish' was not found: install the Debian package stockfish")
    stockfish = Program([program])
    stockfish.send("uci", "setoption name Threads value 1")
    stockfish.wait_for("uciok", 10)
    for record in records:
        stockfish.send("ucinewgame", f"position fen {record.fen} 0 1", "isready")
        stockfish.wait_for("readyok", 10)
        stockfish.send(f"go movetime {int(seconds * 1000)}")
        line = stockfish.wait_for("bestmove", seconds + 30)
        yield record, line.split()[1] if line else "(none)"
    stockfish.close("quit")


def engine_folder_copy(folder, search):
    """A scratch copy of the engine folder whose tarn.ini chooses the search."""
    for name in ("tarnplay", "tarn.ini"):
        if not os.path.isfile(os.path.join(folder, name)):
            sys.exit(f"solve_suite: engine folder {folder} has no {name}")
    copy = tempfile.mkdtemp(prefix="solve-suite-")
    for name in os.listdir(folder):
        if os.path.isfile(os.path.join(folder, name)):
            shutil.copy2(os.path.join(folder, name), copy)
    settings_path = os.path.join(copy, "tarn.ini")
    with open(settings_path, encoding="latin-1", newline="") as settings:
        lines = [line for line in settings.read().splitlines()
                 if not line.strip(" ").lower().startswith("search=")]
    with open(settings_path, "w", encoding="latin-1", newline="") as settings:
        settings.write("\r\n".join(lines + [f"search={search}"]) + "\r\n")
    return copy


def thinking_depth(line):
    """The ply of a thinking line (ply score time nodes variation), or None for another line."""
    words = line.split()
    if len(words) >= 5 and all(re.fullmatch(r"-?\d+", word) for word in words[:4]):
        return int(words[0])
    return None


def engine_moves(records, folder, search, seconds):
    """The engine's move in each position and the ply of its last thinking line, None where it
    wrote none (the classic search writes none)."""
    copy = engine_folder_copy(folder, search)
    engine = Program([os.path.join(copy, "tarnplay")], copy)
    try:
        engine.send("xboard", "protover 2")
        if engine.wait_for("feature done=1", 10) is None:
            sys.exit(f"solve_suite: the engine in {folder} did not answer protover 2")
        for record in records:
            seen = []
            engine.send("new", "force", f"setboard {record.fen} 0 1", f"st {seconds}", "post",
                        "go")
            line = engine.wait_for("move ", seconds + 30, seen)
            depths = [depth for depth in map(thinking_depth, seen) if depth is not None]
            yield record, line.split()[1] if line else "(none)", depths[-1] if depths else None
    finally:
        engine.close("quit")
        shutil.rmtree(copy, ignore_errors=True)


# --- Commands ------------------------------------------------------------------------------------

def check(options):
    records = read_suite(options.epd)
    agreed = []
    for record, move in stockfish_moves(records, options.seconds):
        if record.solved_by(move):
            agreed.append(record)
        else:
            listed = " ".join(["bm"] + record.best + (["am"] + record.avoid) * bool(record.avoid))
            print(f"{record.id}: Stockfish plays {move}, the suite has {listed}", flush=True)
    print(f"Stockfish agrees on {len(agreed)} of {len(records)} positions "
          f"({options.seconds:g} s each, one thread)")
    if options.out:
        with open(options.out, "w", encoding="latin-1") as out:
            out.writelines(record.line for record in agreed)


def solve(options):
    records = read_suite(options.epd)
    solved = 0
    for record, move, depth in engine_moves(records, options.folder, options.search,
                                            options.seconds):
        verdict = "solved" if record.solved_by(move) else "missed"
        solved += verdict == "solved"
        depth = "-" if depth is None else depth
        print(f"{record.id:10} {move:8} depth {depth:>2}  {verdict}  (bm {' '.join(record.best)})",
              flush=True)
    print(f"{options.search} search solved {solved} of {len(records)} "
          f"at {options.seconds} s a position")


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Counts the positions of a test suite that the engine solves.")
    commands = parser.add_subparsers(dest="command", required=True)
    checking = commands.add_parser("check", help="check the suite's answers against Stockfish")
    checking.add_argument("--seconds", type=float, default=3, help="Stockfish's time a position")
    checking.add_argument("--epd", default=DEFAULT_EPD, help="the suite (default tools/wac.epd)")
    checking.add_argument("--out", help="write the positions Stockfish agrees on to this EPD file")
    solving = commands.add_parser("solve", help="count the positions the engine solves")
    solving.add_argument("folder", help="engine folder: tarnplay, tarn.ini and its data files")
    solving.add_argument("--search", choices=["full", "classic"], default="full")
    solving.add_argument("--seconds", type=int, default=1, help="the engine's time a position")
    solving.add_argument("--epd", default=DEFAULT_EPD, help="the suite (default tools/wac.epd)")
    return parser.parse_args(argv)


def main(argv):
    options = parse_arguments(argv)
    if options.command == "check":
        check(options)
    else:
        solve(options)


if __name__ == "__main__":
    main(sys.argv[1:])
