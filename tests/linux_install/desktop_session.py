"""What the tests through the desktop's chess interfaces share: an interface started under a
virtual X server with a session bus and a fresh home, the player's mouse and keys (xdotool), the
screen, the engine processes that an installed engine runs as, and a referee that knows the
player's legal moves."""
import os
import re
import subprocess
import time

from play_xboard_games import find_program, start_display, stop

WAIT = 30  # seconds at most for any one thing to show


class StepFailed(Exception):
    pass


def wait_until(check, what, limit=WAIT):
    """Polls check until it answers something true, and returns that; fails after limit seconds."""
    deadline = time.monotonic() + limit
    while True:
        found = check()
        if found:
            return found
        if time.monotonic() > deadline:
            raise StepFailed(f"{what}: not within {limit} s")
        time.sleep(0.1)


def engine_processes(program):
    """{pid: state} of the running processes whose executable is the given program (only those of
    this test: other tests run the engine from other folders)."""
    program = os.path.realpath(program)
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") != program:
                continue
            with open(f"/proc/{pid}/stat") as f:
                found[int(pid)] = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            pass  # gone, or not ours to read
    return found


def write_steps(output, report):
    """Writes the steps of a test and the exchanges seen at each to OUTPUT/steps.txt."""
    with open(os.path.join(output, "steps.txt"), "w") as f:
        for name, lines in report:
            f.write(f"{name}\n" + "".join(f"    {line}\n" for line in lines))


