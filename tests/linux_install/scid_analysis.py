#!/usr/bin/env python3
"""Scid's analysis window with the installed engine as an xboard engine, used as a player uses it,
driven with xdotool under a virtual X server.

In a fresh Scid 4.7 home: Tools -> Analysis Engine..., New, the engine's name and command typed
into Scid's dialog with UCI unticked and the directory left at ".", OK; then the engine clicked in
the list and OK, which opens the analysis window on the board's position, the start. Two moves are
clicked on Scid's board and one is taken back (Left, Scid's key for the move before). For each
position Scid shows, its engine log (log/engine1.log in its home, written afresh for every engine
it starts) must show the position sent (setboard, then analyze) and the engine's thinking lines
for it, each line's first move legal there (a second engine, the build's own, is the referee),
and no move of the engine's own.
Then the analysis window is closed from its tab's menu (Close): Scid sends exit and quit, and the
engine must end. Tools -> Start engine 1 starts it again, and File -> Exit quits Scid while it
analyses: no engine process may be left.

Usage: scid_analysis.py BUILD_DIR [OUTPUT_DIR]
Skipped, with one line, where scid, Xvfb, xdotool or ImageMagick's import is missing.
"""
import os
import re
import shutil
import sys
import tempfile
import time

from desktop_session import (Desktop, Referee, StepFailed, engine_processes, wait_until,
                             write_steps)
from installed_tree import install
from play_xboard_games import find_program
from scid_session import MAIN_WINDOW, missing_programs, scid_home, square_centre

WAIT = 60  # seconds at most for any one thing to show, on a machine shared with other work
NAME = "Tarn's Chess"
# The positions Scid shows, by the board and side fields of their FEN.
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b"
AFTER_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w"
# A thinking line in Scid's engine log: ply, score, centiseconds, nodes, variation.
THINKING = re.compile(r"^Engine: (\d+) -?\d+ \d+ \d+ (\S+)")
DEPTH = 4  # the ply an analysis must reach before the position is changed
# Scid's menus and dialogs open at the corner of the screen (there is no window manager to place
# them). Offsets from their top left corner: the first entry of a menu and the height of an entry;
# in the New engine dialog the Name, Command and UCI fields and OK.
FIRST_ENTRY, ENTRY = (60, 11), 22
NAME_FIELD, COMMAND_FIELD, UCI_BOX, OK_BUTTON = (270, 19), (270, 44), (16, 170), (497, 230)


