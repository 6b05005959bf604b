#!/usr/bin/env python3
"""Matches through --cluster on a Dask cluster of this machine: a scheduler and workers on
127.0.0.1, on free ports of their own choosing, killed at the end whatever happens. The same
match played locally and on two workers gives the same tally and rounds; a worker killed in the
middle of a pair loses no game and counts none twice; a stop keeps the finished games and cancels
the rest; a worker without xboard stops the match with an error that names it. Stand-in engines play, under the real xboard."""

import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.dont_write_bytecode = True  # leaves no cache beside the tools
DASK_PYTHON = "/usr/bin/python3"  # Debian's, for which python3-distributed is installed
SKIPPED = 77  # the exit status ctest counts as a skipped test

try:
    import distributed
except ImportError:
    if os.path.exists(DASK_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(DASK_PYTHON):
        os.execv(DASK_PYTHON, [DASK_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])
    print("Skipping the cluster tests: Dask is not installed (Debian package python3-distributed)")
    sys.exit(SKIPPED)

TESTS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(TESTS, ".."))
import match_pair  # noqa: E402
import match_pgn  # noqa: E402

START_TIMEOUT = 60  # seconds for the scheduler and its workers to come up
MATCH_TIMEOUT = 300  # seconds for a test's match

# A stand-in engine that resigns whenever it is to move, after the pause given in seconds; with
# "never" it never moves, with "dies" it dies when it is to move.
STAND_IN = """#!/usr/bin/env python3
import sys, time
never, dies = sys.argv[1:] == ["never"], sys.argv[1:] == ["dies"]
pause = 0 if never or dies or len(sys.argv) < 2 else float(sys.argv[1])
for line in sys.stdin:
    words = line.split()
    if words[:1] == ["protover"]:
        print('feature myname="Stand-in" reuse=0 sigint=0 sigterm=0 san=0 done=1', flush=True)
    elif words[:1] == ["ping"]:
        print("pong", *words[1:], flush=True)
    elif words[:1] == ["go"] and dies:
        time.sleep(0.5)
        sys.exit(1)
    elif words[:1] == ["go"] and not never:
        time.sleep(pause)
        print("resign", flush=True)
    elif words[:1] == ["quit"]:
        break
"""


def setUpModule():
    # Dask's warning about its event loop, in every client; unittest's runner resets the filters.
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="tornado")


class Cluster:
    """A Dask scheduler and workers on 127.0.0.1, each worker one pair at a time, with a scratch
    folder of its own (its TMPDIR). Extra arguments go to every worker."""

    def __init__(self, folder, workers, *worker_arguments):
        self.folder, self.processes = folder, []
        try:
            self.start(workers, worker_arguments)
        except BaseException:
            self.close()
            raise

    def start(self, workers, worker_arguments):
        scheduler_file = os.path.join(self.folder, "scheduler.json")
        self.spawn("scheduler", ["distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                 "--port", "0", "--no-dashboard",
                                 "--scheduler-file", scheduler_file])
        deadline = time.monotonic() + START_TIMEOUT
        while not os.path.exists(scheduler_file) or not os.path.getsize(scheduler_file):
            if time.monotonic() > deadline:
                raise RuntimeError("the Dask scheduler did not start")
            time.sleep(0.2)
        time.sleep(0.2)  # the file written whole
        with open(scheduler_file) as info:
            self.address = json.load(info)["address"]
        self.scratch = []
        for number in range(1, workers + 1):
            scratch = os.path.join(self.folder, f"worker{number}")
            os.mkdir(scratch)
            self.scratch.append(scratch)
            self.spawn(f"worker{number}",
                       ["distributed.cli.dask_worker", self.address, "--nthreads", "1",
                        "--no-nanny", "--host", "127.0.0.1", "--no-dashboard",
                        "--local-directory", scratch, "--name", f"worker{number}",
                        *worker_arguments], TMPDIR=scratch)
        with distributed.Client(self.address, timeout=START_TIMEOUT) as client:
            client.wait_for_workers(workers, timeout=START_TIMEOUT)

    def spawn(self, name, arguments, **environment):
        with open(os.path.join(self.folder, name + ".log"), "w") as log:
            self.processes.append(subprocess.Popen(
                [sys.executable, "-m"] + arguments, cwd=self.folder, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True,
                env=dict(os.environ, **environment)))

    def kill_worker(self, number):
        os.killpg(self.processes[number].pid, signal.SIGKILL)
        self.processes[number].wait()

    def close(self):
        for process in self.processes:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()


