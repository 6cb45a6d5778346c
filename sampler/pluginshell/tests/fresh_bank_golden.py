#!/usr/bin/env python3
"""Writes the bank file a fresh instrument saves, packed field by field from
the file format's tables, independently of the instrument's own writer.

usage: fresh_bank_golden.py OUT MONO STEREO SURROUND ZONES CACHE_MB
"""
import struct
import sys


def be(fmt, *values):
    return struct.pack('>' + fmt, *values)


def globals_chunk(mono, stereo, surround, cache_mb):
    body = b''
    body += be('i', 4128) + be('i', 128)
    body += be('16f', *([1.0] * 16))          # per-channel value A
    body += be('16f', *([0.5] * 16))          # per-channel value B
    body += be('16i', *range(16))             # channel c plays program slot c
    body += be('16i', *([-1] * 16))           # the program's own routing
    body += be('i', 0)                        # focus channel
    body += be('i', 0)                        # no editor: no view state
    body += be('i', 1 | 4 | 8)                # stored flag, full-quality export, receive controllers
    body += be('i', 160)                      # voice buffer size
    body += be('d', 0.5)                      # master tune parameter
    body += be('d', 1.0)                      # master volume
    body += be('d', 0.7)                      # preload time
    body += be('i', 160)                      # voice buffer size
    body += be('f', 1.0)                      # render quality
    body += be('i', 1)                        # resampling quality
    body += be('f', 0.05)                     # volume smoothing
    body += be('i', 16)
    for c in range(16):                       # input channel, solo, keys, velocities, transpose, curve
        body += be('8h', c, 0, 0, 127, 0, 127, 0, 0)
    body += be('3i', mono, stereo, surround)
    body += be('f', 0.0)                      # volume sensitivity
    body += b'Brisel'.ljust(48, b'\0')
    body += be('I', cache_mb)
    body += b'\xff' + b'\0' * 167
    # The four empty global effect slots.
    fx = be('i', 1) + be('i', 4) + be('2i', 0, -9999) * 4 + be('3i', 0, 0, 0)
    body += b'VsFx' + be('i', len(fx)) + fx
    chunk = b'BrGl' + be('i', 32760) + body
    return chunk + b'\0' * (32768 - len(chunk))


def bank_chunk(mono, stereo, surround, zones, cache_mb):
    header = be('21i', 4128, 0, 1016, 32760, 2040, -1, 4, 12, 35, 22, 1024, 64,
                0, mono + 2 * stereo + 6 * surround, 0, 2048, 128, 512, 16, 128, zones)
    header += b'\xff' + b'\0' * (1024 - 8 - len(header) - 1)
    rest = header + globals_chunk(mono, stereo, surround, cache_mb)
    return b'Bris' + be('i', len(rest)) + rest


def main():
    out = sys.argv[1]
    mono, stereo, surround, zones, cache_mb = (int(v) for v in sys.argv[2:7])
    chunk = bank_chunk(mono, stereo, surround, zones, cache_mb)
    rest = b'FBCh' + be('i', 1) + b'VsSr' + be('i', 30500593) + be('i', 1) + b'\0' * 128
    rest += be('i', len(chunk)) + chunk
    with open(out, 'wb') as f:
        f.write(b'CcnK' + be('i', len(rest)) + rest)


if __name__ == '__main__':
    main()
