#!/usr/bin/env python3
"""Writes a copy of a replay of format 1 or 2 marked as the game marks its own.

Usage: mark_replay.py IN OUT interrupted
       mark_replay.py IN OUT taken-over PASS SOURCE
       mark_replay.py IN OUT speed PERCENT

`interrupted` gives format 3 with the interruption flag and no checkpoint, as
a session cut short at its last pass is kept; `taken-over` gives format 4,
taken over at PASS from the replay named SOURCE; `speed` gives format 2
played at PERCENT of the full speed (the rules do not read the speed: only
the pace, the sound's and the facts' times do). The passes, the seed and the
digest stay as they are, so the copy plays back as the original does (a file
of format 1, release 1.0.0's, is rules version 1 at full speed). The layout
is the one docs/replays.md describes; the checksum is made again.
"""
import struct
import sys


def fnv1a(data):
    value = 0xcbf29ce484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append(value & 0x7F | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def main():
    source, target, mark = sys.argv[1], sys.argv[2], sys.argv[3]
    data = open(source, "rb").read()
    form = struct.unpack_from("<H", data, 8)[0] if data[:8] == b"QMREPLAY" else 0
    if form not in (1, 2):
        sys.exit(f"{source}: not a replay of format 1 or 2")
    version_end = 11 + data[10]
    # The version, then the rules version and the speed, which format 1 has not.
    header = data[:version_end] + (struct.pack("<HB", 1, 100) if form == 1 else data[version_end:version_end + 3])
    at = version_end + (0 if form == 1 else 3)
    (length,) = struct.unpack_from("<I", data, at)
    payload = data[at + 4:at + 4 + length]
    if mark == "interrupted":
        form, payload = 3, payload + b"\x01" + varint(0)
    elif mark == "speed":
        form, header = 2, header[:-1] + bytes([int(sys.argv[4])])
    else:
        name = sys.argv[5].encode()
        form, payload = 4, payload + b"\x00" + varint(0) + varint(int(sys.argv[4])) + bytes([len(name)]) + name
    body = header[:8] + struct.pack("<H", form) + header[10:] + struct.pack("<I", len(payload)) + payload
    with open(target, "wb") as out:
        out.write(body + struct.pack("<Q", fnv1a(body)))


if __name__ == "__main__":
    main()
