#!/usr/bin/env python3
"""A game against the installed engine in PyChess, played as a player plays it, with xdotool under
a virtual X server.

PyChess starts in a fresh home. The player adds the engine through Edit -> Engines -> New, pasting
the installed program's path into the file chooser (PyChess then runs it in the program's own
folder, so the engine must find its data from there), and saves. PyChess plays book moves of its
own for an engine in the first plies; Edit -> Preferences -> Hints -> Book depth max 0 leaves the
opening to the engine. PyChess fills its lists of opponents when it starts, so the player quits and
starts it again; on the Welcome page picks the engine as Opponent and starts the game; clicks ten
moves on the board, the first ones from the engine's book, taking one back on the way (Actions ->
Undo, Ctrl+Z); resigns (Actions -> Resign) and quits (Game -> Quit, twice: the first closes the
game).

The engine's first replies must be moves of its book, answered at once (a searched move takes
seconds on PyChess's clock). Every step is checked by what PyChess's debug log shows of the
engine's lines; the engine processes are counted, and none may be left once PyChess has ended. On a
failure a screenshot is kept in the output folder and named in the message.

Usage: pychess_game.py BUILD_DIR [OUTPUT_DIR]
Skipped, with one line, where pychess, Xvfb, xdotool, xclip, ImageMagick's import or
dbus-run-session is missing.
"""
import glob
import json
import os
import re
import shutil
import sys
import tempfile
import time

from desktop_session import (Desktop, Referee, StepFailed, board_from_squares, engine_processes,
                             wait_until, write_steps)
from installed_tree import install
from play_xboard_games import find_program

# --log-debug: the engine's lines in PyChess's log; no look for a newer version on the net.
PYCHESS = [find_program("pychess") or "pychess", "--log-debug", "--no-version-check"]
MOVES = 10
TAKE_BACK_AFTER = 4
BOOK_REPLIES = 2  # the engine's first replies that must come from its book
# The engine's move: PyChess tries an engine as a UCI one first, then as an xboard one.
REPLY = re.compile(r"^(?:move|bestmove) (\S+)")
# Where PyChess 1.0 draws what the player clicks, from the top left corner of each window.
NEW_ENGINE_BUTTON = (35, 392)  # Manage engines
SAVE_ENGINES_BUTTON = (468, 392)
HINTS_TAB = (127, 25)  # Preferences
BOOK_DEPTH_FIELD = (175, 154)
OPPONENT_COMBO = (233, 274)  # the Welcome page, with and without the engine's level below it
START_GAME_BUTTON = (208, 340)
ACTIONS_MENU = (127, 12)  # in the main window's menu bar
RESIGN_ITEM = (147, 212)  # in the Actions menu during a game
TOOLBAR = (150, 45)  # an empty place in the toolbar


def light_square(r, g, b):
    """The yellow wood of the default board's light squares."""
    return 170 <= r <= 235 and 150 <= g <= 215 and 70 <= b <= 150 and r - b > 60 and r >= g


