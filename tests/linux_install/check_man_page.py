#!/usr/bin/env python3
"""The manual page tarnplay(6) is formatted without a warning: by groff with every warning on, and
by man as lintian runs it (at 80 columns, so that no line of it overflows the page).

Usage: check_man_page.py PAGE
Skipped, with one line (exit status 77), where groff or man is missing.
"""
import os
import shutil
import subprocess
import sys

SKIPPED = 77


def main():
    page = sys.argv[1]
    missing = [name for name in ("groff", "man") if not shutil.which(name)]
    if missing:
        print(f"manual page check SKIPPED: {', '.join(missing)} not found "
              "(Debian packages groff-base, man-db)")
        return SKIPPED
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    env.pop("MANROFFOPT", None)
    runs = [["groff", "-man", "-ww", "-z", page],
            ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page]]
    failures = []
    for command in runs:
        run = subprocess.run(command, env=env, capture_output=True, text=True)
        if run.returncode != 0 or run.stderr:
            failures.append(f"{' '.join(command)} exited with {run.returncode}:\n{run.stderr}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
