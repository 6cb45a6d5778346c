#!/usr/bin/env python3
"""Writes demo.mid, the player's demo song: a Standard MIDI File (format 1,
480 ticks per quarter) of a tempo track (120 beats per minute, 4/4) and one
track on channel 1: four bars of broken chords over held bass notes, then a
final chord: 9 seconds. Made by this script only; run it again to
rebuild the file byte for byte.

    deliverables/player/make-demo-mid.py [OUT]   (default: demo.mid beside it)
"""
import os
import struct
import sys

TICKS = 480  # per quarter note


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, bytes) in any order; equal ticks keep their order."""
    data = b""
    now = 0
    for tick, message in sorted(events, key=lambda e: e[0]):
        data += vlq(tick - now) + message
        now = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note(events, start, length, key, velocity):
    events.append((start, bytes([0x90, key, velocity])))
    events.append((start + length, bytes([0x80, key, 0x40])))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo.mid")
    tempo = [
        (0, b"\xff\x03" + vlq(4) + b"Demo"),
        (0, b"\xff\x51\x03" + struct.pack(">I", 500000)[1:]),
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),
    ]
    notes = [(0, b"\xff\x03" + vlq(5) + b"Piano"), (0, bytes([0xC0, 0x00]))]
    # C, A minor, F, G: a bass note held for the bar, the chord broken in eighths.
    chords = [(48, [60, 64, 67, 72]), (45, [57, 60, 64, 69]), (41, [57, 60, 65, 69]), (43, [55, 59, 62, 67])]
    bar = 4 * TICKS
    eighth = TICKS // 2
    for i, (bass, keys) in enumerate(chords):
        start = i * bar
        note(notes, start, bar - 20, bass, 90)
        pattern = keys + list(reversed(keys))
        for k, key in enumerate(pattern):
            note(notes, start + k * eighth, eighth - 10, key, 70 + (k % 4) * 8)
    end = len(chords) * bar
    for key in (48, 60, 64, 67, 72):
        note(notes, end, 2 * TICKS, key, 80)
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, TICKS)
    with open(out, "wb") as f:
        f.write(header + track(tempo) + track(notes))


if __name__ == "__main__":
    main()
