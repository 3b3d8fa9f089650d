#!/usr/bin/env python3
"""Draws the speed bar's bitmaps: 20 x 20 pixels in the 16 standard colours, each with its own
raised border on a light-grey face, so that a copy shifted by one pixel looks pressed.

Writes resources/bitmaps/<name>.png (4-bit palette PNGs). Run it again after changing a
picture: python3 scripts/make_bitmaps.py
"""
import math
import os
import struct
import zlib

# The 16 standard colours; the letters are the pictures' pixels.
PALETTE = [
    ("K", (0, 0, 0)), ("r", (128, 0, 0)), ("v", (0, 128, 0)), ("y", (128, 128, 0)),
    ("b", (0, 0, 128)), ("m", (128, 0, 128)), ("c", (0, 128, 128)), ("g", (128, 128, 128)),
    (".", (192, 192, 192)), ("R", (255, 0, 0)), ("G", (0, 255, 0)), ("Y", (255, 255, 0)),
    ("B", (0, 0, 255)), ("M", (255, 0, 255)), ("C", (0, 255, 255)), ("W", (255, 255, 255)),
]
INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}
SIZE = 20
ART = 16  # pictures are 16 x 16, placed at (2, 2) inside the border


def picture(rows):
    assert len(rows) == ART and all(len(r) == ART for r in rows), rows
    return [list(r) for r in rows]


def blank():
    return [["."] * ART for _ in range(ART)]


def with_shadow(grid, colour, shadow="K"):
    """A shadow one pixel right and down of every pixel of colour, where the face shows."""
    out = [row[:] for row in grid]
    for y in range(ART - 1):
        for x in range(ART - 1):
            if grid[y][x] == colour and grid[y + 1][x + 1] == ".":
                out[y + 1][x + 1] = shadow
    return out


def mirrored(grid):
    return [row[::-1] for row in grid]


