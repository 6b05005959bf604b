"""Game records as the match runner reads and writes them: PGN games split, their tags read and
set, and each game's points for the first player."""

import os
import re
import sys

FIRST_NAME, SECOND_NAME = "First", "Second"  # the players' names in the games


def split_games(text):
    """The game records of a PGN text, each from its first tag to the line before the next game."""
    games, current, in_moves = [], [], False
    for line in text.splitlines():
        if line.startswith("[") and in_moves:
            games.append("\n".join(current).strip() + "\n")
            current, in_moves = [], False
        if line.strip() and not line.startswith("["):
            in_moves = True
        current.append(line)
    if current and "".join(current).strip():
        games.append("\n".join(current).strip() + "\n")
    return games


TAG = re.compile(r'^\[(\w+) "(.*)"\]$')


def game_tags(record):
    return dict(re.findall(r'^\[(\w+) "(.*)"\]', record, re.MULTILINE))


def with_tags(record, tags):
    """The record with the given tags set: a tag it has takes the new value, others follow its last."""
    lines = record.rstrip("\n").split("\n")
    end = 0
    while end < len(lines) and TAG.match(lines[end]):
        end += 1
    for name, value in tags:
        line = f'[{name} "{value}"]'
        for index in range(end):
            if TAG.match(lines[index])[1] == name:
                lines[index] = line
                break
        else:
            lines.insert(end, line)
            end += 1
    return "\n".join(lines) + "\n"


def first_player_points(record):
    """1, 0.5 or 0 for the first player, or None for an unfinished game."""
    tags = game_tags(record)
    result = tags.get("Result", "*")
    white_points = {"1-0": 1.0, "1/2-1/2": 0.5, "0-1": 0.0}.get(result)
    # A record cut short while xboard wrote it lacks the result after its moves.
    if white_points is None or not record.rstrip().endswith(result):
        return None
    return white_points if tags.get("White") == FIRST_NAME else 1 - white_points


def pair_of(record):
    """The game pair of a record the runner wrote, from its round "PAIR.GAME", or None."""
    match = re.fullmatch(r"(\d+)\.[12]", game_tags(record).get("Round", ""))
    return int(match[1]) if match else None


def read_pgn(path):
    if not os.path.isfile(path):
        sys.exit(f"match: PGN file {path} does not exist")
    with open(path, encoding="latin-1") as pgn:
        return split_games(pgn.read())


def count_openings(path):
    with open(path, encoding="latin-1") as pgn:
        return len(split_games(pgn.read()))

