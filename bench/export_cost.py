#!/usr/bin/env python3
"""What exporting the victory replay as a video costs: wall time, speed in
times real time, the file's size per minute of clip and the peak resident
memory, for the whole run to MP4 and to WebM, and for a 30-second segment.

    python3 bench/export_cost.py BUILD/quillmarsh [--runs N] [--only mp4,webm,segment]

Run from the repository root under a display (xvfb-run), with
ALSOFT_DRIVERS=null. Each export is a process of its own, run one after the
other; the peak memory is the process's own (wait4's rusage). The
game's files go to a scratch folder, as in the tests.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

REPLAY = "tests/replays/victory.qmreplay"
REPLAY_SECONDS = 31647 / 60

VARIANTS = {
    "mp4": (["--export-video", "{out}/whole.mp4"], REPLAY_SECONDS),
    "webm": (["--export-video", "{out}/whole.webm"], REPLAY_SECONDS),
    # Half a minute of the third wave onwards: the same replay played to its
    # end (an export always is), only 1,800 frames of it encoded.
    "segment": (["--export-video", "{out}/segment.mp4", "--from", "4:00", "--to", "4:30"], 30.0),
}


def run_once(game, arguments, scratch):
    """Wall seconds and peak resident memory (MB) of one export."""
    env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=scratch + "/config",
               XDG_DATA_HOME=scratch + "/data")
    with open(scratch + "/said.txt", "w+b") as said:
        start = time.monotonic()
        child = subprocess.Popen([game, "--replay", REPLAY, "--overwrite"] + arguments,
                                 stdout=said, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            said.seek(0)
            sys.exit("export failed (%d): %s" % (child.returncode, said.read().decode(errors="replace")[-400:]))
    return wall, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--only", default="mp4,webm,segment")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="quillmarsh-export-") as scratch:
        out = scratch + "/out"
        os.makedirs(out)
        print("%-8s %9s %11s %9s %10s %12s" % ("export", "wall s", "x real time", "MB", "MB/minute", "peak RSS MB"))
        for name in options.only.split(","):
            arguments, clip_seconds = VARIANTS[name]
            arguments = [a.format(out=out) for a in arguments]
            walls, peaks = [], []
            for _ in range(options.runs):
                wall, peak = run_once(options.game, arguments, scratch)
                walls.append(wall)
                peaks.append(peak)
            wall = statistics.median(walls)
            size = os.path.getsize(arguments[1]) / 1e6
            print("%-8s %9.1f %11.2f %9.1f %10.2f %12.1f" % (
                name, wall, REPLAY_SECONDS / wall, size,
                size / (clip_seconds / 60), max(peaks)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
