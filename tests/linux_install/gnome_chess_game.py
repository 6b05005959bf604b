#!/usr/bin/env python3
"""A game against the installed engine in GNOME Chess, played as a player plays it, with xdotool
under a virtual X server.

The player's engines.conf, in a fresh home, is a copy of the system list with the engine's entry
after it (GNOME Chess reads the user's file in place of the system one). GNOME Chess starts a game
against the first engine it finds; the player opens the menu, New Game..., picks the engine as the
Opposing Player and starts. Moves are clicked on the board for ten moves of White, with a take-back
(the Undo button) on the way; then New Game... again, the old game abandoned, and a move in the new
game; then the window is closed.

GNOME Chess never sends "new": the engine must play from its first line. Every step is checked by
what GNOME Chess's debug output shows it wrote to the engine and read from it; the engine processes
are counted after each game, and none may be left once GNOME Chess has ended. On a failure a
screenshot is kept in the output folder and named in the message.

Usage: gnome_chess_game.py BUILD_DIR [OUTPUT_DIR]
Skipped, with one line, where gnome-chess, Xvfb, xdotool, ImageMagick's import or
dbus-run-session is missing.
"""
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

NAME = "Tarn's Chess"
SYSTEM_LIST = "/etc/gnome-chess/engines.conf"
# The entry a player adds: GNOME Chess sends the lines of the difficulty chosen when it starts the
# engine; the engine's seconds a move at each.
ENTRY = """
[Tarn's Chess]
protocol=cecp
binary={binary}
option-easy-0=st 1
option-normal-0=st 3
option-hard-0=st 7
"""
MOVES = 10  # White's moves on the board at the end of the first game
TAKE_BACK_AFTER = 5  # White's moves played when the player takes one back
# Where GNOME Chess 43 draws what the player clicks, from the top left corner of its window (700
# by 550 pixels when it opens) and of the New Game dialog.
MENU_BUTTON = (-142, 27)  # from the window's top right corner
NEW_GAME_ITEM = (-59, 52)  # from the menu button, in the menu it opens
UNDO_BUTTON = (28, 27)
CLOSE_BUTTON = (-28, 27)  # from the top right corner
OPPONENT_ROW = (330, 102)
OPPONENT_ITEMS = (146, 33.9)  # the first item's height ("Human") and the step to the next
START_BUTTON = (352, 27)
LIGHT, DARK = (238, 238, 236), (186, 189, 182)  # the squares' colours


class Session:
    """GNOME Chess on its desktop, its debug output and the record of each step."""

    def __init__(self, desktop, output, engine):
        self.desktop, self.engine = desktop, engine
        self.debug = os.path.join(output, "gnome-chess.log")
        self.seen = 0
        self.report = []

    def lines(self):
        """GNOME Chess's own debug lines, without their prefix."""
        if not os.path.exists(self.debug):
            return []
        with open(self.debug, errors="replace") as f:
            return [line.split(": ", 1)[1].strip() for line in f
                    if "gnome-chess-DEBUG" in line and ": " in line]

    def talk(self, start=0):
        """What GNOME Chess wrote to an engine ("> ") and read from it ("< "), from line start."""
        result = []
        for line in self.lines()[start:]:
            written = re.search(r"Writing line to engine: '(.*)'$", line)
            read = re.search(r"Read from engine: '(.*)'$", line)
            if written:
                result.append("> " + written.group(1))
            elif read:
                result.append("< " + read.group(1))
        return result

    def faults(self, name):
        """Fails the step on an error line from the engine, or GNOME Chess giving up on it."""
        faults = [line for line in self.talk(self.seen) if re.match(r"< (Error|Illegal move)", line)]
        faults += [line for line in self.lines()[self.seen:]
                   if re.search(r"did not move|illegal|desync", line)]
        if faults:
            raise StepFailed(f"{name}: {faults[0]}")

    def wait_for(self, name, pattern, what, count=1, limit=30):
        """Waits until the talk since the step began holds count lines that match pattern."""
        pattern = re.compile(pattern)

        def found():
            self.faults(name)
            hits = [line for line in self.talk(self.seen) if pattern.search(line)]
            return hits if len(hits) >= count else None
        return wait_until(found, f"{name}: {what}", limit)

    def step(self, name, action, checks=()):
        """Runs one step: the action, then each (pattern, what[, count]) the talk must show."""
        self.seen = len(self.lines())
        action()
        for check in checks:
            self.wait_for(name, *check)
        time.sleep(0.3)  # lines that come with the last one
        self.faults(name)
        self.report.append((name, self.talk(self.seen)))

    def main_window(self):
        return self.desktop.window(r" to Move$| in Check$| Wins$|^Chess$")[1]

    def at(self, offset, geometry, from_right=False):
        x, y, width, _ = geometry
        return ((x + width if from_right else x) + offset[0], y + offset[1])

    def engines(self):
        """The pids of the engine's processes now, checked: none stopped or a zombie."""
        processes = engine_processes(self.engine)
        for pid, state in processes.items():
            if state in "TtZ":
                raise StepFailed(f"engine process {pid} is in state {state}")
        return set(processes)


