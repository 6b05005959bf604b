#!/usr/bin/env python3
"""tools/clock_report.py on a small debug file: thinking counted from the last line xboard sent
an engine to its move, the increment after each move, a new session's base, and games split at
the result xboard sends to both engines."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import clock_report  # noqa: E402

DEBUG_FILE = """\
100 >first : new
100 >first : level 2 0:01 1
StartChildProcess (dir=".") ./tarnplay
120 >first : go
420 <first : move e4
421 >second: e4
921 <second: move e5
922 >first : e5
1922 <first : move Nf3
1923 >second: Nf3
2000 >first : result 1-0 {White mates}
2000 >second: result 1-0 {White mates}
3000 >first : new
3010 >first : go
3100 <first : move d4
"""


class ClockReport(unittest.TestCase):
    def test_thinking_increment_sessions_and_games(self):
        games = clock_report.read_games(DEBUG_FILE.splitlines(True), 1000, 1000, 2)
        self.assertEqual(len(games), 2)
        first, second = games
        self.assertEqual(first.result, "1-0 {White mates}")
        self.assertEqual(first.thinking, {"first": [300, 1000], "second": [500]})
        # 1000 - 300 + 1000 = 1700; - 1000 = 700 least, + 1000 + 1000 for the second session.
        self.assertEqual(first.least, {"first": 700, "second": 500})
        self.assertEqual(first.clock["first"], 2700)
        self.assertIsNone(second.result)  # the file ends in it
        self.assertEqual(second.thinking["first"], [90])

    def test_the_moves_of_a_loaded_opening_count_towards_the_session(self):
        # Three plies of an opening, then each side moves once. With two moves a session, the first
        # engine's move (Black's second of the game) ends a session; the second's (White's third)
        # does not.
        debug = ("0 >first : new\n0 >first : force\n0 >first : e4\n0 >first : e5\n"
                 "0 >first : usermove Nf3\n0 >first : go\n100 <first : move Nc6\n"
                 "100 >second: new\n100 >second: force\n100 >second: e2e4\n100 >second: e7e5\n"
                 "100 >second: g1f3\n100 >second: b8c6\n100 >second: go\n400 <second: move f1c4\n")
        game = clock_report.read_games(debug.splitlines(True), 1000, 0, 2)[0]
        self.assertEqual(game.plies_before, {"first": 3, "second": 4})
        self.assertEqual(game.clock, {"first": 1900, "second": 700})
        self.assertEqual(game.least, {"first": 900, "second": 700})

    def test_lines_xboard_wrote_in_pieces_are_read_whole(self):
        # Through polyglot xboard sends "usermove " and the move in two writes, each stamped, and
        # a stamp of an empty write may stand before another engine's. The second engine is told
        # four plies of the opening, so its first move is its third of the game: with two moves a
        # session, its second move ends a session and its clock gains the base again.
        debug = ("0 >second: new\n0 >second: force\n"
                 "0 >second: usermove 0 >second: e2e4\n0 >second: usermove 0 >second: e7e5\n"
                 "0 >second: usermove 0 >second: g1f3\n0 >first : 0 >second: b8c6\n"
                 "0 >first : 0 >second: 0 >second: go\n300 <second: move f1c4\n"
                 "300 >first : Bc4\n300 >first : go\n400 <first : move Nf6\n"
                 "400 >second: usermove 400 >second: g8f6\n900 <second: move d2d3\n"
                 "900 >first : result 1-0\n900 >second: result 1-0\n")
        game = clock_report.read_games(debug.splitlines(True), 1000, 0, 2)[0]
        self.assertEqual(game.plies_before["second"], 4)
        self.assertEqual(game.thinking, {"first": [100], "second": [300, 500]})
        self.assertEqual(game.least["second"], 200)
        self.assertEqual(game.clock["second"], 1200)
        self.assertEqual(clock_report.protocol_line("5 >first : 5 >second: usermove 6 >second: e2e4"),
                         (6, ">", "second", "usermove e2e4"))

    def test_a_game_in_which_nobody_moved_is_a_game(self):
        # The engine to move after the opening never answers; xboard ends the game on time.
        debug = ("0 >first : new\n0 >first : e4\n0 >second: new\n0 >second: go\n"
                 "4000 >first : result 1-0 {White wins on time}\n"
                 "4000 >second: result 1-0 {White wins on time}\n"
                 "4100 >first : new\n4100 >first : go\n4200 <first : move e4\n")
        games = clock_report.read_games(debug.splitlines(True), 1000, 0, 0)
        self.assertEqual([game.result for game in games], ["1-0 {White wins on time}", None])
        self.assertEqual(games[0].thinking, {"first": [], "second": []})

    def test_time_control_values(self):
        self.assertEqual(clock_report.milliseconds("0:30"), 30000)
        self.assertEqual(clock_report.milliseconds("5"), 300000)


if __name__ == "__main__":
    unittest.main()
