#!/usr/bin/env python3
"""Writes the web page around the built game into the site folder.

The site folder already holds stickdash.js, .wasm and .data from the link. This adds:
  index.html             the page, told the sizes of the files it downloads
  sw.js                  the service worker, with this version's name and file list
  manifest.webmanifest   the web app manifest
  icon-*.png             the home-screen icons, drawn here
  *.br, *.gz             brotli and gzip copies of every file, which `make serve` sends to browsers
                         that take them

The version is a hash of everything the page serves, so a new build gets a new offline cache.
"""
import argparse
import gzip
import hashlib
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import zlib

GAME_FILES = ["stickdash.js", "stickdash.wasm", "stickdash.data"]
ICONS = {"icon-192.png": (192, "any"), "icon-512.png": (512, "any"),
         "icon-maskable-512.png": (512, "maskable"), "icon-180.png": (180, "full")}

SKY_TOP = (0x4F, 0xB3, 0xF2)
SKY_BOTTOM = (0x9F, 0xDC, 0xFF)
FIGURE = (0xFF, 0xFF, 0xFF)
SHADOW = (0x2A, 0x7F, 0xC0)


def png(width, height, rgba):
    """A PNG file from rows of RGBA bytes."""
    raw = b"".join(b"\x00" + bytes(row) for row in rgba)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# A runner in mid-stride, in a unit square (y down): limbs as segments, the head as a circle.
JOINTS = {"neck": (0.54, 0.37), "hip": (0.46, 0.59), "hand1": (0.75, 0.36), "elbow1": (0.66, 0.48),
          "hand2": (0.30, 0.52), "elbow2": (0.38, 0.44), "knee1": (0.61, 0.69), "foot1": (0.58, 0.85),
          "knee2": (0.35, 0.70), "foot2": (0.24, 0.77)}
BONES = [("neck", "hip"), ("neck", "elbow1"), ("elbow1", "hand1"), ("neck", "elbow2"), ("elbow2", "hand2"),
         ("hip", "knee1"), ("knee1", "foot1"), ("hip", "knee2"), ("knee2", "foot2")]
HEAD = ((0.585, 0.245), 0.085)
LIMB = 0.034  # half the limb width
SPEED_LINES = [((0.10, 0.40), (0.22, 0.40)), ((0.06, 0.50), (0.16, 0.50)), ((0.10, 0.60), (0.20, 0.60))]


def coverage(size, scale, offset):
    """Anti-aliased coverage (0..1) of the figure, per pixel, drawn at `scale` of the square."""
    cov = [[0.0] * size for _ in range(size)]

    def place(p):
        return ((p[0] - 0.5) * scale + 0.5 + offset[0]) * size, ((p[1] - 0.5) * scale + 0.5 + offset[1]) * size

    def stamp(a, b, radius):
        (ax, ay), (bx, by) = place(a), place(b)
        r = radius * scale * size
        x0, x1 = int(max(0, min(ax, bx) - r - 2)), int(min(size, max(ax, bx) + r + 2))
        y0, y1 = int(max(0, min(ay, by) - r - 2)), int(min(size, max(ay, by) + r + 2))
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1e-9
        for y in range(y0, y1):
            row = cov[y]
            py = y + 0.5 - ay
            for x in range(x0, x1):
                px = x + 0.5 - ax
                t = min(1.0, max(0.0, (px * dx + py * dy) / length2))
                d = math.hypot(px - t * dx, py - t * dy) - r
                c = 0.5 - d
                if c > row[x]:
                    row[x] = 1.0 if c >= 1 else c

    for a, b in BONES:
        stamp(JOINTS[a], JOINTS[b], LIMB)
    stamp(HEAD[0], HEAD[0], HEAD[1])
    for a, b in SPEED_LINES:
        stamp(a, b, LIMB * 0.55)
    return cov


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def icon(size, kind):
    # Maskable icons keep the figure inside the safe circle; the others fill the square.
    scale = 0.62 if kind == "maskable" else 0.86
    figure = coverage(size, scale, (0, 0))
    shadow = coverage(size, scale, (0.0, 0.018))
    radius = size * 0.22 if kind == "any" else 0
    rows = []
    for y in range(size):
        row = bytearray()
        sky = mix(SKY_TOP, SKY_BOTTOM, y / max(1, size - 1))
        for x in range(size):
            alpha = 1.0
            if radius:
                # Rounded corners, anti-aliased.
                cx = min(max(x + 0.5, radius), size - radius)
                cy = min(max(y + 0.5, radius), size - radius)
                alpha = min(1.0, max(0.0, radius - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5))
            colour = mix(sky, SHADOW, shadow[y][x] * 0.8)
            colour = mix(colour, FIGURE, figure[y][x])
            row += bytes(colour) + bytes([int(round(alpha * 255))])
        rows.append(row)
    return png(size, size, rows)


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True, help="the page's source folder (apps/web/page)")
    ap.add_argument("--site", required=True, help="the site folder with the linked game")
    args = ap.parse_args()

    for name in GAME_FILES:
        if not os.path.isfile(os.path.join(args.site, name)):
            sys.exit(f"make_site: {os.path.join(args.site, name)} is missing: link the game first")

    def source(name):
        with open(os.path.join(args.page, name), "rb") as f:
            return f.read()

    # Icons change only with this script: drawn again only when it is newer than they are.
    me = os.path.getmtime(__file__)
    for name, (size, kind) in ICONS.items():
        path = os.path.join(args.site, name)
        if not os.path.isfile(path) or os.path.getmtime(path) < me:
            write(path, icon(size, kind))

    digest = hashlib.sha256()
    for name in GAME_FILES + list(ICONS):
        with open(os.path.join(args.site, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    for name in ["index.html", "sw.js", "manifest.webmanifest"]:
        digest.update(name.encode() + b"\0" + source(name))
    version = digest.hexdigest()[:12]

    sizes = {name: os.path.getsize(os.path.join(args.site, name)) for name in GAME_FILES}
    index = source("index.html").decode()
    index = index.replace("@WASM_BYTES@", str(sizes["stickdash.wasm"]))
    index = index.replace("@DATA_BYTES@", str(sizes["stickdash.data"]))
    write(os.path.join(args.site, "index.html"), index.encode())

    served = ["./", "index.html", "manifest.webmanifest"] + GAME_FILES + list(ICONS)
    worker = source("sw.js").decode().replace("@VERSION@", version).replace("@FILES@", json.dumps(served))
    write(os.path.join(args.site, "sw.js"), worker.encode())
    write(os.path.join(args.site, "manifest.webmanifest"), source("manifest.webmanifest"))
    write(os.path.join(args.site, "version.txt"), (version + "\n").encode())

    # Compressed once here rather than on every request; PNGs are compressed already. Brotli
    # (Debian's brotli) is a quarter smaller than gzip on the game's files.
    brotli = shutil.which("brotli")
    if not brotli:
        sys.exit("make_site: brotli is missing: run scripts/install-web-deps.sh")
    for name in ["index.html", "sw.js", "manifest.webmanifest"] + GAME_FILES:
        path = os.path.join(args.site, name)
        with open(path, "rb") as f:
            data = f.read()
        write(path + ".gz", gzip.compress(data, compresslevel=9, mtime=0))
        subprocess.run([brotli, "--quality=11", "--force", "--output=" + path + ".br.tmp", path], check=True)
        os.replace(path + ".br.tmp", path + ".br")
        os.utime(path + ".br")  # brotli gives its output the input's time, to the second: now
    print(f"make_site: version {version} in {args.site}")


if __name__ == "__main__":
    main()