def detected_engines(session):
    """The engines GNOME Chess found, in the order of its Opposing Player list."""
    def names():
        return [re.search(r"Detected AI profile (.*) in ", line).group(1)
                for line in session.lines() if "Detected AI profile" in line]
    wait_until(names, "GNOME Chess's list of engines")
    time.sleep(0.5)  # all of them
    return names()


def new_game(session, row, abandon=False):
    """The menu -> New Game..., the current game abandoned when asked, the engine chosen as the
    Opposing Player in the dialog (row: its place in the list, "Human" being 0), Start."""
    desktop = session.desktop
    window = session.main_window()
    menu = session.at(MENU_BUTTON, window, from_right=True)
    desktop.click(*menu, pause=0.8)
    desktop.click(menu[0] + NEW_GAME_ITEM[0], menu[1] + NEW_GAME_ITEM[1], pause=1)
    if abandon:
        # "Save this game before starting a new one?": Cancel has the focus, Abandon game is next.
        desktop.key("Tab", "space", pause=1)
    _, dialog = desktop.window(r"^New Game$")
    desktop.click(*session.at(OPPONENT_ROW, dialog), pause=0.8)
    desktop.click(dialog[0] + OPPONENT_ROW[0],
                  dialog[1] + OPPONENT_ITEMS[0] + row * OPPONENT_ITEMS[1], pause=0.8)
    desktop.click(*session.at(START_BUTTON, dialog), pause=1)


def play_move(session, board, referee, number):
    """The player's move clicked on the board, and the engine's answer, followed on the referee."""
    move = referee.choose()
    session.step(f"move {number}: {move} clicked on the board",
                 lambda: board.play(session.desktop, move),
                 [(r"^> " + move + r"$", f"{move} written to the engine"),
                  (r"^< move \S+$", "the engine's move")])
    answer = [line for line in session.talk(session.seen) if line.startswith("< move ")][-1]
    answer = answer.split()[-1]
    if not referee.play(answer):
        raise StepFailed(f"move {number}: the engine's answer {answer} is not legal")
    return move, answer


