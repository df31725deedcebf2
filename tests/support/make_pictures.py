#!/usr/bin/env python3
"""Writes hostile and honest picture files for the picture-path tests and bench:
   make_pictures.py FOLDER [NAME...]   (no NAME: every file; --list: names and purposes)
Large files of zeros are sparse (a seek past their end), so a 3 GB file costs no disk. The two
honest 16384 x 8192 gradients are made by oiiotool (openimageio-tools)."""
import os
import struct
import subprocess
import sys
import zlib

WIDE, HIGH = 16384, 8192


def sparse(path, head, size, tail=b""):
    """head, then zeros up to size bytes, then tail; the zeros are a hole in the file."""
    with open(path, "wb") as out:
        out.write(head)
        out.truncate(size - len(tail))
        out.seek(size - len(tail))
        out.write(tail)


def half(value):
    return struct.pack("<e", value)


# OpenEXR --------------------------------------------------------------------------------------

def exr_attribute(name, kind, value):
    return name.encode() + b"\0" + kind.encode() + b"\0" + struct.pack("<i", len(value)) + value


def exr_header(width, height, extra=b"", tiles=None):
    """The attributes every OpenEXR header needs: half B, G, R, uncompressed, one window."""
    channels = b"".join(c + b"\0" + struct.pack("<iB3xii", 1, 0, 1, 1) for c in (b"B", b"G", b"R"))
    window = struct.pack("<4i", 0, 0, width - 1, height - 1)
    head = (exr_attribute("channels", "chlist", channels + b"\0")
            + exr_attribute("compression", "compression", b"\0")
            + exr_attribute("dataWindow", "box2i", window)
            + exr_attribute("displayWindow", "box2i", window)
            + exr_attribute("lineOrder", "lineOrder", b"\0")
            + exr_attribute("pixelAspectRatio", "float", struct.pack("<f", 1))
            + exr_attribute("screenWindowCenter", "v2f", struct.pack("<2f", 0, 0))
            + exr_attribute("screenWindowWidth", "float", struct.pack("<f", 1)))
    if tiles:
        head += exr_attribute("tiles", "tiledesc", struct.pack("<IIB", tiles[0], tiles[1], 0))
    return head + extra


def exr_row(width, y, values):
    """One uncompressed scanline of half B, G, R (stored in that order) from values(x, y)."""
    pixels = [values(x, y) for x in range(width)]
    return b"".join(b"".join(half(p[c]) for p in pixels) for c in (2, 1, 0))


def small_exr(path):
    width, height = 64, 32
    rows = [exr_row(width, y, lambda x, y: (x / width, y / height, 0.25)) for y in range(height)]
    head = b"\x76\x2f\x31\x01" + struct.pack("<i", 2) + exr_header(width, height) + b"\0"
    at = len(head) + 8 * height
    table = b""
    chunks = b""
    for y, row in enumerate(rows):
        table += struct.pack("<Q", at + len(chunks))
        chunks += struct.pack("<ii", y, len(row)) + row
    open(path, "wb").write(head + table + chunks)


def single_tile_exr(path):
    width, height = WIDE, HIGH
    head = (b"\x76\x2f\x31\x01" + struct.pack("<i", 2 | 0x200)
            + exr_header(width, height, tiles=(width, height)) + b"\0")
    data = width * height * 3 * 2
    chunk = struct.pack("<5i", 0, 0, 0, 0, data)
    sparse(path, head + struct.pack("<Q", len(head) + 8) + chunk, len(head) + 8 + len(chunk) + data)


