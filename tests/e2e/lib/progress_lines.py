#!/usr/bin/env python3
"""Runs a command of the game and checks every progress line it writes.

Usage: progress_lines.py export|rebuild terminal|pipe ERRFILE COMMAND...

On `terminal` the command's standard output is a pseudo-terminal (its
standard error goes to ERRFILE either way). Everything it writes is read to
the end and cut at every carriage return and line feed. A progress line is a
bar ("[###....]  40 %  12/30 passes" for an export, "[###---]  40 %  2/5
replays" for a rebuild of the records) or, away from a terminal, an export's
"Exporting:  40 %  12/30 passes"; a rebuild's "[2/5] NAME: ..." lines count
too, for their order. On every one, the percentage is 100 * count / total
rounded down and the bar's 30 cells hold 30 * count / total rounded down; the
total never changes, the count never goes back, the first says 0 and the last
the total. The game's own lines may follow a bar on its line (the music's
"static! setting old prevSong" does): only the start of a line is read.
Prints what it saw and exits 0, or prints the fault and exits 1;
the command must end with status 0.
"""
import os
import pty
import re
import subprocess
import sys

BAR = re.compile(r"^\[([#.-]*)\] +(?:(\d+) %  )?(\d+)/(\d+) (passes|replays|frames)")
EXPORT_LINE = re.compile(r"^Exporting: +(?:(\d+) %  )?(\d+)/(\d+) (passes|replays|frames)")
REPLAY_LINE = re.compile(r"^\[(\d+)/(\d+)\] ")
UNIT = {"export": "passes", "rebuild": "replays"}
WIDTH = 30


def run(command, on_terminal, errors):
    if not on_terminal:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        return done.stdout, done.returncode
    main, other = pty.openpty()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=other, stderr=errors)
    os.close(other)
    written = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # every end of the terminal closed: the game is gone
            break
        if not chunk:
            break
        written += chunk
    os.close(main)
    return written, child.wait()


def main():
    kind, where, error_file, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(error_file, "wb") as errors:
        written, status = run(command, where == "terminal", errors)
    text = written.decode("utf-8", "replace").replace("\033[K", "")
    faults = []
    if status != 0:
        faults.append(f"the command ended with status {status}")
    seen = []  # (count, total, the line)
    for line in re.split(r"[\r\n]", text):
        bar = BAR.match(line)
        told = EXPORT_LINE.match(line) if kind == "export" and not bar else None
        replay = REPLAY_LINE.match(line) if kind == "rebuild" and not bar else None
        if bar or told:
            cells = bar.group(1) if bar else None
            percent, count, total, unit = (bar or told).groups()[-4:]
            count, total = int(count), int(total)
            if unit != UNIT[kind]:
                faults.append(f"counts {unit}, not {UNIT[kind]}: {line!r}")
            if percent is None:
                faults.append(f"no percentage: {line!r}")
            elif int(percent) != 100 * count // total:
                faults.append(f"{percent} % for {count}/{total}: {line!r}")
            if cells is not None:
                filled = cells.count("#")
                if len(cells) != WIDTH or cells != "#" * filled + cells[filled:]:
                    faults.append(f"a bar of {len(cells)} cells, or filled out of order: {line!r}")
                if filled != WIDTH * count // total:
                    faults.append(f"{filled} cells filled for {count}/{total}: {line!r}")
            seen.append((count, total, line))
        elif replay:
            seen.append((int(replay.group(1)), int(replay.group(2)), line))
    if len(seen) < 2:
        faults.append(f"{len(seen)} progress lines in {text!r}")
    else:
        if len({total for _, total, _ in seen}) != 1:
            faults.append("the total changed: " + ", ".join(sorted({str(t) for _, t, _ in seen})))
        for (before, _, one), (after, _, other) in zip(seen, seen[1:]):
            if after < before:
                faults.append(f"the count went back from {one!r} to {other!r}")
        if seen[0][0] != 0:
            faults.append(f"the first line does not start from 0: {seen[0][2]!r}")
        if seen[-1][0] != seen[-1][1]:
            faults.append(f"the last line does not reach the total: {seen[-1][2]!r}")
    for fault in faults[:20]:
        print("FAULT: " + fault)
    if seen:
        print(f"{len(seen)} progress lines, first {seen[0][2]!r}, last {seen[-1][2]!r}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
