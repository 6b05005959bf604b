#!/usr/bin/env python3
"""Builds the Debian package tarnchess_<version>_<arch>.deb and checks it:

- its control fields, its Depends against the libraries the engine needs, and its changelog and
  copyright against the version and the licence;
- its files, byte for byte with their owners and modes, against the tree that
  cmake --install --strip lays out below the prefix /usr;
- lintian: no error and no warning, and every tag the package overrides has a reason.

As root, the package is then installed with dpkg -i and used as a player uses it: man finds the
manual page; xboard, started with a fresh settings file and no engine named, lists the engine from
the system's plugin folder; xboard plays a game between that entry and Fairy-Max. The package is
always purged afterwards, and nothing of it may be left.

Usage: check_debian_package.py BUILD_DIR
Skipped, with one line, where dpkg-deb, dpkg-shlibdeps or lintian is missing; the installed part
where the test does not run as root, and its xboard game where xboard, Xvfb or fairymax is missing.
"""
import fcntl
import gzip
import io
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time

from installed_tree import PLUGIN, entry_arguments, install, xboard_entry
from play_xboard_games import find_program, missing_programs, play_match, start_display, stop

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = "tarnchess"
PREFIX = "/usr"
ENGINE = "/usr/games/tarnplay"
MAN_PAGE = "/usr/share/man/man6/tarnplay.6.gz"
OVERRIDES = "usr/share/lintian/overrides/tarnchess"
FIELDS = {"Package": PACKAGE, "Section": "games", "Priority": "optional"}
# Concurrent runs of this test from other checkouts take turns with the installed package.
LOCK = os.path.join(tempfile.gettempdir(), "tarnchess-package-test.lock")
SIGTERM_BIT = 1 << (signal.SIGTERM - 1)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def project_version(build):
    with open(os.path.join(build, "CPackConfig.cmake")) as f:
        return re.search(r'^set\(CPACK_PACKAGE_VERSION "([^"]*)"\)$', f.read(), re.M).group(1)


def control_fields(deb):
    """The control file's fields; a long description's lines are joined to its first one."""
    fields, name = {}, None
    for line in run(["dpkg-deb", "--field", deb], check=True).stdout.splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def needed_packages(binary):
    """The packages that provide the shared libraries the binary loads, as ldd finds them."""
    packages = set()
    for line in run(["ldd", binary], check=True).stdout.splitlines():
        found = re.match(r"\s*(\S+) => (/\S+)", line)
        if not found:
            continue
        path = found.group(2)
        # A merged /usr has the library in two places, of which dpkg may know either.
        for candidate in (path, os.path.realpath(path), "/usr" + path):
            owner = run(["dpkg", "--search", candidate])
            if owner.returncode == 0:
                packages.add(owner.stdout.split(":")[0])
                break
        else:
            packages.add(f"(no package for {path})")
    return packages


def check_control(fields, version, arch, packages):
    failures = []
    expected = dict(FIELDS, Version=version, Architecture=arch)
    for name, value in expected.items():
        if fields.get(name) != value:
            failures.append(f"control field {name}: {fields.get(name)!r}, expected {value!r}")
    if not re.fullmatch(r"[^<>]+ <[^<>@ ]+@[^<>@ ]+>", fields.get("Maintainer", "")):
        failures.append(f"Maintainer {fields.get('Maintainer')!r} is not 'Name <address>'")
    description = fields.get("Description", "").split("\n")
    if len(description) < 2 or not description[0]:
        failures.append(f"Description needs a summary and a long text: {description}")
    depends = {re.split(r"[ (]", item.strip())[0] for item in fields.get("Depends", "").split(",")}
    if not packages or not packages <= depends:
        failures.append(f"Depends {fields.get('Depends')!r} lacks the engine's libraries' "
                        f"packages {sorted(packages)}")
    changelog = run(["dpkg-parsechangelog", "-l", os.path.join(REPO, "packaging/debian/changelog"),
                     "-S", "Version"])
    if changelog.returncode != 0 or changelog.stdout.strip() != version:
        failures.append(f"packaging/debian/changelog: first entry {changelog.stdout.strip()!r} "
                        f"{changelog.stderr.strip()}, expected version {version}")
    return failures


