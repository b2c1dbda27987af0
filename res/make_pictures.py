#!/usr/bin/env python3
"""Draws the pictures compiled into the program and writes the resource file that lists them.

Tooth templates: one picture per fill style, tooth kind and tracing colour, at the pixel size of its
kind (the template fitting divides by these sizes). The ids and sizes are read from
src/core/tracing/ToothPictures.h, so the tables live in one place. Sign-in pictures: the banner (578) and
the user (581) and lock (582) icons; the default head picture of the account (574). Main window: the ribbon's image strips of 32 x 32 icons (549 for
"Main", 551 for "System"), the application button (550), the splash picture (349) and the patient
pane's icons (161, 162). Result report: the logo at the head of its PDF (566). Landmark window: the
two reference skulls (381 facing right, 465 facing left) drawn through the landmark positions of the
fixture skull, so that the markers of the analysis definitions fall on them, and the buttons'
pictures (413, 414). Editors' picture buttons (473, 474, 475, 477). Patient browser: the database,
search and new-patient buttons (472, 397, 396) and the page buttons (562 to 565). The up and down
buttons over a list row (558, 559).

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
    text = (ROOT / "src" / "core" / "tracing" / "ToothPictures.h").read_text()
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


def default_head():
    """The account's head picture while the user has none: a person's outline on an opaque pale
    ground, 512 x 512."""
    size = 512
    head = circle(256, 200, 92, 128)
    shoulders = [(256 + 190 * math.cos(math.pi + math.pi * k / 64), 512 + 170 * math.sin(math.pi + math.pi * k / 64))
                 for k in range(65)]
    ground = [1.0] * (size * size)
    person = fill_coverage(size, size, [head, shoulders], sub=2)
    return size, size, compose(size, size, [((226, 232, 240), ground, 1.0), ((140, 152, 170), person, 1.0)])


# --- Main window pictures -------------------------------------------------------------------

INK = (45, 62, 92)
BLUE = (36, 112, 196)
GREEN = (38, 150, 78)
ORANGE = (232, 140, 28)
RED = (205, 52, 52)
PAPER = (250, 250, 246)
FOLDER = (246, 210, 110)
ICON = 32


def arc(cx, cy, r, start, end, steps=40):
    """Points along a circle from `start` to `end` degrees (clockwise on screen, y down)."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * k / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * k / steps))) for k in range(steps + 1)]


def arrow_head(tip, frm, size=5.0):
    """The two barbs of an arrow at `tip` pointing away from `frm`."""
    dx, dy = tip[0] - frm[0], tip[1] - frm[1]
    n = math.hypot(dx, dy) or 1.0
    ux, uy = dx / n, dy / n
    left = (tip[0] - size * (ux + 0.6 * uy), tip[1] - size * (uy - 0.6 * ux))
    right = (tip[0] - size * (ux - 0.6 * uy), tip[1] - size * (uy + 0.6 * ux))
    return [left, tip, right]


class Icon:
    """A small line-art picture: fills and strokes in picture pixels, composed bottom first."""

    def __init__(self, size=ICON):
        self.size = size
        self.layers = []

    def fill(self, rgb, *polygons, opacity=1.0):
        self.layers.append((rgb, fill_coverage(self.size, self.size, list(polygons)), opacity))
        return self

    def line(self, rgb, points, closed=False, width=2.2):
        self.layers.append((rgb, stroke_alpha(self.size, self.size, [(points, closed, width / 2)]), 1.0))
        return self

    def lines(self, rgb, polylines, width=2.2):
        self.layers.append(
            (rgb, stroke_alpha(self.size, self.size, [(p, False, width / 2) for p in polylines]), 1.0))
        return self

    def dot(self, rgb, cx, cy, r):
        return self.fill(rgb, circle(cx, cy, r, 32))

    def pixels(self):
        return compose(self.size, self.size, self.layers)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def floppy(icon, x, y, s):
    body = [(x, y), (x + s * 0.8, y), (x + s, y + s * 0.2), (x + s, y + s), (x, y + s)]
    icon.fill(BLUE, body, opacity=0.85).line(INK, body, True, 1.6)
    icon.fill(PAPER, rect(x + s * 0.22, y + s * 0.55, x + s * 0.78, y + s - 1.5))
    icon.fill(PAPER, rect(x + s * 0.25, y + 1.2, x + s * 0.65, y + s * 0.3))