def multipart_exr(path):
    width, height = 8, 4
    parts = [(b"first", 0.5), (b"second", 2.0)]
    head = b"\x76\x2f\x31\x01" + struct.pack("<i", 2 | 0x1000)
    for name, _ in parts:
        head += exr_header(width, height,
                           exr_attribute("name", "string", name)
                           + exr_attribute("type", "string", b"scanlineimage")
                           + exr_attribute("chunkCount", "int", struct.pack("<i", height))) + b"\0"
    head += b"\0"
    at = len(head) + 8 * height * len(parts)
    table = b""
    chunks = b""
    for part, (_, value) in enumerate(parts):
        for y in range(height):
            row = exr_row(width, y, lambda x, y: (value, value, value))
            table += struct.pack("<Q", at + len(chunks))
            chunks += struct.pack("<iii", part, y, len(row)) + row
    open(path, "wb").write(head + table + chunks)


# Other formats --------------------------------------------------------------------------------

def small_hdr(path):
    width, height = 64, 32
    head = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (height, width)
    row = b"".join(bytes((128, 2 * x + 1, 96, 129)) for x in range(width))
    open(path, "wb").write(head + row * height)


def black_pfm(path):
    head = b"PF\n%d %d\n-1.0\n" % (WIDE, HIGH)
    sparse(path, head, len(head) + WIDE * HIGH * 12)


def tga_head(image_type):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, WIDE, HIGH, 24, 0)


def black_tga(path):
    head = tga_head(2)
    sparse(path, head, len(head) + WIDE * HIGH * 3)


def rle_tga(path):
    # Every packet a run of 128 black pixels.
    row = b"\xff\0\0\0" * (WIDE // 128)
    with open(path, "wb") as out:
        out.write(tga_head(10))
        for _ in range(HIGH):
            out.write(row)


def black_psd(path):
    head = (b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, HIGH, WIDE, 8, 3)
            + struct.pack(">III", 0, 0, 0) + struct.pack(">H", 0))
    sparse(path, head, len(head) + WIDE * HIGH * 3)


def black_dds(path):
    size = WIDE * HIGH // 2
    pixel_format = struct.pack("<II4sIIIII", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    head = (b"DDS " + struct.pack("<7I", 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000, HIGH, WIDE,
                                  size, 0, 0)
            + b"\0" * 44 + pixel_format + struct.pack("<5I", 0x1000, 0, 0, 0, 0))
    sparse(path, head, len(head) + size)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def interlaced_png(path):
    # The seven passes of a 16-bit RGBA image, every row filter 0 and black.
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    packer = zlib.compressobj(9)
    data = []
    for x0, y0, dx, dy in passes:
        columns = (WIDE - x0 + dx - 1) // dx
        rows = (HIGH - y0 + dy - 1) // dy
        row = bytes(1 + columns * 8)
        for _ in range(rows):
            data.append(packer.compress(row))
    data.append(packer.flush())
    header = struct.pack(">IIBBBBB", WIDE, HIGH, 16, 6, 0, 0, 1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header))
        out.write(png_chunk(b"IDAT", b"".join(data)))
        out.write(png_chunk(b"IEND", b""))


