#!/usr/bin/env python3
"""Installs a build with cmake --install into temporary prefixes and checks the tree exactly:
the engine, its three data files, xboard's plugin file naming the installed paths, the logo, the
manual page, and the copyright and changelog.

Usage: check_install_tree.py BUILD_DIR
"""
import os
import gzip
import struct
import sys
import tempfile
import zlib

from installed_tree import PLUGIN, install

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tools"))
import draw_logo  # noqa: E402

DATA_FILES = ["tarn.ini", "points01.dat", "open01.dat", "eval01.dat"]
LOGO = "share/games/plugins/logos/tarnplay.png"  # xboard looks for the command's name
# Installed files with their sources, compressed ones with gzip -n (no name, no time).
COPIES = {"share/doc/tarnchess/copyright": "packaging/debian/copyright"}
COMPRESSED = {"share/man/man6/tarnplay.6.gz": "packaging/tarnplay.6",
              "share/doc/tarnchess/changelog.gz": "packaging/debian/changelog"}
TREE = sorted(["games/tarnplay", PLUGIN, LOGO, *COPIES, *COMPRESSED]
              + [f"share/games/tarnchess/{n}" for n in DATA_FILES])

# (what the case shows, prefix below the temporary folder or absolute, DESTDIR below it or None)
CASES = [
    ("a prefix of its own", "usr", None),
    ("a tree staged below DESTDIR names the prefix, not the stage", "/opt/tarnchess", "stage"),
    ("paths with a blank stand in quotes", "my games", None),
]


def files_below(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def png_pixels(data):
    """The rows of an 8-bit RGB PNG without filters, as draw_logo writes it."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height = header[0], header[1]
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    return header, [raw[i * stride + 1:(i + 1) * stride] for i in range(height)]


def check_case(build, scratch, name, prefix, stage):
    prefix = prefix if os.path.isabs(prefix) else os.path.join(scratch, prefix)
    destdir = os.path.join(scratch, stage) if stage else None
    root = install(build, prefix, destdir)
    failures = []
    found = files_below(root)
    if found != TREE:
        failures.append(f"installed files {found}, expected {TREE}")
        return failures
    if not os.access(os.path.join(root, "games/tarnplay"), os.X_OK):
        failures.append("games/tarnplay is not executable")
    for n in DATA_FILES:
        if read(os.path.join(root, "share/games/tarnchess", n)) != read(os.path.join(REPO, "data", n)):
            failures.append(f"share/games/tarnchess/{n} differs from data/{n}")
    if read(os.path.join(root, LOGO)) != read(os.path.join(REPO, "packaging/tarnchess.png")):
        failures.append(f"{LOGO} differs from packaging/tarnchess.png")
    for name, source in COPIES.items():
        if read(os.path.join(root, name)) != read(os.path.join(REPO, source)):
            failures.append(f"{name} differs from {source}")
    for name, source in COMPRESSED.items():
        data = read(os.path.join(root, name))
        # The gzip header: magic, method, flags (no name), four bytes of time (none).
        if data[:8] != b"\x1f\x8b\x08\x00\x00\x00\x00\x00":
            failures.append(f"{name}: gzip header {data[:8]!r} names a file or a time")
        elif gzip.decompress(data) != read(os.path.join(REPO, source)):
            failures.append(f"{name} is not {source} compressed")
    data, engine = f"{prefix}/share/games/tarnchess", f"{prefix}/games/tarnplay"
    if " " in prefix:
        data, engine = f'"{data}"', f"'\"{engine}\"'"
    want = f"plugin spec 0.0\ncd {data};\"Tarn's Chess\" -fcp {engine}\nchess\n".encode()
    got = read(os.path.join(root, PLUGIN))
    if got != want:
        failures.append(f"{PLUGIN} differs:\n  expected {want!r}\n  got      {got!r}")
    return failures


def check_logo_drawing():
    """The committed logo is the drawing of tools/draw_logo.py (compared pixel by pixel, since
    another zlib may compress the same pixels differently)."""
    header, rows = png_pixels(read(os.path.join(REPO, "packaging/tarnchess.png")))
    if header != (100, 50, 8, 2, 0, 0, 0):
        return [f"packaging/tarnchess.png: header {header}, expected 100 x 50 8-bit RGB"]
    if rows != draw_logo.pixels():
        return ["packaging/tarnchess.png is not what tools/draw_logo.py draws: run it again"]
    return []


def main():
    build = os.path.abspath(sys.argv[1])
    failures = check_logo_drawing()
    for name, prefix, stage in CASES:
        with tempfile.TemporaryDirectory(prefix="tarn-install-") as scratch:
            for failure in check_case(build, scratch, name, prefix, stage):
                failures.append(f"{name}: {failure}")
    for failure in failures:
        print(failure)
    print(f"install tree: {len(CASES)} prefixes, " + ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