def magnifier(sign):
    icon = Icon().fill(PAPER, circle(13, 13, 8.5)).line(INK, circle(13, 13, 8.5), True, 2.2)
    icon.line(INK, [(19.5, 19.5), (28, 28)], width=4.0)
    if sign in "+-":
        icon.line(BLUE, [(9, 13), (17, 13)], width=2.2)
    if sign == "+":
        icon.line(BLUE, [(13, 9), (13, 17)], width=2.2)
    if sign == "v":
        icon.fill(BLUE, [(22, 5), (30, 5), (26, 10)])
    return icon


def head_profile(dx=0.0, dy=0.0):
    return [(x + dx, y + dy) for x, y in
            [(21, 3), (13, 4), (8.5, 9), (7, 15), (8.5, 19), (7, 22.5), (10, 24.5), (10.5, 28.5), (20, 29)]]


def gear(icon, cx, cy, r, rgb):
    teeth = [[(cx + r * math.cos(a), cy + r * math.sin(a)), (cx + (r + 3.5) * math.cos(a), cy + (r + 3.5) * math.sin(a))]
             for a in (math.pi * k / 4 for k in range(8))]
    icon.lines(rgb, teeth, 3.2).line(rgb, circle(cx, cy, r), True, 2.4).line(rgb, circle(cx, cy, r * 0.35), True, 1.8)


