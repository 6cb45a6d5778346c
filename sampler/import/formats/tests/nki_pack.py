#!/usr/bin/env python3
"""Packs an XML text into a Kontakt file for our tests and fuzz corpus.

Usage: nki_pack.py VERSION OUT [CUT] < XML

Version 1 puts the zlib stream at offset 36, version 2 at offset 170. The
bytes before it are a head this reader never interprets: a fixed text padded
with zeros (it holds no 0x78 where the reader looks). CUT, when given, keeps
only that many bytes of the packed file.
"""
import sys
import zlib


def pack(version, xml):
    start = 36 if version == 1 else 170
    head = b"our test head".ljust(start, b"\0")
    return head + zlib.compress(xml)


def main():
    version = int(sys.argv[1])
    data = pack(version, sys.stdin.buffer.read())
    if len(sys.argv) > 3:
        data = data[: int(sys.argv[3])]
    with open(sys.argv[2], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