class ClusterMatches(unittest.TestCase):
    def setUp(self):
        missing = [name for name in ("xboard", "Xvfb") if match_pair.find_program(name) is None]
        if missing:
            self.skipTest(f"{' and '.join(missing)} not installed (Debian packages xboard, xvfb)")
        self.folder = tempfile.mkdtemp(prefix="tarn-cluster-test-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])
        self.first = os.path.join(self.folder, "first")
        os.mkdir(self.first)
        self.write(os.path.join(self.first, "tarnplay"), STAND_IN, executable=True)
        self.write(os.path.join(self.first, "tarn.ini"), "installed=false\n")
        for name in ("points01.dat", "open01.dat"):
            self.write(os.path.join(self.first, name), "1\n")
        self.second = os.path.join(self.folder, "stand-in.py")
        self.write(self.second, STAND_IN, executable=True)

    def cluster(self, workers, *worker_arguments):
        folder = tempfile.mkdtemp(prefix="cluster-", dir=self.folder)
        cluster = Cluster(folder, workers, *worker_arguments)
        self.addCleanup(cluster.close)
        return cluster

    @staticmethod
    def write(path, text, executable=False):
        with open(path, "w") as out:
            out.write(text)
        if executable:
            os.chmod(path, 0o755)

    def runner(self, name, *arguments, second_pause=0):
        """The match runner started on the stand-ins, with its PGN file."""
        pgn = os.path.join(self.folder, name + ".pgn")
        command = [sys.executable, os.path.join(TESTS, "..", "match.py"), self.first,
                   "--xboard-engine", f"{self.second} {second_pause}", "--tc", "40/600",
                   "--pgn", pgn, "--work", os.path.join(self.folder, name), *arguments]
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, start_new_session=True)
        self.addCleanup(self.stop, process)
        return process, pgn

    @staticmethod
    def stop(process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()

    def finish(self, process):
        output = process.communicate(timeout=MATCH_TIMEOUT)[0]
        self.assertEqual(process.returncode, 0, output)
        return output

    @staticmethod
    def rounds(pgn):
        """The (round, opening, result) of every game of the PGN file, in the file's order."""
        with open(pgn) as games:
            records = match_pgn.split_games(games.read())
        return [tuple(match_pgn.game_tags(record)[tag] for tag in ("Round", "OpeningNumber", "Result"))
                for record in records]

    @staticmethod
    def summary(output):
        return output[output.index("\ngames "):output.index("\ngames written to")]

    def test_a_cluster_match_counts_as_the_same_match_played_here(self):
        cluster = self.cluster(2)
        arguments = ["--games", "8", "--first-opening", "37", "--debug"]
        local, local_pgn = self.runner("local", "--concurrency", "2", *arguments)
        remote, remote_pgn = self.runner("remote", "--cluster", cluster.address, *arguments)
        local_output, remote_output = self.finish(local), self.finish(remote)
        self.assertIn("games 8: wins 4, draws 0, losses 4 (of the first player)\n", remote_output)
        self.assertEqual(self.summary(remote_output), self.summary(local_output))
        self.assertEqual(sorted(self.rounds(remote_pgn)), sorted(self.rounds(local_pgn)))
        self.assertEqual({game[1] for game in self.rounds(remote_pgn)}, {"37", "38", "39", "1"})
        self.assertIn("2 workers, 2 pairs at once", remote_output)
        for pair in range(1, 5):  # --debug brings every pair's log back
            self.assertTrue(os.path.exists(os.path.join(self.folder, "remote", f"pair-{pair:04d}",
                                                        "xboard.debug")))
        for scratch in cluster.scratch:  # each pair's scratch folder is gone
            self.assertEqual([name for name in os.listdir(scratch) if name.startswith("tarn-pair")],
                             [], scratch)

    def test_a_worker_killed_in_a_pair_loses_no_game_and_counts_none_twice(self):
        cluster = self.cluster(2)
        # The second stand-in thinks two seconds a move: a pair lasts long enough to be caught.
        process, pgn = self.runner("killed", "--cluster", cluster.address, "--games", "8",
                                   second_pause=2)
        deadline = time.monotonic() + START_TIMEOUT
        while not any(name.startswith("tarn-pair") for name in os.listdir(cluster.scratch[0])):
            self.assertLess(time.monotonic(), deadline, "no pair began on the first worker")
            self.assertIsNone(process.poll(), "the match ended before a pair began")
            time.sleep(0.1)
        time.sleep(1)
        cluster.kill_worker(1)  # process 0 is the scheduler
        self.assertTrue(any(name.startswith("tarn-pair") for name in os.listdir(cluster.scratch[0])),
                        "the pair was over before its worker was killed")
        output = self.finish(process)
        self.assertIn("games 8: wins 4, draws 0, losses 4 (of the first player)\n", output)
        self.assertNotIn("unfinished", output)
        rounds = [game[0] for game in self.rounds(pgn)]
        self.assertEqual(sorted(rounds), [f"{pair}.{game}" for pair in range(1, 5) for game in (1, 2)])
        self.assertEqual(self.engines_left_in(cluster.scratch[0]), [],
                         "the killed worker's xboard and engines died with it")

    def test_a_stop_keeps_the_finished_games_and_cancels_the_rest(self):
        cluster = self.cluster(1)
        # The second stand-in never moves: a pair's second game stays in play until the stop.
        process, pgn = self.runner("stopped", "--cluster", cluster.address, "--games", "4",
                                   second_pause="never")
        deadline = time.monotonic() + START_TIMEOUT
        while not self.second_game_in_play(cluster.scratch[0]):
            self.assertLess(time.monotonic(), deadline, "the pair's second game did not begin")
            self.assertIsNone(process.poll(), "the match ended before the stop")
            time.sleep(0.2)
        process.send_signal(signal.SIGTERM)
        output = self.finish(process)
        self.assertIn("match: stopped; finished games are counted\n", output)
        self.assertIn("\nunfinished games left out: 1\n"
                      "games 1: wins 0, draws 0, losses 1 (of the first player)\n", output)
        self.assertEqual(self.rounds(pgn), [("1.1", "1", "0-1")])
        deadline = time.monotonic() + 30
        while any(name.startswith("tarn-pair") for name in os.listdir(cluster.scratch[0])):
            self.assertLess(time.monotonic(), deadline, "the stopped pair's scratch folder stays")
            time.sleep(0.2)

    @staticmethod
    def second_game_in_play(scratch):
        """Whether the worker's xboard has ended a pair's first game and asked the second engine
        for a move since."""
        for pair in os.listdir(scratch):
            try:
                with open(os.path.join(scratch, pair, "work", "pair-0001", "xboard.debug"),
                          errors="replace") as debug:
                    text = debug.read()
            except OSError:
                continue
            end = text.find(">first : result ")
            if end >= 0 and re.search(r"^\d+ >second: go$", text[end:], re.MULTILINE):
                return True
        return False

    def test_an_engines_faults_stop_the_match_and_cancel_the_pairs_waiting(self):
        cluster = self.cluster(1)
        process, pgn = self.runner("faults", "--cluster", cluster.address, "--games", "40",
                                   "--tc", "40/2", second_pause="dies")
        output = self.finish(process)
        self.assertIn("match: Second lost 3 games on time by a fault of its own; the match stops.",
                      output)
        rounds = [game[0] for game in self.rounds(pgn)]
        self.assertEqual(rounds[:6], ["1.1", "1.2", "2.1", "2.2", "3.1", "3.2"])
        self.assertLessEqual(len(rounds), 8, "the pairs waiting were played")
        self.assertEqual(len(set(rounds)), len(rounds))

    def test_a_worker_without_xboard_stops_the_match_naming_it(self):
        cluster = self.cluster(1, "--preload", os.path.join(TESTS, "worker_without_xboard.py"))
        process, pgn = self.runner("no-xboard", "--cluster", cluster.address, "--games", "4")
        output = process.communicate(timeout=MATCH_TIMEOUT)[0]
        self.assertNotEqual(process.returncode, 0, output)
        self.assertRegex(output, r"match: worker tcp://127\.0\.0\.1:\d+ \(.*\) lacks 'xboard' "
                                 r"\(the Debian package xboard\): install it there\n$")
        self.assertEqual(self.rounds(pgn), [])

    @staticmethod
    def engines_left_in(folder):
        """The processes still running in the folder: their working folders are below it."""
        deadline, left = time.monotonic() + 10, None
        while left != [] and time.monotonic() < deadline:
            left = []
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    if os.readlink(f"/proc/{pid}/cwd").startswith(folder + os.sep):
                        left.append(int(pid))
                except OSError:
                    pass
            time.sleep(0.5)
        return left


if __name__ == "__main__":
    unittest.main()
