#!/usr/bin/env python3
"""Tests of the match runner's statistics, game records and refusals; no games are played."""

import os
import stat
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # leaves no cache beside the tools
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import match  # noqa: E402


class Statistics(unittest.TestCase):
    def test_score_and_elo_with_their_intervals(self):
        score, low, high, elo, elo_low, elo_high = match.summary(60, 20, 20)
        self.assertAlmostEqual(score, 0.7)
        # Per-game variance (60 * 0.09 + 20 * 0.04 + 20 * 0.49) / 100 = 0.16; 1.96 * 0.04 = 0.0784.
        self.assertAlmostEqual(low, 0.7 - 0.0784)
        self.assertAlmostEqual(high, 0.7 + 0.0784)
        self.assertAlmostEqual(elo, 147.19, places=2)
        self.assertLess(elo_low, elo)
        self.assertGreater(elo_high, elo)

    def test_an_even_score_is_zero_elo(self):
        self.assertAlmostEqual(match.summary(10, 10, 10)[3], 0.0)

    def test_a_clean_sweep_is_infinitely_many_elo(self):
        self.assertEqual(match.summary(0, 0, 5)[3], float("-inf"))
        self.assertEqual(f"{match.summary(5, 0, 0)[3]:+.0f}", "+inf")

    def test_the_likelihood_ratio_leans_to_the_hypothesis_nearer_the_score(self):
        cases = [  # (wins, draws, losses, sign of the ratio for H0 0 Elo against H1 +20)
            (50, 20, 30, +1),
            (30, 20, 50, -1),
        ]
        for wins, draws, losses, sign in cases:
            llr = match.log_likelihood_ratio(wins, draws, losses, 0, 20)
            self.assertEqual(llr > 0, sign > 0, (wins, draws, losses))
        self.assertEqual(match.log_likelihood_ratio(0, 0, 0, 0, 20), 0.0)


class GameRecords(unittest.TestCase):
    PGN = ('[White "First"]\n[Black "Second"]\n[Result "1-0"]\n\n1. e4 e5 1-0\n\n'
           '[White "Second"]\n[Black "First"]\n[Result "1-0"]\n\n1. d4 d5 1-0\n\n'
           '[White "Second"]\n[Black "First"]\n[Result "*"]\n\n1. c4 *\n')

    def test_results_are_counted_for_the_first_player_whatever_its_colour(self):
        games = match.split_games(self.PGN)
        self.assertEqual(len(games), 3)
        self.assertEqual([match.first_player_points(game) for game in games], [1.0, 0.0, None])

    def test_the_shipped_openings_are_read(self):
        self.assertGreater(match.count_openings(match.DEFAULT_OPENINGS), 30)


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


if __name__ == "__main__":
    unittest.main()