class Session:
    """PyChess on its desktop, its debug log and the record of each step."""

    def __init__(self, desktop, engine):
        self.desktop, self.engine = desktop, engine
        self.task = None  # the log's name for the engine, as PyChess names it from its entry
        self.seen = 0
        self.report = []

    def log(self):
        paths = glob.glob(os.path.join(self.desktop.home, ".local/share/pychess/*.log"))
        if not paths:
            return []
        with open(max(paths, key=os.path.getmtime), errors="replace") as f:
            return f.read().split("\n")

    def talk(self, start=0, times=False):
        """The lines of the engine's task in the log (what PyChess wrote to it, what it read from
        it and what it did with them), from line start; with times, each with its time of day in
        seconds."""
        pattern = re.compile(r"^(\d+):(\d+):([\d.]+) \('" + re.escape(self.task or "") +
                             r"', '[^']*'\) \w+: (.+)$")
        found = []
        for match in map(pattern.match, self.log()[start:]):
            if match:
                hours, minutes, seconds, text = match.groups()
                when = int(hours) * 3600 + int(minutes) * 60 + float(seconds)
                found.append((when, text.strip()) if times else text.strip())
        return found

    def step(self, name, action, checks=()):
        """Runs one step: the action, then each (pattern, what[, count]) the engine's lines must
        show. An error or an illegal move in them fails the step."""
        self.seen = len(self.log())
        action()
        for pattern, what, *count in checks:
            regex = re.compile(pattern)
            wait_until(lambda: len([line for line in self.talk(self.seen)
                                    if regex.search(line)]) >= (count[0] if count else 1), what)
        time.sleep(0.3)
        talk = self.talk(self.seen)
        faults = [line for line in talk if re.match(r"(Error|Illegal move|tellusererror)", line)]
        if faults:
            raise StepFailed(f"{name}: {faults[0]}")
        self.report.append((name, talk))
        return talk

    def main_window(self):
        return self.desktop.window(r" - PyChess$")[1]

    def discovered(self):
        """Waits while PyChess tries its engines ("PyChess is discovering your engines", in a
        window named "pychess"), at its first start and after an engine is added."""
        time.sleep(1)
        wait_until(lambda: "pychess" not in self.desktop.windows(), "PyChess's engine discovery",
                   120)

    def at(self, offset, geometry):
        return geometry[0] + offset[0], geometry[1] + offset[1]


def close_first_dialogs(session):
    """The tip of the day and the request for permission to download, shown at the first start."""
    desktop = session.desktop
    session.main_window()
    session.discovered()
    for title, button in (("^Tip Of The day$", (265, 210)), ("^Ask for permissions$", (312, 213))):
        _, geometry = desktop.window(title)
        desktop.click(*session.at(button, geometry), pause=0.8)


def add_engine(session, program):
    """Edit -> Engines -> New, the program picked in the file chooser, Save."""
    desktop = session.desktop
    desktop.key("alt+e", "e", pause=1.5)
    _, manager = desktop.window("^Manage engines$")
    desktop.click(*session.at(NEW_ENGINE_BUTTON, manager), pause=1.5)
    desktop.window("^Select engine$")
    desktop.key("ctrl+l")
    desktop.paste(program)
    desktop.key("Return", pause=1)
    # PyChess tries the program with both protocols before it lists it.
    wait_until(lambda: "Select engine" not in desktop.windows(), "the program chosen")
    session.discovered()
    path = os.path.join(desktop.home, ".config/pychess/engines.json")
    desktop.click(*session.at(SAVE_ENGINES_BUTTON, manager), pause=1.5)

    def saved():
        if not os.path.exists(path):
            return None
        with open(path) as f:
            try:
                # Written again once PyChess has tried the engine ("recheck" false): then it is
                # in the lists of opponents.
                return [e for e in json.load(f) if e.get("command") == program and
                        e.get("recheck") is False and e.get("md5")]
            except ValueError:
                return None
    found = wait_until(saved, f"an entry for {program} in PyChess's engines.json", 60)[0]
    session.discovered()
    session.task = found["name"].capitalize()
    session.report.append(("Edit -> Engines -> New, the program chosen, Save", [
        f"engines.json: name {found['name']}, protocol {found['protocol']}, working directory "
        f"{found.get('workingDirectory')}"]))
    return found


def leave_the_opening_to_the_engine(session):
    """Edit -> Preferences -> Hints -> Book depth max: 0, the window closed with Escape."""
    desktop = session.desktop
    desktop.key("alt+e", "p", pause=1.5)
    _, preferences = desktop.window("^Preferences$")
    desktop.click(*session.at(HINTS_TAB, preferences), pause=0.8)
    desktop.click(*session.at(BOOK_DEPTH_FIELD, preferences))
    desktop.key("ctrl+a", "0", "Tab")
    desktop.key("Escape", pause=1)
    config = os.path.join(desktop.home, ".config/pychess/config")
    wait_until(lambda: os.path.exists(config) and
               re.search(r"^book_depth_max = 0", open(config).read(), re.M),
               "Book depth max 0 in PyChess's config")
    session.report.append(("Edit -> Preferences -> Hints -> Book depth max 0",
                           ["config: book_depth_max = 0"]))


