#!/usr/bin/env python3
"""A player's route through xboard's menus, driven with xdotool under a virtual X server.

xboard 4.9 starts with a fresh settings file and its default engine, Fairy-Max. The engine is
loaded through Engine -> Load New 1st Engine... from the entry xboard made of the installed plugin
file, its logo must show, and it is played as a person plays it: moves clicked on the board,
Mode -> Machine White and Machine Black, Engine -> Retract Move and Move Now, Action -> Resign,
File -> New Game, a position pasted from a FEN through Edit -> Paste Position, Mode -> Two
Machines against Fairy-Max; then Engine -> Engine #1 Settings..., where the full search and a table
size are chosen (the engine then thinks with the full search, and xboard sends both again when it
starts the engine afresh for the next game), and Mode -> Analysis Mode on a new game, which the
engine analyses. Options -> Save Settings Now then shows that xboard's settings file does not
keep the engine's options.
Then a second xboard does the same first steps with the engine installed under a prefix with a
blank: loaded from its entry, it answers a move.

Every step is checked by what xboard's debug log shows it sent and what the engine answered, and
the games by the file xboard saves them in; waits poll the log, each with a bound. On a failure a
screenshot is kept in the output folder and named in the message.

Where the test may mount a folder of its own over /usr/local (as root, in a mount namespace of
its own), the engine is installed there and xboard finds the plugin files as it does on a user's
machine. Otherwise the trees are installed into temporary prefixes and xboard is given the
entries it would make of their plugin files (-installEngine), and the logo folder of the tree as
its own (-logoDir). xboard's Load dialog loads the
first entry of the name chosen, so the two installs are tried in two xboards; another "Tarn's
Chess" entry, such as that of an installed package in /usr/share, comes after ours in the list.

Usage: xboard_menus.py BUILD_DIR [OUTPUT_DIR]
Skipped, with one line, where xboard, Xvfb, xdotool, xclip, ImageMagick's import or fairymax is
missing.
"""
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

from installed_tree import PLUGIN, install, xboard_entry
from play_xboard_games import find_program, games_of, start_display, stop

NAME = "Tarn's Chess"
# The board's squares in colours of their own, so that the board is found in a screenshot; logos
# shown (a logo size turns them on).
DARK = (0x2e, 0x6b, 0x4f)
BOARD_OPTIONS = ["-useBoardTexture", "false", "-lightSquareColor", "#e8e4d0",
                 "-darkSquareColor", "#2e6b4f", "-autoLogo", "true", "-logoSize", "100"]
# xboard reads the user's own settings file before the test's (fresh) one: the options that would
# put windows over the board or turn it round are set as they stand in a fresh one.
FRESH_OPTIONS = ["-engineOutputUp", "false", "-moveHistoryUp", "false", "-evalGraphUp", "false",
                 "-flipView", "false", "-autoFlipView", "false"]
# 40 moves in 2 minutes: some 3 seconds a move out of the book, long enough to choose Move Now
# while the engine thinks.
CLOCK_OPTIONS = ["-tc", "2", "-mps", "40"]
# The menus in xboard 4.9's menu bar, and the keys that pick an item once a menu is open: Down
# from the top or Up from the bottom, over the items that can be chosen at that point (the Engine
# menu ends with the engines loaded last, so it is counted from the top).
MENUS = ["File", "Edit", "View", "Mode", "Action", "Engine", "Options", "Help"]
ITEMS = {
    "File -> New Game": ("File", ["Down"]),
    "File -> Quit": ("File", ["Up"]),
    "Edit -> Paste Position": ("Edit", ["Down"] * 5),
    "Mode -> Machine White": ("Mode", ["Down"]),
    "Mode -> Machine Black": ("Mode", ["Down"] * 2),
    "Mode -> Two Machines": ("Mode", ["Down"] * 3),
    "Mode -> Analysis Mode": ("Mode", ["Down"] * 4),
    "Action -> Resign": ("Action", ["Up"] * 4),
    "Action -> Adjudicate Draw": ("Action", ["Up"]),
    "Engine -> Load New 1st Engine...": ("Engine", ["Down"] * 2),
    "Engine -> Engine #1 Settings...": ("Engine", ["Down"] * 4),
    "Engine -> Move Now": ("Engine", ["Down"] * 9),
    "Engine -> Retract Move": ("Engine", ["Down"] * 10),
    "Options -> Save Settings Now": ("Options", ["Up"] * 2),
}
WAIT = 30  # seconds at most for any one thing the log must show
# A position out of the book, White to move.
FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"
FIRST_MOVES = (r"<first : move \S+", "the engine's move")
# A thinking line (ply, score, centiseconds, nodes, variation): the full search writes them under
# post, the classic search none.
THINKING = r"<first : \d+ -?\d+ \d+ \d+ \S"
# The values chosen in the Engine Settings dialog: the full search, and a table size that is
# neither the engine's default nor xboard's own hash size (64).
SEARCH, HASH = "full", 48
ROCK = bytes((76, 92, 112))  # the logo's rock, a colour nothing else on the screen has


