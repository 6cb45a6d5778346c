#!/usr/bin/env python3
"""Prints, for every preset of a SoundFont 2 file, the zones the importer is
expected to make: one line per leaf with its effective key and velocity
ranges and the names of its samples, read straight from the "pdta" tables.

Usage: sf2_pdta.py FILE
Line form: PRESET<TAB>KEYLOW-KEYHIGH<TAB>VELLOW-VELHIGH<TAB>NAME[+NAME]
"""
import struct
import sys


def chunks(data, start, end):
    at = start
    while end - at >= 8:
        cid = data[at:at + 4]
        size = struct.unpack_from('<I', data, at + 4)[0]
        if size > end - at - 8:
            return
        yield cid, at + 8, size
        at += 8 + size


def clean(raw):
    raw = raw.split(b'\0', 1)[0]
    out = []
    for b in raw:
        c = chr(b) if b < 128 else None
        if c is None:
            out.append(chr(b))
        elif b < 32:
            out.append(' ')
        elif c in '"\'*/:?\\|~':
            out.append('_')
        elif c == '<':
            out.append('(')
        elif c == '>':
            out.append(')')
        elif b == 127:
            out.append('-')
        else:
            out.append(c)
    return ''.join(out).lstrip(' ').rstrip(' ')


def tables(data):
    if data[0:4] != b'RIFF' or data[8:12] != b'sfbk':
        raise SystemExit('not a SoundFont')
    for cid, at, size in chunks(data, 12, len(data)):
        if cid == b'LIST' and data[at:at + 4] == b'pdta':
            return {c.decode(): data[a:a + s] for c, a, s in chunks(data, at + 4, at + size)}
    return {}


def main():
    data = open(sys.argv[1], 'rb').read()
    t = tables(data)
    phdr, pbag, pgen = t['phdr'], t['pbag'], t['pgen']
    inst, ibag, igen, shdr = t['inst'], t['ibag'], t['igen'], t['shdr']

    def rec(table, size, i, fmt, off):
        return struct.unpack_from(fmt, table, i * size + off)[0]

    def gens(table, first, end):
        count = len(table) // 4
        if not (0 <= first <= end <= count):
            return []
        return [struct.unpack_from('<HH', table, g * 4) for g in range(first, end)]

    def bags(table, first, end):
        count = len(table) // 4
        if not (0 <= first <= end and end + 1 <= count):
            return []
        return [(rec(table, 4, b, '<H', 0), rec(table, 4, b + 1, '<H', 0)) for b in range(first, end)]

    samples = []
    for i in range(len(shdr) // 46 - 1):
        name = clean(shdr[i * 46:i * 46 + 20])
        link, kind = struct.unpack_from('<HH', shdr, i * 46 + 42)
        samples.append((name, -1 if kind == 1 else link if kind in (2, 4) else 65535))

    for p in range(len(phdr) // 38 - 1):
        first, end = rec(phdr, 38, p, '<H', 24), rec(phdr, 38, p + 1, '<H', 24)
        rows = []
        glob = None
        for gfirst, gend in bags(pbag, first, end):
            z = dict(glob) if glob else {'key': (0, 127), 'vel': (0, 127)}
            instrument = None
            for op, amount in gens(pgen, gfirst, gend):
                if op == 41:
                    instrument = amount
                elif op == 43 and amount >> 8 != 0:
                    z['key'] = (amount & 255, amount >> 8)
                elif op == 44 and amount >> 8 != 0:
                    z['vel'] = (amount & 255, amount >> 8)
            if instrument is None:
                glob = z
            else:
                rows.append((z, instrument))
        for pz, instrument in rows:
            if instrument + 1 >= len(inst) // 22:
                continue
            ifirst, iend = rec(inst, 22, instrument, '<H', 20), rec(inst, 22, instrument + 1, '<H', 20)
            glob = {'klo': 0, 'khi': 0, 'vlo': 0, 'vhi': 0, 'sample': None}
            last = None
            leaves = []
            plo, phi = pz['key']
            for gfirst, gend in bags(ibag, ifirst, iend):
                z = dict(glob)
                for op, amount in gens(igen, gfirst, gend):
                    if op == 43:
                        z['klo'], z['khi'] = amount & 255, amount >> 8
                    elif op == 44:
                        z['vlo'], z['vhi'] = amount & 255, amount >> 8
                    elif op == 53:
                        if z['khi'] != 0:
                            if plo > z['khi'] or z['klo'] > phi:
                                continue
                            z['klo'], z['khi'] = max(z['klo'], plo), min(z['khi'], phi)
                        z['sample'] = amount if amount < len(samples) else None
                if z['sample'] is None:
                    glob = z
                    last = None
                    continue
                if last is not None and samples[z['sample']][1] == last['samples'][0]:
                    last['samples'].append(z['sample'])
                    last = None
                    continue
                klo, khi = (z['klo'], z['khi']) if z['khi'] != 0 else (0, 127)
                vlo, vhi = (z['vlo'], z['vhi']) if z['vhi'] != 0 else (0, 127)
                leaf = {
                    'key': (max(klo, plo), min(khi, phi)),
                    'vel': (max(vlo, pz['vel'][0]), min(vhi, pz['vel'][1])),
                    'samples': [z['sample']],
                }
                leaves.append(leaf)
                last = leaf
            for leaf in leaves:
                names = '+'.join(samples[s][0] for s in leaf['samples'])
                print('%d\t%d-%d\t%d-%d\t%s' % (p, leaf['key'][0], leaf['key'][1], leaf['vel'][0], leaf['vel'][1], names))


main()
