"""Games lost on time by a fault of an engine's own rather than by its play: it never moved after
the opening (it holds its output back on a pipe, or does not speak the protocol as xboard runs
it), or it died while the game was in play, its pipe broken. xboard notices neither: it lets the
engine's clock run out and gives the game to the other side."""

import os
import re

from match_pgn import FIRST_NAME, SECOND_NAME, game_tags

ON_TIME = re.compile(r"\{(White|Black) wins on time\}\s*(1-0|0-1)\s*$")
RESULT_SENT = re.compile(r"\d+ >first\s*: result")
NEVER_MOVED = "never moved after the opening"
PIPE_BROKE = "its pipe broke"
ENGINE_OF_NAME = {FIRST_NAME: "first", SECOND_NAME: "second"}


class EngineWatch:
    """Watches the engines a pair's xboard starts, each known by its working folder, and notes the
    games in which one died: xboard leaves a dead engine unreaped until the game is over. An engine
    that ends with its game, told the result and to quit, is no fault."""

    def __init__(self, xboard_pid, folders, debug_file):
        self.xboard_pid, self.debug_file = xboard_pid, debug_file
        self.folders = {os.path.realpath(folder): name for folder, name in folders.items()}
        self.engines = {}  # process id: (engine name, games ended when it was last seen running)
        self.died = set()  # (engine name, game number from 1)
        self.games_ended, self.read_to, self.partial = 0, 0, ""

    def poll(self):
        self.count_results()
        for pid in child_processes(self.xboard_pid):
            state = process_state(pid)
            if state is None:
                continue
            if state != "Z":
                name = self.engines[pid][0] if pid in self.engines else self.folders.get(
                    working_folder(pid))
                if name:
                    self.engines[pid] = (name, self.games_ended)
            elif pid in self.engines:
                name, games_ended = self.engines.pop(pid)
                if games_ended == self.games_ended:
                    self.died.add((name, games_ended + 1))

    def count_results(self):
        """Counts the games ended so far by the result lines xboard has sent to the first engine."""
        try:
            with open(self.debug_file, errors="replace") as debug:
                debug.seek(self.read_to)
                text = self.partial + debug.read()
                self.read_to = debug.tell()
        except FileNotFoundError:
            return
        lines = text.split("\n")
        self.partial = lines.pop()
        self.games_ended += sum(1 for line in lines if RESULT_SENT.match(line))


def child_processes(pid):
    """The process ids of the children of a process; where the kernel lists no children, those of
    the processes whose parent it is."""
    children = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as listing:
                children += [int(child) for child in listing.read().split()]
    except FileNotFoundError:
        children = [child for child in map(int, filter(str.isdigit, os.listdir("/proc")))
                    if parent_process(child) == pid]
    except OSError:
        pass
    return children


def parent_process(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rpartition(")")[2].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def process_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0]
    except (OSError, IndexError):
        return None


def working_folder(pid):
    try:
        return os.readlink(f"/proc/{pid}/cwd")
    except OSError:
        return None


def fault_of(record, number, clock, died):
    """'NAME: what went wrong' for game NUMBER of a pair, lost on time by a fault of the engine
    NAME, or None. clock is the game's clock_report.Game, or None where it is not known; died holds
    the (engine name, game number) of the engines that died in play."""
    lost = ON_TIME.search(record)
    if not lost:
        return None
    loser = game_tags(record).get("Black" if lost[1] == "White" else "White")
    if loser not in ENGINE_OF_NAME:
        return None
    if (loser, number) in died:
        return f"{loser}: {PIPE_BROKE}"
    if clock is not None and not clock.thinking[ENGINE_OF_NAME[loser]]:
        return f"{loser}: {NEVER_MOVED}"
    return None
