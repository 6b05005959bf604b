"""A match played on a Dask cluster: the runner connects to the scheduler, hands it one task per
game pair, and counts each pair's games as they come back, as a local run counts them. The tasks
bring the engine folders and the openings; the tools' own code goes with them, so that a worker
needs nothing of the runner's. A pair whose worker dies is played again on another (the
scheduler's rescheduling); a stop (the SPRT, an engine's faults, Ctrl-C) lets the pairs in play
answer the games they finished and cancels those still waiting."""

import os
import sys
import uuid
from concurrent.futures import CancelledError

import cloudpickle
import distributed

import clock_report
import engine_faults
import match_pair
import match_pgn
import match_worker

SHIPPED = (clock_report, engine_faults, match_pgn, match_pair, match_worker)
CONNECT_TIMEOUT = "20s"
STOP_WAIT = 120  # seconds the pairs in play have to answer once the match stops


def run_cluster_match(options, tally, pairs, plan):
    """Plays the given game pairs on the cluster at options.cluster, adding their finished games
    to the tally; plan is the match's description to print."""
    for module in SHIPPED:
        cloudpickle.register_pickle_by_value(module)
    try:
        client = distributed.Client(options.cluster, timeout=CONNECT_TIMEOUT)
    except (OSError, TimeoutError) as error:
        sys.exit(f"match: no Dask scheduler answers at {options.cluster}: {error}")
    with client:
        workers = client.scheduler_info()["workers"].values()
        threads = sum(worker["nthreads"] for worker in workers)
        print(f"match: {plan}; on the cluster {options.cluster}: {len(workers)} "
              f"worker{'s' if len(workers) != 1 else ''}, {threads} pairs at once", flush=True)
        with open(options.pgn, "a" if options.append else "w", encoding="latin-1") as pgn_out:
            Match(options, tally, client, pgn_out).play(pairs)


class Match:
    """The pairs of a match on the cluster: their tasks, the stop flag the tasks look at, and the
    tasks whose games were counted."""

    def __init__(self, options, tally, client, pgn_out):
        self.options, self.tally, self.client, self.pgn_out = options, tally, client, pgn_out
        self.stop = distributed.Event(f"tarn-match-stop-{uuid.uuid4().hex}", client=client)
        self.counted = set()  # the futures whose games were counted
        self.stopping = False  # the runner is cancelling the pairs still waiting

    def play(self, pairs):
        entries = {"first": self.options.first_dir, "openings.pgn": self.options.openings}
        if self.options.second_dir:
            entries["second"] = self.options.second_dir
        data, digest = match_worker.pack(entries)
        # The archive is a task's result: the workers copy it from each other, and the scheduler
        # makes it again should every worker that holds it die.
        archive = self.client.submit(match_worker.archive_of, data, key=f"tarn-engines-{digest}")
        settings = match_worker.pair_settings(self.options)
        run = uuid.uuid4().hex[:8]
        self.futures = [
            self.client.submit(match_worker.play_pair_task, settings, pair, archive, digest,
                               self.stop.name, key=f"tarn-pair-{pair:04d}-{run}", priority=-pair)
            for pair in pairs]
        try:
            for future in distributed.as_completed(self.futures):
                self.count(future)
                if self.tally.stopping():
                    break
        except KeyboardInterrupt:
            print("match: stopped; finished games are counted", flush=True)
        self.finish()

    def count(self, future):
        """Counts the games of a finished task; stops the match with the error of a failed one."""
        if future in self.counted or (future.status == "cancelled" and self.stopping):
            return
        self.counted.add(future)
        pair = int(future.key.split("-")[2])
        if future.status == "cancelled":
            print(f"match: pair {pair} left out: the cluster cancelled it", flush=True)
            self.tally.add([], 2, self.pgn_out)
            return
        if future.status == "error":
            error = future.exception()
            if isinstance(error, distributed.KilledWorker):
                print(f"match: pair {pair} left out: the workers that played it died", flush=True)
                self.tally.add([], 2, self.pgn_out)
                return
            self.fail(error if isinstance(error, RuntimeError)
                      else f"pair {pair} failed on a worker: {type(error).__name__}: {error}")
        pair, records, left_out, debug_log = future.result()
        if debug_log is not None:
            pair_dir = os.path.join(self.options.work, f"pair-{pair:04d}")
            os.makedirs(pair_dir, exist_ok=True)
            with open(os.path.join(pair_dir, "xboard.debug"), "w") as debug:
                debug.write(debug_log)
        self.tally.add(records, left_out, self.pgn_out)

    def finish(self):
        """Ends the match: the pairs in play stop and answer, those still waiting are cancelled."""
        self.stopping = True
        self.stop.set()
        playing = {key for keys in self.client.processing().values() for key in keys}
        waiting = [future for future in self.futures
                   if not future.done() and future.key not in playing]
        self.client.cancel(waiting)
        try:
            distributed.wait(self.futures, timeout=STOP_WAIT)
        except (TimeoutError, CancelledError):
            pass  # the futures cancelled or still waiting
        for future in self.futures:
            if future.done():
                self.count(future)
        self.client.cancel(self.futures)

    def fail(self, message):
        self.stopping = True
        self.stop.set()
        self.client.cancel(self.futures)
        sys.exit(f"match: {message}")
