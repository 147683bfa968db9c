#!/usr/bin/env python3
"""Runs a Windows program under Wine inside a pseudo-terminal of a fixed size.

Wine gives a console program a console only when it runs on a terminal, and
the console is as large as that terminal. This runner makes the terminal
itself, so it works the same from a shell, from CTest and from a job with no
terminal and no standard input at all:

  wine_pty.py [--prefix DIR] [--rows R] [--cols C] [--timeout S]
              [--transcript FILE] PROGRAM [ARGUMENT...]

Standard input and output of the program are the pseudo-terminal; its
standard error is this runner's, so a program can report there while its
console stays its own. The exit status is the program's.

The Wine prefix is private to the build: created on first use under a lock,
so that tests started in parallel wait for one set-up instead of racing.
Wine runs without a display and never offers to install its add-ons.

As a module it offers Session for scripted runs: wait for text, type keys,
wait for the end.
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time

WINE = "wine"


def wine_environment(prefix):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update(
        {
            "WINEPREFIX": os.path.abspath(prefix),
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No .NET or HTML engine: Wine would offer to download them. No
            # debugger: a crash ends the program instead of waiting for one.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d",
            # The terminal speaks UTF-8; Wine's own code pages follow from
            # the locale's language, which C gives as US English.
            "LC_ALL": "C.UTF-8",
        }
    )
    return env


def ensure_prefix(prefix):
    """Creates the Wine prefix once; concurrent callers wait for it."""
    prefix = os.path.abspath(prefix)
    ready = os.path.join(prefix, ".ready")
    if os.path.exists(ready):
        return
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(ready):
            return
        env = wine_environment(prefix)
        started = time.monotonic()
        boot = subprocess.run(
            [WINE, "wineboot", "--init"],
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        # wineboot returns before the server has written the registry out.
        subprocess.run(["wineserver", "--wait"], env=env, stdin=subprocess.DEVNULL)
        if boot.returncode != 0 or not os.path.exists(os.path.join(prefix, "system.reg")):
            sys.stderr.write(boot.stdout.decode(errors="replace"))
            raise RuntimeError(f"creating the Wine prefix {prefix} failed")
        with open(ready, "w") as f:
            f.write(f"created in {time.monotonic() - started:.1f} s\n")


def _open_terminal(rows, cols):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    return master, slave


class Session:
    """One program under Wine on a terminal of its own.

    The program's standard error comes through a pipe of ours and is passed
    on to this runner's as it arrives. Wine's own background processes, which
    the first program of a prefix starts, inherit that pipe and outlive the
    program by seconds; reading it ourselves keeps them from holding the
    caller's output open after the program has ended.
    """

    def __init__(self, argv, prefix, rows=40, cols=80, errors_to=None):
        ensure_prefix(prefix)
        self.output = bytearray()
        self.errors = bytearray()
        self._errors_to = errors_to if errors_to is not None else sys.stderr.buffer
        self._terminal, slave = _open_terminal(rows, cols)
        error_read, error_write = os.pipe()
        try:
            self._process = subprocess.Popen(
                [WINE] + list(argv),
                stdin=slave,
                stdout=slave,
                stderr=error_write,
                env=wine_environment(prefix),
                start_new_session=True,
            )
        finally:
            os.close(slave)
            os.close(error_write)
        self._error_pipe = error_read
        self._open = {self._terminal, self._error_pipe}

    def _read(self, timeout):
        """Takes in what arrives within timeout: the byte count, None once both ends are closed."""
        if not self._open:
            return None
        ready, _, _ = select.select(list(self._open), [], [], timeout)
        count = 0
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:  # the terminal once every writer has gone
                data = b""
            if not data:
                self._open.discard(fd)
            elif fd == self._terminal:
                self.output += data
            else:
                self.errors += data
                self._errors_to.write(data)
                self._errors_to.flush()
            count += len(data)
        return count if self._open else None

    def text(self):
        return self.output.decode("utf-8", errors="replace")

    def expect(self, needle, timeout):
        """Waits until the terminal output holds needle (str); True if it came in time."""
        deadline = time.monotonic() + timeout
        while needle not in self.text():
            left = deadline - time.monotonic()
            if left <= 0 or self._read(min(left, 0.1)) is None:
                return needle in self.text()
        return True

    def send(self, data):
        os.write(self._terminal, data)

    def terminal_modes(self):
        """The terminal's settings (termios), as a test compares them before and after."""
        return termios.tcgetattr(self._terminal)

    def wait(self, timeout):
        """Waits for the program to end: its exit status, or None on timeout."""
        deadline = time.monotonic() + timeout
        while self._process.poll() is None:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            if self._read(min(left, 0.1)) is None:
                try:
                    self._process.wait(left)
                except subprocess.TimeoutExpired:
                    return None
        # What is still on its way; the pipes may stay open behind Wine's
        # background processes, so quiet counts as the end.
        while self._read(0.05):
            pass
        code = self._process.returncode
        return 128 - code if code < 0 else code

    def close(self):
        if self._process.poll() is None:
            try:
                os.killpg(self._process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._process.wait()
        os.close(self._terminal)
        os.close(self._error_pipe)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--prefix", default=os.path.join("build", "windows", "wineprefix"))
    parser.add_argument("--rows", type=int, default=40)
    parser.add_argument("--cols", type=int, default=80)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--transcript", help="file to keep the terminal's output in")
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    session = Session([args.program] + args.arguments, args.prefix, args.rows, args.cols)

    def stop(signum, _frame):
        session.close()
        sys.exit(128 + signum)

    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, stop)
    code = session.wait(args.timeout)
    if code is None:
        sys.stderr.write(f"{args.program}: no end after {args.timeout:g} s, stopped\n")
        code = 124
    session.close()
    if args.transcript:
        with open(args.transcript, "wb") as f:
            f.write(session.output)
    return code


if __name__ == "__main__":
    sys.exit(main())
