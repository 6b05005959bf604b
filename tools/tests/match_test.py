#!/usr/bin/env python3
"""Tests of the match runner's statistics, game records, continued matches and refusals, and of a
stop that lands between a pair's two games, played by stand-in engines under the real xboard."""

import contextlib
import io
import os
import re
import shlex
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # leaves no cache beside the tools
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import engine_faults  # noqa: E402
import match  # noqa: E402
import match_pair  # noqa: E402
import match_pgn  # noqa: E402
import match_stats  # noqa: E402
import match_tally  # noqa: E402


class Statistics(unittest.TestCase):
    def test_small_and_lopsided_samples_have_honest_intervals(self):
        cases = [  # (wins, draws, losses, score, its interval, the Elo interval as printed)
            # Without draws, the Wilson interval: for 0 of 8 its upper end is z^2 / (8 + z^2).
            (0, 0, 8, 0.0, (0.0, 0.3244), "< -127.4"),
            (8, 0, 0, 1.0, (0.6756, 1.0), "> +127.4"),
            (4, 0, 4, 0.5, (0.2152, 0.7848), "[-224.8, +224.8]"),
            # Draws narrow the interval, but eight of them leave it wide.
            (2, 4, 2, 0.5, (0.2705, 0.7295), "[-172.3, +172.3]"),
            (0, 8, 0, 0.5, (0.3875, 0.6125), "[-79.6, +79.6]"),
            (7, 1, 0, 0.9375, (0.6590, 0.9915), "[+114.5, +826.4]"),
        ]
        for wins, draws, losses, score, interval, elo_text in cases:
            result = match_stats.summary(wins, draws, losses)
            self.assertAlmostEqual(result[0], score, msg=(wins, draws, losses))
            self.assertAlmostEqual(result[1], interval[0], places=4, msg=(wins, draws, losses))
            self.assertAlmostEqual(result[2], interval[1], places=4, msg=(wins, draws, losses))
            self.assertEqual(match_stats.elo_interval_text(result[4], result[5], 1), elo_text)

    def test_large_samples_match_the_normal_approximation(self):
        for wins, draws, losses in [(6000, 2000, 2000), (3000, 4000, 3000), (5000, 0, 95000)]:
            games = wins + draws + losses
            score = (wins + draws / 2) / games
            variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2
                        + losses * score ** 2) / games
            margin = match_stats.Z95 * (variance / games) ** 0.5
            low, high = match_stats.score_interval(wins, draws, losses)
            self.assertAlmostEqual(low, score - margin, delta=margin / 50, msg=(wins, draws, losses))
            self.assertAlmostEqual(high, score + margin, delta=margin / 50, msg=(wins, draws, losses))
        # 60 of 100 with 20 draws: the trinomial margin is 1.96 * sqrt(0.16 / 100) = 0.0784.
        low, high = match_stats.score_interval(60, 20, 20)
        self.assertAlmostEqual(high - low, 2 * 0.0784, delta=0.005)

    def test_an_even_score_is_zero_elo(self):
        self.assertAlmostEqual(match_stats.summary(10, 10, 10)[3], 0.0)
        self.assertEqual(f"{match_stats.summary(10, 10, 10)[3]:+.1f}", "+0.0")

    def test_a_clean_sweep_is_infinitely_many_elo(self):
        self.assertEqual(match_stats.summary(0, 0, 5)[3], float("-inf"))
        self.assertEqual(f"{match_stats.summary(5, 0, 0)[3]:+.0f}", "+inf")

    def test_the_likelihood_ratio_leans_to_the_hypothesis_nearer_the_score(self):
        cases = [  # (wins, draws, losses, sign of the ratio for H0 0 Elo against H1 +20)
            (50, 20, 30, +1),
            (30, 20, 50, -1),
        ]
        for wins, draws, losses, sign in cases:
            llr = match_stats.log_likelihood_ratio(wins, draws, losses, 0, 20)
            self.assertEqual(llr > 0, sign > 0, (wins, draws, losses))
        self.assertEqual(match_stats.log_likelihood_ratio(0, 0, 0, 0, 20), 0.0)