def jpeg(path, frame, components):
    """A frame of the given marker claiming 16384 x 8192, one scan of a few bytes, then the end."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body

    out = b"\xff\xd8" + segment(0xDB, b"\0" + b"\1" * 64)
    out += segment(frame, struct.pack(">BHHB", 8, HIGH, WIDE, components)
                   + b"".join(bytes((c + 1, 0x11, 0)) for c in range(components)))
    if frame == 0xC2:
        # A DC table of one code: category 0.
        out += segment(0xC4, b"\x00" + b"\1" + b"\0" * 15 + b"\0")
    scanned = min(components, 4)
    # Progressive: the first DC scan; sequential: the whole band of coefficients.
    band = b"\x00\x00\x00" if frame == 0xC2 else b"\x00\x3f\x00"
    out += segment(0xDA, bytes([scanned]) + b"".join(bytes((c + 1, 0)) for c in range(scanned))
                   + band)
    open(path, "wb").write(out + b"\0" * 64 + b"\xff\xd9")


def four_component_jpeg(path):
    """A progressive CMYK JPEG of 16384 x 8192 whose one scan holds every block's DC term, all
    zero (one bit a block): dense enough for the claim check, a gigabyte of coefficients."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body

    out = b"\xff\xd8" + segment(0xDB, b"\0" + b"\1" * 64)
    out += segment(0xC2, struct.pack(">BHHB", 8, HIGH, WIDE, 4)
                   + b"".join(bytes((c + 1, 0x11, 0)) for c in range(4)))
    out += segment(0xC4, b"\x00" + b"\1" + b"\0" * 15 + b"\0")
    out += segment(0xDA, bytes([4]) + b"".join(bytes((c + 1, 0)) for c in range(4)) + b"\0\0\0")
    blocks = (WIDE // 8) * (HIGH // 8) * 4
    open(path, "wb").write(out + b"\0" * ((blocks + 7) // 8) + b"\xff\xd9")


def tiles_tiff(path, width, height, honest):
    """A TIFF of 1 x 1 tiles of 8-bit RGB: every tile the same black pixel when honest, else
    tile tables of zeros (a hole in the file)."""
    tiles = width * height
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 3, None), (259, 3, 1, 1),
               (262, 3, 1, 2), (277, 3, 1, 3), (284, 3, 1, 1), (322, 4, 1, 1), (323, 4, 1, 1),
               (324, 4, tiles, None), (325, 4, tiles, None)]
    directory = 8
    bits = directory + 2 + 12 * len(entries) + 4
    offsets = bits + 6
    counts = offsets + 4 * tiles
    where = {258: bits, 324: offsets, 325: counts}
    out = b"II*\0" + struct.pack("<I", directory) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        field = struct.pack("<I", where[tag]) if value is None else struct.pack(
            "<H2x" if kind == 3 else "<I", value)
        out += struct.pack("<HHI", tag, kind, count) + field
    out += struct.pack("<I", 0) + struct.pack("<3H", 8, 8, 8)
    if not honest:
        sparse(path, out, counts + 4 * tiles)
        return
    pixel = counts + 4 * tiles
    out += struct.pack("<I", pixel) * tiles + struct.pack("<I", 3) * tiles + bytes(3)
    open(path, "wb").write(out)


def bigtiff_wrap(path):
    """A BigTIFF of 16 x 4096 grey whose strip offsets count 2^61 eight-byte values, so that
    count * 8 wraps to 0; the first 4096 of them are real and point at one shared black strip."""
    width, height = 16, 4096
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1),
               (262, 3, 1, 1), (273, 16, 1 << 61, None), (277, 3, 1, 1), (278, 4, 1, 1),
               (279, 16, height, None), (284, 3, 1, 1)]
    directory = 16
    offsets = directory + 8 + 20 * len(entries) + 8
    counts = offsets + 8 * height
    strip = counts + 8 * height
    out = b"II+\0" + struct.pack("<HHQ", 8, 0, directory) + struct.pack("<Q", len(entries))
    for tag, kind, count, value in entries:
        field = {273: offsets, 279: counts}.get(tag, value)
        out += struct.pack("<HHQQ", tag, kind, count, field)
    out += struct.pack("<Q", 0)
    out += struct.pack("<Q", strip) * height + struct.pack("<Q", width) * height + bytes(width)
    open(path, "wb").write(out)


def lying_bmp(path):
    """An 8-bit run-length BMP claiming 16384 x 8192 whose runs end after 255 pixels."""
    palette = b"\0\0\0\0\xff\xff\xff\0"
    runs = b"\xff\x00\x00\x01"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDE, HIGH, 1, 8, 1, len(runs), 2835, 2835, 2, 0)
    open(path, "wb").write(b"BM" + struct.pack("<IHHI", offset + len(runs), 0, 0, offset) + info
                           + palette + runs)


def gradient(path, *options):
    corners = "topleft=0.05,0.1,0.2:topright=2,0.5,0.1:bottomleft=0.3,3,0.6:bottomright=4,2,1"
    subprocess.run(["oiiotool", "--pattern", "fill:" + corners, "%dx%d" % (WIDE, HIGH), "3",
                    *options, "-o", path], check=True)