def window(grid, x0, y0, x1, y1):
    """A small window: black frame, navy title bar, white inside."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1) or y == y0 + 2
            grid[y][x] = "K" if edge else ("b" if y == y0 + 1 else "W")


def discs():
    grid = blank()
    for colour, cx, cy in (("R", 5.0, 5.5), ("B", 10.0, 5.5), ("v", 7.5, 10.0)):
        for y in range(ART):
            for x in range(ART):
                if math.hypot(x - cx, y - cy) <= 4.6:
                    grid[y][x] = colour
    return grid


def crossed_windows():
    grid = blank()
    window(grid, 0, 0, 9, 8)
    window(grid, 5, 5, 15, 14)
    for i in range(ART):
        for x in (i, ART - 1 - i):
            grid[i][x] = "R"
            if x + 1 < ART:
                grid[i][x + 1] = "R"
    return grid


def minimise():
    grid = blank()
    window(grid, 1, 1, 12, 8)
    window(grid, 3, 11, 7, 15)
    return grid


HELP = with_shadow(picture([
    "................",
    ".....CCCCCC.....",
    "....CCCCCCCC....",
    "...CCC....CCC...",
    "...CCC....CCC...",
    "..........CCC...",
    ".........CCC....",
    "........CCC.....",
    ".......CCC......",
    ".......CCC......",
    ".......CCC......",
    "................",
    ".......CCC......",
    ".......CCC......",
    "................",
    "................",
]), "C")

ONE = picture([
    "................",
    ".......KK.......",
    "......KKK.......",
    ".....KKKK.......",
    "....KK.KK.......",
    ".......KK.......",
    ".......KK.......",
    ".......KK.......",
    ".......KK.......",
    ".......KK.......",
    ".......KK.......",
    ".......KK.......",
    ".......KK.......",
    ".....KKKKKK.....",
    ".....KKKKKK.....",
    "................",
])

TWO = picture([
    "................",
    ".....KKKKK......",
    "....KK...KK.....",
    "...KK.....KK....",
    "..........KK....",
    ".........KK.....",
    "........KK......",
    ".......KK.......",
    "......KK........",
    ".....KK.........",
    "....KK..........",
    "...KK...........",
    "...KK...........",
    "...KKKKKKKKK....",
    "...KKKKKKKKK....",
    "................",
])

THREE = picture([
    "................",
    "....KKKKKK......",
    "...KK....KK.....",
    "..........KK....",
    "..........KK....",
    ".........KK.....",
    "......KKKK......",
    "......KKKK......",
    ".........KK.....",
    "..........KK....",
    "..........KK....",
    "..........KK....",
    "...KK....KK.....",
    "....KKKKKK......",
    "................",
    "................",
])

GRAPH = picture([
    "..K.............",
    ".KKK.K.K........",
    "..K..K.K........",
    "..K...K.....BBBB",
    "..K..K......B...",
    "..K.........B...",
    "..K......BBBB...",
    "..K......B......",
    "..K......B......",
    "..K...BBBB......",
    "..K...B.........",
    "..K.BBB.......K.",
    "KKKKKKKKKKKKKKKK",
    "..K.....K.K...K.",
    "..K......K......",
    "..K.....K.K.....",
])

RUN = picture([
    "................",
    ".........KK.....",
    ".........KK.....",
    "................",
    ".......KKKK.....",
    "......KKKKKKK...",
    ".....K.KKK...K..",
    "....K..KKK......",
    ".......KKK......",
    "......KK.KK.....",
    ".....KK...KK....",
    "....KK.....KK...",
    "...KK.......K...",
    "..KK........KK..",
    "................",
    "................",
])

RUN_AGAIN = picture([
    "................",
    "................",
    "..bbbb..........",
    ".bb..bb.........",
    "bb....b.........",
    "bb..............",
    "bb..............",
    "bb..............",
    "bb..............",
    "bb..............",
    "bb....b.........",
    ".bb..bb.bb.bb.bb",
    "..bbbb..bb.bb.bb",
    "................",
    "................",
    "................",
])

PREV = picture([
    "................",
    "................",
    ".......b........",
    "......bb........",
    ".....bbb........",
    "....bbbb........",
    "...bbbbbbbbbbbb.",
    "..bbbbbbbbbbbbb.",
    "..bbbbbbbbbbbbb.",
    "...bbbbbbbbbbbb.",
    "....bbbb........",
    ".....bbb........",
    "......bb........",
    ".......b........",
    "................",
    "................",
])

DOOR = picture([
    "................",
    "....KKKKKKKK....",
    "....KBBBBBBK....",
    "....KBbbbbBK....",
    "....KBbBBbBK....",
    "....KBbBBbBK....",
    "....KBbbbbBK....",
    "....KBBBBBBK....",
    "....KBBBBYBK....",
    "....KBBBBBBK....",
    "....KBbbbbBK....",
    "....KBbBBbBK....",
    "....KBbbbbBK....",
    "....KBBBBBBK....",
    "..KKKKKKKKKKKK..",
    "................",
])

BITMAPS = {
    "BtnHelp": HELP,
    "Btn1": ONE,
    "Btn2": TWO,
    "Btn3": THREE,
    "BtnGraph": GRAPH,
    "BtnColors": discs(),
    "BtnRun": RUN,
    "BtnRunAgain": RUN_AGAIN,
    "BtnPrev": PREV,
    "BtnNext": mirrored(PREV),
    "BtnMini": minimise(),
    "BtnClose": crossed_windows(),
    "BtnQuit": DOOR,
}


def button(art):
    """The picture on a light-grey face with a raised border: white top and left, black
    bottom and right, dark grey inside those."""
    pixels = [["."] * SIZE for _ in range(SIZE)]
    for y in range(ART):
        for x in range(ART):
            pixels[y + 2][x + 2] = art[y][x]
    for i in range(SIZE):
        pixels[0][i] = pixels[i][0] = "W"
    for i in range(1, SIZE - 1):
        pixels[SIZE - 2][i] = pixels[i][SIZE - 2] = "g"
    for i in range(SIZE):
        pixels[SIZE - 1][i] = pixels[i][SIZE - 1] = "K"
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b""
    for row in pixels:
        indices = [INDEX[p] for p in row]
        packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))
        rows += b"\0" + packed
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)
    palette = b"".join(bytes(rgb) for _, rgb in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")
    os.makedirs(folder, exist_ok=True)
    for name, art in BITMAPS.items():
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(button(art)))


if __name__ == "__main__":
    main()
