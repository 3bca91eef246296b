#!/usr/bin/env python3
"""Writes the speed-button glyphs: 16 x 16 pixels, 4-bit palette of the 16 standard
colours, olive marking the transparent background.

    python3 resources/glyphs/make_glyphs.py   (writes the PNG files next to this script)
"""
import os
import struct
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
TRANSPARENT = 3

# One character a pixel.
COLOURS = {
    '.': TRANSPARENT, 'k': 0, 'm': 1, 'n': 4, 's': 7, 'g': 8,
    'r': 9, 'l': 10, 'y': 11, 'w': 15,
}

# Film strip with two red running figures.
FILM = """
................
kkkkkkkkkkkkkkkk
kwwkwwkwwkwwkwwk
kkkkkkkkkkkkkkkk
ksssrrsskssrrssk
ksssrrsskssrrssk
kssrrrrsksrrrrsk
ksrsrrsskrsrrssk
ksssrrsskssrrssk
kssrssrsksrssrsk
ksrsssrskrsssrsk
kssssssskssssssk
kkkkkkkkkkkkkkkk
kwwkwwkwwkwwkwwk
kkkkkkkkkkkkkkkk
................
"""

# Printer with a sheet coming out.
PRINTER = """
................
....kkkkkkkk....
....kwwwwwwk....
....kwkkkkwk....
....kwwwwwwk....
.kkkkkkkkkkkkkk.
.kwwwwwwwwwwwwk.
.kssssssssssssk.
.ksssssssssslsk.
.kggggggggggggk.
.kkkkkkkkkkkkkk.
...kwwwwwwwwk...
...kwkkkkkwwk...
...kwwwwwwwwk...
...kkkkkkkkkk...
................
"""

# Red tick mark.
TICK = """
................
................
..............m.
.............mr.
............mrr.
...........mrrm.
..........mrrm..
.m.......mrrm...
.mr.....mrrm....
.mrr...mrrm.....
..mrr.mrrm......
...mrrrrm.......
....mrrm........
.....mm.........
................
................
"""

# Funnel: the group filter of the product finder.
GROUP = """
................
.kkkkkkkkkkkkkk.
.kyyyyyyyyyyyyk.
..kyyyyyyyyyyk..
...kyyyyyyyyk...
....kyyyyyyk....
.....kyyyyk.....
......kyyk......
......kyyk......
......kyyk......
......kyyk......
......kyykk.....
......kyyykk....
......kkkkkk....
................
................
"""

# Lorry: the supplier filter of the product finder.
SUPPLIER = """
................
................
................
.kkkkkkkkk......
.kwwwwwwwk......
.kwwwwwwwkkkkk..
.kwwwwwwwknnwk..
.kwwwwwwwknnnwk.
.kwwwwwwwkwwwwk.
.kkkkkkkkkkkkkk.
...kkk....kkk...
..kgsgk..kgsgk..
...kkk....kkk...
................
................
................
"""

GLYPHS = {'film.png': FILM, 'printer.png': PRINTER, 'tick.png': TICK,
          'group.png': GROUP, 'supplier.png': SUPPLIER}


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def png(art):
    rows = [line for line in art.strip('\n').split('\n')]
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), 'glyphs are 16 x 16'
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        pixels = [COLOURS[c] for c in row]
        for i in range(0, 16, 2):
            raw.append(pixels[i] << 4 | pixels[i + 1])
    alpha = bytes(0 if i == TRANSPARENT else 255 for i in range(TRANSPARENT + 1))
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 4, 3, 0, 0, 0))
            + chunk(b'PLTE', bytes(v for rgb in PALETTE for v in rgb))
            + chunk(b'tRNS', alpha)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, art in GLYPHS.items():
        with open(os.path.join(here, name), 'wb') as f:
            f.write(png(art))


if __name__ == '__main__':
    main()
