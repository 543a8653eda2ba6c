#!/usr/bin/env python3
"""Writes the scene engine's fixture files into tests/scene3d/fixtures/:
ZRX object files in the binary form (versions 2.0 and 1.02) and the text
form (1.1 and 1.0), a world file with its texture and objects, and the
small world the end-to-end probe draws. Every byte is written here from
the format's description; the tests state the meshes these files must
load to.

    python3 tools/scene3d_fixtures.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scene3d", "fixtures")

MAGIC = 0x00C6B317
STRIP, SEPARATE, FAN, WHITE = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFC


def binary_v2(path, colours, texcoords, frames):
    """frames: lists of (x, y, z, normal index, colour index)."""
    out = struct.pack("<Id", MAGIC, 2.0)
    out += struct.pack("<iii", len(frames), len(colours), len(texcoords))
    out += b"".join(struct.pack("<I", c) for c in colours)
    out += b"".join(struct.pack("<ff", u, v) for u, v in texcoords)
    for frame in frames:
        out += struct.pack("<i", len(frame))
        out += b"".join(struct.pack("<fffBB", *entry) for entry in frame)
    write(path, out)


def binary_quantised(path, version, colours, texcoords, frames):
    """frames: (offset xyz, scale xyz, entries of (qx, qy, qz, normal, colour))."""
    out = struct.pack("<Id", MAGIC, version)
    out += struct.pack("<iii", len(frames), len(colours), len(texcoords))
    out += b"".join(struct.pack("<I", c) for c in colours)
    out += b"".join(struct.pack("<ff", u, v) for u, v in texcoords)
    for offset, scale, entries in frames:
        out += struct.pack("<i", len(entries))
        out += struct.pack("<6f", *offset, *scale)
        out += b"".join(struct.pack("<5B", *entry) for entry in entries)
    write(path, out)


def bmp24(path, width, height, pixels):
    """pixels: rows top first of (r, g, b)."""
    row_bytes = (width * 3 + 3) & ~3
    body = b""
    for row in reversed(pixels):
        line = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in row)
        body += line + b"\0" * (row_bytes - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    write(path, header + info + body)


def write(path, data):
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("ascii"))


def main():
    # A strip quad in two frames (the second lifted by 1 in z), red and
    # green corners, normals +z (entry 5) and entry 0.
    binary_v2("quad_v2.zrx",
              colours=[STRIP, 0x000000FF, 0x0000FF00, WHITE],
              texcoords=[(0.0, 0.0), (0.0, -0.25), (1.0, -0.25), (0.0, -1.0), (1.0, -1.0)],
              frames=[
                  [(0, 0, 0, 0, 0), (0, 0, 0, 5, 1), (1, 0, 0, 5, 2), (0, 1, 0, 5, 1), (1, 1, 0, 0, 3)],
                  [(0, 0, 0, 0, 0), (0, 0, 1, 5, 1), (1, 0, 1, 5, 2), (0, 1, 1, 5, 1), (1, 1, 1, 0, 3)],
              ])
    # Version 1.02: one fan of four quantised corners, x = (q - offset) * scale.
    binary_quantised("fan_v102.zrx", 1.02,
                     colours=[FAN, 0x00FF0000],
                     texcoords=[(0.0, 0.0), (0.5, 0.25), (1.0, 0.5), (0.0, 1.0), (0.25, 0.75)],
                     frames=[((0.0, 0.0, 0.0), (0.5, 0.5, 0.5),
                              [(0, 0, 0, 0, 0), (255, 0, 0, 5, 1), (0, 0, 0, 5, 1), (0, 4, 0, 5, 1), (2, 4, 6, 161, 1)])])
    # Text, version 1.1: a red triangle and a quad in two colours of the
    # same polygon list, two frames, comments in the odd places the form
    # allows.
    write("shapes_v11.zrx", "\r\n".join([
        "ZRXA# the tag, then a comment",
        "1.1",
        "# two texture coordinates",
        "2\t0 0   1 0.5",
        "2",
        "255 0 0 3  0 0  1 1  2 0",
        "0 128 256 4 0 1 1 1 3 0 2 1",
        "2",
        "4",
        "0 0 0 0 0 1", "2 0 0 0 0 1", "0 2 0 0 0 1", "2 2 0 0 0 -1",
        "4",
        "0 0 5 0 0 1", "2 0 5 0 0 1", "0 2 5 0 0 1", "2 2 5 0 0 -1",
        ""]))
    # Text, version 1.0: vertices without normals, no texture coordinates.
    write("triangle_v10.zrx", "ZRXA 1.0 0 1 10 20 30 3 0 7 1 7 2 7 1 3 0 0 0 1 0 0 0 1 0\n")
    # A world: one texture and three objects, the second of which is missing.
    bmp24("world/stone.bmp", 2, 2, [[(255, 0, 0), (0, 255, 0)], [(0, 0, 255), (255, 255, 255)]])
    write("world/parts/shapes.zrx", open(os.path.join(OUT, "shapes_v11.zrx")).read())
    with open(os.path.join(OUT, "quad_v2.zrx"), "rb") as f:
        write("world/quad.zrx", f.read())
    write("world/level.zrw", "\r\n".join([
        ";ZRW a world of three parts",
        "[Textures]",
        "Count=1",
        "1=stone.bmp",
        "[OBJECTS]",
        "COUNT=3abc",
        "1=quad.zrx",
        "1ta=1",
        "1tb=3",
        "2=missing.zrx",
        "2ta=-2",
        "3=parts/shapes.zrx",
        "[objects]",
        "count=9",
        ""]))
    write("world/escape.zrw", "\r\n".join([
        ";ZRW names that leave the folder",
        "[objects]",
        "count=3",
        "1=../quad_v2.zrx",
        "2=/etc/passwd",
        "3=parts/../quad.zrx",
        ""]))
    # The probe's world: a floor of two coloured triangles and a block.
    binary_v2("probe/floor.zrx", colours=[SEPARATE, 0x00406080, 0x00804020],
              texcoords=[(0, 0)] * 7,
              frames=[[(0, 0, 0, 0, 0), (-4, 0, -4, 5, 1), (-4, 0, 4, 5, 1), (4, 0, 4, 5, 1),
                       (-4, 0, -4, 5, 2), (4, 0, 4, 5, 2), (4, 0, -4, 5, 2)]])
    block = []
    corners = [(-1, 0, -1), (1, 0, -1), (1, 2, -1), (-1, 2, -1), (-1, 0, 1), (1, 0, 1), (1, 2, 1), (-1, 2, 1)]
    faces = [(4, 5, 6, 7, 1), (1, 0, 3, 2, 2), (5, 1, 2, 6, 3), (0, 4, 7, 3, 4), (7, 6, 2, 3, 5)]
    for a, b, c, d, colour in faces:
        block.append((0, 0, 0, 0, 0))
        for i in (a, b, d, c):
            block.append((*corners[i], 5, colour))
    binary_v2("probe/block.zrx", colours=[STRIP, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF, 0x00FFFFFF],
              texcoords=[(0, 0)] * len(block), frames=[block])
    write("probe/scene.zrw", "\r\n".join([
        ";ZRW the probe's scene",
        "[textures]", "count=0",
        "[objects]", "count=2", "1=floor.zrx", "2=block.zrx", ""]))


if __name__ == "__main__":
    main()