class GameRecords(unittest.TestCase):
    PGN = ('[White "First"]\n[Black "Second"]\n[Result "1-0"]\n\n1. e4 e5 1-0\n\n'
           '[White "Second"]\n[Black "First"]\n[Result "1-0"]\n\n1. d4 d5 1-0\n\n'
           '[White "Second"]\n[Black "First"]\n[Result "*"]\n\n1. c4 *\n')

    def test_results_are_counted_for_the_first_player_whatever_its_colour(self):
        games = match_pgn.split_games(self.PGN)
        self.assertEqual(len(games), 3)
        self.assertEqual([match_pgn.first_player_points(game) for game in games], [1.0, 0.0, None])

    def test_a_record_cut_short_while_written_is_unfinished(self):
        record = match_pgn.split_games(self.PGN)[0]
        self.assertIsNone(match_pgn.first_player_points(record[:record.rindex("1-0")]))

    def test_the_runners_tags_replace_or_follow_the_records_own(self):
        record = match_pgn.with_tags(match_pgn.split_games(self.PGN)[1],
                                 [("Result", "0-1"), ("Round", "7.2"), ("OpeningNumber", "12")])
        self.assertEqual(record, '[White "Second"]\n[Black "First"]\n[Result "0-1"]\n'
                                 '[Round "7.2"]\n[OpeningNumber "12"]\n\n1. d4 d5 1-0\n')
        self.assertEqual(match_pgn.pair_of(record), 7)
        self.assertIsNone(match_pgn.pair_of(self.PGN))

    def test_the_shipped_openings_are_read(self):
        self.assertGreater(match_pgn.count_openings(match.DEFAULT_OPENINGS), 30)


def runner_record(pair, game, opening, result="1-0", first_left=None, second_left=None):
    """A game record as the runner writes it, the first player White in a pair's first game."""
    white, black = (match_pgn.FIRST_NAME, match_pgn.SECOND_NAME)[::1 if game == 1 else -1]
    tags = [("White", white), ("Black", black), ("Result", result), ("Round", f"{pair}.{game}"),
            ("OpeningNumber", str(opening))]
    if first_left is not None:
        tags.append(("FirstLeastTime", first_left))
    if second_left is not None:
        tags.append(("SecondLeastTime", second_left))
    return "\n".join(f'[{name} "{value}"]' for name, value in tags) + f"\n\n1. e4 e5 {result}\n"


class ContinuedMatches(unittest.TestCase):
    class Options:
        games, opening_count, resume, sprt, summarise = 12, 39, "match.pgn", None, ["match.pgn"]

    def test_a_resumed_match_plays_the_pairs_it_lacks_from_its_own_openings(self):
        # Pairs 1 and 4 finished, pair 2 was stopped after one game, pair 3 before any; the first
        # run started at opening 38, so pair 5 takes opening 3.
        records = [runner_record(1, 1, 38), runner_record(1, 2, 38), runner_record(2, 1, 39),
                   runner_record(4, 1, 2), runner_record(4, 2, 2)]
        pairs, first_opening = match.resume_plan(self.Options, records)
        self.assertEqual(pairs, [3, 5, 6])
        self.assertEqual(first_opening, 38)
        options = self.Options()
        options.first_opening = first_opening
        self.assertEqual([match_pair.opening_of(options, pair) for pair in pairs], [1, 3, 4])

    def test_games_without_the_runners_rounds_count_as_pairs_from_the_first_opening(self):
        records = match_pgn.split_games(GameRecords.PGN)
        self.assertEqual(match.resume_plan(self.Options, records), ([3, 4, 5, 6], 1))

    def test_a_match_of_another_opening_file_is_refused(self):
        with self.assertRaises(SystemExit) as raised:
            match.resume_plan(self.Options, [runner_record(1, 1, 40)])
        self.assertIn("another opening file", str(raised.exception.code))

    def test_a_summary_tallies_several_files_with_their_clock_figures(self):
        runs = [[runner_record(1, 1, 1, "1-0", "2.500", "0.750"),
                 runner_record(1, 2, 1, "1/2-1/2", "1.250", "3.000")],
                [runner_record(2, 1, 2, "0-1", "0.400", "5.000"),
                 runner_record(2, 2, 2, "*"),
                 runner_record(3, 1, 3, "1-0")]]
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for number, records in enumerate(runs):
                paths.append(os.path.join(folder, f"run{number}.pgn"))
                with open(paths[-1], "w") as pgn:
                    pgn.write("\n".join(records))
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                match.main(["--summarise"] + paths)
        self.assertEqual(output.getvalue(), "\n".join([
            "",
            "unfinished games left out: 1",
            "games 4: wins 2, draws 1, losses 1 (of the first player)",
            "score 0.625  95% interval [0.248, 0.894]",
            "Elo difference +88.7  95% interval [-192.4, +369.9]",
            "least time left after a move: First 0.400 s (game 2.1), Second 0.750 s (game 1.1)",
            "games with under 1 s left after a move: 2: 1.1 (Second 0.750 s), 2.1 (First 0.400 s)",
            ""]))

    def test_contradicting_arguments_are_refused(self):
        cases = [
            (["engine", "--xboard-engine", "fairymax", "--summarise", "a.pgn"], "plays no games"),
            (["--resume", "a.pgn", "--summarise", "a.pgn"], "plays no games"),
            (["engine", "--xboard-engine", "fairymax", "--resume", "a.pgn", "--first-opening", "3"],
             "give it no --first-opening"),
        ]
        for arguments, message in cases:
            with self.assertRaises(SystemExit) as raised:
                match.parse_arguments(arguments)
            self.assertIn(message, str(raised.exception.code), arguments)

    def test_the_least_time_left_follows_the_time_control(self):
        # The first engine thinks 300 ms, then 900 ms; the second 200 ms. A second game is in play.
        debug = ("0 >first : go\n300 <first : move e4\n300 >second: e4\n500 <second: move e5\n"
                 "500 >first : e5\n1400 <first : move Nf3\n1400 >first : result 1-0\n"
                 "1400 >second: result 1-0\n2000 >first : go\n2100 <first : move d4\n")
        cases = [  # (time control, least time left of the first engine and of the second)
            ("40/2", {"First": 800, "Second": 1800}),
            ("1/2", {"First": 1700, "Second": 1800}),  # a new session after every move
            ("2+0.5", {"First": 1300, "Second": 1800}),
            ("st=1", {"First": 100, "Second": 800}),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "xboard.debug")
            with open(path, "w") as out:
                out.write(debug)
            for time_control, least in cases:
                options = self.Options()
                match.parse_time_control(time_control, options)
                self.assertEqual(match_pair.least_time_left(options, path), [least], time_control)


