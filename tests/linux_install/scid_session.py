"""What the tests through Scid 4.7 share: a fresh Scid home, and where Scid lays out its main
window and board on a 1280x1024 screen in such a home."""
import os

from play_xboard_games import find_program

SCREEN = "1280x1024"
MAIN_WINDOW = "Scid - "
# The top left corner of a8 and the width of a square, in pixels of the screen.
BOARD_LEFT, BOARD_TOP, SQUARE = 19, 84, 45


def missing_programs():
    """None, or a sentence naming the programs the Scid tests need that are missing."""
    wanted = {"scid": "scid", "Xvfb": "xvfb", "xdotool": "xdotool", "import": "imagemagick"}
    missing = [name for name in wanted if not find_program(name)]
    if not missing:
        return None
    return (f"{', '.join(missing)} not found "
            f"(Debian packages {', '.join(wanted[name] for name in missing)})")


def scid_home(folder, options=""):
    """A fresh Scid home in folder, with no tip of the day at start-up and the given lines of
    Scid's options file; returns its folder of configuration files."""
    config = os.path.join(folder, ".scid4.7", "config")
    os.makedirs(config)
    with open(os.path.join(config, "options.dat"), "w") as f:
        f.write("set startup(tip) 0\n" + options)
    return config


def square_centre(name):
    """The screen position of the centre of a square of Scid's board, White at the bottom."""
    file, rank = ord(name[0]) - ord("a"), int(name[1]) - 1
    return (BOARD_LEFT + SQUARE * file + SQUARE // 2, BOARD_TOP + SQUARE * (7 - rank) + SQUARE // 2)
