#!/usr/bin/env python3
"""Draws the pictures of the administration tool and writes them as GIF files.

    python3 make_pictures.py [output folder]

The folder defaults to the one holding this script. Only the standard library
is used, so the pictures can be remade anywhere Python 3 runs.
"""

import math
import os
import sys


# --- GIF ----------------------------------------------------------------------

def lzw_encode(pixels, min_code_size):
    """Variable-width LZW as GIF wants it: codes packed from the low bit up."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    width = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, width)
    prefix = pixels[0]
    for pixel in pixels[1:]:
        key = (prefix, pixel)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            # The decoder learns each entry one code later than we do, so the
            # width grows as soon as the entry just made needs the extra bit.
            if next_code == 1 << width:
                width += 1
            next_code += 1
        else:
            emit(clear, width)
            table.clear()
            next_code = end + 1
            width = min_code_size + 1
        prefix = pixel
    emit(prefix, width)
    emit(end, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif_bytes(width, height, palette, pixels):
    """A single-image GIF89a with one global colour table."""
    if not 1 <= len(palette) <= 256:
        raise ValueError("a GIF palette holds 1 to 256 colours")
    if len(pixels) != width * height or width < 1 or height < 1:
        raise ValueError("the pixels do not fill the picture")
    if max(pixels) >= len(palette):
        raise ValueError("a pixel names a colour missing from the palette")
    table_bits = max(1, (len(palette) - 1).bit_length())
    min_code_size = max(2, table_bits)
    table = bytearray()
    for r, g, b in palette:
        table += bytes((r, g, b))
    table += bytes(3 * ((1 << table_bits) - len(palette)))

    data = lzw_encode(pixels, min_code_size)
    blocks = bytearray()
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)

    def u16(n):
        return bytes((n & 0xFF, n >> 8))

    return b"".join((
        b"GIF89a",
        u16(width), u16(height),
        bytes((0x80 | 0x70 | (table_bits - 1), 0, 0)),
        bytes(table),
        b"\x2C", u16(0), u16(0), u16(width), u16(height), b"\x00",
        bytes((min_code_size,)),
        bytes(blocks),
        b"\x3B",
    ))


# --- Font ---------------------------------------------------------------------

# Each glyph is 5 pixels wide on a 12-row grid: capitals and ascenders use rows
# 0-8, the x-height rows 3-8, descenders rows 9-11.
GLYPH_CHARTS = r"""
a     b     c     d     e     f     g     h     i     j     k     l     m
..... #.... ..... ....# ..... ..##. ..... #.... ..... ..... #.... .##.. .....
..... #.... ..... ....# ..... .#..# ..... #.... ..#.. ...#. #.... ..#.. .....
..... #.... ..... ....# ..... .#... ..... #.... ..... ..... #.... ..#.. .....
.###. #.##. .###. .##.# .###. ####. .##.# #.##. .##.. ..##. #..#. ..#.. ##.#.
....# ##..# #...# #..## #...# .#... #..## ##..# ..#.. ...#. #.#.. ..#.. #.#.#
.#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.#
#...# #...# #.... #...# #.... .#... #...# #...# ..#.. ...#. #.#.. ..#.. #.#.#
#..## ##..# #...# #..## #...# .#... #..## #...# ..#.. ...#. #..#. ..#.. #.#.#
.##.# #.##. .###. .##.# .###. .#... .##.# #...# .###. ...#. #...# .###. #.#.#
..... ..... ..... ..... ..... ..... ....# ..... ..... ...#. ..... ..... .....
..... ..... ..... ..... ..... ..... #...# ..... ..... #..#. ..... ..... .....
..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... .....

n     o     p     q     r     s     t     u     v     w     x     y     z
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... .#... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... .#... ..... ..... ..... ..... ..... .....
#.##. .###. #.##. .##.# #.##. .#### ####. #...# #...# #...# #...# #...# #####
##..# #...# ##..# #..## ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#.
#...# #...# #...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#..
#...# #...# #...# #...# #.... ....# .#... #...# .#.#. #.#.# ..#.. #...# .#...
#...# #...# ##..# #..## #.... ....# .#..# #..## .#.#. #.#.# .#.#. #..## #....
#...# .###. #.##. .##.# #.... ####. ..##. .##.# ..#.. .#.#. #...# .##.# #####
..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... ....# .....
..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... #...# .....
..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... .###. .....