# name: (purpose, writer)
PICTURES = {
    "zeros.exr": ("3 GB of zeros named as OpenEXR", lambda p: sparse(p, b"", 3 << 30)),
    "black.pfm": ("honest all-black float PFM, 16384 x 8192 RGB", black_pfm),
    "black.tga": ("honest all-black uncompressed TGA, 16384 x 8192 RGB", black_tga),
    "black.psd": ("honest all-black uncompressed PSD, 16384 x 8192 RGB", black_psd),
    "single-tile.exr": ("honest all-black OpenEXR of one uncompressed 16384 x 8192 tile",
                        single_tile_exr),
    "progressive-1.jpg": ("progressive JPEG, 1 component, claiming 16384 x 8192",
                          lambda p: jpeg(p, 0xC2, 1)),
    "progressive-4.jpg": ("progressive JPEG, 4 components, claiming 16384 x 8192",
                          lambda p: jpeg(p, 0xC2, 4)),
    "progressive-10.jpg": ("progressive JPEG, 10 components, claiming 16384 x 8192",
                           lambda p: jpeg(p, 0xC2, 10)),
    "arithmetic-1.jpg": ("arithmetic-coded JPEG, 1 component, claiming 16384 x 8192",
                         lambda p: jpeg(p, 0xC9, 1)),
    "arithmetic-4.jpg": ("arithmetic-coded JPEG, 4 components, claiming 16384 x 8192",
                         lambda p: jpeg(p, 0xC9, 4)),
    "arithmetic-10.jpg": ("arithmetic-coded JPEG, 10 components, claiming 16384 x 8192",
                          lambda p: jpeg(p, 0xC9, 10)),
    "four-component.jpg": ("honest progressive CMYK JPEG, 16384 x 8192, DC terms only",
                           four_component_jpeg),
    "interlaced.png": ("honest black interlaced 16-bit RGBA PNG, 16384 x 8192", interlaced_png),
    "run-length.tga": ("honest black run-length TGA, 16384 x 8192", rle_tga),
    "black.dds": ("honest black DXT1 DDS, 16384 x 8192", black_dds),
    "tiles.tif": ("TIFF of 16384 x 8192 tiles of 1 x 1 pixel, its tile tables zeros",
                  lambda p: tiles_tiff(p, WIDE, HIGH, False)),
    "small-tiles.tif": ("honest TIFF of 256 x 128 tiles of 1 x 1 pixel",
                        lambda p: tiles_tiff(p, 256, 128, True)),
    "lying.bmp": ("run-length BMP claiming 16384 x 8192 in 66 bytes", lying_bmp),
    "bigtiff-wrap.tif": ("BigTIFF whose strip offset count times 8 wraps to 0", bigtiff_wrap),
    "empty.exr": ("an empty file named as OpenEXR", lambda p: open(p, "wb").close()),
    "multipart.exr": ("an OpenEXR file of two parts of 8 x 4 pixels", multipart_exr),
    "small.exr": ("honest 64 x 32 OpenEXR gradient", small_exr),
    "small.hdr": ("honest 64 x 32 Radiance picture", small_hdr),
    "honest.exr": ("honest 16384 x 8192 ZIP OpenEXR of a four-corner gradient, half RGB",
                   lambda p: gradient(p, "-d", "half", "--compression", "zip")),
    "honest.hdr": ("honest 16384 x 8192 run-length Radiance four-corner gradient", gradient),
}


def main(arguments):
    if arguments[:1] == ["--list"]:
        for name, (purpose, _) in PICTURES.items():
            print("%-20s %s" % (name, purpose))
        return 0
    if not arguments:
        sys.exit(__doc__)
    folder, names = arguments[0], arguments[1:] or list(PICTURES)
    unknown = [name for name in names if name not in PICTURES]
    if unknown:
        sys.exit("unknown pictures: " + " ".join(unknown))
    os.makedirs(folder, exist_ok=True)
    for name in names:
        PICTURES[name][1](os.path.join(folder, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
