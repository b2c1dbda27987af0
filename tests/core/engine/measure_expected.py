#!/usr/bin/python3
"""Expected measurement values for the tracings of a fixture file, worked out on their own.

Usage: measure_expected.py TRACINGS.json

Prints one JSON object: {tracing name: {MeasureIndex: value or null}}. null stands for "no value":
a landmark the tracing lacks, a direction or line whose two points coincide (squared length below
1e-6), a ruler whose points coincide or whose length is not positive, a quotient whose denominator
is below 1e-6, lines that do not cross, a lip at ST Pogonion.

The formulas are written here from the measurement definitions, apart from the program's code,
so that a slip in either shows as a difference.
"""

import json
import math
import sys

FLOOR = 0.000001
PI = 3.141592653589793


class NoValue(Exception):
    pass


def floored(s):
    return FLOOR if abs(s) < FLOOR else s


def to_degrees(radians):
    return radians * 360 / 2 / PI


def acos_deg(r):
    return to_degrees(math.acos(max(-1.0, min(1.0, r))))


def asin_deg(r):
    return to_degrees(math.asin(max(-1.0, min(1.0, r))))


def apart(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    if not dx * dx + dy * dy >= FLOOR:
        raise NoValue()


# --- Plane geometry, pixels, y downwards --------------------------------------------------------

def dist(a, b):
    return math.sqrt((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2)


def mid(a, b):
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)


def ang(p1, p2, p3, p4):
    """Angle 0..180 between the directions p1->p2 and p3->p4."""
    apart(p1, p2)
    apart(p3, p4)
    ux, uy = p2[0] - p1[0], p2[1] - p1[1]
    wx, wy = p4[0] - p3[0], p4[1] - p3[1]
    q = floored((ux * ux + uy * uy) * (wx * wx + wy * wy))
    return acos_deg((ux * wx + uy * wy) / math.sqrt(q))


def line_coefficients(a, b):
    apart(a, b)
    la = a[1] - b[1]
    lb = b[0] - a[0]
    lc = a[0] * b[1] - b[0] * a[1]
    return la, lb, lc, floored(la * la + lb * lb)


def pl(p, a, b):
    la, lb, lc, s = line_coefficients(a, b)
    return abs(la * p[0] + lb * p[1] + lc) / math.sqrt(s)


def pf(p, a, b):
    la, lb, lc, s = line_coefficients(a, b)
    return ((lb * lb * p[0] - la * lb * p[1] - la * lc) / s, (la * la * p[1] - la * lb * p[0] - lb * lc) / s)


def direction(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    if dx == 0 and dy == 0:
        return 0.0
    s = floored(dx * dx + dy * dy)
    base = asin_deg(abs(dy) / math.sqrt(s))
    if dx > 0 and dy > 0:
        return base
    if dx < 0 and dy > 0:
        return 180 - base
    if dx < 0 and dy < 0:
        return 180 + base
    if dx > 0 and dy < 0:
        return 360 - base
    if dx == 0:
        return 90.0 if dy > 0 else 270.0
    return 0.0 if dx > 0 else 180.0


def guard(d):
    if abs(d) < FLOOR:
        return FLOOR if d >= 0 else -FLOOR
    return d


def crossing(p1, p2, p3, p4):
    """Where the line p1p2 meets the line p3p4, by slopes."""
    apart(p1, p2)
    apart(p3, p4)
    if not abs((p2[0] - p1[0]) * (p4[1] - p3[1]) - (p2[1] - p1[1]) * (p4[0] - p3[0])) >= FLOOR:
        raise NoValue()  # parallel
    k1 = (p1[1] - p2[1]) / guard(p1[0] - p2[0])
    k2 = (p3[1] - p4[1]) / guard(p3[0] - p4[0])
    x = (k1 * p1[0] - k2 * p3[0] + p3[1] - p1[1]) / guard(k1 - k2)
    return (x, (x - p1[0]) * k1 + p1[1])


def fh_frame(po, orb):
    """Coordinates along the FH plane (u, forward from Porion towards Orbitale) and across it (v,
    clockwise from u, that is downwards on a film facing right)."""
    apart(po, orb)
    length = dist(po, orb)
    ex, ey = (orb[0] - po[0]) / length, (orb[1] - po[1]) / length

    def coordinates(p):
        dx, dy = p[0] - po[0], p[1] - po[1]
        return (ex * dx + ey * dy, ex * dy - ey * dx)

    return coordinates


def ahead(po, orb, p, q):
    """Positive when q lies ahead of p along the FH plane, 0 when level (exact for whole numbers)."""
    return (orb[0] - po[0]) * (q[0] - p[0]) + (orb[1] - po[1]) * (q[1] - p[1])


def ahead_across(po, orb, a, b, frm, to):
    """True when the step frm -> to crosses the line a -> b towards the face's front. In the FH
    frame the face looks towards growing u: the step is ahead when it reaches a greater u than the
    line does at the same v. Unnormalised coordinates keep whole-number ties exact; a line level
    with the FH plane has no front."""
    apart(po, orb)
    fx, fy = orb[0] - po[0], orb[1] - po[1]

    def frame(d):
        return (fx * d[0] + fy * d[1], fx * d[1] - fy * d[0])

    lu, lv = frame((b[0] - a[0], b[1] - a[1]))
    su, sv = frame((to[0] - frm[0], to[1] - frm[1]))
    return lv * (su * lv - sv * lu) > 0


def quotient(n, d):
    if not abs(d) >= FLOOR:
        raise NoValue()
    return n / d


# --- The measurements -----------------------------------------------------------------------

class Tracing:
    def __init__(self, points, ruler_length):
        self.points = points
        self.ruler_length = ruler_length

    def __getitem__(self, index):
        if index not in self.points:
            raise NoValue()
        return self.points[index]

    def scale(self):
        """Pixels per millimetre."""
        r1, r2 = self[0], self[1]
        apart(r1, r2)
        if not self.ruler_length > 0:
            raise NoValue()
        return dist(r1, r2) / self.ruler_length


def angular(P):
    F1 = lambda: mid(P[43], P[44])
    F2 = lambda: mid(P[58], P[52])

    def ramus_centre():
        r2f = pf(P[32], P[2], P[3])
        p = pf(P[33], P[32], r2f)
        r1f = pf(P[31], P[2], P[3])
        q = pf(P[34], P[31], r1f)
        return mid(q, p)

    def m1():
        """Convex (positive) when A Point lies ahead of the line N-Pog."""
        a = ang(P[40], P[7], P[26], P[40])
        apart(P[7], P[26])
        return a if ahead_across(P[2], P[3], P[7], P[26], P[7], P[40]) else -a

    def m2():
        """Negative when B Point lies behind A Point across the facial plane N-Pog."""
        a = ang(P[7], P[26], P[40], P[25])
        return a if ahead_across(P[2], P[3], P[7], P[26], P[40], P[25]) else -a

    def depth(p):
        """How far p lies below the FH plane on a film facing right, times the plane's length;
        exact for whole-number positions, so that the fixture's ties stay ties."""
        po, orb = P[2], P[3]
        return (orb[0] - po[0]) * (p[1] - po[1]) - (orb[1] - po[1]) * (p[0] - po[0])

    def m50():
        """FH-PP, negative when ANS tilts upward from the FH plane. The palate lies below the
        plane, so a film whose palate has a negative depth is read mirrored."""
        a = ang(P[42], P[41], P[2], P[3])
        ans, pns = depth(P[41]), depth(P[42])
        if ans + pns == 0:
            return a  # a palate centred on the plane counts as level
        flip = -1 if ans + pns < 0 else 1
        return -a if flip * (ans - pns) < 0 else a

    def m92():
        """The A-B term is positive when B Point lies ahead of A Point across the line N-Pog,
        ahead being the side of that line's normal that points forward along the FH plane."""
        profile = ang(P[7], P[26], P[3], P[2])
        middle = ang(P[25], P[40], P[26], P[7])
        n, pog, a, b = P[7], P[26], P[40], P[25]
        fx, fy = P[3][0] - P[2][0], P[3][1] - P[2][1]
        normal = (pog[1] - n[1], n[0] - pog[0])
        if normal[0] * fx + normal[1] * fy < 0:
            normal = (-normal[0], -normal[1])
        forward = normal[0] * (b[0] - a[0]) + normal[1] * (b[1] - a[1])
        return profile + (middle if forward > 0 else -middle) + m50()

    def m66():
        apart(P[20], P[15])
        apart(P[20], P[18])
        lip = P[15] if direction(P[20], P[15]) > direction(P[20], P[18]) else P[18]
        return ang(lip, P[20], P[3], P[2])

    def m56():
        x = crossing(P[7], P[26], P[28], P[61])
        return ang(P[7], P[8], P[4], x)

    return {
        0: lambda: ang(P[7], P[26], P[3], P[2]),
        1: m1,
        2: m2,
        3: lambda: ang(P[61], P[28], P[2], P[3]),
        5: lambda: ang(P[7], P[6], P[7], P[26]),
        6: lambda: ang(F1(), F2(), P[2], P[3]),
        7: lambda: ang(P[58], P[59], P[52], P[53]),
        8: lambda: ang(P[52], P[53], F2(), F1()),
        9: lambda: ang(P[53], P[52], P[28], P[61]),
        11: lambda: ang(P[52], P[53], P[3], P[2]),
        12: lambda: ang(P[58], P[59], P[26], P[40]),
        14: lambda: ang(P[52], P[53], P[40], P[26]),
        15: lambda: ang(P[7], P[6], P[7], P[40]),
        16: lambda: ang(P[7], P[6], P[7], P[25]),
        17: lambda: ang(P[7], P[6], P[7], P[40]) - ang(P[7], P[6], P[7], P[25]),
        18: lambda: ang(P[6], P[7], F1(), F2()),
        20: lambda: ang(P[61], P[28], P[6], P[7]),
        21: lambda: 180 - ang(P[59], P[58], P[6], P[7]),
        23: lambda: ang(P[58], P[59], P[40], P[7]),
        25: lambda: ang(P[52], P[53], P[7], P[25]),
        40: lambda: (lambda c: ang(c, P[41], c, P[55]))(ramus_centre()),
        45: lambda: ang(P[28], P[61], P[26], P[7]),
        47: lambda: (lambda c: ang(c, P[38], P[55], c))(ramus_centre()),
        50: m50,
        51: lambda: ang(P[42], P[41], P[61], P[28]),
        56: m56,
        66: m66,
        67: lambda: ang(P[7], P[26], P[3], P[2]),
        68: lambda: ang(P[13], P[10], P[13], P[20]),
        69: lambda: ang(P[6], P[7], P[6], P[35]),
        72: lambda: ang(P[65], P[35], P[65], P[28]),
        74: lambda: ang(P[65], P[35], P[65], P[7]),
        75: lambda: ang(P[65], P[7], P[65], P[28]),
        78: lambda: ang(P[35], P[6], P[35], P[65]),
        79: lambda: ang(P[6], P[7], P[6], P[35]) + ang(P[35], P[6], P[35], P[65]) + ang(P[65], P[35], P[65], P[28]),
        90: lambda: ang(P[61], P[28], F1(), F2()),
        91: lambda: ang(P[25], P[40], P[28], P[61]) + m50(),
        92: m92,
        94: lambda: ang(P[13], P[64], P[13], P[15]),
        98: lambda: ang(P[3], P[2], P[7], P[40]),
        104: lambda: ang(P[9], P[13], P[9], P[20]),
        109: lambda: ang(P[29], P[27], P[6], P[7]),
        114: lambda: ang(P[53], P[52], P[28], P[61]),
        115: lambda: ang(P[59], P[58], P[41], P[42]),
        135: lambda: ang(P[58], P[59], F2(), F1()),
        136: lambda: 180 - ang(P[59], P[58], P[2], P[3]),
        138: lambda: ang(P[6], P[27], P[2], P[3]),
        142: lambda: ang(P[42], P[41], F1(), F2()),
        145: lambda: ang(P[69], P[67], P[67], P[68]),
    }


def linear(P):
    """Lengths in pixels; the caller divides by the scale (and multiplies by the sign within)."""
    F1 = lambda: mid(P[43], P[44])
    F2 = lambda: mid(P[58], P[52])
    V = lambda: (P[13][0], P[13][1] + 10.0)

    def ahead_signed(x, a, b):
        q = pl(x, a, b)
        return q if ahead_across(P[2], P[3], a, b, a, x) else -q

    def fh_perp_ahead(through, x):
        foot = pf(P[through], P[2], P[3])
        q = pl(P[x], P[through], foot)
        return q if ahead(P[2], P[3], P[through], P[x]) > 0 else -q

    def fh_perp(through, x):
        return pl(P[x], P[through], pf(P[through], P[2], P[3]))

    def sn_signed(x):
        return ahead_signed(P[x], P[13], V())

    def fh_feet(a, b):
        return dist(pf(P[a], P[2], P[3]), pf(P[b], P[2], P[3]))

    def sn_feet(a, b):
        return dist(pf(P[a], P[13], V()), pf(P[b], P[13], V()))

    def m29():
        """Negative when B Point projects ahead of A Point along the occlusal line, which runs
        forward from the molars to the incisors."""
        f1, f2 = F1(), F2()
        q = dist(pf(P[40], f1, f2), pf(P[25], f1, f2))
        along = lambda p: (p[0] - f1[0]) * (f2[0] - f1[0]) + (p[1] - f1[1]) * (f2[1] - f1[1])
        return -q if along(P[25]) > along(P[40]) else q

    def m93():
        frame = fh_frame(P[2], P[3])
        return abs(frame(P[58])[1] - frame(P[16])[1])

    def m127():
        q = sn_feet(58, 16)
        return q if P[58][1] >= P[16][1] else -q

    def m132():
        x = P[58] if ahead(P[2], P[3], P[56], P[58]) >= 0 else P[56]
        return dist(x, P[15])

    return {
        10: lambda: ahead_signed(P[58], P[40], P[26]),
        13: lambda: ahead_signed(P[52], P[40], P[26]),
        19: lambda: pl(P[26], P[7], P[25]),
        22: lambda: pl(P[58], P[7], P[40]),
        24: lambda: pl(P[52], P[7], P[25]),
        26: lambda: ahead_signed(P[18], P[12], P[20]),
        27: lambda: ahead_signed(P[15], P[12], P[20]),
        29: m29,
        30: lambda: fh_perp_ahead(7, 40),
        31: lambda: dist(P[36], P[40]),
        32: lambda: dist(P[36], P[27]),
        33: lambda: dist(P[41], P[28]),
        37: lambda: fh_perp_ahead(7, 26),
        38: lambda: fh_perp(40, 58),
        39: lambda: pl(P[40], P[7], P[26]),
        41: lambda: fh_feet(45, 4),
        48: lambda: dist(P[5], P[40]),
        49: lambda: fh_feet(5, 6),
        52: lambda: dist(P[29], P[26]),
        53: lambda: dist(P[29], P[36]),
        54: lambda: dist(P[37], P[6]),
        57: lambda: pl(P[7], P[2], P[3]) + pl(P[41], P[2], P[3]),
        58: lambda: dist(P[6], P[65]),
        62: lambda: pl(P[58], P[41], P[42]),
        63: lambda: pl(P[43], P[41], P[42]),
        64: lambda: pl(P[52], P[28], P[61]),
        65: lambda: pl(P[44], P[28], P[61]),
        70: lambda: dist(P[6], P[7]),
        71: lambda: dist(P[6], P[35]),
        73: lambda: dist(P[65], P[28]),
        76: lambda: dist(P[35], P[65]),
        81: lambda: dist(P[7], P[65]),
        82: lambda: dist(P[6], P[27]),
        84: lambda: pl(P[6], P[2], P[3]) + pl(P[29], P[2], P[3]),
        85: lambda: dist(P[7], P[28]),
        88: lambda: pl(P[52], P[7], P[26]),
        89: lambda: pl(P[58], P[7], P[26]),
        93: m93,
        95: lambda: fh_perp_ahead(13, 15),
        96: lambda: fh_perp_ahead(13, 18),
        97: lambda: fh_perp_ahead(13, 20),
        100: lambda: fh_perp(6, 36),
        102: lambda: dist(pf(P[58], F1(), F2()), pf(P[52], F1(), F2())),
        103: lambda: pl(P[58], F1(), F2()) + pl(P[52], F1(), F2()),
        105: lambda: fh_perp(10, 20),
        106: lambda: fh_perp_ahead(9, 13),
        107: lambda: fh_perp_ahead(9, 20),
        108: lambda: dist(P[13], P[16]),
        111: lambda: abs(pl(P[28], P[2], P[3]) - pl(P[41], P[2], P[3])),
        113: lambda: pl(P[28], P[42], P[41]),
        116: lambda: sn_signed(15),
        117: lambda: sn_signed(18),
        118: lambda: sn_signed(20),
        120: lambda: sn_signed(12),
        121: lambda: dist(P[21], P[13]),
        122: lambda: dist(P[22], P[13]),
        123: lambda: dist(P[16], P[13]),
        124: lambda: sn_feet(17, 22),
        125: lambda: sn_feet(17, 16),
        126: lambda: dist(P[10], P[13]),
        127: m127,
        132: m132,
        133: lambda: fh_feet(13, 15),
        134: lambda: dist(P[26], P[20]),
        137: lambda: ahead_signed(P[20], P[7], P[25]),
        139: lambda: dist(P[52], P[28]),
        140: lambda: dist(P[58], P[41]),
        141: lambda: dist(P[36], P[27]) - dist(P[36], P[40]),
    }


def ratios(P):
    """(numerator, denominator, factor) in pixels."""
    V = lambda: (P[13][0], P[13][1] + 10.0)
    fh = lambda i: pl(P[i], P[2], P[3])
    sn_foot = lambda i: pf(P[i], P[13], V())
    return {
        59: lambda: (fh(6) + fh(29), fh(7) + fh(28)),
        60: lambda: (abs(fh(28) - fh(41)), abs(fh(7) + fh(28))),
        80: lambda: (dist(P[6], P[7]), dist(P[29], P[26])),
        99: lambda: (dist(P[29], P[28]), dist(P[6], P[7])),
        110: lambda: (dist(P[6], P[65]), dist(P[7], P[28])),
        112: lambda: (dist(P[35], P[65]), pl(P[28], P[42], P[41])),
        119: lambda: (dist(P[23], P[21]), dist(P[13], P[21])),
        128: lambda: (dist(sn_foot(9), P[13]), dist(sn_foot(22), P[13])),
        129: lambda: (dist(sn_foot(10), P[13]), dist(sn_foot(22), P[13])),
        130: lambda: (dist(P[13], sn_foot(16)), dist(sn_foot(17), sn_foot(22))),
    }


def cervical(P):
    c4 = lambda: quotient(pl(P[78], P[73], P[72]), pl(P[79], P[77], P[73]))
    c3 = lambda: quotient(pl(P[74], P[71], P[70]), pl(P[75], P[71], P[70]))

    def m146():
        a, b = c4(), c3()
        g = ang(P[69], P[67], P[67], P[68])
        return 3.57 * a + -4.13 + 4.07 * b + 0.03 * g

    return {143: c4, 144: c3, 146: m146}


def measure_all(tracing):
    results = {}

    def record(index, compute):
        try:
            value = compute()
        except NoValue:
            value = None
        if value is not None and not math.isfinite(value):
            value = None
        results[index] = None if value is None else value + 0.0

    for index, formula in angular(tracing).items():
        record(index, formula)
    for index, formula in linear(tracing).items():
        record(index, lambda f=formula: (lambda s: f() / s)(tracing.scale()))
    # Subnasale to the point 3 mm below A Point, square to the FH plane on A Point's side of it.
    def m131():
        s = tracing.scale()
        frame = fh_frame(tracing[2], tracing[3])
        a, sn = frame(tracing[40]), frame(tracing[13])
        below = (a[0], a[1] + (-3.0 if a[1] < 0 else 3.0) * s)
        return dist(below, sn) / s

    record(131, m131)
    for index, formula in ratios(tracing).items():
        record(index, lambda f=formula: (lambda nd: quotient(nd[0], nd[1]) * 100)(f()))
    for index, formula in cervical(tracing).items():
        record(index, formula)
    return dict(sorted(results.items()))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        fixture = json.load(f)
    out = {}
    for entry in fixture["tracings"]:
        points = {int(k): (float(v[0]), float(v[1])) for k, v in entry["points"].items()}
        out[entry["name"]] = measure_all(Tracing(points, float(entry["rulerLength"])))
    json.dump(out, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