def play(session, referee):
    desktop = session.desktop
    session.main_window()
    engines = detected_engines(session)
    if NAME not in engines:
        raise StepFailed(f"GNOME Chess did not find {NAME} in the player's engines.conf: "
                         f"{engines}")
    session.report.append(("GNOME Chess's engines", engines))
    row = engines.index(NAME) + 1
    before = session.engines()

    session.step(f"menu -> New Game... -> Opposing Player: {NAME} (row {row}) -> Start",
                 lambda: new_game(session, row),
                 [(r"^> xboard$", "xboard written to the engine"),
                  (r"^> st 1$", "the entry's line for Easy written"),
                  (r"^< feature done=0$", "the engine's first line")])
    first = wait_until(lambda: session.engines() - before, "the engine's process")
    if len(session.engines()) != 1:
        raise StepFailed(f"engine processes after the start: {sorted(session.engines())}")
    board = board_from_squares(desktop, lambda r, g, b: (r, g, b) == DARK,
                               within=session.main_window())
    game, taken_back = [], False
    while len(game) < MOVES:
        game.append(play_move(session, board, referee, len(game) + 1))
        if len(game) == TAKE_BACK_AFTER and not taken_back:
            taken_back = True
            session.step("Undo (the take-back button)",
                         lambda: desktop.click(*session.at(UNDO_BUTTON, session.main_window())),
                         [(r"^> undo$", "undo written twice", 2)])
            referee.undo()
            referee.undo()
            game.pop()
    session.report.append(("the first game", [" ".join(f"{w} {b}" for w, b in game)]))

    session.step("menu -> New Game..., Abandon game, Opposing Player stays, Start",
                 lambda: new_game(session, row, abandon=True),
                 [(r"^> xboard$", "xboard written to the new engine"),
                  (r"^< feature done=0$", "the new engine's first line")])
    wait_until(lambda: first not in session.engines(), "the first game's engine ending")
    processes = session.engines()
    if len(processes) != 1:
        raise StepFailed(f"engine processes in the new game: {sorted(processes)}")
    referee.new_game()
    play_move(session, board, referee, 1)

    session.step("the window's close button",
                 lambda: desktop.click(*session.at(CLOSE_BUTTON, session.main_window(),
                                                   from_right=True)))
    wait_until(lambda: not desktop.running(), "GNOME Chess ending", 20)
    wait_until(lambda: not engine_processes(session.engine) or None,
               f"no engine process left (left: {engine_processes(session.engine)})", 5)
    session.report.append(("GNOME Chess ended", ["no engine process left"]))


def main():
    build = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                             else os.path.join(build, "gnome_chess_game"))
    programs = {"gnome-chess": "gnome-chess", "Xvfb": "xvfb", "xdotool": "xdotool",
                "import": "imagemagick", "dbus-run-session": "dbus-daemon"}
    missing = [name for name in programs if not find_program(name)]
    if missing or not os.path.exists(SYSTEM_LIST):
        missing = missing or ["gnome-chess"]
        print(f"GNOME Chess game SKIPPED: {', '.join(missing)} not found (Debian packages "
              f"{', '.join(programs[name] for name in missing)})")
        return 0
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    failure, session = None, None
    with tempfile.TemporaryDirectory(prefix="tarn-gnome-chess-") as scratch, \
            open(os.path.join(output, "desktop.log"), "wb") as log:
        prefix = os.path.join(scratch, "prefix")
        install(build, prefix)
        engine = os.path.join(prefix, "games/tarnplay")
        home = os.path.join(scratch, "home")
        os.makedirs(os.path.join(home, ".config/gnome-chess"))
        with open(SYSTEM_LIST) as f:
            system_list = f.read()
        with open(os.path.join(home, ".config/gnome-chess/engines.conf"), "w") as f:
            f.write(system_list + ENTRY.format(binary=engine))
        referee_folder = os.path.join(scratch, "referee")
        os.mkdir(referee_folder)
        referee = Referee(os.path.join(build, "tarnplay"), referee_folder)
        desktop = None
        try:
            desktop = Desktop(home, output, log)
            session = Session(desktop, output, engine)
            with open(session.debug, "wb") as debug:
                desktop.start([find_program("gnome-chess")],
                              {"G_MESSAGES_DEBUG": "gnome-chess"}, stdout=debug)
                play(session, referee)
        except StepFailed as failed:
            shot = desktop.screenshot("failure") if desktop else None
            failure = f"{failed}" + (f" (screenshot {shot})" if shot else "")
        finally:
            referee.close()
            if desktop:
                desktop.close()
            left = engine_processes(engine)
            if left and not failure:
                failure = f"engine processes left after the test: {left}"
    if session:
        write_steps(output, session.report)
    if failure:
        print(f"GNOME Chess game FAILED: {failure}")
        if session:
            print(f"GNOME Chess's output and the steps are in {output}; the last exchange:")
            print("\n".join(session.talk()[-12:]))
        return 1
    print(f"GNOME Chess game: {len(session.report)} steps passed; what GNOME Chess wrote to the "
          f"engine and read from it is in {output}/steps.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