class StepFailed(Exception):
    pass


class Walk:
    """xboard on its display, its debug log, and the record of each step."""

    def __init__(self, tag, scratch, output, env, log_file):
        self.tag, self.output, self.env, self.log_file = tag, output, env, log_file
        self.debug = os.path.join(scratch, f"{tag}-debug.txt")
        self.settings = os.path.join(scratch, f"{tag}-xboardrc")
        self.pgn = os.path.join(scratch, f"{tag}-games.pgn")
        self.seen = 0  # log lines read by earlier steps
        self.report = []
        self.xboard = None
        self.board_window = None

    # --- the X side ------------------------------------------------------------------------
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True).stdout

    def screenshot(self, name):
        path = os.path.join(self.output, f"{self.tag}-{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def screen(self):
        """The whole screen as (width, height, RGB bytes)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        width, height = int(header.group(1)), int(header.group(2))
        return width, height, data[header.end():]

    def window(self, title=None, window=None):
        """The position and size of the visible window whose name starts with title, or of the
        window with the given id."""
        if window is None:
            found = self.xdotool("search", "--onlyvisible", "--name",
                                 "^" + re.escape(title)).split()
            if not found:
                return None
            window = found[-1]
        geometry = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(re.findall(r"(\w+)=(\d+)", geometry))
        if not values:
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def click(self, x, y, double=False):
        self.xdotool("mousemove", str(x), str(y))
        self.xdotool("click", *(["--repeat", "2"] if double else []), "1")
        time.sleep(0.2)

    def choose(self, item):
        """Opens the item's menu from the menu bar and picks the item, as with the keyboard."""
        menu, keys = ITEMS[item]
        x, y, _, _ = self.main_window()
        self.click(x + 15, y + 14)  # "File", the first title of the menu bar
        self.xdotool("key", *(["Right"] * MENUS.index(menu)))
        time.sleep(0.3)
        self.xdotool("key", *keys)
        time.sleep(0.3)
        self.xdotool("key", "Return")

    def main_window(self):
        """xboard's board window, found by its first name ("xboard: " and the engine's name),
        which changes once a game is under way."""
        deadline = time.monotonic() + WAIT
        while self.board_window is None:
            found = self.xdotool("search", "--onlyvisible", "--name", "^xboard: ").split()
            if found:
                self.board_window = found[0]
            elif time.monotonic() > deadline:
                raise StepFailed("xboard's window is not on the screen")
            else:
                time.sleep(0.1)
        geometry = self.window(window=self.board_window)
        if geometry is None:
            raise StepFailed("xboard's window is gone")
        return geometry

    def board(self):
        """(left, top, square size) of the board, from its squares' colours on the screen."""
        width, height, pixels = self.screen()
        dark = bytes(DARK)
        xs, ys = [], []
        for y in range(0, height, 2):
            row = pixels[y * width * 3:(y + 1) * width * 3]
            start = row.find(dark)
            while start != -1:
                if start % 3 == 0:
                    xs.append(start // 3)
                    ys.append(y)
                    break
                start = row.find(dark, start + 1)
            end = row.rfind(dark)
            if end != -1 and end % 3 == 0:
                xs.append(end // 3)
        if not xs:
            raise StepFailed("no board on the screen")
        left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
        return left, top, (right - left + 1) / 8, (bottom - top + 1) / 8

    def click_square(self, square):
        left, top, width, height = self.board()
        file, rank = ord(square[0]) - ord("a"), int(square[1]) - 1
        self.click(int(left + (file + 0.5) * width), int(top + (7 - rank + 0.5) * height))

    def click_move(self, move):
        self.click_square(move[:2])
        self.click_square(move[2:])

    # --- the log side ------------------------------------------------------------------------
    def log(self):
        if not os.path.exists(self.debug):
            return []
        with open(self.debug, errors="replace") as f:
            return f.read().split("\n")[:-1]

    def wait_for(self, pattern, what, count=1, limit=WAIT):
        """Waits until the log holds count new lines that match pattern; returns them."""
        pattern = re.compile(pattern)
        deadline = time.monotonic() + limit
        while True:
            lines = self.log()[self.seen:]
            hits = [line for line in lines if pattern.search(line)]
            if len(hits) >= count:
                return hits
            if time.monotonic() > deadline:
                raise StepFailed(f"{what}: not in xboard's debug log within {limit} s")
            time.sleep(0.1)

    def step(self, name, action, checks):
        """Runs one step: the action, then each (pattern, what, count) the log must show; keeps
        what xboard sent to the engines and what they answered for the report."""
        start = len(self.log())
        self.seen = start
        action()
        for check in checks:
            self.wait_for(*check)
        time.sleep(0.3)  # a moment for lines that come with the last one
        lines = self.log()[start:]
        self.seen = len(self.log())
        faults = [line for line in lines if re.search(
            r"<first : (Error|Illegal move|tellusererror)|Illegal move .* from first|"
            r"first chess program .* exited|Failed to start", line)]
        if faults:
            raise StepFailed(f"{name}: {faults[0]}")
        talk = []
        for line in lines:
            if re.match(r"^\d+ [<>](first |second): ", line):
                talk.append(re.sub(r"^\d+ ", "", line))
            elif line == "random" and talk and talk[-1].endswith(": new"):
                talk.append(talk[-1][:-3] + line)  # sent in one go with "new", logged so
        self.report.append((name, talk))

    def start(self, command, options):
        """Starts xboard with a fresh settings file of its own, its debug log and a game file."""
        self.xboard = subprocess.Popen(
            [*command, "-settingsFile", self.settings, "-saveSettingsFile", self.settings,
             "-debug", "-nameOfDebugFile", self.debug, "-saveGameFile", self.pgn,
             "-startupMessage", "", *FRESH_OPTIONS, *BOARD_OPTIONS, *CLOCK_OPTIONS, *options],
            env=self.env, stdout=self.log_file, stderr=self.log_file, start_new_session=True)
        self.step("xboard starts with Fairy-Max", self.main_window,
                  [(r"StartChildProcess .*fairymax", "Fairy-Max started"),
                   (r"<first : feature .*done=1", "Fairy-Max's features")])

    def quit(self):
        self.step("File -> Quit", lambda: self.choose("File -> Quit"), [])
        try:
            status = self.xboard.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise StepFailed("File -> Quit: xboard did not end")
        if status != 0:
            raise StepFailed(f"xboard ended with status {status}")

    def stop(self):
        if self.xboard:
            stop(self.xboard, group=True)
        for path in (self.debug, self.pgn):
            if os.path.exists(path):
                shutil.copy(path, self.output)


def save_settings(walk):
    """Options -> Save Settings Now; returns the settings file xboard wrote."""
    def written():
        return os.stat(walk.settings).st_mtime_ns if os.path.exists(walk.settings) else None

    before = written()
    walk.step("Options -> Save Settings Now", lambda: walk.choose("Options -> Save Settings Now"),
              [])
    deadline = time.monotonic() + WAIT
    while written() in (None, before):
        if time.monotonic() > deadline:
            raise StepFailed("Save Settings Now wrote no settings file")
        time.sleep(0.1)
    time.sleep(0.5)  # written in one go, but give it a moment
    with open(walk.settings, errors="replace") as f:
        return f.read()


def engine_list(settings):
    """The entries of the engine list in a settings file's text."""
    names = re.search(r"^-firstChessProgramNames \{(.*?)\}", settings, re.M | re.S)
    return [line for line in names.group(1).split("\n") if line and not line.startswith("#")]


def engine_row(walk, install_tree):
    """Saves xboard's settings and finds in its engine list the row of the Load Engine dialog (the
    first row is empty) that lists the Tarn's Chess entry of the install tree (engine path, data
    folder)."""
    lines = engine_list(save_settings(walk))
    rows = [""] + [tidy_name(line) for line in lines]
    engine = install_tree[0]
    for row, line in enumerate(lines, 1):
        if rows[row] == NAME and engine in line.replace('"', "").replace("'", ""):
            # The dialog loads the first entry of the name chosen.
            if rows.index(NAME) != row:
                raise StepFailed(f"another {NAME} entry comes first in xboard's engine list: "
                                 f"{lines}")
            walk.report.append(("xboard's engine list", lines))
            return row
    raise StepFailed(f"no {NAME} entry naming {engine} in xboard's engine list: {lines}")


def tidy_name(line):
    """The name xboard lists an entry under: its first word, or the text in its first quotes,
    without the folder."""
    if line[0] in "\"'":
        name = line[1:line.index(line[0], 1)] if line[0] in line[1:] else line[1:]
    else:
        name = line.split(" ")[0]
    return re.split(r"[/\\]", name)[-1]


def pick_entry(walk, row):
    """Picks a row of the open Load Engine dialog's list: the first row clicked, the cursor moved
    down to the row, and the row double-clicked where the selection's colour shows it."""
    deadline = time.monotonic() + WAIT
    while (dialog := walk.window("Load first engine")) is None:
        if time.monotonic() > deadline:
            raise StepFailed("the Load first engine dialog did not open")
        time.sleep(0.1)
    x, y, _, height = dialog
    column = x + 180  # right of the names, inside the list
    walk.click(column, y + 36)
    width, _, pixels = walk.screen()
    selected = pixels[((y + 36) * width + column) * 3:][:3]
    walk.xdotool("key", *(["Down"] * row))
    time.sleep(0.3)
    width, _, pixels = walk.screen()
    band = [line for line in range(y, y + height)
            if pixels[(line * width + column) * 3:][:3] == selected]
    if not band:
        raise StepFailed("no selected row in the Load first engine dialog")
    walk.click(column, (band[0] + band[-1]) // 2, double=True)


def load_engine(walk, install_tree):
    """Engine -> Load New 1st Engine... with the Tarn's Chess entry of the install tree."""
    row = engine_row(walk, install_tree)

    def load():
        walk.choose("Engine -> Load New 1st Engine...")
        pick_entry(walk, row)

    folder = re.escape(install_tree[1])
    walk.step(f"Engine -> Load New 1st Engine... -> {NAME}, row {row}", load,
              [(r'StartChildProcess \(dir="' + folder + r'"\)',
                f"the engine started in {install_tree[1]}"),
               (r"<first : feature done=1", "the engine's features"),
               (r">first : hard$", "the start of a game")])


def logo_pixels(walk):
    _, _, pixels = walk.screen()
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == ROCK)


def walk_the_menus(walk, install_tree):
    """The player's route with the engine of the install tree (engine path, data folder)."""
    logo_before = logo_pixels(walk)
    load_engine(walk, install_tree)
    logo = logo_pixels(walk)
    if logo <= logo_before:
        raise StepFailed(f"the engine's logo is not shown ({logo} pixels of its colour, "
                         f"{logo_before} before)")
    walk.report.append(("the logo is shown", [f"{logo} pixels of its rock colour, {logo_before} "
                                              "with Fairy-Max"]))
    walk.step("e2 and e4 clicked on the board", lambda: walk.click_move("e2e4"),
              [(r">first : e4$", "e4 sent"), FIRST_MOVES])
    walk.step("Mode -> Machine White", lambda: walk.choose("Mode -> Machine White"), [FIRST_MOVES])
    walk.step("Mode -> Machine Black", lambda: walk.choose("Mode -> Machine Black"), [FIRST_MOVES])
    walk.step("Engine -> Retract Move", lambda: walk.choose("Engine -> Retract Move"),
              [(r">first : remove$", "remove sent")])
    # Back at 1. e4 and Black's reply, d4 is always a legal move.
    walk.step("d2 and d4 clicked on the board", lambda: walk.click_move("d2d4"),
              [(r">first : d4$", "d4 sent"), FIRST_MOVES])
    walk.step("Action -> Resign", lambda: walk.choose("Action -> Resign"),
              [(r">first : result 0-1", "the result sent")])
    check_saved_game(walk, 1, "0-1", 4)
    walk.step("File -> New Game", lambda: walk.choose("File -> New Game"),
              [(r">first : new$", "new sent")])
    walk.step("e2 and e4 clicked on the board in the new game", lambda: walk.click_move("e2e4"),
              [(r">first : e4$", "e4 sent"), FIRST_MOVES])

    def paste():
        # xclip serves the clipboard until the X server ends.
        subprocess.run(["xclip", "-selection", "clipboard"], input=FEN.encode(), env=walk.env,
                       stdout=walk.log_file, stderr=walk.log_file, check=True)
        walk.choose("Edit -> Paste Position")

    walk.step("Edit -> Paste Position, a FEN on the clipboard", paste,
              [(r">first : setboard " + re.escape(FEN.rsplit(" ", 2)[0]), "the position sent")])

    def machine_white_and_move_now():
        walk.choose("Mode -> Machine White")
        walk.wait_for(r">first : (go|white)", "the engine told to move")
        walk.choose("Engine -> Move Now")

    walk.step("Mode -> Machine White, then Engine -> Move Now while it thinks",
              machine_white_and_move_now, [(r">first : \?$", "? sent"), FIRST_MOVES])
    walk.step("File -> New Game", lambda: walk.choose("File -> New Game"),
              [(r">first : new$", "new sent")])
    walk.step("Mode -> Two Machines against Fairy-Max",
              lambda: walk.choose("Mode -> Two Machines"),
              [(r"StartChildProcess .*fairymax", "Fairy-Max started"),
               (FIRST_MOVES[0], "four moves of the engine", 4),
               (r"<second: move \S+", "four moves of Fairy-Max", 4)])
    walk.step("Action -> Adjudicate Draw", lambda: walk.choose("Action -> Adjudicate Draw"),
              [(r">first : result 1/2-1/2", "the result sent")])
    check_saved_game(walk, 2, "1/2-1/2", 8, opponent="Fairy-Max")
    walk.step("File -> New Game", lambda: walk.choose("File -> New Game"),
              [(r">first : new$", "new sent")])
    full_search_from_the_menu(walk, paste)
    walk.step("Mode -> Analysis Mode", lambda: walk.choose("Mode -> Analysis Mode"),
              [(r">first : analyze$", "analyze sent"), (THINKING, "the engine's analysis lines")])
    # xboard opens its Engine Output window over the menu bar (there is no window manager to
    # place it): it is moved aside so that the menus can be reached again.
    for window in walk.xdotool("search", "--onlyvisible", "--name", "Engine Output").split():
        walk.xdotool("windowmove", window, "520", "400")
    time.sleep(0.5)
    settings = save_settings(walk)
    if re.search(rf"Search={SEARCH}|Hash={HASH}", settings):
        raise StepFailed("xboard's settings file holds the options set in Engine #1 Settings; the "
                         "README says that xboard keeps them for its run only")
    walk.report.append(("the settings file after Save Settings Now", [
        *(line for line in engine_list(settings) if tidy_name(line) == NAME),
        "no option of Engine #1 Settings in it: xboard keeps them for its run only"]))


def set_engine_options(walk):
    """Engine -> Engine #1 Settings...: Search set to SEARCH from its list, HASH typed into the
    Hash box, and OK. The dialog has a row for each option, Search and Hash, then one for OK and
    Cancel; with no window manager it opens at the corner of the screen."""
    walk.choose("Engine -> Engine #1 Settings...")
    deadline = time.monotonic() + WAIT
    while (dialog := walk.window("Engine Settings")) is None:
        if time.monotonic() > deadline:
            raise StepFailed("the Engine Settings dialog did not open")
        time.sleep(0.1)
    x, y, width, height = dialog
    walk.click(x + width * 3 // 5, y + height // 6)  # Search: its list opens at classic
    walk.xdotool("key", "Down")
    time.sleep(0.3)
    walk.xdotool("key", "Return")
    time.sleep(0.3)
    walk.click(x + width // 2, y + height * 4 // 9)  # the Hash box
    walk.xdotool("key", "ctrl+a")
    walk.xdotool("type", str(HASH))
    time.sleep(0.3)
    walk.click(x + width // 4, y + height * 3 // 4)  # OK


def full_search_from_the_menu(walk, paste):
    """The full search and a table size chosen in Engine #1 Settings: xboard sends them, the
    engine then thinks with the full search (its thinking lines, where the classic search wrote
    none on the same position), and xboard sends them again when it starts the engine afresh for
    the next game."""
    options = [(rf">first : option Search={SEARCH}$", "the search sent"),
               (rf">first : option Hash={HASH}$", "the table size sent")]
    walk.step(f"Engine -> Engine #1 Settings...: Search {SEARCH}, Hash {HASH}, OK",
              lambda: set_engine_options(walk), options)
    walk.step("Edit -> Paste Position, the same FEN", paste,
              [(r">first : setboard " + re.escape(FEN.rsplit(" ", 2)[0]), "the position sent")])
    walk.step("Mode -> Machine White with the full search",
              lambda: walk.choose("Mode -> Machine White"),
              [(THINKING, "the full search's thinking lines", 2), FIRST_MOVES])
    talk = dict(walk.report)
    lines = talk["Mode -> Machine White with the full search"]
    thinking = [i for i, line in enumerate(lines) if re.search(THINKING, line)]
    moves = [i for i, line in enumerate(lines) if re.search(FIRST_MOVES[0], line)]
    if thinking[0] > moves[0]:
        raise StepFailed("the full search's thinking lines came after its move")
    classic = talk["Mode -> Machine White, then Engine -> Move Now while it thinks"]
    if any(re.search(THINKING, line) for line in classic):
        raise StepFailed("the classic search wrote thinking lines: they show no change of search")
    walk.step("File -> New Game: the engine started afresh, the options sent again",
              lambda: walk.choose("File -> New Game"),
              [(r">first : xboard$", "the engine started again"), *options,
               (r">first : new$", "new sent")])
    lines = walk.report[-1][1]
    order = [next(i for i, line in enumerate(lines) if re.search(pattern, line))
             for pattern in (r">first : xboard$", options[0][0], options[1][0], r">first : new$")]
    if order != sorted(order):
        raise StepFailed(f"the options were not sent between xboard and new: {lines}")


def walk_from_the_blank(walk, install_tree):
    """The engine under a prefix with a blank: loaded from its entry, it answers a move."""
    load_engine(walk, install_tree)
    walk.step("e2 and e4 clicked on the board", lambda: walk.click_move("e2e4"),
              [(r">first : e4$", "e4 sent"), FIRST_MOVES])


def check_saved_game(walk, number, result, plies, opponent=None):
    """The game xboard saved as its number-th: the engine played it, to the result, with at least
    plies moves."""
    deadline = time.monotonic() + WAIT
    while True:
        text = open(walk.pgn, errors="replace").read() if os.path.exists(walk.pgn) else ""
        games = games_of(text) if text.strip() else []
        if len(games) >= number:
            break
        if time.monotonic() > deadline:
            raise StepFailed(f"xboard saved {len(games)} games, expected {number}")
        time.sleep(0.1)
    tags, ending = games[number - 1]
    movetext = re.sub(r"\{[^}]*\}", " ", text.split('[Event "')[number].split("\n\n", 1)[1])
    moves = [word for word in movetext.split()
             if not re.match(r"^(\d+\.+|1-0|0-1|1/2-1/2|\*)$", word)]
    players = f"{tags.get('White', '')} - {tags.get('Black', '')}"
    faults = []
    if NAME not in players or (opponent and opponent not in players):
        faults.append(f"players {players}")
    if tags.get("Result") != result:
        faults.append(f"result {tags.get('Result')}, expected {result}")
    if len(moves) < plies:
        faults.append(f"{len(moves)} moves, expected at least {plies}")
    if faults:
        raise StepFailed(f"saved game {number}: " + "; ".join(faults))
    walk.report.append((f"saved game {number}",
                        [f"{players} {result} {{{ending}}}: {' '.join(moves)}"]))


def can_mount_over_usr_local():
    if os.geteuid() != 0 or not shutil.which("unshare") or not os.path.isdir("/usr/local"):
        return False
    trial = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                            "mount --bind / /usr/local"], capture_output=True)
    return trial.returncode == 0


def sessions(build, scratch):
    """(tag, install tree, walk, xboard command, options) of the two xboards: the engine under
    /usr/local, or a prefix of its own, and the one under a prefix with a blank."""
    xboard = find_program("xboard")
    mount = can_mount_over_usr_local()
    users_settings = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".xboardrc")
    result = []
    for tag, walk, folder in (("usr-local", walk_the_menus, ""),
                              ("blank", walk_from_the_blank, "my games")):
        if mount:
            # A folder stands in for /usr/local inside xboard's own mount namespace, and the
            # user's settings file, if any, is hidden there; an install under a prefix with a
            # blank has its plugin file copied into the plugin folder.
            stage = os.path.join(scratch, tag)
            prefix = os.path.join("/usr/local", folder) if folder else "/usr/local"
            install(build, prefix, stage)
            if folder:
                os.makedirs(f"{stage}/usr/local/{os.path.dirname(PLUGIN)}")
                shutil.copy(stage + prefix + "/" + PLUGIN, f"{stage}/usr/local/{PLUGIN}")
            command = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                       'mount --bind "$0" /usr/local && '
                       '{ [ ! -e "$1" ] || mount --bind /dev/null "$1"; } && shift && exec "$@"',
                       stage + "/usr/local", users_settings, xboard]
            options = []
        else:
            prefix = os.path.join(scratch, folder or "prefix")
            root = install(build, prefix)
            with open(os.path.join(root, PLUGIN)) as f:
                # Dated now, so that no settings saved before hold it back.
                options = ["-date", str(int(time.time())),
                           "-installEngine", xboard_entry(f.read())]
            # xboard looks for logos in the plugin folders of /usr/local and /usr, and first in
            # its logo folder, under the same name.
            options += ["-logoDir", os.path.join(root, "share/games/plugins/logos")]
            command = [xboard]
        tree = (f"{prefix}/games/tarnplay", f"{prefix}/share/games/tarnchess")
        result.append((tag, tree, walk, command, options))
    return result


def main():
    build = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                             else os.path.join(build, "xboard_menus"))
    programs = {"xboard": "xboard", "Xvfb": "xvfb", "xdotool": "xdotool", "xclip": "xclip",
                "import": "imagemagick", "fairymax": "fairymax"}
    missing = [name for name in programs if not find_program(name)]
    if missing:
        print(f"xboard menus SKIPPED: {', '.join(missing)} not found (Debian packages "
              f"{', '.join(programs[name] for name in missing)})")
        return 0
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    walks, failure = [], None
    with tempfile.TemporaryDirectory(prefix="tarn-menus-") as scratch, \
            open(os.path.join(output, "xboard.log"), "wb") as log:
        server, display = start_display(log)
        try:
            if display is None:
                raise StepFailed("Xvfb did not start")
            # xboard keeps its copy and paste files in HOME.
            env = dict(os.environ, DISPLAY=display, HOME=scratch)
            env["PATH"] = env.get("PATH", "") + os.pathsep + "/usr/games"
            for tag, tree, route, command, options in sessions(build, scratch):
                walk = Walk(tag, scratch, output, env, log)
                walks.append(walk)
                try:
                    walk.start(command, options)
                    route(walk, tree)
                    walk.quit()
                except StepFailed as failed:
                    failure = f"{tag}: {failed} (screenshot {walk.screenshot('failure')})"
                    break
                finally:
                    walk.stop()
        except StepFailed as failed:
            failure = str(failed)
        finally:
            stop(server)
    with open(os.path.join(output, "steps.txt"), "w") as f:
        for walk in walks:
            for name, talk in walk.report:
                f.write(f"{walk.tag}: {name}\n" + "".join(f"    {line}\n" for line in talk))
    if failure:
        print(f"xboard menus FAILED: {failure}")
        if walks:
            print(f"xboard's debug logs and saved games are in {output}; the last lines:")
            print("\n".join(walks[-1].log()[-15:]))
        return 1
    steps = sum(len(walk.report) for walk in walks)
    print(f"xboard menus: {steps} steps in {len(walks)} xboards passed; what xboard sent and the "
          f"engines answered is in {output}/steps.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
