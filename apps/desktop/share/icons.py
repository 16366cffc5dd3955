#!/usr/bin/env python3
"""Draws the desktop game's icons for the hicolor theme: the web build's home-screen figure with
rounded corners, one PNG per size.

    python3 apps/desktop/share/icons.py --out DIR [--sizes 48,64,128,256,512]

writes DIR/<N>x<N>/apps/stickdash.png for every size N.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "web", "page"))
from make_site import icon, write  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="the icons folder (share/icons/hicolor of a build)")
    ap.add_argument("--sizes", default="48,64,128,256,512")
    args = ap.parse_args()
    for size in (int(s) for s in args.sizes.split(",")):
        folder = os.path.join(args.out, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "stickdash.png"), icon(size, "any"))


if __name__ == "__main__":
    main()