def start_game(session):
    """The Welcome page's Opponent list turned to its end with the mouse wheel (the list is Human
    Being, then the engines PyChess could run, by name: "tarnplay" comes last), Start Game."""
    desktop = session.desktop
    window = session.main_window()
    desktop.xdotool("mousemove", *map(str, session.at(OPPONENT_COMBO, window)))
    for _ in range(40):
        desktop.xdotool("click", "5")
        time.sleep(0.05)
    time.sleep(0.5)
    desktop.click(*session.at(START_GAME_BUTTON, window), pause=1)


def book_tree(path):
    """The engine's opening book as a tree of [move, replies] lists, read as the engine reads it:
    after the format version, each line a move indented by tabs under the line it answers, with an
    empty filler where the indentation skips a level."""
    root = []
    with open(path) as f:
        for line in f.read().split("\n")[1:]:
            if not line.strip():
                continue
            node = root
            for _ in range(len(line) - len(line.lstrip("\t"))):
                if not node:
                    node.append(["", []])
                node = node[-1][1]
            node.append([line.strip(), []])
    return root


def play_move(session, board, referee, number, book=None):
    """The player's move clicked on the board (the first of the book node's moves, while the game
    is in the book, else the referee's choice); the engine's answer, followed on the referee.
    Answers the two moves, the seconds the answer took and the book node it leads to, if any."""
    book_moves = [move for move, _ in book or [] if move]
    move = referee.play_algebraic(book_moves[0]) if book_moves else referee.choose()
    node = next((replies for text, replies in book or [] if text == book_moves[0]), None) \
        if book_moves else None
    session.step(f"move {number}: {move} clicked on the board",
                 lambda: board.play(session.desktop, move),
                 [(REPLY.pattern, "the engine's move")])
    timed = session.talk(session.seen, times=True)
    sent = timed[0][0]  # the first line PyChess wrote once the move was made
    replied, answer = next((when, REPLY.match(text).group(1)) for when, text in timed
                           if REPLY.match(text))
    # The book's moves in the engine's notation: algebraic under xboard, coordinates under UCI.
    in_book = [text for text, _ in node or [] if text]
    written = {text: text if answer[0] not in "abcdefgh" or answer[1] not in "12345678"
               else referee.coordinates(text) for text in in_book}
    after = next((replies for text, replies in node or [] if text and written[text] == answer),
                 None)
    if not referee.play(answer):
        raise StepFailed(f"move {number}: the engine's answer {answer} is not legal")
    return move, answer, replied - sent, node, after


def quit_pychess(session, what):
    """Game -> Quit (Ctrl+Q); PyChess must end, and leave no engine process behind."""
    desktop = session.desktop

    def quit():
        # With a game open, the first Quit closes the game (PyChess saves it) and a second one
        # ends PyChess.
        for _ in range(3):
            if not desktop.running():
                return
            desktop.click(*session.at(TOOLBAR, session.main_window()))  # the keys to the window
            desktop.key("ctrl+q", pause=1)
            try:
                wait_until(lambda: not desktop.running(), "PyChess ending", 10)
            except StepFailed:
                pass

    session.step(f"Game -> Quit (Ctrl+Q), {what}", quit)
    wait_until(lambda: not desktop.running(), "PyChess ending", 20)
    wait_until(lambda: not engine_processes(session.engine) or None,
               f"no engine process left (left: {engine_processes(session.engine)})", 5)
    session.report.append(("PyChess ended", ["no engine process left"]))