def main_icons():
    icons = []
    # 0 New Open: an open folder.
    back = [(3, 8), (11, 8), (13.5, 11), (27, 11), (27, 26), (3, 26)]
    front = [(7, 15), (31, 15), (26, 26), (3, 26)]
    icons.append(Icon().fill(FOLDER, back).line(INK, back, True, 1.6).fill((252, 228, 150), front)
                 .line(INK, front, True, 1.6))
    # 1 Save, 2 Save.All.
    one = Icon()
    floppy(one, 4, 4, 24)
    icons.append(one)
    two = Icon()
    floppy(two, 2, 2, 18)
    floppy(two, 12, 12, 18)
    icons.append(two)
    # 3 Ceph: a profile with landmarks.
    icons.append(Icon().line(INK, head_profile(), width=2.2).dot(RED, 12.5, 9.5, 2.2).dot(RED, 8.5, 17, 2.2)
                 .dot(RED, 15, 22, 2.2).dot(RED, 22, 13, 2.2))
    # 4 Edit: a pencil.
    body = [(6, 22), (21, 7), (25, 11), (10, 26)]
    icons.append(Icon().fill(ORANGE, body).line(INK, body, True, 1.6).fill(INK, [(6, 22), (10, 26), (3.5, 28.5)])
                 .line(INK, [(18.5, 9.5), (22.5, 13.5)], width=1.6))
    # 5 Add Point: a point and a plus.
    icons.append(Icon().dot(RED, 12, 20, 4.5).line(GREEN, [(23, 3), (23, 15)], width=3.0)
                 .line(GREEN, [(17, 9), (29, 9)], width=3.0))
    # 6 Point-Line: points joined by a line.
    pts = [(4, 25), (12, 11), (20, 20), (28, 6)]
    icon = Icon().line(BLUE, pts, width=2.0)
    for x, y in pts:
        icon.dot(RED, x, y, 2.6)
    icons.append(icon)
    # 7 Reference Axis: two axes with arrows.
    icons.append(Icon().lines(INK, [[(16, 29), (16, 3)], [(3, 16), (29, 16)], arrow_head((16, 3), (16, 29)),
                                    arrow_head((29, 16), (3, 16))], 2.0).dot(RED, 16, 16, 2.6))
    # 8 Edit Option: three sliders.
    icon = Icon().lines(INK, [[(4, 8), (28, 8)], [(4, 16), (28, 16)], [(4, 24), (28, 24)]], 1.8)
    for x, y in ((11, 8), (21, 16), (14, 24)):
        icon.fill(BLUE, rect(x - 2.5, y - 4, x + 2.5, y + 4)).line(INK, rect(x - 2.5, y - 4, x + 2.5, y + 4), True, 1.2)
    icons.append(icon)
    # 9 Undo: a turning arrow.
    bend = arc(16, 18, 9, 10, -200)
    icons.append(Icon().line(BLUE, bend, width=2.8).line(BLUE, arrow_head(bend[-1], bend[-4], 6), width=2.8))
    # 10 Drag: arrows to four sides.
    c = (16, 16)
    ends = [(16, 3), (16, 29), (3, 16), (29, 16)]
    icons.append(Icon().lines(INK, [[c, e] for e in ends] + [arrow_head(e, c, 5) for e in ends], 2.2))
    # 11 Zoom In, 12 Zoom Out, 13 Zoom.
    icons += [magnifier("+"), magnifier("-"), magnifier("v")]
    # 14 Picture Size: a frame holding "1:1".
    icons.append(Icon().fill(PAPER, rect(3, 6, 29, 26)).line(INK, rect(3, 6, 29, 26), True, 1.8)
                 .lines(BLUE, [[(10, 11), (10, 21)], [(22, 11), (22, 21)], [(8, 13), (10, 11)], [(20, 13), (22, 11)]], 2.2)
                 .dot(BLUE, 16, 13.5, 1.4).dot(BLUE, 16, 18.5, 1.4))
    # 15 Screen Size: a screen with arrows out to its corners.
    icon = Icon().fill(PAPER, rect(3, 4, 29, 21)).line(INK, rect(3, 4, 29, 21), True, 1.8)
    icon.lines(INK, [[(16, 21), (16, 26)], [(10, 27), (22, 27)]], 2.2)
    corners = [((11, 9), (7, 7.5)), ((21, 9), (25, 7.5)), ((11, 16), (7, 17.5)), ((21, 16), (25, 17.5))]
    icons.append(icon.lines(BLUE, [[a, b] for a, b in corners] + [arrow_head(b, a, 3.5) for a, b in corners], 1.6))
    # 16 Report: a page with lines.
    page = [(6, 3), (20, 3), (26, 9), (26, 29), (6, 29)]
    icons.append(Icon().fill(PAPER, page).line(INK, page, True, 1.6).line(INK, [(20, 3), (20, 9), (26, 9)], width=1.4)
                 .lines(BLUE, [[(10, 14), (22, 14)], [(10, 19), (22, 19)], [(10, 24), (18, 24)]], 1.8))
    # 17 Result Comparision: pairs of bars.
    icon = Icon().line(INK, [(3, 3), (3, 28), (29, 28)], width=1.8)
    for x, a, b in ((7, 14, 18), (15, 8, 12), (23, 17, 10)):
        icon.fill(BLUE, rect(x, a, x + 3.5, 27)).fill(ORANGE, rect(x + 3.5, b, x + 7, 27))
    icons.append(icon)
    # 18 Superimpose: two profiles laid over each other.
    icons.append(Icon().line(BLUE, head_profile(-2, 0), width=2.0).line(ORANGE, head_profile(3, 1.5), width=2.0))
    # 19 Customize: a list with marks.
    icon = Icon()
    for y in (7, 16, 25):
        icon.line(GREEN, [(3, y), (5.5, y + 2.5), (10, y - 3)], width=2.0).line(INK, [(13, y), (29, y)], width=2.0)
    icons.append(icon)
    # 20 Parameter: a table.
    icons.append(Icon().fill(PAPER, rect(3, 5, 29, 27)).fill(BLUE, rect(3, 5, 29, 11), opacity=0.6)
                 .line(INK, rect(3, 5, 29, 27), True, 1.6)
                 .lines(INK, [[(3, 11), (29, 11)], [(3, 16.5), (29, 16.5)], [(3, 22), (29, 22)], [(12, 5), (12, 27)],
                              [(20.5, 5), (20.5, 27)]], 1.2))
    # 21 Option: a gear.
    icon = Icon()
    gear(icon, 16, 16, 8, INK)
    icons.append(icon)
    # 22 Import Patient: an arrow into a tray.
    tray = [(3, 18), (3, 28), (29, 28), (29, 18)]
    icons.append(Icon().line(INK, tray, width=2.2).line(INK, [(9, 22), (23, 22)], width=1.6)
                 .lines(GREEN, [[(16, 2), (16, 19)], arrow_head((16, 19), (16, 2), 6)], 3.0))
    # 23 Rotation: an arrow round a circle.
    turn = arc(16, 16, 10, -60, 240)
    icons.append(Icon().line(BLUE, turn, width=2.6).line(BLUE, arrow_head(turn[-1], turn[-4], 6), width=2.6)
                 .dot(INK, 16, 16, 2.2))
    # 24 Merge: two pictures overlapping.
    icons.append(Icon().fill(BLUE, circle(12, 16, 9), opacity=0.55).fill(ORANGE, circle(20, 16, 9), opacity=0.55)
                 .line(INK, circle(12, 16, 9), True, 1.4).line(INK, circle(20, 16, 9), True, 1.4))
    return icons