class Scid:
    """Scid on its desktop, its engine log, and the record of each step."""

    def __init__(self, desktop, engine, referee):
        self.desktop, self.engine, self.referee = desktop, engine, referee
        self.log = os.path.join(desktop.home, ".scid4.7", "log", "engine1.log")
        self.report = []

    def menu(self, title, x, entry):
        """Opens a menu of the menu bar by its title's place and picks its entry-th entry (from 0;
        from the bottom when negative)."""
        self.desktop.click(x, 15, pause=0.5)
        _, (left, top, _, height) = self.desktop.window(f"^#menu#{title}$", WAIT)
        row = top + FIRST_ENTRY[1] + ENTRY * entry if entry >= 0 else \
            top + height + FIRST_ENTRY[1] - ENTRY * -entry
        self.desktop.click(left + FIRST_ENTRY[0], row, pause=0.5)

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, errors="replace") as f:
            return f.read().split("\n")[:-1]

    def analyses(self):
        """[(FEN, [(ply, first move)])]: each position that the log shows sent with setboard and
        analyze, and the thinking lines that the engine wrote after them until Scid sent more."""
        found, analysing, fen = [], False, None
        for line in self.lines():
            if line.startswith("Scid  : setboard "):
                fen, analysing = line[len("Scid  : setboard "):], False
            elif line == "Scid  : analyze" and fen:
                found.append((fen, []))
                analysing = True
            elif line.startswith("Scid  : "):
                analysing = False
            elif analysing and (thinking := THINKING.match(line)):
                found[-1][1].append((int(thinking.group(1)), thinking.group(2)))
        return found

    def analysed(self, position, what, earlier, started):
        """Waits for an analysis after the earlier ones of the position (board and side) whose
        thinking lines reach DEPTH; checks that the first move of each is legal there. Returns the
        number of analyses in the log; started is the time of the player's action."""

        def fresh():
            found = self.analyses()[earlier:]
            if not found or not found[-1][0].startswith(position + " "):
                return None
            fen, thinking = found[-1]
            # A line the engine wrote before it read Scid's exit may come after the new position:
            # the new analysis starts at ply 1.
            first = next((i for i, (ply, _) in enumerate(thinking) if ply == 1), len(thinking))
            thinking = thinking[first:]
            return (fen, thinking) if any(ply >= DEPTH for ply, _ in thinking) else None

        try:
            fen, thinking = wait_until(fresh, what, WAIT)
        except StepFailed:
            found = self.analyses()[earlier:]
            shown = f"{found[-1][0]}, {len(found[-1][1])} thinking lines" if found else "none"
            raise StepFailed(f"{what}: no analysis of {position} to ply {DEPTH} within {WAIT} s "
                             f"(the last position analysed: {shown})")
        seconds = time.monotonic() - started
        played = [line for line in self.lines() if line.startswith("Engine: move ")]
        if played:
            raise StepFailed(f"{what}: the engine played in Scid's analysis: {played[0]}")
        for move in sorted(set(move for _, move in thinking)):
            self.referee.send("force", f"setboard {fen}")
            if not self.referee.play(move):
                raise StepFailed(f"{what}: the engine's line starts with {move}, not a legal move "
                                 f"in {fen}")
        self.report.append((what, [f"setboard {fen}", f"analyze: {len(thinking)} thinking lines "
                                   f"to ply {thinking[-1][0]}, {seconds:.1f} s after it, first "
                                   f"moves {' '.join(sorted(set(m for _, m in thinking)))}"]))
        return len(self.analyses())

    def running(self):
        """The engine processes that are not already ended (zombies wait for Scid to reap them)."""
        return [pid for pid, state in engine_processes(self.engine).items() if state != "Z"]