# A stand-in UCI engine that notes every option it is given in options.log, in its folder.
UCI_STAND_IN = """#!/usr/bin/env python3
import sys
for line in sys.stdin:
    if line.startswith("setoption "):
        with open("options.log", "a") as log:
            log.write(line)
    elif line.strip() == "uci":
        print("id name Stand-in", flush=True)
        for name in ("Hash", "Threads"):
            print(f"option name {name} type spin default 1 min 1 max 1024", flush=True)
        print("option name SyzygyPath type string default <empty>", flush=True)
        print("uciok", flush=True)
    elif line.strip() == "isready":
        print("readyok", flush=True)
    elif line.strip() == "quit":
        break
"""


class UciOptions(unittest.TestCase):
    def test_the_options_given_outlast_what_xboard_sends_at_a_new_game(self):
        polyglot = match_pair.find_program("polyglot")
        if polyglot is None:
            self.skipTest("polyglot not installed (Debian package polyglot)")
        with tempfile.TemporaryDirectory() as folder:
            engine = os.path.join(folder, "uci-stand-in.py")
            with open(engine, "w") as out:
                out.write(UCI_STAND_IN)
            os.chmod(engine, stat.S_IRWXU)
            options = ContinuedMatches.Options()
            options.xboard, options.openings, options.second_dir = "xboard", "openings.pgn", None
            options.uci, options.polyglot, options.uci_option = engine, polyglot, ["Hash=8"]
            match.parse_time_control("40/20", options)
            command = match_pair.xboard_command(options, folder, 1)
            # The engine command as xboard starts it: its words, double-quoted as xboard reads them.
            words = shlex.split(command[command.index("-scp") + 1])
            xboard_says = ("xboard\nprotover 2\nmemory 68\negtpath syzygy /EGT\ncores 3\nnew\n"
                           "force\nquit\n")
            subprocess.run(words, input=xboard_says, text=True, cwd=folder, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(folder, "options.log")) as log:
                self.assertEqual(log.read(), "setoption name Hash value 8\n")