def system_icons():
    icons = []
    # 0 About: "i" in a circle.
    icons.append(Icon().fill(BLUE, circle(16, 16, 13)).dot(PAPER, 16, 9.5, 2.2)
                 .line(PAPER, [(16, 14), (16, 24)], width=3.4))
    # 1 Backup Setting: an archive box and a clock.
    box = rect(3, 12, 21, 28)
    icon = Icon().fill(FOLDER, box).line(INK, box, True, 1.6).line(INK, [(9, 17), (15, 17)], width=2.0)
    icon.fill(PAPER, circle(23, 10, 7.5)).line(INK, circle(23, 10, 7.5), True, 1.6)
    icons.append(icon.line(BLUE, [(23, 6), (23, 10), (26, 12)], width=1.8))
    # 2 Cloud Patients: a cloud.
    cloud = arc(10, 19, 6, 90, 270) + arc(16, 13, 7.5, 190, 340) + arc(23, 18, 6, 260, 450)
    icons.append(Icon().fill((220, 235, 250), cloud).line(BLUE, cloud, True, 2.2))
    # 3 Help: "?" in a circle.
    hook = arc(16, 12, 5, 180, 400)
    icons.append(Icon().fill(GREEN, circle(16, 16, 13)).line(PAPER, hook + [(16, 19)], width=3.0)
                 .dot(PAPER, 16, 23.5, 2.0))
    # 4 Restore: an arrow out of a box.
    box = rect(4, 16, 28, 28)
    icons.append(Icon().fill(FOLDER, box).line(INK, box, True, 1.6)
                 .lines(GREEN, [[(16, 24), (16, 3)], arrow_head((16, 3), (16, 24), 6)], 3.0))
    # 5 Update: two turning arrows.
    upper = arc(16, 16, 10, 200, 340)
    lower = arc(16, 16, 10, 20, 160)
    icons.append(Icon().line(BLUE, upper, width=2.6).line(BLUE, arrow_head(upper[-1], upper[-4], 5.5), width=2.6)
                 .line(GREEN, lower, width=2.6).line(GREEN, arrow_head(lower[-1], lower[-4], 5.5), width=2.6))
    return icons


def button_icon(kind):
    """The 20-pixel pictures of the editors' picture buttons: new, delete, rename, workbook."""
    def make():
        icon = Icon(20)
        page = [(3, 2), (13, 2), (17, 6), (17, 18), (3, 18)]
        if kind == "new":
            icon.fill(PAPER, page).line(INK, page, True, 1.4).lines(GREEN, [[(10, 6), (10, 15)], [(5.5, 10.5), (14.5, 10.5)]], 2.4)
        elif kind == "delete":
            icon.lines(RED, [[(4, 4), (16, 16)], [(16, 4), (4, 16)]], 3.0)
        elif kind == "rename":
            icon.fill(PAPER, rect(2, 6, 18, 14)).line(INK, rect(2, 6, 18, 14), True, 1.4) \
                .lines(BLUE, [[(5, 10), (11, 10)], [(13, 4), (13, 16)], [(11, 4), (15, 4)], [(11, 16), (15, 16)]], 1.6)
        else:
            icon.fill(GREEN, rect(2, 2, 18, 18)).lines(PAPER, [[(6, 6), (14, 14)], [(14, 6), (6, 14)]], 2.4)
        return 20, 20, icon.pixels()
    return make


def strip(icons):
    width = ICON * len(icons)
    out = bytearray(width * ICON * 4)
    for k, icon in enumerate(icons):
        data = icon.pixels()
        for y in range(ICON):
            row = (y * width + k * ICON) * 4
            out[row:row + ICON * 4] = data[y * ICON * 4:(y + 1) * ICON * 4]
    return width, ICON, out


def application_logo():
    size = 45
    icon = Icon(size)
    disc = circle(22.5, 22.5, 21)
    icon.fill((30, 80, 160), disc).fill((70, 140, 220), circle(22.5, 17, 15), opacity=0.5)
    tooth = to_pixels(catmull_rom(INCISOR_OUTLINE, True), 22, 30, margin=0)
    tooth = [(x + 11.5, y + 7.5) for x, y in tooth]
    icon.line((255, 255, 255), tooth, True, 2.4).line((20, 50, 110), disc, True, 1.5)
    return size, size, icon.pixels()


