#!/usr/bin/env python3
"""Draws the pictures compiled into the program and writes the resource file that lists them.

Tooth templates: one picture per fill style, tooth kind and tracing colour, at the pixel size of its
kind (the template fitting divides by these sizes). The ids and sizes are read from
src/curve/ToothPictures.h, so the tables live in one place. Sign-in pictures: the banner (578) and
the user (581) and lock (582) icons.

Standard library only; the output is deterministic, so running it again changes nothing.
Usage: python3 res/make_pictures.py
"""

import math
import pathlib
import re
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
OUT = HERE / "png"
QRC = HERE / "zevra.qrc"

# Tracing colours by colour column, as RGB (the tracing stores them as 0x00BBGGRR).
COLOURS = [
    (0, 0, 0),  # black, and every colour not listed
    (0, 0, 255),  # 0xFF0000 blue
    (128, 0, 128),  # 0x800080 purple
    (255, 0, 0),  # 0x0000FF red
    (0, 255, 0),  # 0x00FF00 green
    (255, 255, 255),  # 0xFFFFFF white
    (255, 102, 0),  # 0x0066FF orange
]

# Tooth outlines in the picture's own frame, x and y in 0..1, y downwards. Upper teeth have the
# crown at the bottom and the roots upwards; the lower ones are the same shapes turned over.
MOLAR_OUTLINE = [
    (0.06, 0.78), (0.10, 0.90), (0.20, 0.975), (0.30, 0.955), (0.40, 0.985), (0.50, 0.955),
    (0.62, 0.985), (0.74, 0.955), (0.84, 0.975), (0.93, 0.90), (0.96, 0.78), (0.90, 0.66),
    (0.84, 0.58), (0.88, 0.40), (0.90, 0.18), (0.84, 0.03), (0.76, 0.06), (0.72, 0.25),
    (0.64, 0.45), (0.52, 0.50), (0.42, 0.44), (0.32, 0.22), (0.24, 0.03), (0.15, 0.05),
    (0.12, 0.25), (0.14, 0.45), (0.16, 0.58), (0.10, 0.66),
]
MOLAR_CEJ = [(0.16, 0.60), (0.50, 0.63), (0.84, 0.60)]
MOLAR_PULP = [
    (0.34, 0.71), (0.50, 0.75), (0.66, 0.71), (0.63, 0.62), (0.56, 0.56), (0.50, 0.59),
    (0.44, 0.56), (0.37, 0.62),
]
INCISOR_OUTLINE = [
    (0.50, 0.01), (0.60, 0.08), (0.68, 0.25), (0.74, 0.42), (0.80, 0.55), (0.90, 0.66),
    (0.93, 0.78), (0.86, 0.90), (0.72, 0.975), (0.60, 0.995), (0.50, 0.975), (0.42, 0.90),
    (0.34, 0.80), (0.22, 0.70), (0.12, 0.62), (0.20, 0.54), (0.28, 0.40), (0.36, 0.22),
    (0.42, 0.08),
]
INCISOR_CEJ = [(0.16, 0.57), (0.48, 0.53), (0.80, 0.56)]
INCISOR_PULP = [
    (0.50, 0.07), (0.55, 0.30), (0.60, 0.55), (0.62, 0.70), (0.56, 0.70), (0.50, 0.55),
    (0.46, 0.30),
]

STROKE = 3.5  # half width of the outline in picture pixels (drawn at about a third of the size)
MARGIN = 5  # keeps the stroke inside the picture


# --- PNG ------------------------------------------------------------------------------------