def check_copyright():
    """The copyright file is in Debian's machine-readable format and holds the licence's text."""
    with open(os.path.join(REPO, "packaging/debian/copyright")) as f:
        paragraphs = f.read().rstrip("\n").split("\n\n")
    with open(os.path.join(REPO, "LICENSE")) as f:
        licence = f.read().split("\n")
    failures = []
    header = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    if not paragraphs[0].startswith(header + "\n"):
        failures.append("copyright: the first paragraph does not name the format 1.0")
    files = [p for p in paragraphs if p.startswith("Files: *\n")]
    notice = next((line for line in licence if line.startswith("Copyright (c) ")), "")
    if len(files) != 1 or f"Copyright: {notice[len('Copyright (c) '):]}" not in files[0]:
        failures.append(f"copyright: no 'Files: *' paragraph with the notice {notice!r}")
    texts = [p.split("\n")[1:] for p in paragraphs if p.startswith("License: MIT\n")]
    # LICENSE after its title and notice, in the format's form: one blank before each line, and
    # an empty line as " .".
    body = licence[licence.index(notice) + 2:] if notice else []
    while body and not body[-1]:
        body.pop()
    body = [" " + line if line else " ." for line in body]
    if len(texts) != 1 or texts[0] != body:
        failures.append("copyright: the 'License: MIT' paragraph is not the text of LICENSE")
    return failures


def package_members(deb):
    """The package's files and folders: {path without './': (type, mode, owner, group, bytes)}."""
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True,
                          check=True).stdout
    members = {}
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        for member in archive.getmembers():
            path = os.path.normpath(member.name)
            if path == ".":
                continue
            content = archive.extractfile(member).read() if member.isfile() else None
            kind = "file" if member.isfile() else "folder" if member.isdir() else "other"
            members[path] = (kind, member.mode, member.uname, member.gname, content)
    return members


def tree_members(root):
    """What a package of the tree below root would hold, owned by root."""
    members = {}
    for folder, subfolders, names in os.walk(root):
        for name in subfolders + names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            mode = os.stat(path).st_mode & 0o7777
            if os.path.isdir(path):
                members[relative] = ("folder", 0o755, "root", "root", None)
            else:
                with open(path, "rb") as f:
                    members[relative] = ("file", mode, "root", "root", f.read())
    return members


def check_files(members, stage):
    failures = []
    expected = tree_members(stage)
    if sorted(members) != sorted(expected):
        failures.append(f"the package holds {sorted(set(members) - set(expected))} beyond the "
                        f"install tree and lacks {sorted(set(expected) - set(members))}")
        return failures
    for path, (kind, mode, owner, group, content) in sorted(members.items()):
        want = expected[path]
        if (kind, owner, group) != want[:1] + want[2:4]:
            failures.append(f"{path}: a {kind} owned by {owner}:{group}, expected a {want[0]} "
                            "owned by root:root")
        if mode != want[1]:
            failures.append(f"{path}: mode {mode:o}, installed {want[1]:o}")
        if content != want[4]:
            failures.append(f"{path} differs from the file cmake --install --strip installs")
    engine = members.get(ENGINE[1:])
    if engine and b".symtab" in engine[4]:
        failures.append(f"{ENGINE} has a symbol table: not stripped")
    return failures