A     B     C     D     E     F     G     H     I     J     K     L     M
..#.. ####. .###. ####. ##### ##### .###. #...# .###. ..### #...# #.... #...#
.#.#. #...# #...# #...# #.... #.... #...# #...# ..#.. ...#. #...# #.... ##.##
#...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #..#. #.... #.#.#
#...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.#
#...# ####. #.... #...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #...#
##### #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...#
#...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #..#. #.... #...#
#...# #...# #...# #...# #.... #.... #...# #...# ..#.. #..#. #...# #.... #...#
#...# ####. .###. ####. ##### #.... .###. #...# .###. .##.. #...# ##### #...#
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

N     O     P     Q     R     S     T     U     V     W     X     Y     Z
#...# .###. ####. .###. ####. .###. ##### #...# #...# #...# #...# #...# #####
##..# #...# #...# #...# #...# #...# ..#.. #...# #...# #...# #...# #...# ....#
##..# #...# #...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#.
#.#.# #...# #...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#.
#.#.# #...# ####. #...# ####. .###. ..#.. #...# .#.#. #...# ..#.. ..#.. ..#..
#.#.# #...# #.... #...# #.#.. ....# ..#.. #...# .#.#. #.#.# .#.#. ..#.. .#...
#..## #...# #.... #.#.# #..#. ....# ..#.. #...# .#.#. #.#.# .#.#. ..#.. .#...
#..## #...# #.... #..#. #...# #...# ..#.. #...# ..#.. ##.## #...# ..#.. #....
#...# .###. #.... .##.# #...# .###. ..#.. .###. ..#.. #...# #...# ..#.. #####
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

0     1     2     3     4     5     6     7     8     9
.###. ..#.. .###. .###. ...#. ##### ..##. ##### .###. .###.
#...# .##.. #...# #...# ..##. #.... .#... ....# #...# #...#
#...# #.#.. ....# ....# .#.#. #.... #.... ....# #...# #...#
#..## ..#.. ....# ....# #..#. ####. #.... ...#. #...# #...#
#.#.# ..#.. ...#. ..##. #..#. ....# ####. ...#. .###. .####
##..# ..#.. ..#.. ....# ##### ....# #...# ..#.. #...# ....#
#...# ..#.. .#... ....# ...#. ....# #...# ..#.. #...# ....#
#...# ..#.. #.... #...# ...#. #...# #...# .#... #...# ...#.
.###. ##### ##### .###. ...#. .###. .###. .#... .###. .##..
..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... .....

/     ?     =     &     .     :     ;     ,     _     -     +     "     '
....# .###. ..... .##.. ..... ..... ..... ..... ..... ..... ..... .#.#. ..#..
....# #...# ..... #..#. ..... ..... ..... ..... ..... ..... ..... .#.#. ..#..
...#. ....# ..... #..#. ..... ..... ..... ..... ..... ..... ..... .#.#. ..#..
...#. ....# ..... .##.. ..... ..... ..... ..... ..... ..... ..#.. ..... .....
..#.. ...#. ##### .#... ..... ..#.. ..#.. ..... ..... ..... ..#.. ..... .....
.#... ..#.. ..... #.#.# ..... ..... ..... ..... ..... .###. ##### ..... .....
.#... ..#.. ##### #..#. ..... ..... ..... ..... ..... ..... ..#.. ..... .....
#.... ..... ..... #..#. ..... ..... ..... ..... ..... ..... ..#.. ..... .....
#.... ..#.. ..... .##.# ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... .#... .#... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ##### ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

