#!/usr/bin/env python3
"""The game under Wine, end to end: it runs on a terminal of its own, its
screen is rebuilt from what Wine's console sends to that terminal, and the
board is checked where the game puts it.

  wine_game.py --prefix DIR GAME.exe

Exit status 0 when every check holds; each failed check is printed.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import wine_pty  # noqa: E402

ROWS, COLS = 40, 80
START_TIMEOUT = 60  # Wine's first start in a prefix takes seconds
BLOK3 = "\u2593"  # code 178 as code page 850 shows it

# What Wine's console sends: control sequences, a few control characters, text.
_TOKEN = re.compile(r"\x1b\[([0-9;?]*)([A-Za-z@])|\x1b[^\[]|[\r\n\b\x07]|[^\x1b\r\n\b\x07]")


class Screen:
    """The cells of a terminal, as far as Wine's console drives one."""

    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * cols for _ in range(rows)]
        self.row = self.col = 0
        self._wrap = False  # the last column written, the next character wraps first

    def _line_feed(self):
        if self.row == self.rows - 1:
            self.cells.pop(0)
            self.cells.append([" "] * self.cols)
        else:
            self.row += 1

    def _put(self, ch):
        if self._wrap:
            self.col = 0
            self._line_feed()
            self._wrap = False
        self.cells[self.row][self.col] = ch
        if self.col == self.cols - 1:
            self._wrap = True
        else:
            self.col += 1

    def _csi(self, params, final):
        private = params.startswith("?")
        numbers = [int(n) if n else 0 for n in params.lstrip("?").split(";")] if params else []
        first = numbers[0] if numbers else 0
        if private or final == "m":
            return  # modes and colours: not looked at
        self._wrap = False
        if final == "H" or final == "f":
            row = numbers[0] if len(numbers) > 0 and numbers[0] else 1
            col = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row, self.col = min(row, self.rows) - 1, min(col, self.cols) - 1
        elif final == "A":
            self.row = max(0, self.row - max(first, 1))
        elif final == "B":
            self.row = min(self.rows - 1, self.row + max(first, 1))
        elif final == "C":
            self.col = min(self.cols - 1, self.col + max(first, 1))
        elif final == "D":
            self.col = max(0, self.col - max(first, 1))
        elif final == "G":
            self.col = min(max(first, 1), self.cols) - 1
        elif final == "K":
            line = self.cells[self.row]
            span = {0: range(self.col, self.cols), 1: range(0, self.col + 1)}.get(first, range(self.cols))
            for x in span:
                line[x] = " "
        elif final == "J":
            rows = {0: range(self.row + 1, self.rows), 1: range(0, self.row)}.get(first, range(self.rows))
            for y in rows:
                self.cells[y] = [" "] * self.cols
            if first in (0, 1):
                self._csi("1" if first == 1 else "0", "K")
        else:
            raise ValueError(f"unexpected control sequence ESC [ {params} {final}")

    def feed(self, text):
        for m in _TOKEN.finditer(text):
            token = m.group(0)
            if m.group(2):
                self._csi(m.group(1), m.group(2))
            elif token == "\r":
                self.col, self._wrap = 0, False
            elif token == "\n":
                self._wrap = False
                self._line_feed()
            elif token == "\b":
                self.col, self._wrap = max(0, self.col - 1), False
            elif token.startswith("\x1b") or token == "\x07":
                pass
            else:
                self._put(token)

    def at(self, col, row, length=1):
        return "".join(self.cells[row][col : col + length])

    def dump(self):
        return "\n".join(f"{y:2} |{''.join(line)}|" for y, line in enumerate(self.cells))


def frame_failures(screen, name, left, top, right, bottom):
    cells = [(x, top) for x in range(left, right + 1)] + [(x, bottom) for x in range(left, right + 1)]
    cells += [(left, y) for y in range(top + 1, bottom)] + [(right, y) for y in range(top + 1, bottom)]
    wrong = [(x, y) for x, y in cells if screen.at(x, y) != BLOK3]
    return [f"{name}: frame cells without {BLOK3}: {wrong[:8]}"] if wrong else []


def board_failures(screen):
    failures = []
    if screen.at(8, 4, 8) != "Legende:":
        failures.append(f"legend: row 4 from column 8 reads {screen.at(8, 4, 8)!r}")
    failures += frame_failures(screen, "legend box", 5, 3, 65, 8)
    failures += frame_failures(screen, "play field", 10, 12, 60, 30)
    inside = "".join(screen.at(11, y, 49) for y in range(13, 30))
    if inside.count(BLOK3) != 30 or inside.count("~") != 15:
        failures.append(
            f"play field: {inside.count(BLOK3)} obstacles and {inside.count('~')} bonuses, "
            "expected 30 and 15"
        )
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--prefix", required=True)
    parser.add_argument("game")
    args = parser.parse_args()

    session = wine_pty.Session([args.game], args.prefix, ROWS, COLS)
    try:
        # The game draws the board and ends. Steps of play (wait for the
        # movers to blink, type keys, Escape) go between start and end.
        code = session.wait(START_TIMEOUT)
    finally:
        session.close()

    failures = []
    if code != 0:
        failures.append(f"exit status {code}, expected 0")
    text = session.text()
    if "Legende:" not in text or BLOK3 not in text:
        failures.append(f"the output lacks 'Legende:' or {BLOK3}")
    screen = Screen(ROWS, COLS)
    try:
        screen.feed(text)
        failures += board_failures(screen)
    except ValueError as e:
        failures.append(str(e))
    for f in failures:
        print("FAILED:", f)
    if failures:
        print(screen.dump())
        return 1
    print(f"the board is on the screen, exit status {code}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
