"""What the install tests share: installing a build into a prefix and reading the plugin file
through which xboard finds the engine."""
import os
import subprocess

PLUGIN = "share/games/plugins/xboard/tarnchess.eng"


def install(build, prefix, destdir=None):
    """Runs cmake --install for the build into prefix (staged below destdir when given); returns
    the root of the installed tree on this machine."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return destdir + prefix if destdir else prefix


def plugin_command(line):
    """Splits the plugin file's command line "cd DIR;COMMAND" into (COMMAND, DIR), as xboard does
    when it lists the engine as COMMAND -fd DIR. DIR may stand in double quotes."""
    if not line.startswith("cd ") or ";" not in line:
        raise ValueError(f"not a 'cd DIR;COMMAND' line: {line!r}")
    folder, command = line[3:].split(";", 1)
    if len(folder) >= 2 and folder[0] == folder[-1] == '"':
        folder = folder[1:-1]
    return command, folder
