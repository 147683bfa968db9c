#!/usr/bin/env python3
"""The game's command line under Wine: --help, -h, --version and an
unknown argument, each on a terminal of its own. The answer goes to the
stream it belongs to, the status is the one the game gives, and the terminal
is left as it was: its settings, the cursor shown, no text but the answer.

  wine_options.py --prefix DIR --version-expected X.Y.Z GAME.exe

Exit status 0 when every check holds; each failed check is printed.

Wine's console draws on the terminal itself, hiding the cursor while it
writes and showing it again after; those two sequences are its own and the
only ones allowed through. Standard error is a pipe, in text mode: its line
ends come as CR LF.
"""

import argparse
import re
import sys

sys.dont_write_bytecode = True
import wine_pty  # noqa: E402  the runner, on PYTHONPATH (tests/harness/)

ROWS, COLS = 40, 80
TIMEOUT = 60  # Wine's first start in a prefix takes seconds
CURSOR = re.compile(rb"\x1b\[\?25[lh]")

USAGE_PARTS = (
    "Gebruik: versie4_oef4 [-h | --help | --version]\n",
    "pijltjestoetsen",
    "E F C S",
    "Escape",
    "66 kolommen",
    "31 rijen",
    "Afsluitstatus",
    "128 + n",
)

HELP = object()  # the usage, checked by its parts
UNKNOWN = "versie4_oef4: onbekend argument '{}'; zie versie4_oef4 --help\n"

# name, arguments, status, standard output, standard error
CASES = (
    ("help", ["--help"], 0, HELP, ""),
    ("h", ["-h"], 0, HELP, ""),
    ("version", ["--version"], 0, "version", ""),
    ("unknown option", ["--bogus"], 2, "", UNKNOWN.format("--bogus")),
    ("unknown after help", ["--help", "speel"], 2, "", UNKNOWN.format("speel")),
    ("control sequence", ["\x1b[2J"], 2, "", UNKNOWN.format("\\033[2J")),
)


def terminal_text(raw):
    """What reached the terminal, less Wine's cursor hiding and showing,
    with the console's line ends (CR CR LF, CR LF) read as LF."""
    text = CURSOR.sub(b"", raw).decode("utf-8", errors="replace")
    return text.replace("\r\r\n", "\n").replace("\r\n", "\n")


def case_failures(game, prefix, version, case):
    name, args, status, out, err = case
    if out == "version":
        out = f"versie4_oef4 {version}\n"
    session = wine_pty.Session([game] + args, prefix, ROWS, COLS, errors_to=open("/dev/null", "wb"))
    try:
        modes_before = session.terminal_modes()
        code = session.wait(TIMEOUT)
        modes_after = session.terminal_modes()
    finally:
        session.close()
    raw = bytes(session.output)
    shown = terminal_text(raw)
    failures = []
    if code != status:
        failures.append(f"exit status {code}, expected {status}")
    if "\x1b" in shown:
        failures.append(f"a control sequence on the terminal: {raw!r}")
    cursor = CURSOR.findall(raw)
    if cursor and cursor[-1] != b"\x1b[?25h":
        failures.append("the cursor is left hidden")
    if out is HELP:
        failures += [f"no {part!r} in the usage" for part in USAGE_PARTS if part not in shown]
        if any(len(line) > COLS for line in shown.split("\n")):
            failures.append("a line of the usage wider than the window")
    elif shown != out:
        failures.append(f"the terminal shows {shown!r}, expected {out!r}")
    errors = bytes(session.errors).decode("utf-8", errors="replace").replace("\r\n", "\n")
    if errors != err:
        failures.append(f"standard error {errors!r}, expected {err!r}")
    if modes_before != modes_after:
        failures.append("the terminal's settings changed")
    return [f"{name}: {f}" for f in failures]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--version-expected", required=True)
    parser.add_argument("game")
    args = parser.parse_args()

    failures = []
    for case in CASES:
        failures += case_failures(args.game, args.prefix, args.version_expected, case)
    for f in failures:
        print("FAILED:", f)
    if failures:
        return 1
    print(f"{len(CASES)} command lines answered as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