LETTERS = {
    "Z": [[(0, 0), (1, 0), (0, 1), (1, 1)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.75, 0.5)]],
    "V": [[(0, 0), (0.5, 1), (1, 0)]],
    "R": [[(0, 1), (0, 0), (0.72, 0), (1, 0.13), (1, 0.37), (0.72, 0.5), (0, 0.5)], [(0.45, 0.5), (1, 1)]],
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.62), (0.78, 0.62)]],
}


def splash():
    width, height = 686, 291
    out = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            f = x / (width - 1)
            g = y / (height - 1)
            o = (y * width + x) * 4
            out[o:o + 4] = bytes((int(18 + 30 * f + 10 * g), int(52 + 70 * f + 20 * g), int(118 + 80 * f), 255))
    strokes = []
    tooth = to_pixels(catmull_rom(INCISOR_OUTLINE, True), 110, 230, margin=0)
    strokes.append(([(x + 60, y + 30) for x, y in tooth], True, 3.0))
    x0, top, w, h, gap = 250, 80, 56, 90, 26
    for k, ch in enumerate("ZEVRA"):
        for line in LETTERS[ch]:
            strokes.append(([(x0 + k * (w + gap) + px * w, top + py * h) for px, py in line], False, 5.0))
    strokes.append(([(250.0, 200.0), (636.0, 200.0)], False, 1.2))
    white = stroke_alpha(width, height, strokes)
    dots = fill_coverage(width, height, [circle(250 + 386 * k / 6, 200, 4.5, 24) for k in range(7)])
    for i in range(width * height):
        o = i * 4
        a = white[i]
        if a > 0:
            for c in range(3):
                out[o + c] = int(out[o + c] * (1 - a) + 255 * a + 0.5)
        d = dots[i]
        if d > 0:
            for c, v in enumerate((255, 190, 90)):
                out[o + c] = int(out[o + c] * (1 - d) + v * d + 0.5)
    return width, height, out


def report_logo():
    """The PDF report's logo: a ring round a dot beside the word, dark blue on a clear ground."""
    width, height = 219, 92
    ink = (20, 52, 118)
    strokes = [(circle(28, 46, 20, 64), True, 3.0)]
    x0, top, w, h, gap = 62, 28, 22, 36, 9
    for k, ch in enumerate("ZEVRA"):
        for line in LETTERS[ch]:
            strokes.append(([(x0 + k * (w + gap) + px * w, top + py * h) for px, py in line], False, 2.6))
    dot = fill_coverage(width, height, [circle(28, 46, 6, 32)])
    lines = stroke_alpha(width, height, strokes)
    return width, height, compose(width, height, [(ink, lines, 1.0), (ink, dot, 1.0)])


def pane_icon(rgb):
    def make():
        icon = Icon(16)
        icon.fill(rgb, circle(8, 5, 3.2), [(2, 15), (2.5, 11), (5, 9), (11, 9), (13.5, 11), (14, 15)])
        return 16, 16, icon.pixels()
    return make


# --- Reference skulls of the landmark window ---------------------------------------------------

DEFINITIONS = ROOT / "tests" / "fixtures"
SKULL_PICTURES = ((381, 803, 728, False), (465, 661, 657, True))
BONE = (40, 44, 52)
SOFT = (92, 110, 140)
TOOTH = (70, 74, 84)
DOT = (120, 130, 150)