def run_lintian(deb, members):
    """Runs lintian; returns its lines and the failures."""
    output = run(["lintian", "--display-info", "--show-overrides", deb])
    lines = [line for line in output.stdout.splitlines() if line]
    failures = [f"lintian: {line}" for line in lines if line[:2] in ("E:", "W:")]
    if output.returncode != 0 and not failures:  # lintian fails on its own errors too
        failures.append(f"lintian exited with {output.returncode}: {output.stderr.strip()}")
    overridden = [line for line in lines if line.startswith("O:")]
    if overridden:
        # Each override in the package's file follows a comment line with its reason.
        file = members.get(OVERRIDES)
        text = file[4].decode().split("\n") if file else []
        for number, line in enumerate(text):
            if line.strip() and not line.startswith("#") and (
                    number == 0 or not text[number - 1].startswith("# ")):
                failures.append(f"{OVERRIDES}: no reason above the override {line!r}")
        if not file:
            failures.append(f"lintian overrides {overridden} without {OVERRIDES} in the package")
    return lines, failures


def with_dpkg_lock(command):
    """Runs a dpkg command, waiting for up to two minutes while another one holds dpkg's lock."""
    for _ in range(60):
        result = run(command)
        if result.returncode == 0 or "lock" not in result.stderr:
            return result
        time.sleep(2)
    return result


def installed_status():
    """dpkg's status of the package ("install ok installed", "deinstall ok config-files"), or ""
    when dpkg has no trace of it."""
    result = run(["dpkg-query", "--show", "--showformat", "${Status}", PACKAGE])
    status = result.stdout.strip() if result.returncode == 0 else ""
    return "" if status.endswith("not-installed") else status


def listed_entries(display, scratch, user):
    """Starts xboard as the user (a pwd entry) with a fresh settings file and no engine, ends it
    once it is up (SIGTERM, on which it saves its settings) and gives the entries of its
    first-engine list that name the installed engine, or a failure text."""
    home = tempfile.mkdtemp(prefix="list-", dir=scratch)
    os.chown(home, user.pw_uid, user.pw_gid)
    settings = os.path.join(home, "xboardrc")
    env = dict(os.environ, HOME=home, DISPLAY=display)
    with open(os.path.join(scratch, "xboard-list.log"), "wb") as log:
        xboard = subprocess.Popen([find_program("xboard"), "-ncp", "-saveSettingsOnExit", "true",
                                   "-saveSettingsFile", settings],
                                  cwd=home, env=env, stdout=log, stderr=log,
                                  start_new_session=True, user=user.pw_uid, group=user.pw_gid,
                                  extra_groups=[])
        # xboard reads the plugin folders while it sets up its menus and only then installs its
        # handler for SIGTERM; an earlier signal would end it before it saves anything.
        deadline = time.monotonic() + 30
        caught = False
        while not caught and xboard.poll() is None and time.monotonic() < deadline:
            with open(f"/proc/{xboard.pid}/status") as f:
                mask = re.search(r"^SigCgt:\s*(\w+)", f.read(), re.M).group(1)
            caught = int(mask, 16) & SIGTERM_BIT
            time.sleep(0.1)
        if caught:
            xboard.send_signal(signal.SIGTERM)
            try:
                xboard.wait(20)
            except subprocess.TimeoutExpired:
                pass
        stop(xboard, group=True)
    if not caught or not os.path.exists(settings):
        return None, "xboard did not come up and save its settings"
    with open(settings, errors="replace") as f:
        found = re.search(r"^-firstChessProgramNames \{(.*?)^\}", f.read(), re.M | re.S)
    entries = found.group(1).split("\n") if found else []
    return [entry for entry in entries if ENGINE in entry], None