class Desktop:
    """A virtual X server and one interface on it, run in a session of its own with a session bus
    (dbus-run-session), in a fresh home folder: as a player's desktop would start it."""

    def __init__(self, home, output, log):
        self.home, self.output, self.log = home, output, log
        self.server, display = start_display(log, "1280x1024")
        if display is None:
            raise StepFailed("Xvfb did not start")
        os.makedirs(home, exist_ok=True)
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/games",  # a Debian user's
            "HOME": home, "DISPLAY": display, "LANG": "C.UTF-8", "USER": "player",
            "XDG_RUNTIME_DIR": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            # No accessibility bus to wait for; GTK 4 draws with Cairo, which Xvfb needs no GL for.
            "NO_AT_BRIDGE": "1", "GTK_A11Y": "none", "GSK_RENDERER": "cairo",
            "GDK_BACKEND": "x11",
        }
        self.app = None

    def start(self, command, extra_env=None, stdout=None):
        """Starts the interface in its own session bus, from the home folder."""
        self.app = subprocess.Popen(
            [find_program("dbus-run-session"), "--", *command], cwd=self.home,
            env=dict(self.env, **(extra_env or {})), stdin=subprocess.DEVNULL,
            stdout=stdout or self.log, stderr=subprocess.STDOUT, start_new_session=True)

    def running(self):
        return self.app is not None and self.app.poll() is None

    def close(self):
        """Ends whatever of the interface's session is left (the bus, and the desktop portals it
        started: the document portal's file system in the home folder goes with them), and the X
        server."""
        if self.app is not None:
            stop(self.app, group=True)
        stop(self.server)

        def mounted():
            with open("/proc/mounts") as f:
                return [line.split()[1] for line in f if line.split()[1].startswith(self.home)]
        try:
            wait_until(lambda: not mounted(), "the portal's file system unmounted", 5)
        except StepFailed:
            for path in mounted():
                subprocess.run(["fusermount3", "-u", "-z", path], stdout=self.log,
                               stderr=self.log)

    # --- the player's hands ---------------------------------------------------------------------
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True).stdout

    def click(self, x, y, pause=0.3):
        self.xdotool("mousemove", str(int(x)), str(int(y)), "click", "1")
        time.sleep(pause)

    def key(self, *keys, pause=0.3):
        self.xdotool("key", "--delay", "80", *keys)
        time.sleep(pause)

    def paste(self, text):
        """Puts text on the clipboard and pastes it with Ctrl+V, as a player pastes a path (typed
        keys race the file chooser's completion)."""
        subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), env=self.env,
                       stdout=self.log, stderr=self.log, check=True)
        self.key("ctrl+a", "ctrl+v")

    # --- what the player sees ------------------------------------------------------------------
    def windows(self):
        """{name: (x, y, width, height)} of the visible windows that have a name."""
        found = {}
        for window in self.xdotool("search", "--onlyvisible", "--name", ".").split():
            name = self.xdotool("getwindowname", window).strip()
            values = dict(re.findall(r"(\w+)=(-?\d+)",
                                     self.xdotool("getwindowgeometry", "--shell", window)))
            if name and all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")):
                found[name] = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        return found

    def window(self, pattern, limit=WAIT):
        """The name and geometry of the first visible window whose name matches pattern."""
        def find():
            for name, geometry in self.windows().items():
                if re.search(pattern, name):
                    return name, geometry
            return None
        return wait_until(find, f"a window named like {pattern!r}", limit)

    def screen(self):
        """The whole screen as (width, height, RGB bytes)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if not header:
            raise StepFailed("no screenshot")
        return int(header.group(1)), int(header.group(2)), data[header.end():]

    def screenshot(self, name):
        path = os.path.join(self.output, f"{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


class Board:
    """Where the squares are on the screen, White at the bottom: the left and top edges of the
    board and the size of a square."""

    def __init__(self, left, top, size):
        self.left, self.top, self.size = left, top, size

    def centre(self, square):
        file, rank = ord(square[0]) - ord("a"), int(square[1])
        return (self.left + (file + 0.5) * self.size, self.top + (8 - rank + 0.5) * self.size)

    def play(self, desktop, move):
        """Clicks the piece, then the square it goes to."""
        desktop.click(*self.centre(move[:2]))
        desktop.click(*self.centre(move[2:4]))


def board_from_squares(desktop, is_square_colour, within=None):
    """The board, from the extent of the pixels of one colour of square (a8 and h1 are light, a1
    and h8 dark, so either colour spans the board): the rows and columns that hold many of them,
    inside the rectangle within (x, y, width, height) when given."""
    width, height, pixels = desktop.screen()
    x0, y0, w, h = within or (0, 0, width, height)
    columns, rows = {}, {}
    for y in range(y0, min(y0 + h, height)):
        row = pixels[(y * width + x0) * 3:(y * width + min(x0 + w, width)) * 3]
        for i in range(0, len(row), 3):
            if is_square_colour(row[i], row[i + 1], row[i + 2]):
                columns[x0 + i // 3] = columns.get(x0 + i // 3, 0) + 1
                rows[y] = rows.get(y, 0) + 1
    xs = sorted(x for x, count in columns.items() if count > 40)
    ys = sorted(y for y, count in rows.items() if count > 40)
    if not xs or not ys:
        raise StepFailed("no board on the screen")
    size_x, size_y = (xs[-1] - xs[0] + 1) / 8, (ys[-1] - ys[0] + 1) / 8
    if abs(size_x - size_y) > 2:
        raise StepFailed(f"the board found is not square: {size_x:.1f} by {size_y:.1f} pixels")
    return Board(xs[0], ys[0], (size_x + size_y) / 2)


class Referee:
    """A second engine (the build's own, in force mode) that follows the game, chooses the player's
    moves with a short search and gives them in coordinates for clicking. A move it refuses is
    answered with an error line, a legal one with nothing (or the result, where it ends the game),
    so a line it always refuses marks the end of each answer."""

    MARK = "referee-mark"

    def __init__(self, program, folder):
        self.engine = subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True, bufsize=1)
        self.new_game()

    def new_game(self):
        self.send("new", "force", "st 1", "sd 4")
        self.white = True  # to move

    def send(self, *lines):
        """Sends the lines; returns what the engine answered to them."""
        self.engine.stdin.write("".join(f"{line}\n" for line in lines) + self.MARK + "\n")
        answer = []
        while True:
            line = self.engine.stdout.readline()
            if not line:
                raise StepFailed("the referee engine ended")
            if self.MARK in line:
                return answer
            if not line.startswith("feature"):
                answer.append(line.strip())

    def play(self, move):
        """Plays a move (coordinates or algebraic) if it is legal; answers whether it was."""
        legal = not any(line.startswith(("Error", "Illegal")) for line in self.send(move))
        self.white ^= legal
        return legal

    def undo(self):
        if self.send("undo"):
            raise StepFailed("the referee could not take a move back")
        self.white = not self.white

    def choose(self):
        """The referee's choice of move for the side to move (a short search), played on its
        board; answers it in coordinates."""
        moves = [line.split()[1] for line in self.send("go", "force") if line.startswith("move ")]
        if not moves:
            raise StepFailed("the referee found no move")
        self.white = not self.white
        self.undo()
        return self.play_algebraic(moves[0])

    def play_algebraic(self, move):
        """Plays a legal move given in algebraic form; answers it in coordinates. The text names
        the piece and the square it goes to; the square it comes from is the one with which,
        written in, the move is legal."""
        plain = move.rstrip("+#!?")
        if plain in ("O-O", "O-O-O"):
            rank = "1" if self.white else "8"
            if not self.play(plain):
                raise StepFailed(f"{move} is not legal on the referee's board")
            return "e" + rank + ("g" if plain == "O-O" else "c") + rank
        piece = plain[0] if plain[0] in "KQRBN" else "P"
        target = re.search(r"([a-h][1-8])(=?([QRBN]))?$", plain)
        if not target:
            raise StepFailed(f"{move} is not a move")
        capture = "x" if "x" in plain else ""
        promotion = "=" + target.group(3) if target.group(3) else ""
        # A pawn comes from its own file, or when it takes from the file its text begins with; a
        # coordinate move from elsewhere could be another piece's (b8c6 for "c6").
        files = "abcdefgh" if piece != "P" else plain[0] if capture else target.group(1)[0]
        written = piece if piece != "P" else ""
        for origin in (f + r for f in files for r in "12345678"):
            if self.play(written + origin + capture + target.group(1) + promotion):
                return origin + target.group(1) + promotion[1:].lower()
        raise StepFailed(f"{move} could not be written in coordinates")

    def coordinates(self, move):
        """A legal move given in algebraic form, in coordinates; the referee's board unchanged."""
        coordinates = self.play_algebraic(move)
        self.undo()
        return coordinates

    def close(self):
        try:
            self.engine.stdin.write("quit\n")
            self.engine.stdin.close()
            self.engine.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self.engine.kill()
            self.engine.wait()