# Contours in the units of the fixture skull (x towards the face, y down): a number is the
# landmark of that index, a pair a point of the outline between landmarks.
SKULL_OUTLINES = [
    # soft-tissue profile, forehead to throat
    (SOFT, False, [(690, 200), 9, 10, 11, 12, 64, 13, 14, 15, 16]),
    (SOFT, False, [17, 18, 19, 20, 21, 22, (590, 955), 23, (470, 945)]),
    # cranial vault and occiput, frontal and nasal bones
    (BONE, False, [(655, 212), (560, 202), (430, 198), (320, 206), (235, 232), (188, 285), (172, 350),
                   (170, 420), (185, 490), (215, 545), 8, (285, 575)]),
    (BONE, False, [(655, 212), (648, 260), 7, (665, 340), (695, 385)]),
    # anterior cranial base and sella
    (BONE, False, [(600, 296), (480, 302), (362, 316), (352, 338), (332, 350), (310, 343), (303, 318)]),
    (BONE, False, [(303, 318), (285, 360), (272, 430), 8]),
    # orbit, pterygomaxillary fissure, key ridge
    (BONE, True, [(520, 345), (585, 335), (612, 378), 3, (535, 412), (512, 380)]),
    (BONE, True, [(402, 385), 4, (412, 475), 5, (433, 470), (436, 420), (422, 388)]),
    (BONE, False, [(505, 495), 66, (528, 558)]),
    # maxilla and palate
    (BONE, False, [42, (520, 572), (600, 566), 41, 40, (652, 628), 56]),
    (BONE, False, [42, (520, 592), (600, 620), 60]),
    # teeth
    (TOOTH, True, [59, (640, 610), 56, 58, (645, 700), 60, (612, 620)]),
    (TOOTH, True, [53, (622, 785), 51, 52, (640, 700), 54, (598, 770)]),
    (TOOTH, True, [(512, 630), (568, 630), 46, (555, 703), 43, (525, 703), 45]),
    (TOOTH, True, [47, (525, 710), 44, (555, 710), 48, (566, 785), (514, 785)]),
    # mandible: symphysis, lower border, ramus, condyle, coronoid and alveolar crest
    (BONE, False, [51, 25, 55, 26, 27, 28, (560, 893), 61, (430, 850), 65, 29, 30, (318, 600), 35, 37, 36,
                   38, (352, 528), 33, (428, 548), (405, 598), 32, 31, (420, 720), (500, 758), (595, 760), 54]),
    # cervical vertebrae C2 to C4
    (BONE, True, [(248, 598), (268, 605), 67, 68, 69, (238, 640)]),
    (BONE, True, [74, 75, 71, 70]),
    (BONE, True, [76, 77, 73, 78, 72, 79]),
]


def skull_landmarks():
    """The landmark positions of the fixture skull, from the generator of the definitions."""
    import sys
    sys.path.insert(0, str(DEFINITIONS))
    import make_definitions
    return make_definitions.SKULL, make_definitions.MARGIN


def reference_skull(width, height, mirror):
    """The fixture skull fitted to the picture exactly as the definitions place its markers."""
    skull, margin = skull_landmarks()
    xs = [x for x, _ in skull.values()]
    ys = [y for _, y in skull.values()]
    left, top = min(xs), min(ys)
    scale = min((width - 2 * margin) / (max(xs) - left), (height - 2 * margin) / (max(ys) - top))
    dx = (width - (max(xs) - left) * scale) / 2
    dy = (height - (max(ys) - top) * scale) / 2

    def place(p):
        x, y = skull[p] if isinstance(p, int) else p
        px = dx + (x - left) * scale
        return (width - px if mirror else px, dy + (y - top) * scale)

    def make():
        paper = [1.0] * (width * height)
        layers = [(PAPER, paper, 1.0)]
        for rgb, closed, outline in SKULL_OUTLINES:
            points = catmull_rom([place(p) for p in outline], closed, steps=8)
            layers.append((rgb, stroke_alpha(width, height, [(points, closed, 1.1)]), 1.0))
        po = place(2)
        layers.append((BONE, stroke_alpha(width, height, [(circle(po[0], po[1], 14 * scale), True, 1.0)]), 1.0))
        ruler = [place(0), place(1)]
        ticks = [ruler]
        for k in range(6):
            t = k / 5
            x = ruler[0][0] + (ruler[1][0] - ruler[0][0]) * t
            y = ruler[0][1] + (ruler[1][1] - ruler[0][1]) * t
            ticks.append([(x - 5, y), (x + 5, y)])
        layers.append((BONE, stroke_alpha(width, height, [(t, False, 1.0) for t in ticks]), 1.0))
        dots = [circle(*place(n), 2.2, 16) for n in skull]
        layers.append((DOT, fill_coverage(width, height, dots), 1.0))
        return width, height, compose(width, height, layers)
    return make


def edit_button_icon(done):
    """16 x 16 pictures of the landmark window's buttons: a tick to finish, a door arrow to leave."""
    def make():
        icon = Icon(16)
        if done:
            icon.line(GREEN, [(3, 8.5), (6.5, 12), (13, 4.5)], width=2.4)
        else:
            icon.line(INK, [(9, 2.5), (3, 2.5), (3, 13.5), (9, 13.5)], width=1.6)
            icon.line(RED, [(6, 8), (14, 8)], width=2.0)
            icon.line(RED, [(11, 5), (14, 8), (11, 11)], width=2.0)
        return 16, 16, icon.pixels()
    return make


