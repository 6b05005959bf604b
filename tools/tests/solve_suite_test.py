#!/usr/bin/env python3
"""tools/solve_suite.py's verdicts on the engine's and Stockfish's answers: the same move written
with other signs, hints or coordinates counts, another piece of the same kind to the same square
does not, a move to avoid fails, and a suite whose listed move is no move is refused."""
import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import solve_suite  # noqa: E402

# WAC.004, 274 and 293 as tools/wac.epd has them; the last three are small positions of our own.
RECORDS = {
    "mate": 'r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - bm Qxh7+; id "WAC.004";',
    "avoid": '8/1p6/p5R1/k7/Prpp4/K7/1NP5/8 w - - am Rd6; bm Rb6 Rg5+; id "WAC.274";',
    "hint": '1nbq1r1k/3rbp1p/p1p1pp1Q/1p6/P1pPN3/5NP1/1P2PPBP/R4RK1 w - - bm Nfg5; id "WAC.293";',
    "promotion": '8/1P4k1/8/8/8/8/5p2/K7 w - - bm b8Q; id "promotion";',
    "castling": 'r3k2r/pppq1ppp/8/8/8/8/PPP2PPP/R3K2R b KQkq - bm O-O-O; id "castling";',
    "en passant": '4k3/8/8/3pP3/8/8/8/4K3 w - d6 bm exd6; id "en passant";',
}

CASES = [
    # (record, answer, solved)
    ("mate", "Qxh7#", True),  # the engine's mate sign against the suite's check sign
    ("mate", "h6h7", True),  # Stockfish's coordinates
    ("mate", "Qxh7", True),
    ("mate", "Qh6xh7", True),  # an origin hint more than needed
    ("mate", "Bxh7+", False),  # another piece to the same square
    ("mate", "(none)", False),  # no move at all
    ("avoid", "Rd6", False),
    ("avoid", "Rb6", True),
    ("avoid", "g6g5", True),
    ("hint", "Nfg5", True),
    ("hint", "f3g5", True),
    ("hint", "Neg5", False),  # the other knight that reaches g5
    ("hint", "e4g5", False),
    ("promotion", "b8=Q", True),
    ("promotion", "b8=Q+", True),
    ("promotion", "b7b8q", True),
    ("promotion", "b8=N", False),
    ("promotion", "b7b8r", False),
    ("castling", "O-O-O", True),
    ("castling", "e8c8", True),
    ("castling", "O-O", False),
    ("castling", "e8g8", False),
    ("en passant", "exd6", True),
    ("en passant", "e5d6", True),
    ("en passant", "e6", False),
]


class Verdicts(unittest.TestCase):
    def test_answers_against_the_listed_moves(self):
        for name, answer, solved in CASES:
            with self.subTest(record=name, answer=answer):
                record = solve_suite.Record(RECORDS[name])
                self.assertEqual(record.solved_by(answer), solved)

    def test_a_listed_move_that_is_no_move_is_refused(self):
        # No white knight reaches g5 from the d-file; no pawn stands behind h6.
        for line in ('1nbq1r1k/3rbp1p/p1p1pp1Q/1p6/P1pPN3/5NP1/1P2PPBP/R4RK1 w - - bm Ndg5;',
                     '8/1P4k1/8/8/8/8/5p2/K7 w - - bm h6;'):
            with self.subTest(line=line):
                with self.assertRaises(ValueError):
                    solve_suite.Record(line)


if __name__ == "__main__":
    unittest.main()
