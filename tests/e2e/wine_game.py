#!/usr/bin/env python3
"""The game under Wine, end to end: it runs on a terminal of its own, its
screen is rebuilt from what Wine's console sends to that terminal. The board
is checked once both movers stand drawn; then Escape is typed and the
closing screen, the cursor and the exit status are checked.

  wine_game.py --prefix DIR GAME.exe

Exit status 0 when every check holds; each failed check is printed.
"""

import argparse
import sys
import time

import pyte

sys.dont_write_bytecode = True
import wine_pty  # noqa: E402  the runner, on PYTHONPATH (tests/harness/)

ROWS, COLS = 40, 80
START_TIMEOUT = 60  # Wine's first start in a prefix takes seconds
BLINKS_TIMEOUT = 30  # both movers blink about a second each before the first key is read
POLL = 0.05
END_TIMEOUT = 30  # two seconds of closing screen, and Wine's exit
ESCAPE = b"\x1b"

BLOK3 = "\u2593"  # code 178 in the console's code page
WIT, GEEL, LICHTGROEN, LICHTROOD = 15, 14, 10, 12
START_CELLS = ((11, 13), (20, 22))  # ventje1, ventje2
SCORE = "aantal gesprokkelde bonussen bedraagt "
FAREWELL = "bedankt voor het meespelen"

# ANSI colour numbers are RGB, the console's BGR; pyte names them in ANSI order.
_ANSI_NAMES = ("black", "red", "green", "brown", "blue", "magenta", "cyan", "white")
_CONSOLE_COLOUR = (0, 4, 2, 6, 1, 5, 3, 7)


class Screen(pyte.Screen):
    """The terminal Wine's console draws on, read as console cells: a
    character and a console colour (0..15) each.

    pyte takes SGR 90..97 as the base colour made bold; on the console the
    bright colours are colours of their own, so the foreground's brightness
    is kept beside pyte's name for it."""

    def __init__(self, rows, cols):
        super().__init__(cols, rows)

    def select_graphic_rendition(self, *attrs, **kwargs):
        super().select_graphic_rendition(*attrs, **kwargs)
        colours = [a for a in attrs if a in (0, 39) or 30 <= a <= 37 or 90 <= a <= 97]
        if colours and colours[-1] >= 90:
            self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + self.cursor.attrs.fg)

    def at(self, col, row, length=1):
        return "".join(self.buffer[row][x].data for x in range(col, col + length))

    def colour_at(self, col, row):
        fg = self.buffer[row][col].fg
        bright = fg.startswith("bright")
        name = fg[len("bright") :] if bright else fg
        if name not in _ANSI_NAMES:
            return 7  # the terminal's default
        return _CONSOLE_COLOUR[_ANSI_NAMES.index(name)] + 8 * bright

    @property
    def cursor_visible(self):
        return not self.cursor.hidden

    def dump(self):
        return "\n".join(f"{y:2} |{line}|" for y, line in enumerate(self.display))


def screen_of(session):
    screen = Screen(ROWS, COLS)
    pyte.Stream(screen).feed(session.text())
    return screen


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
    return failures + movers_failures(screen)


def movers_failures(screen):
    """Both movers drawn alike on their start cells, yellow and light red."""
    failures = []
    (x1, y1), (x2, y2) = START_CELLS
    mover = screen.at(x1, y1)
    if mover in (" ", BLOK3, "~") or screen.at(x2, y2) != mover:
        failures.append(f"movers: start cells show {mover!r} and {screen.at(x2, y2)!r}")
    if (screen.colour_at(x1, y1), screen.colour_at(x2, y2)) != (GEEL, LICHTROOD):
        failures.append("movers: not yellow and light red")
    return failures


def wait_for_movers(session, timeout):
    """Reads on until both movers stand drawn (the red one blinks last), the
    game ends or the time is up: the screen then, and the exit status if the
    game ended."""
    deadline = time.monotonic() + timeout
    while True:
        code = session.wait(POLL)
        screen = screen_of(session)
        if code is not None or not movers_failures(screen) or time.monotonic() >= deadline:
            return screen, code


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
        board, early = wait_for_movers(session, BLINKS_TIMEOUT)
        if early is not None:
            failures.append(f"the game ended before Escape, exit status {early}")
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
