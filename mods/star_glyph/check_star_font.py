#!/usr/bin/python3
"""check_star_font.py ORIGINAL PATCHED: reads the font that StarGlyphHook
patched with fonttools and checks the star on its own terms: one contour of
ten on-curve points where the outline of a star as tall as H puts them, the
advance width and left side bearing, and no other byte changed than the
glyph's slot and its metrics entry."""
import math
import sys

from fontTools.ttLib import TTFont


def star_points(cap):
    big = 0.62 * cap
    cx, cy = 0.951 * big + 0.08 * cap, 0.47 * cap
    points = []
    for k in range(10):
        theta = math.pi * k / 5
        r = big if k % 2 == 0 else 0.42 * big
        points.append((max(0, int(cx + r * math.sin(theta) + 0.5)), math.floor(cy + r * math.cos(theta) + 0.5)))
    return points, int(2 * cx)


def main(original_path, patched_path):
    original = open(original_path, "rb").read()
    patched = open(patched_path, "rb").read()
    font = TTFont(patched_path)
    cmap = font.getBestCmap()
    name = cmap[164]
    glyph_id = font.getGlyphID(name)
    glyf = font["glyf"]
    cap = glyf[cmap[72]].yMax
    points, advance = star_points(cap)
    star = glyf[name]
    failures = []
    if star.numberOfContours != 1:
        failures.append("contours %d" % star.numberOfContours)
    if list(star.endPtsOfContours) != [9]:
        failures.append("contour ends %s" % list(star.endPtsOfContours))
    got = [tuple(p) for p in star.coordinates]
    if got != points:
        failures.append("points %s, wanted %s" % (got, points))
    if any(not (f & 1) for f in star.flags):
        failures.append("points off the curve")
    xs = [p[0] for p in points]
    if font["hmtx"][name] != (advance, min(xs)):
        failures.append("metrics %s, wanted %s" % (font["hmtx"][name], (advance, min(xs))))
    # Only the slot and the metrics entry differ from the original.
    reader = TTFont(original_path).reader
    loca = TTFont(original_path)["loca"]
    slot = (reader.tables["glyf"].offset + loca[glyph_id], reader.tables["glyf"].offset + loca[glyph_id + 1])
    metrics = (reader.tables["hmtx"].offset + 4 * glyph_id, reader.tables["hmtx"].offset + 4 * glyph_id + 4)
    changed = [i for i in range(len(original)) if original[i] != patched[i]]
    stray = [i for i in changed if not (slot[0] <= i < slot[1] or metrics[0] <= i < metrics[1])]
    if len(original) != len(patched) or stray:
        failures.append("bytes outside the slot changed: %s" % stray[:8])
    print("star glyph %d (slot %d bytes), cap height %d: points %s, advance %d" %
          (glyph_id, slot[1] - slot[0], cap, got, advance))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