def play(session, referee):
    desktop = session.desktop
    desktop.start(PYCHESS)
    close_first_dialogs(session)
    entry = add_engine(session, session.engine)
    leave_the_opening_to_the_engine(session)
    # PyChess fills its lists of opponents when it starts and when it has tried its engines: the
    # player starts it again, as on another day, and it lists the engine from its engines.json.
    quit_pychess(session, "the engine added")
    desktop.start(PYCHESS)
    session.main_window()
    session.discovered()
    before = set(engine_processes(session.engine))
    session.step(f"Welcome -> Opponent: {entry['name']}, the last of the list -> Start Game",
                 lambda: start_game(session),
                 [(r"^(feature done=1|uciok)$", "the engine's features")])
    processes = set(engine_processes(session.engine)) - before
    if len(processes) != 1:
        raise StepFailed(f"engine processes of the game: {sorted(processes)}")
    board = board_from_squares(desktop, light_square, within=session.main_window())
    book = book_tree(os.path.join(os.path.dirname(os.path.dirname(session.engine)),
                                  "share/games/tarnchess/open01.dat"))
    game, taken_back = [], False
    while len(game) < MOVES:
        game.append(play_move(session, board, referee, len(game) + 1, book))
        book = game[-1][4]
        if len(game) == TAKE_BACK_AFTER and not taken_back:
            taken_back = True
            session.step("Actions -> Offer Undo (Ctrl+Z)", lambda: desktop.key("ctrl+z", pause=2))
            referee.undo()
            referee.undo()
            game.pop()
            book = game[-1][4]
    session.report.append(("the game", [" ".join(
        f"{w} {b}" + (" (book, {:.1f} s)".format(t) if node is not None and after is not None
                      else "") for w, b, t, node, after in game)]))
    # The engine's first replies: from its book, and at once.
    for number, (move, answer, seconds, node, after) in enumerate(game[:BOOK_REPLIES], 1):
        if node is None:
            raise StepFailed(f"move {number}: the player's move {move} is not in the book")
        if after is None or seconds > 1.5:
            raise StepFailed(f"move {number}: the engine answered {answer} after {seconds:.1f} s, "
                             f"not a move of its book ({[m for m, _ in node if m]}) at once: "
                             "its data not found where PyChess starts it?")

    def resign():
        # In a game PyChess relabels the menu's items, without their mnemonics.
        desktop.click(*session.at(ACTIONS_MENU, session.main_window()), pause=1)
        desktop.click(*session.at(RESIGN_ITEM, session.main_window()), pause=1.5)

    session.step("Actions -> Resign", resign)
    quit_pychess(session, "the game resigned")


def main():
    build = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                             else os.path.join(build, "pychess_game"))
    programs = {"pychess": "pychess", "Xvfb": "xvfb", "xdotool": "xdotool", "xclip": "xclip",
                "import": "imagemagick", "dbus-run-session": "dbus-daemon"}
    missing = [name for name in programs if not find_program(name)]
    if missing:
        print(f"PyChess game SKIPPED: {', '.join(missing)} not found (Debian packages "
              f"{', '.join(programs[name] for name in missing)})")
        return 0
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    failure, session = None, None
    with tempfile.TemporaryDirectory(prefix="tarn-pychess-") as scratch, \
            open(os.path.join(output, "desktop.log"), "wb") as log:
        prefix = os.path.join(scratch, "prefix")
        install(build, prefix)
        engine = os.path.join(prefix, "games/tarnplay")
        referee_folder = os.path.join(scratch, "referee")
        os.mkdir(referee_folder)
        referee = Referee(os.path.join(build, "tarnplay"), referee_folder)
        desktop = None
        try:
            desktop = Desktop(os.path.join(scratch, "home"), output, log)
            session = Session(desktop, engine)
            play(session, referee)
        except StepFailed as failed:
            shot = desktop.screenshot("failure") if desktop else None
            failure = f"{failed}" + (f" (screenshot {shot})" if shot else "")
        finally:
            referee.close()
            if desktop:
                for path in glob.glob(os.path.join(desktop.home, ".local/share/pychess/*.log")):
                    shutil.copy(path, output)
                desktop.close()
            left = engine_processes(engine)
            if left and not failure:
                failure = f"engine processes left after the test: {left}"
    if session:
        write_steps(output, session.report)
    if failure:
        print(f"PyChess game FAILED: {failure}")
        if session:
            print(f"PyChess's logs and the steps are in {output}; the engine's last lines:")
            print("\n".join(session.talk()[-12:]))
        return 1
    print(f"PyChess game: {len(session.report)} steps passed; the engine's lines in PyChess's log "
          f"are in {output}/steps.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