def add_engine(scid):
    """Tools -> Analysis Engine..., New, the engine's name and command, UCI unticked, OK; then the
    engine clicked in the list and OK."""
    desktop = scid.desktop
    scid.menu("tools", 422, 0)
    _, (x, y, _, height) = desktop.window("^Scid: Analysis Engine", WAIT)
    desktop.click(x + 40, y + height - 28, pause=1)  # New...
    _, (x, y, _, _) = desktop.window("^Scid$", WAIT)
    desktop.click(x + NAME_FIELD[0], y + NAME_FIELD[1])
    desktop.xdotool("type", "--delay", "30", NAME)
    desktop.click(x + COMMAND_FIELD[0], y + COMMAND_FIELD[1])
    desktop.xdotool("type", "--delay", "30", scid.engine)
    desktop.click(x + UCI_BOX[0], y + UCI_BOX[1])
    desktop.click(x + OK_BUTTON[0], y + OK_BUTTON[1], pause=1)
    engines = os.path.join(desktop.home, ".scid4.7", "config", "engines.dat")
    wait_until(lambda: os.path.exists(engines), "Scid's engine list written", WAIT)
    with open(engines) as f:
        entry = f.read()
    if NAME not in entry or scid.engine not in entry or not re.search(r"^\s*UCI 0$", entry, re.M):
        raise StepFailed(f"the engine list Scid wrote does not hold the engine as an xboard "
                         f"engine:\n{entry}")
    scid.report.append(("Tools -> Analysis Engine..., New, OK: Scid's engine list",
                        [line for line in entry.split("\n") if line.strip()]))
    _, (x, y, width, height) = desktop.window("^Scid: Analysis Engine", WAIT)
    desktop.click(x + 100, y + 36)  # the engine's row, the only one
    desktop.click(x + width * 2 // 3, y + height - 28)  # OK
    desktop.window("^analysisWin1$", WAIT)


def close_analysis(scid):
    """The analysis window closed from its tab's menu (a right click on the tab, then Close, the
    menu's last entry): Scid sends exit and quit, and the engine ends."""
    desktop = scid.desktop
    _, (x, y, width, _) = desktop.window("^analysisWin1$", WAIT)
    desktop.xdotool("mousemove", str(x + width // 2), str(y - 13), "click", "3")
    time.sleep(0.5)
    _, (left, top, _, height) = desktop.window("^ctxtMenu$", WAIT)
    desktop.click(left + FIRST_ENTRY[0], top + height - 12, pause=0.5)
    wait_until(lambda: "analysisWin1" not in desktop.windows(), "the analysis window closed", WAIT)
    sent = [line for line in scid.lines() if line.startswith("Scid  : ")][-2:]
    if sent != ["Scid  : exit", "Scid  : quit"]:
        raise StepFailed(f"Scid did not end the analysis with exit and quit: {sent}")
    wait_until(lambda: not scid.running(), "the engine ended with the analysis window", WAIT)
    scid.report.append(("the analysis window closed (its tab's menu, Close)",
                        ["exit", "quit", "no engine process left"]))


def route(scid):
    desktop = scid.desktop
    desktop.window("^" + re.escape(MAIN_WINDOW), WAIT)
    time.sleep(2)  # Scid lays out its main window after it names it
    started = time.monotonic()
    add_engine(scid)
    count = scid.analysed(START, "the analysis window opened on the start position", 0, started)
    for move, position in (("e2e4", AFTER_E4), ("e7e5", AFTER_E5)):
        started = time.monotonic()
        desktop.click(*square_centre(move[:2]))
        desktop.click(*square_centre(move[2:]))
        count = scid.analysed(position, f"{move} clicked on the board", count, started)
    desktop.xdotool("mousemove", *map(str, square_centre("d4")))
    started = time.monotonic()
    desktop.key("Left")
    scid.analysed(AFTER_E4, "Left: the move before", count, started)
    close_analysis(scid)

    # Scid writes the log afresh for the engine it starts next: the first one is kept aside.
    shutil.move(scid.log, os.path.join(desktop.output, "engine1-first.log"))
    started = time.monotonic()
    scid.menu("tools", 422, 2)  # Start engine 1
    scid.analysed(AFTER_E4, "Tools -> Start engine 1", 0, started)
    scid.menu("file", 19, -1)  # Exit
    # Scid asks before it exits with the game changed; Yes is the default button.
    asked = wait_until(lambda: "ended" if not desktop.running() else
                       any(name.startswith("Scid: ") for name in desktop.windows()) and "asked",
                       "Scid's question, or its end, after File -> Exit", WAIT)
    if asked == "asked":
        desktop.key("Return")
    wait_until(lambda: not desktop.running(), "Scid ended by File -> Exit", WAIT)
    wait_until(lambda: not scid.running(), "the engine ended with Scid", WAIT)
    scid.report.append(("File -> Exit while the engine analyses",
                        [f"Scid {'asked first (Yes)' if asked == 'asked' else 'ended'}",
                         "no engine process left"]))


def main():
    build = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                             else os.path.join(build, "scid_analysis"))
    missing = missing_programs()
    if missing:
        print(f"Scid analysis SKIPPED: {missing}")
        return 0
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    failure = None
    with tempfile.TemporaryDirectory(prefix="tarn-scid-analysis-") as scratch, \
            open(os.path.join(output, "scid.log"), "wb") as log:
        root = install(build, os.path.join(scratch, "prefix"))
        engine = os.path.join(root, "games", "tarnplay")
        referee = Referee(os.path.join(build, "tarnplay"), scratch)
        desktop = None
        scid = None
        try:
            desktop = Desktop(os.path.join(scratch, "home"), output, log)
            scid_home(desktop.home)
            scid = Scid(desktop, engine, referee)
            desktop.start([find_program("scid")])
            route(scid)
        except StepFailed as failed:
            failure = str(failed)
            if desktop:
                failure += f" (screenshot {desktop.screenshot('failure')})"
        finally:
            if scid and os.path.exists(scid.log):
                shutil.copy(scid.log, output)
            if desktop:
                desktop.close()
            referee.close()
        left = engine_processes(engine)
        if left and not failure:
            failure = f"engine processes left after Scid: {sorted(left)}"
    if scid:
        write_steps(output, scid.report)
    if failure:
        print(f"Scid analysis FAILED: {failure}")
        print(f"Scid's engine log and the steps are in {output}")
        return 1
    print(f"Scid analysis: {len(scid.report)} steps passed; what Scid sent and the engine "
          f"answered is in {output}/engine1.log and steps.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
