#!/usr/bin/env python3
"""Runs the same random programs on the emulated console and on Wine's, and
compares what each call returned and handed back, and the whole buffer at
the end. The programs are of raw console calls (call_program) or of the
toolkit's own functions (toolkit_program); both report alike.

  compare.py --native PROGRAM --wine PROGRAM.exe [--prefix DIR]
             [--seeds FIRST-LAST] [--batch N] [--calls N] [--shrink N]

Every difference must be one of the rows of differences.md, the table of the
known ways in which the two consoles differ and why ours is right; a rule
here accepts each row's difference, and nothing else is accepted. Where an
accepted difference leaves the consoles apart, the seed runs again without
the call that parted them, until it runs to its last call with the consoles
alike: every other call is compared. For each seed with a difference that
no row explains, the first differing call is reported with the calls before
it, cut down to the fewest calls that still differ in that call. Exit status
0 when every difference is explained.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
import wine_pty  # from tests/harness/, on PYTHONPATH  # noqa: E402

TABLE = os.path.join(HERE, "differences.md")


# --- The accepted differences -----------------------------------------------
#
# Each rule looks at one pair of differing lines, ours and Wine's, of the
# same call, and says whether the difference is the one its table row
# describes. Rules are named by the row's first column.

_CALL = re.compile(r"^(\d+) (\w+)\((.*?)\) = (\d+)(.*)$")
_NUMBER = re.compile(r"^(\d+) ")
SIZE = [80, 31]  # set from the native program's report before any comparison

# What a rule says of a pair of lines: not this row's difference; this row's
# difference, both consoles still alike; this row's difference, and the
# consoles' cells differ from here on, so the rest of the job says nothing.
NO, SAME, DIVERGED = None, "same", "diverged"


def _parts(line):
    m = _CALL.match(line)
    return m.groups() if m else None


def _outside(args, x_at, y_at):
    fields = args.split(",")
    x, y = int(fields[x_at]), int(fields[y_at])
    return not (0 <= x < SIZE[0] and 0 <= y < SIZE[1])


def _read_outside(ours, wine, _history):
    """A read that starts outside the buffer: ours fails, Wine reports success."""
    o, w = _parts(ours), _parts(wine)
    if not o or not w or o[:3] != w[:3]:
        return NO
    if o[1] not in ("ReadConsoleOutputCharacterA", "ReadConsoleOutputAttribute"):
        return NO
    if not _outside(o[2], 1, 2) or o[3] != "0" or o[4].strip() != "n=0  beyond=0" or w[3] != "1":
        return NO
    return SAME


def _fill_outside(ours, wine, _history):
    """A fill that starts outside the buffer: ours fails and writes nothing,
    Wine reports success, and where it counts cells written, writes them
    somewhere."""
    o, w = _parts(ours), _parts(wine)
    if not o or not w or o[:3] != w[:3]:
        return NO
    if o[1] not in ("FillConsoleOutputCharacterA", "FillConsoleOutputAttribute"):
        return NO
    if not _outside(o[2], 2, 3) or o[3] != "0" or o[4].strip() != "n=0" or w[3] != "1":
        return NO
    return SAME if w[4].strip() == "n=0" else DIVERGED


_ROW = re.compile(r"^row (\d+):((?: [0-9a-f]{2}/[0-9a-f]{4}\*\d+)*)$")
_ATTRIBUTE_SET = re.compile(r"^\d+ SetConsoleTextAttribute\(([0-9a-f]{4})\) = 1$")
_KLEUR_SET = re.compile(r"^\d+ set_kleur\((-?\d+),(-?\d+)\)$")
_COLOUR_READ = re.compile(r"^(\d+ get_(voorgrond|achtergrond)kleur\(\{?-?\d+,-?\d+\}?\)) = (\d+)$")
WINE_SCROLL_FILL = "0007"


def _cells(runs):
    cells = []
    for run in runs.split():
        cell, _, count = run.partition("*")
        cells += [tuple(cell.split("/"))] * int(count)
    return cells


def _attributes_set(history):
    """The attributes the job made current: by the raw call, or by set_kleur
    (foreground + 16 * background, as the console's 16 bits)."""
    attributes = {m.group(1) for m in map(_ATTRIBUTE_SET.match, history) if m}
    for m in map(_KLEUR_SET.match, history):
        if m:
            attributes.add(f"{(int(m.group(1)) + 16 * int(m.group(2))) & 0xFFFF:04x}")
    return attributes


def _colour_of(attribute, kind):
    value = int(attribute, 16)
    return value & 15 if kind == "voorgrond" else (value >> 4) & 15


def _scroll_fill(ours, wine, history):
    """Rows that scrolled in: ours fills them with the current attribute,
    Wine with the attribute its buffer was made with. Seen wherever
    attributes are read back: a read of attributes, or a row of the end
    state, after output that scrolled, alike in everything but attributes
    that are Wine's fill on its side and, on ours, one that this job set as
    the current attribute."""
    attributes = _attributes_set(history)
    if not attributes or "scrolled" not in _cursor_events(history):
        return NO
    o, w = _COLOUR_READ.match(ours), _COLOUR_READ.match(wine)
    if o and w and o.group(1) == w.group(1):
        # A colour the toolkit read back from a cell.
        kind, wine_colour = o.group(2), int(w.group(3))
        if wine_colour != _colour_of(WINE_SCROLL_FILL, kind):
            return NO
        return SAME if any(_colour_of(a, kind) == int(o.group(3)) for a in attributes) else NO
    o, w = _parts(ours), _parts(wine)
    if o and w and o[1] == w[1] == "ReadConsoleOutputAttribute" and o[:4] == w[:4]:
        ours_rest, wine_rest = o[4].split(), w[4].split()
        if len(ours_rest) != 3 or len(wine_rest) != 3 or ours_rest[::2] != wine_rest[::2]:
            return NO
        a, b = ours_rest[1], wine_rest[1]
        pairs = [(a[i : i + 4], b[i : i + 4]) for i in range(0, max(len(a), len(b)), 4)]
    else:
        o, w = _ROW.match(ours), _ROW.match(wine)
        if not o or not w or o.group(1) != w.group(1):
            return NO
        ours_cells, wine_cells = _cells(o.group(2)), _cells(w.group(2))
        if len(ours_cells) != len(wine_cells):
            return NO
        if any(oc[0] != wc[0] for oc, wc in zip(ours_cells, wine_cells)):
            return NO
        pairs = [(oc[1], wc[1]) for oc, wc in zip(ours_cells, wine_cells)]
    for ours_attr, wine_attr in pairs:
        if ours_attr != wine_attr and (wine_attr != WINE_SCROLL_FILL or ours_attr not in attributes):
            return NO
    return SAME


_WRITE = re.compile(r"^(\d+) WriteStdout\((?:bytes|string|number|endl) ([0-9a-f]*)\) good=1$")
_MOVE = re.compile(r"^\d+ SetConsoleCursorPosition\((-?\d+),(-?\d+)\) = 1$")
# The toolkit's moves report no result: one to a cell of the buffer is made,
# one outside it fails as the raw call does. wis() ends at the top left.
_GA_NAAR = re.compile(r"^\d+ ga_naar\(\{?(-?\d+),(-?\d+)\}?\)$")
_WIS = re.compile(r"^\d+ wis\(\)$")
_INFO = re.compile(r"^\d+ GetConsoleScreenBufferInfo = 1 size=\d+,\d+ cursor=(\d+),(\d+) ")
_AFTER_WRAP = {0x08, 0x0A, 0x0D}  # backspace, line feed, carriage return


def _cursor_events(history):
    """What our cursor met on its way through the job: "scrolled" once the
    output scrolled the buffer, "wrap-waited" once a backspace, line feed or
    carriage return followed a wrap at the end of a row with nothing between
    that moved the cursor. Moves and buffer reports set the cursor; writes
    move it as our console does."""
    return _cursor_walk(history)[0]


def _cursor_walk(history):
    """_cursor_events, and the number of the call whose write waited after
    a wrap (None if none did)."""
    width, height = SIZE
    x = y = 0
    wrapped = False
    events = set()

    def next_row():
        nonlocal x, y
        if y == height - 1:
            events.add("scrolled")
        x, y = 0, min(y + 1, height - 1)

    for line in history:
        m = _MOVE.match(line) or _INFO.match(line)
        if not m:
            m = _GA_NAAR.match(line)
            if m and not (0 <= int(m.group(1)) < width and 0 <= int(m.group(2)) < height):
                continue
        if m:
            x, y, wrapped = int(m.group(1)), int(m.group(2)), False
            continue
        if _WIS.match(line):
            x, y, wrapped = 0, 0, False
            continue
        m = _WRITE.match(line)
        if not m:
            continue
        for byte in bytes.fromhex(m.group(2)):
            if byte in _AFTER_WRAP and wrapped:
                events.add("wrap-waited")
                return events, int(m.group(1))
            if byte == 0x07:
                continue
            if byte == 0x08:
                x = max(x - 1, 0)
            elif byte == 0x0D:
                x = 0
            elif byte == 0x0A:
                next_row()
            else:
                for _ in range(8 - x % 8 if byte == 0x09 else 1):
                    x += 1
                    if x == width:
                        next_row()
                wrapped = x == 0
                continue
            wrapped = False
    return events, None


def _wrap_pending(_ours, _wine, history):
    """A character in the last column: ours moves the cursor to the next row
    at once; Wine keeps it in that column until the next character, so a
    backspace, line feed or carriage return that follows acts from there
    (while the buffer information reports the next row all the same)."""
    return DIVERGED if "wrap-waited" in _cursor_events(history) else NO


_INPUT_WRITE = re.compile(r"^(\d+) WriteConsoleInputA\((.*)\) = 1 ")
_CTRL_C = re.compile(r"type=1 down=\d+ repeat=\d+ vk=\d+ scan=\d+ char=03 ")


def _ctrl_c_written(history):
    """The number of the first call that wrote a Ctrl+C record, or None."""
    for line in history:
        m = _INPUT_WRITE.match(line)
        if m and _CTRL_C.search(m.group(2)):
            return int(m.group(1))
    return None


def _ctrl_c(_ours, _wine, history):
    """A key record of the character Ctrl+C written into the input: ours
    queues it as any other; Wine takes it as Ctrl+C and leaves it out of the
    queue (let go of; pressed, it ends the program, so the programs never
    write that). The queues differ from there on."""
    return NO if _ctrl_c_written(history) is None else DIVERGED


RULES = {
    "read-outside": _read_outside,
    "fill-outside": _fill_outside,
    "scroll-fill": _scroll_fill,
    "wrap-pending": _wrap_pending,
    "ctrl-c": _ctrl_c,
}


def parting_call(rule, ours, history):
    """The number of the call that parted the consoles, for a rule that said
    DIVERGED of the line ours after history: the fill itself, the write
    that went on after a wrap, the write of the Ctrl+C record."""
    if rule == "fill-outside":
        m = _NUMBER.match(ours)
        return int(m.group(1)) if m else None
    if rule == "wrap-pending":
        return _cursor_walk(history)[1]
    if rule == "ctrl-c":
        return _ctrl_c_written(history)
    return None


def table_rules(path=TABLE):
    """The rule names of the table's rows, in order."""
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\|\s*`([a-z0-9-]+)`\s*\|", line)  # a row without one is not seen by the calls
            if m:
                names.append(m.group(1))
    return names


def check_table():
    rows = table_rules()
    if sorted(rows) != sorted(RULES) or len(rows) != len(set(rows)):
        sys.exit(f"differences.md rows {rows} and the comparer's rules {sorted(RULES)} must be the same")


# --- Running the programs ---------------------------------------------------


class _Discard:
    def write(self, _data):
        pass

    def flush(self):
        pass


def parse(text):
    """The header and, per job, its lines (without the job and done lines)."""
    header, jobs, current, name = None, {}, None, None
    for line in text.splitlines():
        if header is None and line.startswith("console "):
            header = line
        elif line.startswith("job "):
            name, current = line[4:], []
        elif line == "done" and current is not None:
            jobs[name], current = current, None
        elif current is not None:
            current.append(line)
    return header, jobs


def run_native(program, calls, jobs):
    if not os.access(program, os.X_OK):
        sys.exit(f"{program}: no such program; build it for the emulated console first")
    done = subprocess.run(
        [program, "--calls", str(calls)] + jobs,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        timeout=600,
    )
    if done.returncode != 0:
        sys.exit(f"{program} ended with {done.returncode}: {done.stderr.decode(errors='replace')[-500:]}")
    return parse(done.stderr.decode("latin-1"))


def run_wine(exe, prefix, size, calls, jobs, timeout):
    cols, rows = size
    session = wine_pty.Session(
        [exe, "--calls", str(calls)] + jobs, prefix, rows=rows, cols=cols, errors_to=_Discard()
    )
    try:
        code = session.wait(timeout)
    finally:
        session.close()
    if code != 0:
        sys.exit(f"{exe} under Wine ended with {code}")
    return parse(session.errors.decode("latin-1"))


class Consoles:
    def __init__(self, args):
        self.args = args
        self.size = None
        self.wine_seconds = 0.0

    def run(self, jobs):
        header, ours = run_native(self.args.native, self.args.calls, jobs)
        if self.size is None:
            m = re.match(r"console (\d+)x(\d+)", header or "")
            if not m:
                sys.exit("the native program printed no console size")
            self.size = (int(m.group(1)), int(m.group(2)))
            SIZE[:] = self.size
        started = time.monotonic()
        wine_header, wine = run_wine(
            self.args.wine, self.args.prefix, self.size, self.args.calls, jobs, self.args.timeout
        )
        self.wine_seconds += time.monotonic() - started
        if wine_header != header:
            sys.exit(f"the consoles differ in size: ours '{header}', Wine's '{wine_header}'")
        for job in jobs:
            if job not in ours or job not in wine:
                sys.exit(f"job {job} did not finish on {'ours' if job not in ours else 'Wine'}")
        return ours, wine


# --- Comparing ----------------------------------------------------------------


def compare(ours, wine):
    """(accepted rule names, first unexplained (index, ours, wine) or None,
    parting (rule, call number) or None). A difference that leaves the
    consoles apart ends the comparison with the call that parted them; the
    seed is then to run again without it. One whose parting call cannot be
    told is unexplained."""
    accepted = []
    for i in range(max(len(ours), len(wine))):
        o = ours[i] if i < len(ours) else "<nothing>"
        w = wine[i] if i < len(wine) else "<nothing>"
        if o == w:
            continue
        verdict = NO
        for rule, accepts in RULES.items():
            verdict = accepts(o, w, ours[:i])
            if verdict is not NO:
                break
        if verdict is NO:
            return accepted, (i, o, w), None
        if verdict == DIVERGED:
            call = parting_call(rule, o, ours[:i])
            if call is None:
                return accepted, (i, o, w), None
            return accepted, None, (rule, call)
        accepted.append(rule)
    return accepted, None, None


def call_of(line):
    """The call number and name a report line belongs to; None for the end state."""
    m = re.match(r"^(\d+) (\w+)", line)
    return (int(m.group(1)), m.group(2)) if m else None


def keep_text(indices):
    """[0,1,2,5] as "0-2,5"."""
    parts, i = [], 0
    while i < len(indices):
        j = i
        while j + 1 < len(indices) and indices[j + 1] == indices[j] + 1:
            j += 1
        parts.append(str(indices[i]) if i == j else f"{indices[i]}-{indices[j]}")
        i = j + 1
    return ",".join(parts)


def shrink(consoles, seed, kept, signature):
    """The fewest of the kept calls of the seed's sequence that still differ
    in the same call (or in the end state): delta debugging, each round's
    candidates run together in one start of each console."""
    keep = [k for k in kept if signature is None or k <= signature[0]]

    def same(diff):
        if diff is None:
            return False
        c = call_of(diff[1]) or call_of(diff[2])
        return (c is None and signature is None) or (c is not None and signature == c)

    chunks = 2
    while len(keep) > 1:
        size = -(-len(keep) // chunks)
        pieces = [keep[i : i + size] for i in range(0, len(keep), size)]
        candidates = []
        for p in pieces:
            rest = [k for k in keep if k not in p]
            if rest and (signature is None or signature[0] in rest):
                candidates.append(rest)
        found = None
        if candidates:
            jobs = [f"{seed}:{keep_text(c)}" for c in candidates]
            ours, wine = consoles.run(jobs)
            for job, c in zip(jobs, candidates):
                _, diff, parted = compare(ours[job], wine[job])
                if parted is None and same(diff):
                    found = c
                    break
        if found is not None:
            keep, chunks = found, max(chunks - 1, 2)
        elif chunks >= len(keep):
            break
        else:
            chunks = min(len(keep), chunks * 2)
    return keep


def job_of(seed, keep, calls):
    return str(seed) if len(keep) == calls else f"{seed}:{keep_text(keep)}"


class Tally:
    """Per seed: the calls compared in its last run, the calls left out and
    the rule for each, the accepted differences of the last run."""

    def __init__(self):
        self.compared = 0
        self.left_out = {}  # rule: calls
        self.seeds_left_out = {}  # rule: seeds with a call left out by it
        self.accepted = {}  # rule: differences accepted with the consoles still alike
        self.reruns = 0

    def seed(self, accepted, left_out, compared):
        self.compared += compared
        for rule in accepted:
            self.accepted[rule] = self.accepted.get(rule, 0) + 1
        for rule in left_out:
            self.left_out[rule] = self.left_out.get(rule, 0) + 1
        for rule in set(left_out):
            self.seeds_left_out[rule] = self.seeds_left_out.get(rule, 0) + 1

    def text(self):
        def counts(d):
            return ", ".join(f"{k} {v}" for k, v in sorted(d.items())) or "none"

        left = sum(self.left_out.values())
        return (
            f"{self.compared} calls compared, {left} left out"
            f" ({counts(self.left_out)}; seeds with a call left out: {counts(self.seeds_left_out)});"
            f" accepted with the consoles alike: {counts(self.accepted)}; {self.reruns} reruns"
        )


def run_seeds(consoles, seeds, calls, tally):
    """Runs the seeds to their last call: a seed whose consoles part at an
    accepted difference runs again without the call that parted them, all
    such seeds together in one start of each console. The seeds with an
    unexplained difference, as (seed, kept calls, difference)."""
    keeps = {s: list(range(calls)) for s in seeds}
    left_out = {s: [] for s in seeds}
    pending, unexplained = list(seeds), []
    while pending:
        jobs = [job_of(s, keeps[s], calls) for s in pending]
        ours, wine = consoles.run(jobs)
        again = []
        for seed, job in zip(pending, jobs):
            accepted, diff, parted = compare(ours[job], wine[job])
            if diff:
                unexplained.append((seed, keeps[seed], diff))
            elif parted:
                rule, call = parted
                if call not in keeps[seed]:
                    sys.exit(f"seed {job}: {rule} names call {call}, which did not run")
                keeps[seed].remove(call)
                left_out[seed].append(rule)
                again.append(seed)
            else:
                tally.seed(accepted, left_out[seed], len(keeps[seed]))
        tally.reruns += len(again)
        pending = again
    return unexplained


def seeds_of(text):
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native", required=True, help="the program built for the emulated console")
    parser.add_argument("--wine", required=True, help="the same program built for Windows")
    parser.add_argument("--prefix", default=os.path.join("build", "windows", "wineprefix"))
    parser.add_argument("--seeds", default="1-20", help="FIRST-LAST")
    parser.add_argument("--batch", type=int, default=50, help="seeds per start of Wine")
    parser.add_argument("--calls", type=int, default=80, help="calls per seed")
    parser.add_argument("--shrink", type=int, default=3, help="unexplained seeds to cut down")
    parser.add_argument("--timeout", type=float, default=600, help="seconds per start of Wine")
    args = parser.parse_args()
    check_table()

    consoles = Consoles(args)
    seeds = seeds_of(args.seeds)
    tally, unexplained = Tally(), []
    started = time.monotonic()
    for b in range(0, len(seeds), args.batch):
        batch = seeds[b : b + args.batch]
        unexplained += run_seeds(consoles, batch, args.calls, tally)
        done = b + len(batch)
        left = (time.monotonic() - started) / done * (len(seeds) - done)
        print(
            f"seeds {batch[0]}-{batch[-1]}: {done} of {len(seeds)} done,"
            f" {len(unexplained)} unexplained so far, about {left / 60:.0f} min left",
            flush=True,
        )

    for seed, kept, (i, o, w) in unexplained[: args.shrink]:
        signature = call_of(o) or call_of(w)
        keep = shrink(consoles, seed, kept, signature)
        job = f"{seed}:{keep_text(keep)}"
        ours, wine = consoles.run([job])
        _, diff, _ = compare(ours[job], wine[job])
        print(f"\nseed {seed}: first difference at report line {i}; shrunk to {len(keep)} calls: {job}")
        for line in ours[job][: (diff[0] if diff else 0)]:
            if call_of(line):
                print(f"  {line}")
        if diff:
            print(f"  ours: {diff[1]}\n  Wine: {diff[2]}")
    for seed, kept, (i, o, w) in unexplained[args.shrink :]:
        job = job_of(seed, kept, args.calls)
        print(f"\nseed {job}: first difference at report line {i}\n  ours: {o}\n  Wine: {w}")

    print(
        f"\n{len(seeds)} seeds ({seeds[0]}-{seeds[-1]}) of {os.path.basename(args.native)},"
        f" {args.calls} calls each; {len(unexplained)} with unexplained differences;"
        f" {len(seeds) - len(unexplained)} compared to their last call: {tally.text()};"
        f" {consoles.wine_seconds:.0f} s under Wine"
    )
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