def check_installed(deb, members):
    """Installs the package, uses it, purges it; returns the failures."""
    failures = []
    missing = missing_programs()
    # xboard runs as a player does, as a user without settings of their own: xboard finds its
    # settings through the user's home folder in the password file, whatever HOME says, so as
    # root it would read and change root's.
    player = pwd.getpwnam("nobody")
    with tempfile.TemporaryDirectory(prefix="tarn-deb-") as scratch:
        os.chmod(scratch, 0o755)
        server = display = None
        if missing:
            print(f"Debian package: the xboard steps SKIPPED: {missing}")
        else:
            with open(os.path.join(scratch, "xvfb.log"), "wb") as log:
                server, display = start_display(log)
            if display is None:
                failures.append("Xvfb did not start")
        existed = {path for path in members if os.path.lexists("/" + path)}
        try:
            result = with_dpkg_lock(["dpkg", "-i", deb])
            if result.returncode != 0:
                failures.append(f"dpkg -i exited with {result.returncode}: {result.stderr}")
                return failures
            env = {k: v for k, v in os.environ.items() if k not in ("MANPATH", "MANSECT")}
            found = run(["man", "-w", "tarnplay"], env=env)
            if found.stdout.strip() != MAN_PAGE:
                failures.append(f"man -w tarnplay found {found.stdout.strip()!r} "
                                f"{found.stderr.strip()}, expected {MAN_PAGE}")
            if display:
                entries, failure = listed_entries(display, scratch, player)
                plugin = members[os.path.join(PREFIX, PLUGIN)[1:]][4].decode()
                if failure or entries != [xboard_entry(plugin)]:
                    failures.append(failure or f"xboard's engine list from the plugin folder "
                                    f"holds {entries} for {ENGINE}, expected the one entry "
                                    f"{xboard_entry(plugin)!r} made of the plugin file")
                else:
                    print(f"xboard listed the engine as {entries[0]!r}")
                    first = entry_arguments(entries[0])
                    if not play_match(display, scratch, first, 1, player):
                        failures.append("the xboard game from that entry failed")
        finally:
            if server:
                stop(server)
            result = with_dpkg_lock(["dpkg", "--purge", PACKAGE])
            if result.returncode != 0:
                failures.append(f"dpkg --purge exited with {result.returncode}: {result.stderr}")
            if installed_status():
                failures.append(f"after dpkg --purge dpkg still knows {PACKAGE}: "
                                f"{installed_status()}")
            left = sorted(path for path in members
                          if path not in existed and os.path.lexists("/" + path))
            if left:
                failures.append(f"left after dpkg --purge: {left}")
    return failures


def main():
    build = os.path.abspath(sys.argv[1])
    missing = [name for name in ("dpkg-deb", "dpkg-shlibdeps", "lintian") if not shutil.which(name)]
    if missing:
        print(f"Debian package SKIPPED: {', '.join(missing)} not found "
              "(Debian packages dpkg, dpkg-dev, lintian)")
        return 0
    built = run(["cmake", "--build", build, "--target", "package"])
    if built.returncode != 0:
        print(built.stdout + built.stderr)
        print("Debian package FAILED: the package target failed")
        return 1
    version = project_version(build)
    arch = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    deb = os.path.join(build, f"{PACKAGE}_{version}_{arch}.deb")
    if not os.path.exists(deb):
        print(f"Debian package FAILED: {deb} was not built")
        return 1
    members = package_members(deb)
    with tempfile.TemporaryDirectory(prefix="tarn-deb-tree-") as scratch:
        stage = install(build, PREFIX, scratch, strip=True)
        failures = check_files(members, os.path.dirname(stage))
        packages = needed_packages(os.path.join(stage, "games/tarnplay"))
    failures += check_control(control_fields(deb), version, arch, packages)
    failures += check_copyright()
    lines, lintian_failures = run_lintian(deb, members)
    print("lintian: " + ("; ".join(lines) if lines else "no tags"))
    failures += lintian_failures
    if failures:
        print("\n".join(failures))
        print("Debian package FAILED")
        return 1
    if os.geteuid() != 0:
        print("Debian package: the installed package's steps SKIPPED: not run as root "
              "(dpkg -i needs root)")
    else:
        with open(LOCK, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            status = installed_status()
            if status:
                print(f"Debian package: the installed package's steps SKIPPED: {PACKAGE} is "
                      f"already on this machine ({status}), and the test leaves it alone")
            else:
                failures = check_installed(deb, members)
        if failures:
            print("\n".join(failures))
            print("Debian package FAILED")
            return 1
    print(f"Debian package: {os.path.basename(deb)}, passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
