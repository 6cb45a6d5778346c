#!/usr/bin/env python3
"""Writes demo.mid, the player's demo song: a Standard MIDI File (format 1,
480 ticks per quarter) of a tempo track (120 beats per minute, 4/4) and four
General MIDI parts: piano on channel 1 (program 1), strings on channel 2
(program 49), a fingered bass on channel 3 (program 34) and drums on channel
10. Four bars of C, A minor, F and G, then a final chord: 9 seconds. Made by
this script only; run it again to rebuild the file byte for byte.

    deliverables/player/make-demo-mid.py [OUT]   (default: demo.mid beside it)
"""
import os
import struct
import sys

TICKS = 480  # per quarter note
BAR = 4 * TICKS
EIGHTH = TICKS // 2

# Keys of the General MIDI drum kit.
KICK, SNARE, CLOSED_HAT, CRASH = 36, 38, 42, 49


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


def note(events, channel, start, length, key, velocity):
    events.append((start, bytes([0x90 | channel, key, velocity])))
    events.append((start + length, bytes([0x80 | channel, key, 0x40])))


def part(name, channel, program):
    """A part's first events: its name and, unless None, its program."""
    events = [(0, b"\xff\x03" + vlq(len(name)) + name.encode("ascii"))]
    if program is not None:
        events.append((0, bytes([0xC0 | channel, program])))
    return events


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo.mid")
    tempo = [
        (0, b"\xff\x03" + vlq(4) + b"Demo"),
        (0, b"\xff\x51\x03" + struct.pack(">I", 500000)[1:]),
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),
    ]
    piano = part("Piano", 0, 0)
    strings = part("Strings", 1, 48)
    bass = part("Bass", 2, 33)
    drums = part("Drums", 9, None)  # channel 10 starts on the drum kit
    # C, A minor, F, G: the piano breaks the chord in eighths, the strings
    # hold it, the bass walks root and fifth in quarters.
    chords = [(36, [60, 64, 67, 72]), (33, [57, 60, 64, 69]), (29, [57, 60, 65, 69]), (31, [55, 59, 62, 67])]
    for i, (root, keys) in enumerate(chords):
        start = i * BAR
        pattern = keys + list(reversed(keys))
        for k, key in enumerate(pattern):
            note(piano, 0, start + k * EIGHTH, EIGHTH - 10, key, 70 + (k % 4) * 8)
        for key in keys[:3]:
            note(strings, 1, start, BAR - 20, key - 12, 60)
        for beat, key in enumerate([root, root + 7, root + 12, root + 7]):
            note(bass, 2, start + beat * TICKS, TICKS - 40, key, 90)
        for beat in range(4):
            note(drums, 9, start + beat * TICKS, EIGHTH, KICK if beat % 2 == 0 else SNARE, 100)
        for e in range(8):
            note(drums, 9, start + e * EIGHTH, EIGHTH - 20, CLOSED_HAT, 60 + (20 if e % 2 == 0 else 0))
    note(drums, 9, 0, TICKS, CRASH, 90)
    end = len(chords) * BAR
    for key in (48, 60, 64, 67, 72):
        note(piano, 0, end, 2 * TICKS, key, 80)
    for key in (48, 55, 64):
        note(strings, 1, end, 2 * TICKS, key, 60)
    note(bass, 2, end, 2 * TICKS, 36, 90)
    note(drums, 9, end, TICKS, KICK, 100)
    note(drums, 9, end, 2 * TICKS, CRASH, 90)
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 5, TICKS)
    with open(out, "wb") as f:
        f.write(header + track(tempo) + track(piano) + track(strings) + track(bass) + track(drums))


if __name__ == "__main__":
    main()
