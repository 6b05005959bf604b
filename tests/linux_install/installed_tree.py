"""What the install tests share: installing a build into a prefix and reading the plugin file
through which xboard finds the engine, as xboard reads it."""
import os
import re
import subprocess

PLUGIN = "share/games/plugins/xboard/tarnchess.eng"


def install(build, prefix, destdir=None, strip=False):
    """Runs cmake --install for the build into prefix (staged below destdir when given, with the
    programs stripped when asked); returns the root of the installed tree on this machine."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    subprocess.run(["cmake", "--install", build, "--prefix", prefix] + (["--strip"] if strip else []),
                   env=env, check=True, stdout=subprocess.DEVNULL)
    return destdir + prefix if destdir else prefix


def xboard_entry(plugin_text):
    """The line xboard 4.9 adds to its engine list for a plugin file: the command of its second
    line ("cd DIR;COMMAND"), in double quotes, or single ones where it holds double quotes, when it
    holds a blank, unless it holds both kinds; then " -fd DIR" with DIR as written."""
    line = plugin_text.split("\n")[1]
    folder, command = "", line
    split = re.match(r"cd\s*([^;]+);", line)
    if split:
        folder, command = split.group(1), line[split.end():]
    quote = ""
    if " " in command:
        quote = '"' if '"' not in command else "'" if "'" not in command else ""
    entry = quote + command + quote
    if folder not in ("", "."):
        entry += " -fd " + folder
    return entry


def entry_arguments(entry):
    """The arguments that give xboard's command line the options of an engine-list entry, as
    xboard reads the entry when it loads it ("-fcp " and the entry): each value in single or
    double quotes or braces, or up to the next blank."""
    words = []
    for quoted in re.finditer(r"'([^']*)'|\"([^\"]*)\"|\{([^}]*)\}|(\S+)", entry):
        words.append(next(group for group in quoted.groups() if group is not None))
    return ["-fcp", *words]
