#!/usr/bin/env python3
"""Scid's serious game (Play -> Serious game) against the installed engine in its UCI mode, played
as a player plays it, driven with xdotool under a virtual X server.

Scid 4.7 starts with a fresh home whose engine list names the installed engine as a UCI engine, to
be started in its data folder, as Scid's engine dialog would write it; its options choose the
serious game's "Nodes" limit (10000 a move, which Scid sends as "go nodes 10000"). The test opens
the serious game from the Play menu, starts it, and plays White's moves by clicking on the board:
each is the move the engine itself would choose at depth 3 in the position Scid last set up, so
that every click is a legal move. What Scid sends and the engine answers passes through a small
shell script that keeps both in files.

The test passes when the engine has answered every "go" of MOVES moves (or of a game that ended
sooner) with a "bestmove",
has written nothing but UCI's lines (and the one line it writes before it reads anything), and
when no engine process outlives Scid. On a failure a screenshot is kept in the output folder.

Usage: scid_serious_game.py BUILD_DIR [OUTPUT_DIR]
Skipped, with one line, where scid, Xvfb, xdotool or ImageMagick's import is missing.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from desktop_session import engine_processes
from installed_tree import install
from play_xboard_games import find_program, start_display, stop
from scid_session import MAIN_WINDOW, SCREEN, missing_programs, scid_home, square_centre

MOVES = 10  # White's moves, each answered by the engine
WAIT = 60  # seconds for any one step
UCI_LINE = re.compile(r"^(id |option name |uciok$|readyok$|bestmove |info |feature done=0$)")
# Scid lays its main window out by the screen's size. On a 1280x1024 screen, in a fresh home: the
# Play menu and its first entry, Serious game; and the dialog's Play button.
PLAY_MENU, SERIOUS_GAME, PLAY_BUTTON = (300, 15), (332, 42), (453, 352)


def serious_game_home(folder, command, data):
    """A fresh Scid home: the engine list with the engine, and options for the serious game."""
    config = scid_home(folder, "set ::sergame::timeMode nodes\n"
                               "set ::sergame::nodes 10000\n")
    with open(os.path.join(config, "engines.dat"), "w") as f:
        f.write("engine {\n"
                "  Name {Tarn's Chess}\n"
                f"  Cmd  {{{command}}}\n"
                "  Args {}\n"
                f"  Dir  {{{data}}}\n"
                "  Elo  0\n  Time 0\n  URL  {}\n  UCI 1\n  UCIoptions {}\n"
                "}\n")


def logging_engine(folder, engine, sent, answered):
    """A script that runs the engine and keeps what it is sent and what it answers."""
    path = os.path.join(folder, "tarnplay-logged")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                f"tee -a '{sent}' | '{engine}' | tee -a '{answered}'\n")
    os.chmod(path, 0o755)
    return path


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, errors="replace") as f:
        return f.read().split("\n")[:-1]


def wait_for(what, condition):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise RuntimeError(f"timed out waiting for {what}")


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout


def click(env, point):
    xdotool(env, "mousemove", str(point[0]), str(point[1]), "click", "1")
    time.sleep(0.5)


def click_square(env, name):
    x, y = square_centre(name)
    xdotool(env, "mousemove", str(x), str(y), "click", "1")
    time.sleep(0.3)


def players_move(engine, position):
    """The engine's own choice at depth 3 in the position (a UCI position command's words after
    "position"), in coordinate form; None when the side to move has none."""
    run = subprocess.run([engine], input=f"uci\nsetoption name OwnBook value false\n"
                         f"position {position}\ngo depth 3\n",
                         capture_output=True, text=True, timeout=WAIT)
    answer = [line for line in run.stdout.split("\n") if line.startswith("bestmove ")]
    move = answer[-1].split()[1] if answer else "0000"
    return None if move == "0000" else move


def play(display, scratch, root, output):
    engine = os.path.join(root, "games", "tarnplay")
    data = os.path.join(root, "share", "games", "tarnchess")
    sent, answered = os.path.join(scratch, "sent.txt"), os.path.join(scratch, "answered.txt")
    home = os.path.join(scratch, "home")
    serious_game_home(home, logging_engine(scratch, engine, sent, answered), data)
    env = dict(os.environ, HOME=home, DISPLAY=display)
    log = open(os.path.join(scratch, "scid.log"), "wb")
    scid = subprocess.Popen([find_program("scid")], env=env, stdout=log, stderr=log,
                            start_new_session=True)
    failures = []
    played = []
    over = False
    try:
        wait_for("Scid's main window", lambda: xdotool(env, "search", "--name", MAIN_WINDOW))
        time.sleep(2)
        # Play -> Serious game, then Play in its dialog.
        click(env, PLAY_MENU)
        click(env, SERIOUS_GAME)
        wait_for("the serious game's dialog",
                 lambda: xdotool(env, "search", "--name", "Game configuration"))
        time.sleep(1)
        click(env, PLAY_BUTTON)
        # The game's engine is started and told not to ponder; White is to move.
        wait_for("the game's engine", lambda: any(
            line.startswith("setoption name Ponder") for line in read_lines(sent)))
        time.sleep(1)
        position = "startpos"
        for number in range(1, MOVES + 1):
            move = players_move(engine, position)
            if move is None:
                over = True  # White is mated or stalemated: the game has ended
                break
            answers = sum(1 for line in read_lines(answered) if line.startswith("bestmove "))
            click_square(env, move[:2])
            click_square(env, move[2:4])
            wait_for(f"the engine's answer to White's move {number}, {move}", lambda: sum(
                1 for line in read_lines(answered) if line.startswith("bestmove ")) > answers)
            reply = [line for line in read_lines(answered) if line.startswith("bestmove ")][-1]
            last = [line for line in read_lines(sent) if line.startswith("position ")][-1]
            played.append(f"{move} {reply.split()[1]}")
            if reply.split()[1] == "0000":
                over = True
                break
            position = last[len("position "):] + (" moves " if " moves " not in last else " ")
            position += reply.split()[1]
    except RuntimeError as error:
        failures.append(str(error))
    if failures:
        os.makedirs(output, exist_ok=True)
        shot = os.path.join(output, "scid_serious_game.png")
        subprocess.run(["import", "-window", "root", shot], env=env)
        failures.append(f"screenshot: {shot}")
    stop(scid, group=True)
    log.close()
    time.sleep(1)
    left = engine_processes(engine)
    if left:
        failures.append(f"engine processes left after Scid: {' '.join(map(str, left))}")

    lines = read_lines(answered)
    for line in lines:
        if not UCI_LINE.match(line):
            failures.append(f"the engine wrote a line that is not UCI: {line}")
    gos = sum(1 for line in read_lines(sent) if line.startswith("go "))
    answers = sum(1 for line in lines if line.startswith("bestmove "))
    if gos != answers or answers < len(played):
        failures.append(f"{gos} go commands, {answers} bestmove answers")
    print(f"Scid serious game: {' '.join(played)}")
    print(f"Scid sent {gos} go commands ({', '.join(sorted(set(line for line in read_lines(sent) if line.startswith('go '))))}), "
          f"each answered by bestmove")
    if len(played) < MOVES and not over and not failures:
        failures.append(f"only {len(played)} moves were played")
    if failures:
        for failure in failures:
            print(failure)
        print("last lines Scid sent:\n" + "\n".join(read_lines(sent)[-10:]))
        print("last lines the engine answered:\n" + "\n".join(lines[-10:]))
    return not failures


def main():
    build = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "scid"))
    missing = missing_programs()
    if missing:
        print(f"Scid serious game SKIPPED: {missing}")
        return 0
    with tempfile.TemporaryDirectory(prefix="tarn-scid-") as scratch:
        root = install(build, os.path.join(scratch, "prefix"))
        with open(os.path.join(scratch, "xvfb.log"), "wb") as log:
            server, display = start_display(log, SCREEN)
        try:
            if display is None:
                print("Scid serious game FAILED: Xvfb did not start")
                return 1
            passed = play(display, scratch, root, output)
        finally:
            stop(server)
    if not passed:
        print("Scid serious game FAILED")
        return 1
    print(f"Scid serious game: {MOVES} moves against the installed engine in its UCI mode, passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