def ellipse(cx, cy, rx, ry, start=0.0, end=360.0, steps=32):
    """Points along an ellipse from `start` to `end` degrees (clockwise on screen, y down)."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * k / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * k / steps))) for k in range(steps + 1)]


def browser_icon(kind):
    """The 20-pixel pictures of the patient browser's text buttons: the database (a cylinder), search
    (a magnifier) and new patient (a person with a plus)."""
    def make():
        icon = Icon(20)
        if kind == "database":
            top, bottom = 5.0, 15.0
            body = ellipse(10, bottom, 6.5, 2.5, 0, 180) + ellipse(10, top, 6.5, 2.5, 180, 360)
            icon.fill((206, 226, 248), body).fill(BLUE, ellipse(10, top, 6.5, 2.5), opacity=0.7)
            icon.line(INK, body, True, 1.2).line(INK, ellipse(10, top, 6.5, 2.5), True, 1.2)
            # The bands tell a stack of records from a plain tin.
            icon.lines(INK, [ellipse(10, 8.5, 6.5, 2.5, 0, 180), ellipse(10, 12, 6.5, 2.5, 0, 180)], 1.0)
        elif kind == "search":
            icon.fill(PAPER, circle(8, 8, 5.5)).line(INK, circle(8, 8, 5.5), True, 1.8)
            icon.line(INK, [(12.2, 12.2), (17.5, 17.5)], width=3.0)
        else:
            icon.fill(BLUE, circle(7.5, 5.5, 3.4),
                      [(1.5, 18), (2, 14), (4.5, 11.2), (10.5, 11.2), (13, 14), (13.5, 18)])
            icon.lines(GREEN, [[(15.5, 3.5), (15.5, 9.5)], [(12.5, 6.5), (18.5, 6.5)]], 3.0)
        return 20, 20, icon.pixels()
    return make


def page_icon(forward, to_end):
    """24 x 24 pictures of the browser's page buttons: a triangle pointing the way, with a bar
    before it for the first and last page. Straight edges lie on pixel centres so they stay sharp."""
    def make():
        icon = Icon(24)
        if to_end:
            triangle, bar = [(18.5, 6.5), (18.5, 17.5), (9.5, 12)], rect(5.5, 6.5, 7.5, 17.5)
        else:
            triangle, bar = [(16.5, 6.5), (16.5, 17.5), (7.5, 12)], None
        if forward:
            triangle = [(24 - x, y) for x, y in triangle]
            bar = bar and [(24 - x, y) for x, y in bar]
        icon.fill(BLUE, triangle).line(INK, triangle, True, 1.2)
        if bar:
            icon.fill(BLUE, bar).line(INK, bar, True, 1.2)
        return 24, 24, icon.pixels()
    return make


def row_move_icon(up):
    """16 x 16 arrows of the buttons that move a list row up or down; each takes half a row cell."""
    def make():
        icon = Icon(16)
        arrow = [(8, 2), (14.5, 8.5), (9.5, 8.5), (9.5, 13.5), (6.5, 13.5), (6.5, 8.5), (1.5, 8.5)]
        if not up:
            arrow = [(x, 16 - y) for x, y in arrow]
        icon.fill(BLUE, arrow).line(INK, arrow, True, 1.2)
        return 16, 16, icon.pixels()
    return make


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
    pictures = (
        (578, banner), (581, user_icon), (582, lock_icon), (574, default_head),
        (549, lambda: strip(main_icons())), (551, lambda: strip(system_icons())), (550, application_logo),
        (349, splash), (161, pane_icon((120, 120, 120))), (162, pane_icon(BLUE)),
        (413, edit_button_icon(True)), (414, edit_button_icon(False)), (566, report_logo),
        (473, button_icon("new")), (474, button_icon("delete")), (475, button_icon("rename")),
        (477, button_icon("workbook")), (472, browser_icon("database")), (397, browser_icon("search")),
        (396, browser_icon("new patient")), (562, page_icon(False, True)), (563, page_icon(False, False)),
        (564, page_icon(True, False)), (565, page_icon(True, True)), (558, row_move_icon(True)),
        (559, row_move_icon(False)),
    ) + tuple((pid, reference_skull(w, h, mirror)) for pid, w, h, mirror in SKULL_PICTURES)
    for pid, make in pictures:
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