class EngineFolders(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text, executable=False):
        with open(os.path.join(self.path, name), "w") as out:
            out.write(text)
        if executable:
            os.chmod(os.path.join(self.path, name), stat.S_IRWXU)

    def refusal(self):
        with self.assertRaises(SystemExit) as raised:
            match.check_engine_folder(self.path)
        return str(raised.exception.code)

    def test_a_folder_without_the_engine_is_refused(self):
        self.assertIn("has no executable tarnplay", self.refusal())

    def test_a_folder_without_tarn_ini_is_refused(self):
        self.write("tarnplay", "", executable=True)
        self.assertIn("has no tarn.ini", self.refusal())

    def test_a_folder_without_a_data_file_its_settings_name_is_refused(self):
        self.write("tarnplay", "", executable=True)
        self.write("tarn.ini", "[Tarn's Chess]\nMidGameData = values.dat \nopengamedata=open01.dat\n")
        self.write("open01.dat", "1\n")
        self.assertIn("lacks values.dat", self.refusal())

    def test_a_complete_folder_is_accepted(self):
        self.write("tarnplay", "", executable=True)
        self.write("tarn.ini", "installed=false\n")
        self.write("points01.dat", "1\n")
        self.write("open01.dat", "1\n")
        match.check_engine_folder(self.path)


class EngineFaults(unittest.TestCase):
    class Clock:
        def __init__(self, moves):
            self.thinking = {"first": [100] * moves, "second": [100] * moves}

    def test_a_loss_on_time_without_a_move_or_by_a_dead_engine_is_its_fault(self):
        on_time = runner_record(1, 2, 1, "1-0").replace(" 1-0\n", " {White wins on time} 1-0\n")
        resigned = runner_record(1, 2, 1, "1-0").replace(" 1-0\n", " {Black resigns} 1-0\n")
        cases = [  # (record, game number, moves of each engine, engines that died, fault)
            (on_time, 2, 0, set(), "First: never moved after the opening"),
            (on_time, 2, 3, set(), None),  # a loss on time like any other
            (on_time, 2, 3, {("First", 2)}, "First: its pipe broke"),
            (on_time, 2, 3, {("First", 1)}, None),  # it died in another game
            (on_time.replace("White wins", "Black wins").replace("1-0", "0-1"), 2, 0, set(),
             "Second: never moved after the opening"),
            (resigned, 2, 0, {("First", 2)}, None),
        ]
        for record, number, moves, died, fault in cases:
            self.assertEqual(engine_faults.fault_of(record, number, self.Clock(moves), died), fault,
                             (record[-30:], number, moves, died))
        self.assertIsNone(engine_faults.fault_of(on_time, 2, None, set()))  # no clock figures

    def test_faults_count_for_neither_side_and_three_stop_the_match(self):
        class Options:
            games, sprt = 10, None
        tally = match_tally.Tally(Options)
        fault = [("EngineFault", "Second: never moved after the opening")]
        records = [match_pgn.with_tags(runner_record(pair, 2, pair, "1-0"), fault) for pair in (1, 2)]
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            tally.add(records + [runner_record(3, 1, 3, "1-0")], 0, io.StringIO())
            self.assertFalse(tally.stopping())
            tally.add([match_pgn.with_tags(runner_record(3, 2, 3, "0-1"), fault)], 0, io.StringIO())
        self.assertTrue(tally.stopping())
        self.assertIn("match: Second lost 3 games on time by a fault of its own; the match stops. "
                      "An engine that never moves", output.getvalue())
        self.assertEqual((tally.wins, tally.draws, tally.losses), (1, 0, 0))
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            match_tally.print_faults(tally)
        self.assertEqual(output.getvalue(),
                         "games lost on time by a fault of an engine, left out: 3: "
                         "1.2 (Second: never moved after the opening), 2.2 (Second: never moved "
                         "after the opening), 3.2 (Second: never moved after the opening)\n")

    def test_a_round_counts_once(self):
        class Options:
            games, sprt = 10, None
        tally = match_tally.Tally(Options)
        pgn = io.StringIO()
        with contextlib.redirect_stdout(io.StringIO()):
            tally.add([runner_record(1, 1, 1, "1-0"), runner_record(1, 2, 1, "1-0")], 0, pgn)
            tally.add([runner_record(1, 1, 1, "1-0"), runner_record(1, 2, 1, "1-0")], 0, pgn)
        self.assertEqual((tally.wins, tally.losses), (1, 1))
        self.assertEqual(pgn.getvalue().count("[Round "), 2)


# A stand-in engine: as the first player it resigns whenever it is to move; as the second ("never")
# it never moves, so a pair's first game ends at once and its second stays in play; as the second
# ("dies") it dies when it is to move.
STAND_IN = """#!/usr/bin/env python3
import sys, time
never = sys.argv[1:] == ["never"]
dies = sys.argv[1:] == ["dies"]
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
        print("resign", flush=True)
    elif words[:1] == ["quit"]:
        break
"""


