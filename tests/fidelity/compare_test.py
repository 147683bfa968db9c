#!/usr/bin/env python3
"""The comparer's own checks: each rule accepts its table row's difference
and nothing near it, in the raw calls' reports and the toolkit's, the table
and the rules name the same rows, the comparison stops at the first
difference no rule accepts, and a seed whose consoles part runs again
without the call that parted them until it runs to its last call."""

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
        # The toolkit's reports: its moves, colours, clearing and reads.
        ("scroll-fill", "row 28: 96/00e3*1 20/00e3*79", "row 28: 96/00e3*1 20/0007*79",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 WriteStdout(endl 0a) good=1"], compare.SAME),
        ("scroll-fill", "row 28: 96/00e3*1 20/00e3*79", "row 28: 96/00e3*1 20/0007*79",
         ["0 set_kleur(3,14)", "1 ga_naar(3,31)", "2 WriteStdout(endl 0a) good=1"], compare.NO),
        ("scroll-fill", "row 28: 96/00e3*1 20/00e3*79", "row 28: 96/00e3*1 20/0007*79",
         ["0 set_kleur(3,14)", "1 ga_naar({78,30})", "2 WriteStdout(number 3132) good=1"],
         compare.SAME),
        ("scroll-fill", "row 28: 96/00e3*1 20/00e3*79", "row 28: 96/00e3*1 20/0007*79",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 wis()", "3 WriteStdout(endl 0a) good=1"],
         compare.NO),
        ("scroll-fill", "row 28: 96/0fff*80", "row 28: 96/0007*80",
         ["0 set_kleur(-1,256)", "1 ga_naar(3,30)", "2 WriteStdout(bytes 0a) good=1"],
         compare.SAME),
        ("scroll-fill", "3 get_achtergrondkleur(4,30) = 14", "3 get_achtergrondkleur(4,30) = 0",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 WriteStdout(endl 0a) good=1"], compare.SAME),
        ("scroll-fill", "3 get_voorgrondkleur({4,30}) = 3", "3 get_voorgrondkleur({4,30}) = 7",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 WriteStdout(endl 0a) good=1"], compare.SAME),
        ("scroll-fill", "3 get_voorgrondkleur(4,30) = 3", "3 get_voorgrondkleur(4,30) = 5",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 WriteStdout(endl 0a) good=1"], compare.NO),
        ("scroll-fill", "3 get_voorgrondkleur(4,30) = 4", "3 get_voorgrondkleur(4,30) = 7",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 WriteStdout(endl 0a) good=1"], compare.NO),
        ("scroll-fill", "3 get_voorgrondkleur(4,30) = 3", "3 get_voorgrondkleur(4,29) = 7",
         ["0 set_kleur(3,14)", "1 ga_naar(3,30)", "2 WriteStdout(endl 0a) good=1"], compare.NO),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 ga_naar({79,0})", "2 WriteStdout(bytes 61) good=1", "3 set_kleur(1,2)",
          "4 WriteStdout(endl 0a) good=1"], compare.DIVERGED),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 ga_naar(79,0)", "2 WriteStdout(bytes 61) good=1", "3 ga_naar(80,0)",
          "4 WriteStdout(string 0d) good=1"], compare.DIVERGED),
        ("wrap-pending", "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,2 attr=0007",
         "5 GetConsoleScreenBufferInfo = 1 size=80,31 cursor=0,1 attr=0007",
         ["1 ga_naar(79,0)", "2 WriteStdout(bytes 61) good=1", "3 wis()",
          "4 WriteStdout(string 0d) good=1"], compare.NO),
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
        self.assertEqual(compare.compare(ours, wine),
                         (["read-outside"], (2, ours[2], wine[2]), None))
        self.assertEqual(compare.compare(ours, ours), ([], None, None))
        self.assertEqual(compare.compare(ours, ours[:3])[1], (3, ours[3], "<nothing>"))

    def test_a_difference_that_parts_the_cells_ends_the_comparison_at_its_call(self):
        ours = ["4 FillConsoleOutputCharacterA(41,9,80,3) = 0 n=0", "row 0: 20/0007*80"]
        wine = ["4 FillConsoleOutputCharacterA(41,9,80,3) = 1 n=9", "row 0: 41/0007*9 20/0007*71"]
        self.assertEqual(compare.compare(ours, wine), ([], None, ("fill-outside", 4)))

    PARTINGS = [
        # (rule, ours, history, call that parted the consoles)
        ("fill-outside", "17 FillConsoleOutputAttribute(00ab,27,32,31) = 0 n=0", [], 17),
        ("wrap-pending", "row 1: 20/0007*80",
         ["1 SetConsoleCursorPosition(79,0) = 1", "2 WriteStdout(bytes 61) good=1",
          "3 GetConsoleCursorInfo = 1 size=25 visible=1", "6 WriteStdout(bytes 0a) good=1",
          "7 WriteStdout(bytes 0a) good=1"], 6),
        ("wrap-pending", "row 1: 20/0007*80",
         ["1 ga_naar(79,0)", "2 WriteStdout(string 610d) good=1"], 2),
        ("ctrl-c", "queue:",
         ["3 WriteConsoleInputA( type=1 down=0 repeat=1 vk=51 scan=67 char=63 state=0 ) = 1 n=1",
          "8 WriteConsoleInputA( type=16 focus=1 type=1 down=0 repeat=0 vk=67 scan=46 char=03"
          " state=8 ) = 1 n=2",
          "9 WriteConsoleInputA( type=1 down=0 repeat=0 vk=67 scan=46 char=03 state=8 ) = 1 n=1"],
         8),
    ]

    def test_the_parting_call_is_the_one_that_made_the_difference(self):
        for rule, ours, history, call in self.PARTINGS:
            with self.subTest(rule=rule, history=history):
                self.assertEqual(compare.parting_call(rule, ours, history), call)

    def test_a_parting_is_told_by_the_call_in_the_history_and_only_with_it(self):
        ours = ["row 0: 20/0007*80"]
        wine = ["row 0: 41/0007*80"]
        history = ["1 WriteConsoleInputA( type=1 down=0 repeat=0 vk=67 scan=46 char=03 state=8 )"
                   " = 1 n=1"]
        self.assertEqual(compare.compare(history + ours, history + wine)[2], ("ctrl-c", 1))
        self.assertEqual(compare.compare(ours, wine), ([], (0, ours[0], wine[0]), None))

    def test_kept_calls_are_written_as_runs(self):
        for kept, text in (([0, 1, 2, 5], "0-2,5"), ([7], "7"), ([1, 3, 4], "1,3-4")):
            self.assertEqual(compare.keep_text(kept), text)


class FakeConsoles:
    """Both consoles as a function of the calls kept: call 2 and call 5
    fill from outside the buffer, which Wine counts as written and writes
    to the first row; call 4 reads outside the buffer; the rest, and the
    other seeds' calls, report alike. With `unexplained`, call 7 of seed 1
    differs in a way no row explains."""

    def __init__(self, unexplained=False):
        self.unexplained = unexplained
        self.jobs = []

    def report(self, job):
        seed, _, kept = job.partition(":")
        keep = [i for i in range(10)] if not kept else []
        for part in kept.split(",") if kept else []:
            first, _, last = part.partition("-")
            keep += range(int(first), int(last or first) + 1)
        ours, wine, written = [], [], 0
        for i in keep:
            if seed == "1" and i in (2, 5):
                ours.append(f"{i} FillConsoleOutputCharacterA(41,9,80,{i}) = 0 n=0")
                wine.append(f"{i} FillConsoleOutputCharacterA(41,9,80,{i}) = 1 n=9")
                written = 9
            elif seed == "1" and i == 4:
                ours.append(f"{i} ReadConsoleOutputCharacterA(5,80,-1) = 0 n=0  beyond=0")
                wine.append(f"{i} ReadConsoleOutputCharacterA(5,80,-1) = 1 n=0  beyond=0")
            elif seed == "1" and i == 7 and self.unexplained:
                ours.append(f"{i} GetConsoleCursorInfo = 1 size=25 visible=1")
                wine.append(f"{i} GetConsoleCursorInfo = 1 size=25 visible=0")
            else:
                ours.append(f"{i} GetConsoleCursorInfo = 1 size=25 visible=1")
                wine.append(ours[-1])
        ours.append("row 0: 20/0007*80")
        wine.append("row 0: 41/0007*9 20/0007*71" if written else ours[-1])
        return ours, wine

    def run(self, jobs):
        self.jobs.append(jobs)
        reports = {job: self.report(job) for job in jobs}
        return {j: r[0] for j, r in reports.items()}, {j: r[1] for j, r in reports.items()}


class Reruns(unittest.TestCase):
    def test_a_seed_runs_again_without_each_parting_call_until_it_runs_to_its_end(self):
        consoles, tally = FakeConsoles(), compare.Tally()
        self.assertEqual(compare.run_seeds(consoles, [1, 2], 10, tally), [])
        self.assertEqual(consoles.jobs, [["1", "2"], ["1:0-1,3-9"], ["1:0-1,3-4,6-9"]])
        self.assertEqual(tally.compared, 18)
        self.assertEqual(tally.left_out, {"fill-outside": 2})
        self.assertEqual(tally.seeds_left_out, {"fill-outside": 1})
        self.assertEqual(tally.accepted, {"read-outside": 1})
        self.assertEqual(tally.reruns, 2)

    def test_a_difference_after_a_parting_is_found_in_the_rerun(self):
        consoles, tally = FakeConsoles(unexplained=True), compare.Tally()
        unexplained = compare.run_seeds(consoles, [1, 2], 10, tally)
        self.assertEqual([(seed, kept) for seed, kept, _ in unexplained],
                         [(1, [0, 1, 3, 4, 6, 7, 8, 9])])
        self.assertEqual(unexplained[0][2][1:], ("7 GetConsoleCursorInfo = 1 size=25 visible=1",
                                                 "7 GetConsoleCursorInfo = 1 size=25 visible=0"))
        self.assertEqual(tally.compared, 10)  # seed 2 alone ran to its end alike


if __name__ == "__main__":
    unittest.main()
