#!/usr/bin/env python3
"""The comparer's own checks: each rule accepts its table row's difference
and nothing near it, the table and the rules name the same rows, and the
comparison stops at the first difference no rule accepts."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

compare.SIZE[:] = [80, 31]
SET_2E = "0 SetConsoleTextAttribute(2e5c) = 1"
SCROLL = ["1 SetConsoleCursorPosition(3,30) = 1", "2 WriteStdout(bytes 0a) good=1"]
NO_SCROLL = ["1 SetConsoleCursorPosition(3,29) = 1", "2 WriteStdout(bytes 0a) good=1"]


class Rules(unittest.TestCase):
    CASES = [
        # (rule, ours, Wine, history, verdict)
        ("read-outside", "3 ReadConsoleOutputCharacterA(5,80,-1) = 0 n=0  beyond=0",
         "3 ReadConsoleOutputCharacterA(5,80,-1) = 1 n=0  beyond=0", [], compare.SAME),
        ("read-outside", "3 ReadConsoleOutputAttribute(1,0,31) = 0 n=0  beyond=0",
         "3 ReadConsoleOutputAttribute(1,0,31) = 1 n=0  beyond=0", [], compare.SAME),
        ("read-outside", "3 ReadConsoleOutputCharacterA(1,79,30) = 0 n=0  beyond=0",
         "3 ReadConsoleOutputCharacterA(1,79,30) = 1 n=0  beyond=0", [], compare.NO),
        ("read-outside", "3 ReadConsoleOutputCharacterA(5,80,-1) = 0 n=0  beyond=0",
         "3 ReadConsoleOutputCharacterA(5,80,-1) = 0 n=0  beyond=1", [], compare.NO),
        ("fill-outside", "9 FillConsoleOutputCharacterA(26,47,14332,16) = 0 n=0",
         "9 FillConsoleOutputCharacterA(26,47,14332,16) = 1 n=0", [], compare.SAME),
        ("fill-outside", "9 FillConsoleOutputAttribute(00ab,27,32,31) = 0 n=0",
         "9 FillConsoleOutputAttribute(00ab,27,32,31) = 1 n=32", [], compare.DIVERGED),
        ("fill-outside", "9 FillConsoleOutputAttribute(00ab,27,32,30) = 1 n=27",
         "9 FillConsoleOutputAttribute(00ab,27,32,30) = 1 n=32", [], compare.NO),
        ("scroll-fill", "row 28: 96/2e5c*1 20/2e5c*79", "row 28: 96/2e5c*1 20/0007*79",
         [SET_2E] + SCROLL, compare.SAME),
        ("scroll-fill", "row 28: 96/2e5c*1 20/2e5c*79", "row 28: 96/2e5c*1 20/0007*79",
         SCROLL, compare.NO),
        ("scroll-fill", "row 28: 96/2e5c*1 20/2e5c*79", "row 28: 96/2e5c*1 20/0007*79",
         [SET_2E] + NO_SCROLL, compare.NO),
        ("scroll-fill", "row 28: 96/2e5c*1 20/2e5c*79", "row 28: 96/2e5c*1 20/0007*79",
         [SET_2E, "1 SetConsoleCursorPosition(78,30) = 1", "2 WriteStdout(string 4142) good=1"],
         compare.SAME),
        ("scroll-fill", "row 28: 96/2e5c*1 21/2e5c*79", "row 28: 96/2e5c*1 20/0007*79",
         [SET_2E] + SCROLL, compare.NO),
        ("scroll-fill", "row 28: 96/2e5c*1 20/0007*79", "row 28: 96/2e5c*1 20/2e5c*79",
         [SET_2E] + SCROLL, compare.NO),
        ("scroll-fill", "4 ReadConsoleOutputAttribute(2,0,28) = 1 n=2 2e5c2e5c beyond=0",
         "4 ReadConsoleOutputAttribute(2,0,28) = 1 n=2 2e5c0007 beyond=0", [SET_2E] + SCROLL,
         compare.SAME),
        ("scroll-fill", "4 ReadConsoleOutputAttribute(2,0,28) = 1 n=2 2e5c2e5c beyond=0",
         "4 ReadConsoleOutputAttribute(2,0,28) = 1 n=1 2e5c beyond=0", [SET_2E] + SCROLL,
         compare.NO),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 SetConsoleCursorPosition(79,0) = 1", "2 WriteStdout(string 610a) good=1"],
         compare.DIVERGED),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 SetConsoleCursorPosition(78,0) = 1", "2 WriteStdout(string 610a) good=1"],
         compare.NO),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 SetConsoleCursorPosition(79,0) = 1", "2 WriteStdout(bytes 61) good=1",
          "3 SetConsoleTextAttribute(0007) = 1", "4 WriteStdout(bytes 08) good=1"],
         compare.DIVERGED),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 SetConsoleCursorPosition(79,0) = 1", "2 WriteStdout(bytes 61) good=1",
          "3 SetConsoleCursorPosition(4,4) = 1", "4 WriteStdout(bytes 0a) good=1"],
         compare.NO),
        ("ctrl-c", "21 ReadConsoleInputA peek = 1 n=1 type=1", "21 ReadConsoleInputA peek = 1 n=0",
         ["10 WriteConsoleInputA( type=8 command=1 type=1 down=0 repeat=1 vk=51 scan=67 char=03"
          " state=ba ) = 1 n=2"], compare.DIVERGED),
        ("ctrl-c", "21 ReadConsoleInputA peek = 1 n=1 type=1", "21 ReadConsoleInputA peek = 1 n=0",
         ["10 WriteConsoleInputA( type=1 down=0 repeat=1 vk=51 scan=67 char=63 state=ba"
          " type=4 size=3,3 ) = 1 n=2"], compare.NO),
    ]

    def test_each_rule_accepts_its_row_and_nothing_near_it(self):
        for rule, ours, wine, history, verdict in self.CASES:
            with self.subTest(rule=rule, ours=ours, history=history):
                self.assertEqual(compare.RULES[rule](ours, wine, history), verdict)

    def test_every_rule_is_tried_on_cases(self):
        self.assertEqual({c[0] for c in self.CASES}, set(compare.RULES))

    def test_table_rows_and_rules_are_the_same(self):
        self.assertEqual(sorted(compare.table_rules()), sorted(compare.RULES))


class Comparison(unittest.TestCase):
    def test_first_unexplained_difference_is_reported_with_the_rules_passed(self):
        ours = ["0 SetConsoleCursorPosition(1,1) = 1",
                "1 ReadConsoleOutputCharacterA(5,80,-1) = 0 n=0  beyond=0",
                "2 GetConsoleCursorInfo = 1 size=25 visible=1",
                "3 GetConsoleCursorInfo = 1 size=25 visible=1"]
        wine = list(ours)
        wine[1] = "1 ReadConsoleOutputCharacterA(5,80,-1) = 1 n=0  beyond=0"
        wine[2] = "2 GetConsoleCursorInfo = 1 size=25 visible=0"
        wine[3] = "3 GetConsoleCursorInfo = 1 size=20 visible=0"
        self.assertEqual(compare.compare(ours, wine), (["read-outside"], (2, ours[2], wine[2])))
        self.assertEqual(compare.compare(ours, ours), ([], None))
        self.assertEqual(compare.compare(ours, ours[:3])[1], (3, ours[3], "<nothing>"))

    def test_a_difference_that_parts_the_cells_ends_the_comparison(self):
        ours = ["0 FillConsoleOutputCharacterA(41,9,80,3) = 0 n=0", "row 0: 20/0007*80"]
        wine = ["0 FillConsoleOutputCharacterA(41,9,80,3) = 1 n=9", "row 0: 41/0007*9 20/0007*71"]
        self.assertEqual(compare.compare(ours, wine), (["fill-outside", None], None))

    def test_kept_calls_are_written_as_runs(self):
        for kept, text in (([0, 1, 2, 5], "0-2,5"), ([7], "7"), ([1, 3, 4], "1,3-4")):
            self.assertEqual(compare.keep_text(kept), text)


if __name__ == "__main__":
    unittest.main()