class UnderXboard(unittest.TestCase):
    """Matches of the stand-ins under the real xboard."""

    def setUp(self):
        missing = [name for name in ("xboard", "Xvfb") if match_pair.find_program(name) is None]
        if missing:
            self.skipTest(f"{' and '.join(missing)} not installed (Debian packages xboard, xvfb)")
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, path, text, executable=False):
        with open(path, "w") as out:
            out.write(text)
        if executable:
            os.chmod(path, stat.S_IRWXU)

    def runner(self, second_mode, *arguments):
        """The match runner started on the stand-ins, with its PGN file and work folder."""
        root = self.folder.name
        first = os.path.join(root, "first")
        os.mkdir(first)
        self.write(os.path.join(first, "tarnplay"), STAND_IN, executable=True)
        self.write(os.path.join(first, "tarn.ini"), "installed=false\n")
        for name in ("points01.dat", "open01.dat"):
            self.write(os.path.join(first, name), "1\n")
        second = os.path.join(root, "stand-in.py")
        self.write(second, STAND_IN, executable=True)
        pgn, work = os.path.join(root, "match.pgn"), os.path.join(root, "work")
        runner = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(match.__file__), "match.py"), first,
             "--xboard-engine", f"{second} {second_mode}", "--concurrency", "1", "--pgn", pgn,
             "--work", work, *arguments],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return runner, pgn, work


class StopBetweenGames(UnderXboard):
    """A stop (the signal kill sends) while a pair's second game is in play: the finished first
    game is counted and written to the match PGN; only the game in play is left out."""

    def test_a_stop_keeps_the_finished_game_of_a_pair(self):
        runner, pgn, work = self.runner("never", "--games", "2", "--tc", "40/600", "--debug")
        debug_file = os.path.join(work, "pair-0001", "xboard.debug")
        deadline = time.monotonic() + 60
        while not self.second_game_in_play(debug_file) and runner.poll() is None:
            self.assertLess(time.monotonic(), deadline, "the pair's second game did not begin")
            time.sleep(0.2)
        runner.send_signal(signal.SIGTERM)
        output = runner.communicate(timeout=60)[0]
        self.assertEqual(runner.returncode, 0, output)
        self.assertIn("match: stopped; finished games are counted\n", output)
        self.assertIn("\nunfinished games left out: 1\n"
                      "games 1: wins 0, draws 0, losses 1 (of the first player)\n", output)
        with open(pgn) as games:
            records = match_pgn.split_games(games.read())
        self.assertEqual(len(records), 1)
        tags = match_pgn.game_tags(records[0])
        self.assertEqual((tags["White"], tags["Result"], tags["Round"], tags["OpeningNumber"]),
                         ("First", "0-1", "1.1", "1"))
        self.assertIn("resign", records[0])
        self.assertTrue(os.path.exists(debug_file), "--debug keeps the pair's debug log")

    @staticmethod
    def second_game_in_play(debug_file):
        """Whether xboard has ended the first game and asked the second engine for a move since."""
        try:
            with open(debug_file, errors="replace") as debug:
                text = debug.read()
        except FileNotFoundError:
            return False
        end = text.find(">first : result ")
        return end >= 0 and re.search(r"^\d+ >second: go$", text[end:], re.MULTILINE) is not None


class FaultsUnderXboard(UnderXboard):
    """An opponent that dies when it is to move: xboard gives its games to the other side on time,
    and the runner counts them as the opponent's faults, stopping after three."""

    def test_an_engine_that_dies_is_at_fault(self):
        runner, pgn, _ = self.runner("dies", "--games", "10", "--tc", "40/2")
        output = runner.communicate(timeout=120)[0]
        self.assertEqual(runner.returncode, 0, output)
        self.assertIn("match: Second lost 3 games on time by a fault of its own; the match stops.",
                      output)
        self.assertIn("\ngames lost on time by a fault of an engine, left out: 3: 1.2 (Second: its "
                      "pipe broke), 2.2 (Second: its pipe broke), 3.2 (Second: its pipe broke)\n"
                      "games 3: wins 0, draws 0, losses 3 (of the first player)\n", output)
        with open(pgn) as games:
            rounds = [match_pgn.game_tags(record)["Round"] for record in match_pgn.split_games(games.read())]
        self.assertEqual(rounds, ["1.1", "1.2", "2.1", "2.2", "3.1", "3.2"])


if __name__ == "__main__":
    unittest.main()