def write_png(path, width, height, rgba):
    """rgba: bytearray of width * height * 4 bytes, not premultiplied."""
    stride = width * 4
    raw = b"".join(b"\x00" + bytes(rgba[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(
        b"IEND", b"")
    path.write_bytes(data)


# --- Rasterising ----------------------------------------------------------------------------

def catmull_rom(points, closed, steps=16):
    """Smooth curve through the points, sampled into a polyline."""
    n = len(points)
    out = []
    segments = n if closed else n - 1
    for i in range(segments):
        def at(k):
            return points[k % n] if closed else points[max(0, min(n - 1, k))]

        p0, p1, p2, p3 = at(i - 1), at(i), at(i + 1), at(i + 2)
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2 +
                       (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3) for c in range(2)))
    if not closed:
        out.append(points[-1])
    return out


def to_pixels(points, width, height, flip=False, margin=MARGIN):
    return [(margin + x * (width - 2 * margin), margin + ((1 - y) if flip else y) * (height - 2 * margin))
            for x, y in points]


def fill_coverage(width, height, polygons, sub=4):
    """Even-odd fill of closed polygons, anti-aliased by sub-rows and exact spans."""
    cov = [0.0] * (width * height)
    edges = []
    for poly in polygons:
        for i in range(len(poly)):
            a, b = poly[i], poly[(i + 1) % len(poly)]
            if a[1] != b[1]:
                edges.append((a, b))
    for y in range(height):
        row = y * width
        for s in range(sub):
            sy = y + (s + 0.5) / sub
            xs = sorted(a[0] + (sy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]) for a, b in edges
                        if (a[1] <= sy < b[1]) or (b[1] <= sy < a[1]))
            for k in range(0, len(xs) - 1, 2):
                x0, x1 = max(0.0, xs[k]), min(float(width), xs[k + 1])
                px = int(x0)
                while px < x1 and px < width:
                    overlap = min(px + 1, x1) - max(px, x0)
                    if overlap > 0:
                        cov[row + px] += overlap / sub
                    px += 1
    return [min(1.0, c) for c in cov]


def stroke_alpha(width, height, lines):
    """lines: (points, closed, half width). Coverage of round-ended strokes along the polylines."""
    alpha = [0.0] * (width * height)
    for points, closed, hw in lines:
        segs = list(zip(points, points[1:] + points[:1])) if closed else list(zip(points, points[1:]))
        for (ax, ay), (bx, by) in segs:
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy
            x0 = max(0, int(min(ax, bx) - hw - 1))
            x1 = min(width - 1, int(max(ax, bx) + hw + 1))
            y0 = max(0, int(min(ay, by) - hw - 1))
            y1 = min(height - 1, int(max(ay, by) + hw + 1))
            for py in range(y0, y1 + 1):
                cy = py + 0.5
                row = py * width
                for px in range(x0, x1 + 1):
                    cx = px + 0.5
                    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((cx - ax) * dx + (cy - ay) * dy) / ll))
                    ex, ey = cx - (ax + t * dx), cy - (ay + t * dy)
                    a = hw + 0.5 - math.sqrt(ex * ex + ey * ey)
                    if a > alpha[row + px]:
                        alpha[row + px] = min(1.0, a)
    return alpha


