"""Checks the GIF writer against a decoder written apart from it, and that the
committed pictures are the ones the script draws."""

import os
import random
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_pictures  # noqa: E402


def decode_gif(data):
    """Returns (width, height, palette, pixels, clear codes seen)."""
    if data[:6] != b"GIF89a":
        raise ValueError("not GIF89a")
    width, height, flags = struct.unpack("<HHB", data[6:11])
    if not flags & 0x80:
        raise ValueError("no global colour table")
    count = 2 << (flags & 7)
    pos = 13
    palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(count)]
    pos += 3 * count
    if data[pos] != 0x2C:
        raise ValueError("no image descriptor")
    left, top, w, h, image_flags = struct.unpack("<HHHHB", data[pos + 1:pos + 10])
    if (left, top, w, h) != (0, 0, width, height) or image_flags:
        raise ValueError("the image does not fill the screen plainly")
    pos += 10
    min_code_size = data[pos]
    pos += 1
    stream = bytearray()
    while data[pos]:
        size = data[pos]
        stream += data[pos + 1:pos + 1 + size]
        pos += 1 + size
    if data[pos + 1:] != b"\x3B":
        raise ValueError("missing or misplaced trailer")

    clear = 1 << min_code_size
    end = clear + 1
    bit = 0

    def read(n):
        nonlocal bit
        if bit + n > 8 * len(stream):
            raise ValueError("the code stream stops before its end code")
        value = 0
        for i in range(n):
            value |= ((stream[(bit + i) // 8] >> ((bit + i) % 8)) & 1) << i
        bit += n
        return value

    pixels, clears = [], 0
    table, previous, code_width = None, None, min_code_size + 1
    while True:
        code = read(code_width)
        if code == clear:
            clears += 1
            table = [(i,) for i in range(clear)] + [None, None]
            previous, code_width = None, min_code_size + 1
            continue
        if table is None:
            raise ValueError("the stream does not begin with a clear code")
        if code == end:
            break
        if code < len(table) and table[code] is not None:
            entry = table[code]
        elif code == len(table) and previous is not None:
            entry = previous + previous[:1]
        else:
            raise ValueError("code %d is not in the table" % code)
        if previous is not None and len(table) < 4096:
            table.append(previous + entry[:1])
            if len(table) == 1 << code_width and code_width < 12:
                code_width += 1
        pixels.extend(entry)
        previous = entry
    if len(pixels) != width * height:
        raise ValueError("%d pixels for a %dx%d picture" % (len(pixels), width, height))
    return width, height, palette, pixels, clears


def runs(seed, count, colours):
    """Random runs of colours, so the table holds short and long strings."""
    rnd = random.Random(seed)
    out = []
    while len(out) < count:
        out += [rnd.randrange(colours)] * rnd.choice((1, 1, 2, 3, 9, 60))
    return out[:count]


class GifWriterTest(unittest.TestCase):
    def test_pixels_and_palette_survive_a_round_trip(self):
        cases = [
            # name, width, height, colours, pixels
            ("one pixel, one colour", 1, 1, 1, [0]),
            ("two colours alternating", 7, 3, 2, [i % 2 for i in range(21)]),
            ("a long run repeats the newest code", 200, 50, 4, [3] * 10000),
            ("three colours need a four-entry table", 9, 9, 3,
             [(i * 7) % 3 for i in range(81)]),
            ("codes grow through every width", 64, 64, 16,
             [(x ^ y) % 16 for y in range(64) for x in range(64)]),
            ("a full table starts over", 300, 200, 16, runs(1, 60000, 16)),
        ]
        for name, w, h, colours, pixels in cases:
            with self.subTest(name):
                palette = [(i * 15, 255 - i * 13, (i * 97) % 256) for i in range(colours)]
                data = make_pictures.gif_bytes(w, h, palette, pixels)
                dw, dh, dpalette, dpixels, _ = decode_gif(data)
                self.assertEqual((dw, dh), (w, h))
                self.assertEqual(dpalette[:colours], palette)
                self.assertEqual(dpixels, pixels)

    def test_a_full_table_is_cleared_rather_than_overrun(self):
        data = make_pictures.gif_bytes(300, 200, [(i, i, i) for i in range(16)],
                                       runs(2, 60000, 16))
        self.assertGreater(decode_gif(data)[4], 1)

    def test_data_blocks_hold_at_most_255_bytes(self):
        data = make_pictures.gif_bytes(300, 200, [(i, i, i) for i in range(16)],
                                       runs(3, 60000, 16))
        pos = 13 + 3 * 16 + 10 + 1
        sizes = []
        while data[pos]:
            sizes.append(data[pos])
            pos += 1 + data[pos]
        self.assertGreater(len(sizes), 1)
        self.assertEqual(max(sizes), 255)

    def test_bad_input_is_refused(self):
        cases = [
            ("pixel beyond the palette", 2, 1, [(0, 0, 0)], [0, 1]),
            ("too few pixels", 2, 2, [(0, 0, 0)], [0, 0, 0]),
            ("too many colours", 1, 1, [(0, 0, 0)] * 257, [0]),
            ("no colours", 1, 1, [], [0]),
        ]
        for name, w, h, palette, pixels in cases:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    make_pictures.gif_bytes(w, h, palette, pixels)


class PicturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        with open(os.devnull, "w") as quiet:
            stdout, sys.stdout = sys.stdout, quiet
            try:
                make_pictures.main(["make_pictures.py", cls.folder.name])
            finally:
                sys.stdout = stdout

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def made(self, name):
        with open(os.path.join(self.folder.name, name), "rb") as f:
            return f.read()

    def test_sizes_and_colours(self):
        expected = {"Orlimar-logo.gif": (200, 26),
                    "scheme1.gif": (460, 128),
                    "scheme3.gif": (460, 128)}
        for name, size in expected.items():
            with self.subTest(name):
                width, height, palette, pixels, _ = decode_gif(self.made(name))
                self.assertEqual((width, height), size)
                self.assertLessEqual(len(palette), 16)
                # A blank picture would pass every other check.
                self.assertGreater(len(set(pixels)), 4)

    def test_the_logo_sits_on_the_colour_of_its_page_cell(self):
        _, _, palette, pixels, _ = decode_gif(self.made("Orlimar-logo.gif"))
        width, height = 200, 26
        edge = ([pixels[x] for x in range(width)]
                + [pixels[(height - 1) * width + x] for x in range(width)]
                + [pixels[y * width] for y in range(height)]
                + [pixels[y * width + width - 1] for y in range(height)])
        self.assertEqual({palette[i] for i in edge}, {(0xD6, 0xE2, 0xE9)})

    def test_the_committed_pictures_are_up_to_date(self):
        for name in make_pictures.PICTURES:
            with self.subTest(name):
                with open(os.path.join(HERE, name), "rb") as f:
                    self.assertEqual(f.read(), self.made(name),
                                     "run make_pictures.py to remake " + name)


if __name__ == "__main__":
    unittest.main()
