"""A game pair played on a worker of a Dask cluster. The engine folders and the openings travel
with the task in one archive, checked by its hash and unpacked into a scratch folder of the
task's own, which goes when the pair is over. The worker's own xboard, Xvfb and opponent play the
games; a worker that lacks one answers with an error that names it."""

import hashlib
import io
import os
import shutil
import socket
import tarfile
import tempfile
import time
from types import SimpleNamespace

import distributed

from match_pair import VirtualDisplay, find_program, play_pair, quote

STOP_CHECK = 1.0  # seconds between two looks at the match's stop flag
# What of the runner's options a pair needs, beside the folders and programs found on the worker.
PAIR_OPTIONS = ("st", "base", "moves", "increment", "first_opening", "opening_count",
                "uci_option", "debug")


def pack(entries):
    """A gzipped tar archive of the folders and files {name in the archive: path}, and its SHA-256."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz") as archive:
        for name, path in entries.items():
            archive.add(path, arcname=name)
    data = buffer.getvalue()
    return data, hashlib.sha256(data).hexdigest()


def unpack(data, digest, folder):
    if hashlib.sha256(data).hexdigest() != digest:
        raise RuntimeError(f"worker {worker_name()}: the engines' archive arrived damaged "
                           "(its SHA-256 differs from the runner's)")
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as archive:
        archive.extractall(folder)


def archive_of(data):
    """The archive as a task's result, which the workers copy from each other."""
    return data


def pair_settings(options):
    """What a worker needs to know of the match to play one of its pairs."""
    return {"options": {name: getattr(options, name) for name in PAIR_OPTIONS},
            "second": bool(options.second_dir), "uci": options.uci,
            "xboard_engine": options.xboard_engine}


def worker_name():
    try:
        address = distributed.get_worker().address
    except ValueError:
        address = "?"
    return f"{address} ({socket.gethostname()})"


def worker_programs(settings):
    """The paths of the programs the pair needs on this worker; an error names those it lacks."""
    needed = [("xboard", "xboard", "xboard"), ("xvfb", "Xvfb", "xvfb")]
    if settings["uci"]:
        needed += [("polyglot", "polyglot", "polyglot"),
                   ("uci", settings["uci"], f"that provides {settings['uci']}")]
    elif settings["xboard_engine"]:
        program = settings["xboard_engine"].split()[0]
        needed.append(("engine", program, f"that provides {program}"))
    found, missing = {}, []
    for key, name, package in needed:
        found[key] = find_program(name)
        if found[key] is None:
            missing.append(f"'{name}' (the Debian package {package})")
    if missing:
        raise RuntimeError(f"worker {worker_name()} lacks {' and '.join(missing)}: install it there")
    return found


class StopFlag:
    """The match's stop flag, a Dask event the runner sets, looked at once a STOP_CHECK at most."""

    def __init__(self, name):
        self.event = distributed.Event(name)
        self.checked, self.stopped = -STOP_CHECK, False

    def is_set(self):
        if not self.stopped and time.monotonic() - self.checked >= STOP_CHECK:
            self.checked = time.monotonic()
            self.stopped = self.event.is_set()
        return self.stopped


def play_pair_task(settings, pair, archive, digest, stop_name):
    """Plays a pair on this worker. Answers the pair, its game records, the games left out and,
    with --debug, xboard's debug log; nothing if the match stopped before the pair began."""
    stop = StopFlag(stop_name)
    if stop.is_set():
        return pair, [], 0, None
    programs = worker_programs(settings)
    scratch = tempfile.mkdtemp(prefix=f"tarn-pair-{pair:04d}-")
    try:
        unpack(archive, digest, scratch)
        options = SimpleNamespace(
            **settings["options"], work=os.path.join(scratch, "work"),
            first_dir=os.path.join(scratch, "first"),
            second_dir=os.path.join(scratch, "second") if settings["second"] else None,
            openings=os.path.join(scratch, "openings.pgn"), xboard=programs["xboard"],
            uci=programs.get("uci"), polyglot=programs.get("polyglot"), xboard_engine=None,
            die_with_thread=True)
        if settings["xboard_engine"]:
            options.xboard_engine = " ".join([quote(programs["engine"])]
                                             + settings["xboard_engine"].split()[1:])
        os.mkdir(options.work)
        try:
            display = VirtualDisplay(programs["xvfb"], die_with_thread=True)
        except SystemExit as failure:
            raise RuntimeError(f"worker {worker_name()}: {failure.code}") from None
        try:
            records, left_out = play_pair(options, display, pair, stop)
        finally:
            display.close()
        debug_file = os.path.join(options.work, f"pair-{pair:04d}", "xboard.debug")
        debug_log = None
        if options.debug and os.path.exists(debug_file):
            with open(debug_file, errors="replace") as debug:
                debug_log = debug.read()
        return pair, records, left_out, debug_log
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
