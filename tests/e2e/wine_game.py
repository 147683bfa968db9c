#!/usr/bin/env python3
"""The game under Wine, end to end: it runs on a terminal of its own, its
screen is rebuilt from what Wine's console sends to that terminal. The board
is checked once both movers have blinked; then Escape is typed and the
closing screen, the cursor and the exit status are checked.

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
BLINKS = 3.0  # both movers blink about a second each before the first key is read
END_TIMEOUT = 30  # two seconds of closing screen, and Wine's exit
ESCAPE = b"\x1b"

BLOK3 = "\u2593"  # code 178 in the console's code page
WIT, GEEL, LICHTGROEN, LICHTROOD = 15, 14, 10, 12
START_CELLS = ((11, 13), (20, 22))  # ventje1, ventje2
SCORE = "aantal gesprokkelde bonussen bedraagt "
FAREWELL = "bedankt voor het meespelen"

# What Wine's console sends: control sequences, a few control characters, text.
_TOKEN = re.compile(r"\x1b\[([0-9;?]*)([A-Za-z@])|\x1b[^\[]|[\r\n\b\x07]|[^\x1b\r\n\b\x07]")
# ANSI colour numbers are RGB, the console's BGR.
_CONSOLE_COLOUR = (0, 4, 2, 6, 1, 5, 3, 7)


class Screen:
    """The cells of a terminal (character and foreground colour), as far as
    Wine's console drives one."""

    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * cols for _ in range(rows)]
        self.colours = [[7] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.colour = 7
        self.cursor_visible = True
        self._wrap = False  # the last column written, the next character wraps first

    def _line_feed(self):
        if self.row == self.rows - 1:
            self.cells.pop(0)
            self.cells.append([" "] * self.cols)
            self.colours.pop(0)
            self.colours.append([7] * self.cols)
        else:
            self.row += 1

    def _put(self, ch):
        if self._wrap:
            self.col = 0
            self._line_feed()
            self._wrap = False
        self.cells[self.row][self.col] = ch
        self.colours[self.row][self.col] = self.colour
        if self.col == self.cols - 1:
            self._wrap = True
        else:
            self.col += 1

    def _sgr(self, numbers):
        for n in numbers or [0]:
            if n in (0, 39):
                self.colour = 7
            elif 30 <= n <= 37:
                self.colour = _CONSOLE_COLOUR[n - 30]
            elif 90 <= n <= 97:
                self.colour = _CONSOLE_COLOUR[n - 90] + 8

    def _blank(self, y, xs):
        for x in xs:
            self.cells[y][x] = " "
            self.colours[y][x] = 7

    def _csi(self, params, final):
        numbers = [int(n) if n else 0 for n in params.lstrip("?").split(";")] if params else []
        first = numbers[0] if numbers else 0
        if params.startswith("?"):
            if first == 25 and final in "hl":
                self.cursor_visible = final == "h"
            return
        if final == "m":
            self._sgr(numbers)
            return
        self._wrap = False
        if final in "Hf":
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
            spans = {0: range(self.col, self.cols), 1: range(0, self.col + 1)}
            self._blank(self.row, spans.get(first, range(self.cols)))
        elif final == "J":
            rows = {0: range(self.row + 1, self.rows), 1: range(0, self.row)}.get(first, range(self.rows))
            for y in rows:
                self._blank(y, range(self.cols))
            if first in (0, 1):
                self._csi(str(first), "K")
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
        return self

    def at(self, col, row, length=1):
        return "".join(self.cells[row][col : col + length])

    def colour_at(self, col, row):
        return self.colours[row][col]

    def dump(self):
        return "\n".join(f"{y:2} |{''.join(line)}|" for y, line in enumerate(self.cells))


def screen_of(session):
    return Screen(ROWS, COLS).feed(session.text())


def frame_failures(screen, name, left, top, right, bottom):
    cells = [(x, top) for x in range(left, right + 1)] + [(x, bottom) for x in range(left, right + 1)]
    cells += [(left, y) for y in range(top + 1, bottom)] + [(right, y) for y in range(top + 1, bottom)]
    wrong = [(x, y) for x, y in cells if (screen.at(x, y), screen.colour_at(x, y)) != (BLOK3, WIT)]
    return [f"{name}: frame cells other than a white {BLOK3}: {wrong[:8]}"] if wrong else []


def board_failures(screen):
    """The legend, both frames, the obstacles and bonuses, and the two movers at their start."""
    failures = []
    if screen.at(8, 4, 8) != "Legende:":
        failures.append(f"legend: row 4 from column 8 reads {screen.at(8, 4, 8)!r}")
    failures += frame_failures(screen, "legend box", 5, 3, 65, 8)
    failures += frame_failures(screen, "play field", 10, 12, 60, 30)
    interior = [(x, y) for y in range(13, 30) for x in range(11, 60) if (x, y) not in START_CELLS]
    blocks = sum(screen.at(x, y) == BLOK3 for x, y in interior)
    bonuses = sum(screen.at(x, y) == "~" and screen.colour_at(x, y) == LICHTGROEN for x, y in interior)
    # A mover's blink takes over whatever the set-up placed on its start cell.
    if not (28 <= blocks <= 30 and 13 <= bonuses <= 15 and blocks + bonuses >= 43):
        failures.append(f"play field: {blocks} obstacles and {bonuses} green bonuses, expected 30 and 15")
    (x1, y1), (x2, y2) = START_CELLS
    mover = screen.at(x1, y1)
    if mover in (" ", BLOK3, "~") or screen.at(x2, y2) != mover:
        failures.append(f"movers: start cells show {mover!r} and {screen.at(x2, y2)!r}")
    if (screen.colour_at(x1, y1), screen.colour_at(x2, y2)) != (GEEL, LICHTROOD):
        failures.append("movers: not yellow and light red")
    return failures


def closing_failures(screen, score1, score2):
    """Both scores in their movers' colours, the farewell line, nothing else, the cursor shown."""
    expected = {
        20: (SCORE + str(score1), GEEL),
        21: (SCORE + str(score2), LICHTROOD),
        23: (FAREWELL, WIT),
    }
    failures = []
    for y in range(ROWS):
        text, colour = expected.get(y, ("", None))
        line = " " * 14 + text if text else ""
        if screen.at(0, y, COLS) != line.ljust(COLS):
            failures.append(f"closing screen: row {y} reads {screen.at(0, y, COLS).rstrip()!r}")
        elif text and any(screen.colour_at(x, y) != colour for x in range(14, 14 + len(text))):
            failures.append(f"closing screen: row {y} not in colour {colour}")
    if not screen.cursor_visible:
        failures.append("the cursor is left hidden")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--prefix", required=True)
    parser.add_argument("game")
    args = parser.parse_args()

    failures = []
    session = wine_pty.Session([args.game], args.prefix, ROWS, COLS)
    try:
        if not session.expect("stop het spel met escape", START_TIMEOUT):
            failures.append("no legend within the start time")
        early = session.wait(BLINKS)  # the game goes on: this is a pause
        if early is not None:
            failures.append(f"the game ended before Escape, exit status {early}")
        board = screen_of(session)
        failures += board_failures(board)
        session.send(ESCAPE)
        code = session.wait(END_TIMEOUT)
    finally:
        session.close()

    if code != 0:
        failures.append(f"exit status {code}, expected 0")
    end = screen_of(session)
    failures += closing_failures(end, 0, 0)
    for f in failures:
        print("FAILED:", f)
    if failures:
        print("the board:\n" + board.dump() + "\nat the end:\n" + end.dump())
        return 1
    print(f"board, Escape, closing screen and exit status {code} as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