(     )     <     >     %     !
...#. .#... ..... ..... ##... ..#..
..#.. ..#.. ..... ..... ##..# ..#..
.#... ...#. ...#. .#... ...#. ..#..
.#... ...#. ..#.. ..#.. ...#. ..#..
.#... ...#. .#... ...#. ..#.. ..#..
.#... ...#. #.... ....# .#... ..#..
.#... ...#. .#... ...#. .#... ..#..
..#.. ..#.. ..#.. ..#.. #..## .....
...#. .#... ...#. .#... ...## ..#..
..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... .....
"""

GLYPH_WIDTH = 5
GLYPH_ROWS = 12
ADVANCE = GLYPH_WIDTH + 1


def parse_charts(text):
    """Reads charts whose first line names the glyphs drawn below it."""
    glyphs = {" ": [0] * GLYPH_ROWS}
    lines = text.strip("\n").split("\n")
    step = GLYPH_WIDTH + 1
    for top in range(0, len(lines), GLYPH_ROWS + 2):
        names = lines[top][::step]
        rows = lines[top + 1:top + 1 + GLYPH_ROWS]
        for i, name in enumerate(names):
            bitmap = []
            for row in rows:
                cells = row[i * step:i * step + GLYPH_WIDTH]
                if len(cells) != GLYPH_WIDTH or set(cells) - set("#."):
                    raise ValueError("bad row for glyph %r: %r" % (name, cells))
                bitmap.append(sum(1 << (GLYPH_WIDTH - 1 - x)
                                  for x, c in enumerate(cells) if c == "#"))
            if name in glyphs:
                raise ValueError("glyph %r drawn twice" % name)
            glyphs[name] = bitmap
    return glyphs


GLYPHS = parse_charts(GLYPH_CHARTS)


def text_width(text):
    return len(text) * ADVANCE - 1


def draw_text(canvas, x, y, text, colour):
    """Draws text with its cap top at y; returns where the next letter goes."""
    for ch in text:
        for row, bits in enumerate(GLYPHS[ch]):
            for col in range(GLYPH_WIDTH):
                if bits & (1 << (GLYPH_WIDTH - 1 - col)):
                    canvas.put(x + col, y + row, colour)
        x += ADVANCE
    return x


# --- Drawing ------------------------------------------------------------------

def rgb(hex_colour):
    value = int(hex_colour.lstrip("#"), 16)
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def ramp(a, b, steps):
    """The colours strictly between a and b, evenly spaced."""
    return [mix(a, b, i / (steps + 1)) for i in range(1, steps + 1)]


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.background = background
        self.pixels = [background] * (width * height)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = y * self.width + x
            self.pixels[i] = mix(self.pixels[i], colour, alpha)

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0..x1-1, y0..y1-1."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def box(self, x0, y0, x1, y1, fill, border):
        """A filled box with a one-pixel border and its corners clipped."""
        self.rect(x0, y0, x1, y1, border)
        self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)
        for x, y in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
            self.put(x, y, self.background)

    def fill(self, shape, colour, samples=4):
        """Paints a shape, smoothing its edges by sampling each pixel."""
        left, top, right, bottom = shape.bbox
        offsets = [(i + 0.5) / samples for i in range(samples)]
        total = samples * samples
        for y in range(max(0, math.floor(top)), min(self.height, math.ceil(bottom))):
            for x in range(max(0, math.floor(left)), min(self.width, math.ceil(right))):
                hits = sum(1 for dy in offsets for dx in offsets
                           if shape.contains(x + dx, y + dy))
                if hits:
                    self.blend(x, y, colour, hits / total)

    def indexed(self, palette):
        """Maps every pixel to the nearest palette colour."""
        nearest = {}
        out = []
        for colour in self.pixels:
            index = nearest.get(colour)
            if index is None:
                index = min(range(len(palette)), key=lambda i: sum(
                    (a - b) ** 2 for a, b in zip(colour, palette[i])))
                nearest[colour] = index
            out.append(index)
        return out


# Shapes in pixel coordinates; a pixel covers x..x+1, y..y+1.

INFINITE = (-math.inf, -math.inf, math.inf, math.inf)


class Rect:
    def __init__(self, x0, y0, x1, y1):
        self.bbox = (x0, y0, x1, y1)

    def contains(self, x, y):
        x0, y0, x1, y1 = self.bbox
        return x0 <= x < x1 and y0 <= y < y1


class Disc:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.bbox = (cx - r, cy - r, cx + r, cy + r)

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 < self.r ** 2


class Ring:
    def __init__(self, cx, cy, inner, outer):
        self.cx, self.cy, self.inner, self.outer = cx, cy, inner, outer
        self.bbox = (cx - outer, cy - outer, cx + outer, cy + outer)

    def contains(self, x, y):
        d = (x - self.cx) ** 2 + (y - self.cy) ** 2
        return self.inner ** 2 <= d < self.outer ** 2


class HalfPlane:
    """The points with a*x + b*y <= c."""

    def __init__(self, a, b, c):
        self.a, self.b, self.c = a, b, c
        self.bbox = INFINITE

    def contains(self, x, y):
        return self.a * x + self.b * y <= self.c


class Capsule:
    """A line of the given thickness with round ends."""

    def __init__(self, x0, y0, x1, y1, thickness):
        self.p, self.q, self.r = (x0, y0), (x1, y1), thickness / 2
        self.bbox = (min(x0, x1) - self.r, min(y0, y1) - self.r,
                     max(x0, x1) + self.r, max(y0, y1) + self.r)

    def contains(self, x, y):
        (px, py), (qx, qy) = self.p, self.q
        dx, dy = qx - px, qy - py
        t = ((x - px) * dx + (y - py) * dy) / (dx * dx + dy * dy)
        t = min(1.0, max(0.0, t))
        return (x - px - t * dx) ** 2 + (y - py - t * dy) ** 2 < self.r ** 2


class Polygon:
    def __init__(self, points):
        self.points = points
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.bbox = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        inside = False
        pts = self.points
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes
        boxes = [s.bbox for s in shapes]
        self.bbox = (min(b[0] for b in boxes), min(b[1] for b in boxes),
                     max(b[2] for b in boxes), max(b[3] for b in boxes))

    def contains(self, x, y):
        return any(s.contains(x, y) for s in self.shapes)


class Intersection:
    def __init__(self, *shapes):
        self.shapes = shapes
        boxes = [s.bbox for s in shapes]
        self.bbox = (max(b[0] for b in boxes), max(b[1] for b in boxes),
                     min(b[2] for b in boxes), min(b[3] for b in boxes))

    def contains(self, x, y):
        return all(s.contains(x, y) for s in self.shapes)


def arrow(x0, y0, x1, y1, thickness=2.0, head=7.0):
    """A straight arrow from (x0, y0) with its point at (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    bx, by = x1 - ux * head, y1 - uy * head
    half = head * 0.55
    return Union(
        Capsule(x0, y0, bx + ux, by + uy, thickness),
        Polygon([(x1, y1), (bx - uy * half, by + ux * half),
                 (bx + uy * half, by - ux * half)]))


# --- Logo ---------------------------------------------------------------------

LOGO_BACKGROUND = rgb("#D6E2E9")
LOGO_INK = rgb("#16384F")
LOGO_MARK = rgb("#E07B2C")
WHITE = (255, 255, 255)


def wordmark(x, stem=3.6):
    """The shapes of "Orlimar" in a geometric bold sans, starting at x."""
    base, xtop, asc = 22.0, 8.0, 2.0
    mid = (base + xtop) / 2
    round_stem = stem * 1.08    # rounds look thinner than stems of equal width
    shapes = []

    # O
    r = 9.7
    shapes.append(Ring(x + r, 12.5, r - round_stem, r))
    x += 2 * r + 2.2

    def r_letter(x):
        arm = 6.2
        shapes.append(Rect(x, xtop, x + stem, base))
        shapes.append(Intersection(
            Ring(x + arm, xtop + arm, arm - stem * 0.92, arm),
            HalfPlane(1, 0, x + arm + 1.6), HalfPlane(0, 1, xtop + arm)))
        return x + arm + 1.6

    x = r_letter(x) + 1.6
    # l
    shapes.append(Rect(x, asc, x + stem, base))
    x += stem + 2.6
    # i
    shapes.append(Rect(x, xtop, x + stem, base))
    shapes.append(Disc(x + stem / 2, xtop - 3.3, stem / 2 + 0.2))
    x += stem + 2.6
    # m: three stems joined by two arches
    step = stem + 5.4
    arch = (step + stem) / 2
    shapes.append(Rect(x, xtop, x + stem, base))
    for i in (1, 2):
        left = x + (i - 1) * step
        cy = xtop + arch
        shapes.append(Intersection(
            Ring(left + arch, cy, arch - stem * 0.92, arch),
            HalfPlane(0, 1, cy)))
        shapes.append(Rect(left + step, cy - 0.5, left + step + stem, base))
    x += 2 * step + stem + 2.2
    # a: a round bowl with a stem on its right
    bowl = (base - xtop) / 2 + 0.25
    shapes.append(Ring(x + bowl, mid, bowl - round_stem, bowl))
    shapes.append(Rect(x + 2 * bowl - stem, xtop, x + 2 * bowl, base))
    x += 2 * bowl + 2.4
    x = r_letter(x)
    return Union(*shapes), x


def logo():
    width, height = 200, 26
    mark_size = 21
    gap = 8
    word, word_end = wordmark(0)
    total = mark_size + gap + word_end
    left = round((width - total) / 2)
    word, _ = wordmark(left + mark_size + gap)

    canvas = Canvas(width, height, LOGO_BACKGROUND)
    # The mark: a rounded square with an arrow, since the tool forwards URLs.
    x0, y0, x1, y1 = left, 2, left + mark_size, 2 + mark_size
    corner = 4.5
    square = Union(
        Rect(x0 + corner, y0, x1 - corner, y1),
        Rect(x0, y0 + corner, x1, y1 - corner),
        *[Disc(cx, cy, corner) for cx in (x0 + corner, x1 - corner)
          for cy in (y0 + corner, y1 - corner)])
    canvas.fill(square, LOGO_MARK, samples=6)
    cy = (y0 + y1) / 2
    canvas.fill(arrow(x0 + 4.5, cy, x1 - 4, cy, thickness=3.0, head=8.0),
                WHITE, samples=6)
    canvas.fill(word, LOGO_INK, samples=6)

    palette = ([LOGO_BACKGROUND, LOGO_INK, LOGO_MARK, WHITE]
               + ramp(LOGO_BACKGROUND, LOGO_INK, 6)
               + ramp(LOGO_BACKGROUND, LOGO_MARK, 3)
               + ramp(LOGO_MARK, WHITE, 3))
    return canvas, palette


# --- Parsing schemes ----------------------------------------------------------

PAPER = (255, 255, 255)
INK = rgb("#1E2B33")
GREY = rgb("#66757F")
RULE = rgb("#1F5FA8")
RULE_FILL = rgb("#E4EEF9")
NAME = rgb("#2E7D32")
VALUE = rgb("#C0530E")
PAIRS_FILL = rgb("#FBF3E8")
BORDER = rgb("#B7C3CB")
LINE = rgb("#7A8891")

BOX_PAD = 5          # room left and right of the text in a box
BOX_HEIGHT = 20
TEXT_DROP = 4        # from the top of a box down to the cap top of its text


def scheme_palette():
    return ([PAPER, INK, GREY, RULE, RULE_FILL, NAME, VALUE, PAIRS_FILL,
             BORDER, LINE] + ramp(PAPER, LINE, 3))


def segments_width(segments):
    return sum(len(text) for text, _ in segments) * ADVANCE - 1


def draw_segments(canvas, x, y, segments):
    for text, colour in segments:
        x = draw_text(canvas, x, y, text, colour)
    return x


def url_boxes(canvas, x, top, head, tail):
    """Two boxes side by side: the rule's part and the part it rewrites.

    Returns the outline (left, right) of each box."""
    head_w = segments_width(head) + 2 * BOX_PAD
    tail_w = segments_width(tail) + 2 * BOX_PAD
    bottom = top + BOX_HEIGHT
    canvas.box(x, top, x + head_w, bottom, RULE_FILL, RULE)
    canvas.box(x + head_w + 2, top, x + head_w + 2 + tail_w, bottom,
               PAIRS_FILL, BORDER)
    draw_segments(canvas, x + BOX_PAD, top + TEXT_DROP, head)
    draw_segments(canvas, x + head_w + 2 + BOX_PAD, top + TEXT_DROP, tail)
    return (x, x + head_w), (x + head_w + 2, x + head_w + 2 + tail_w)


def notes_under(canvas, spans, y, texts):
    """Centres each note on its box, pushing it right rather than overlap."""
    free = 0
    for (left, right), text in zip(spans, texts):
        x = max((left + right - text_width(text)) // 2 + 1, free)
        free = draw_text(canvas, x, y, text, GREY) + 2 * ADVANCE


def legend(canvas, right, y, entries):
    """Colour keys, right-aligned so that the last one ends at `right`."""
    width = sum(10 + text_width(label) + 12 for _, label in entries) - 12
    x = right - width
    for colour, label in entries:
        canvas.rect(x, y + 1, x + 7, y + 8, colour)
        x = draw_text(canvas, x + 10, y, label, GREY) + 11


def scheme(title, keys, request, script, notes):
    """A request above the script URL it becomes, with arrows between.

    request and script are (head, tail) pairs of coloured segments; notes
    holds the words above the request boxes and below the script boxes."""
    width, height = 460, 128
    canvas = Canvas(width, height, PAPER)
    margin = 12
    draw_text(canvas, margin, 7, title, INK)
    legend(canvas, width - margin, 7, keys)
    canvas.rect(margin, 22, width - margin, 23, BORDER)

    labels = ("request:", "script:")
    label_w = max(text_width(t) for t in labels)
    widest = max(segments_width(h) + segments_width(t) + 4 * BOX_PAD + 2
                 for h, t in (request, script))
    left = (width - (label_w + 10 + widest)) // 2
    top_a, top_b = 43, 89
    for label, top in zip(labels, (top_a, top_b)):
        draw_text(canvas, left + label_w - text_width(label), top + TEXT_DROP,
                  label, INK)
    a_spans = url_boxes(canvas, left + label_w + 10, top_a, *request)
    b_spans = url_boxes(canvas, left + label_w + 10, top_b, *script)
    notes_under(canvas, a_spans, top_a - 14, notes[:2])
    notes_under(canvas, b_spans, top_b + BOX_HEIGHT + 4, notes[2:])

    for (a0, a1), (b0, b1) in zip(a_spans, b_spans):
        canvas.fill(arrow((a0 + a1) / 2, top_a + BOX_HEIGHT + 3,
                          (b0 + b1) / 2, top_b - 2, thickness=1.8, head=7.0),
                    LINE)
    return canvas, scheme_palette()


def scheme1():
    return scheme(
        "Parsing scheme 1",
        [(RULE, "rule"), (NAME, "name"), (VALUE, "value")],
        ([("/catalog", RULE)],
         [("/", INK), ("cat", NAME), ("/", INK), ("12", VALUE), ("/", INK),
          ("page", NAME), ("/", INK), ("3", VALUE)]),
        ([("/scripts/list.asp", RULE)],
         [("?", INK), ("cat", NAME), ("=", INK), ("12", VALUE), ("&", INK),
          ("page", NAME), ("=", INK), ("3", VALUE)]),
        ("rule prefix", "name/value pairs",
         "script of the rule", "one variable per pair"))


def scheme3():
    return scheme(
        "Parsing scheme 3",
        [(RULE, "rule"), (NAME, "variable"), (VALUE, "value")],
        ([("/files", RULE)],
         [("/", INK), ("docs/2024/report.pdf", VALUE)]),
        ([("/cgi-bin/show", RULE)],
         [("?", INK), ("path", NAME), ("=", INK),
          ("docs/2024/report.pdf", VALUE)]),
        ("rule prefix", "the rest of the path",
         "script of the rule", "all of it in one variable"))


PICTURES = {
    "Orlimar-logo.gif": logo,
    "scheme1.gif": scheme1,
    "scheme3.gif": scheme3,
}


def render(name):
    canvas, palette = PICTURES[name]()
    if len(palette) > 16 or len(set(palette)) != len(palette):
        raise ValueError("%s: the palette must hold at most 16 distinct colours" % name)
    return gif_bytes(canvas.width, canvas.height, palette, canvas.indexed(palette))


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: make_pictures.py [output folder]\n")
        return 2
    folder = argv[1] if len(argv) == 2 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for name in PICTURES:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(render(name))
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