def compose(width, height, layers):
    """layers: (rgb, coverage list, opacity function of y or a constant), bottom first. Source-over,
    written not premultiplied."""
    out = bytearray(width * height * 4)
    for i in range(width * height):
        r = g = b = a = 0.0
        for rgb, cov, opacity in layers:
            c = cov[i]
            if c <= 0:
                continue
            sa = c * (opacity(i // width) if callable(opacity) else opacity)
            na = sa + a * (1 - sa)
            if na > 0:
                r = (rgb[0] * sa + r * a * (1 - sa)) / na
                g = (rgb[1] * sa + g * a * (1 - sa)) / na
                b = (rgb[2] * sa + b * a * (1 - sa)) / na
            a = na
        if a > 0:
            o = i * 4
            out[o] = int(r + 0.5)
            out[o + 1] = int(g + 0.5)
            out[o + 2] = int(b + 0.5)
            out[o + 3] = int(a * 255 + 0.5)
    return out


# --- Tooth templates ------------------------------------------------------------------------

def read_tooth_tables():
    text = (ROOT / "src" / "curve" / "ToothPictures.h").read_text()
    ids_block = re.search(r"kToothPictureIds\s*=\s*\{\{(.*?)\}\};", text, re.S).group(1)
    ids = [int(v) for v in re.findall(r"\d+", ids_block)]
    assert len(ids) == 3 * 4 * 7, "expected three tables of four kinds by seven colours"
    tables = [[ids[(t * 4 + k) * 7:(t * 4 + k + 1) * 7] for k in range(4)] for t in range(3)]
    sizes_block = re.search(r"kToothPictureSizes\s*=\s*\{(.*?)\};", text, re.S).group(1)
    sizes = [tuple(int(v) for v in m) for m in re.findall(r"QSize\((\d+),\s*(\d+)\)", sizes_block)]
    assert len(sizes) == 4
    return tables, sizes


def tooth_masks(kind, width, height):
    lower = kind in (1, 3)
    molar = kind in (0, 1)
    outline = MOLAR_OUTLINE if molar else INCISOR_OUTLINE
    cej = MOLAR_CEJ if molar else INCISOR_CEJ
    pulp = MOLAR_PULP if molar else INCISOR_PULP
    body = to_pixels(catmull_rom(outline, True), width, height, lower)
    cej_line = to_pixels(catmull_rom(cej, False), width, height, lower)
    pulp_line = to_pixels(catmull_rom(pulp, True), width, height, lower)
    fill = fill_coverage(width, height, [body])
    lines = stroke_alpha(width, height,
                         [(body, True, STROKE), (cej_line, False, STROKE * 0.6), (pulp_line, True, STROKE * 0.5)])

    # Gradient: strongest at the crown, fading toward the roots.
    def fade(y):
        f = y / max(1, height - 1)
        return 0.12 + 0.6 * ((1 - f) if lower else f)

    return fill, lines, fade


def lighten(rgb, amount):
    return tuple(c + (255 - c) * amount for c in rgb)


def tooth_picture(style, rgb, masks, width, height):
    fill, lines, fade = masks
    if style == 0:
        layers = [(rgb, lines, 1.0)]
    elif style == 1:
        layers = [(rgb, fill, fade), (rgb, lines, 1.0)]
    else:
        layers = [(lighten(rgb, 0.45), fill, 1.0), (rgb, lines, 1.0)]
    return compose(width, height, layers)


# --- Sign-in pictures -----------------------------------------------------------------------

def circle(cx, cy, r, steps=96):
    return [(cx + r * math.cos(2 * math.pi * k / steps), cy + r * math.sin(2 * math.pi * k / steps))
            for k in range(steps)]


def banner():
    width, height = 1177, 209
    out = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            f = x / (width - 1)
            o = (y * width + x) * 4
            out[o:o + 4] = bytes((int(20 + 40 * f), int(60 + 80 * f), int(130 + 90 * f), 255))
    tooth = to_pixels(catmull_rom(INCISOR_OUTLINE, True), 70, 180, margin=0)
    tooth = [(x + 60, y + 14) for x, y in tooth]
    rule = [(170.0, 140.0), (1117.0, 140.0)]
    white = stroke_alpha(width, height, [(tooth, True, 2.5), (rule, False, 1.0)])
    for i, a in enumerate(white):
        if a > 0:
            o = i * 4
            for c in range(3):
                out[o + c] = int(out[o + c] * (1 - a) + 255 * a + 0.5)
    return width, height, out


def user_icon():
    size = 72
    head = circle(36, 25, 13)
    shoulders = [(36 + 26 * math.cos(math.pi + math.pi * k / 48), 66 + 24 * math.sin(math.pi + math.pi * k / 48))
                 for k in range(49)]
    fill = fill_coverage(size, size, [head, shoulders])
    return size, size, compose(size, size, [((110, 120, 135), fill, 1.0)])


def lock_icon():
    size = 72
    shackle = [(36 + 15 * math.cos(math.pi + math.pi * k / 32), 32 + 17 * math.sin(math.pi + math.pi * k / 32))
               for k in range(33)]
    shackle = [(21.0, 34.0)] + shackle + [(51.0, 34.0)]
    body = [(14.0, 33.0), (58.0, 33.0), (58.0, 66.0), (14.0, 66.0)]
    keyhole = circle(36, 47, 4.5, 32)
    fill = fill_coverage(size, size, [body, keyhole])
    ring = stroke_alpha(size, size, [(shackle, False, 3.5)])
    grey = (110, 120, 135)
    return size, size, compose(size, size, [(grey, ring, 1.0), (grey, fill, 1.0)])


# --- Main -----------------------------------------------------------------------------------

def main():
    OUT.mkdir(exist_ok=True)
    tables, sizes = read_tooth_tables()
    written = []
    for kind in range(4):
        width, height = sizes[kind]
        masks = tooth_masks(kind, width, height)
        for style in range(3):
            for column, rgb in enumerate(COLOURS):
                pid = tables[style][kind][column]
                write_png(OUT / f"{pid}.png", width, height, tooth_picture(style, rgb, masks, width, height))
                written.append(pid)
    for pid, make in ((578, banner), (581, user_icon), (582, lock_icon)):
        width, height, data = make()
        write_png(OUT / f"{pid}.png", width, height, data)
        written.append(pid)

    lines = ["<!DOCTYPE RCC>", "<!-- Written by make_pictures.py; run it again instead of editing. -->",
             "<RCC version=\"1.0\">", "<qresource prefix=\"/png\">"]
    lines += [f"    <file alias=\"{pid}.png\">png/{pid}.png</file>" for pid in sorted(written)]
    lines += ["</qresource>", "</RCC>", ""]
    QRC.write_text("\n".join(lines))
    print(f"{len(written)} pictures written to {OUT}")


if __name__ == "__main__":
    main()
