#!/usr/bin/python3
"""Prints the HSB colour matrices that EffectBaseTest checks, worked out apart from the
engine: double precision, the same tilt constants, rows of red, green and blue."""
import math

C, Q, P = 0.70721358, 0.81639725, 0.57736719


def mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def hsb(h, s, b):
    rx = [[1, 0, 0], [0, C, C], [0, -C, C]]
    ry = [[Q, 0, P], [0, 1, 0], [-P, 0, Q]]
    rz = [[math.cos(h), math.sin(h), 0], [-math.sin(h), math.cos(h), 0], [0, 0, 1]]
    ry2 = [[Q, 0, -P], [0, 1, 0], [P, 0, Q]]
    rx2 = [[1, 0, 0], [0, C, -C], [0, C, C]]
    hue = mul(mul(mul(mul(rx, ry), rz), ry2), rx2)
    sigma = 0.0 if s < -100 else min(s, 100) * 0.01 + 1
    sat = [[(1 - sigma) * 0.333 + (sigma if r == c else 0) for c in range(3)] for r in range(3)]
    beta = -1.0 if b < -100 else min(b, 100) * 0.01
    if beta > 0:
        beta *= 10
    beta += 1
    bright = [[beta if r == c else 0 for c in range(3)] for r in range(3)]
    return mul(mul(sat, hue), bright)


CASES = [(0, 0, 100), (0, -200, 0), (1.0, 30, -40), (-2.5, 150, 250), (0.5, -100, -150), (3.14159, 0, 0)]

for h, s, b in CASES:
    m = hsb(h, s, b)
    print("{%s, %s, %s, {%s}}," % (h, s, b, ", ".join("%.8ff" % v for row in m for v in row)))
