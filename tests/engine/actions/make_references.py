#!/usr/bin/python3
"""Writes CurveReferences.inc (easing curves, spline points and Bezier offsets) and
GridReferences.inc (the points of the vertex grid effects and the tiles of the tile effects) and
../3d/OBBReferences.inc (oriented-box fits, overlaps and moves), ../3d/BlendReferences.inc
(a bone's blended animation samples), ../3d/AnimationCurveReferences.inc (key-frame curve samples), ../3d/BoundsReferences.inc (box corners and moves,
ray hits, moved rays and frustum planes) and ../3d/BillboardReferences.inc (billboard quad corners),
computed in float32 with numpy, independently of the engine's code. Run it from this folder
after a change of the tables below, then clang-format the output."""
import os
import sys

import numpy as np

from grid_references import write_grid_references

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "3d"))
from animation_curve_references import write_animation_curve_references  # noqa: E402
from billboard_references import write_billboard_references  # noqa: E402
from blend_references import write_blend_references  # noqa: E402
from bounds_references import write_bounds_references  # noqa: E402
from obb_references import write_obb_references  # noqa: E402

f = np.float32
PI = f(np.pi)
HALF_PI = f(np.pi / 2)


def bounce_core(t):
    if t < f(1) / f(2.75):
        return f(7.5625) * t * t
    if t < f(2) / f(2.75):
        u = t - f(1.5) / f(2.75)
        return f(7.5625) * u * u + f(0.75)
    if t < f(2.5) / f(2.75):
        u = t - f(2.25) / f(2.75)
        return f(7.5625) * u * u + f(0.9375)
    u = t - f(2.625) / f(2.75)
    return f(7.5625) * u * u + f(0.984375)


def split(t, inner, outer):
    s = f(2) * t
    return inner(s) if s < f(1) else outer(s)


def elastic_in(t, p):
    if t == 0 or t == 1:
        return t
    u = t - f(1)
    return -np.exp2(f(10) * u) * np.sin((u - p / f(4)) * PI * f(2) / p)


def elastic_out(t, p):
    if t == 0 or t == 1:
        return t
    return np.exp2(f(-10) * t) * np.sin((t - p / f(4)) * PI * f(2) / p) + f(1)


def elastic_in_out(t, p):
    if t == 0 or t == 1:
        return t
    q = p if p != 0 else f(0.3) * f(1.5)
    u = f(2) * t - f(1)
    w = np.sin((u - q / f(4)) * PI * f(2) / q)
    if u < 0:
        return f(-0.5) * np.exp2(f(10) * u) * w
    return f(0.5) * np.exp2(f(-10) * u) * w + f(1)


OVER = f(1.70158)
OVER2 = f(1.70158) * f(1.525)

CURVES = {
    "sineEaseIn": lambda t: f(1) - np.cos(t * HALF_PI),
    "sineEaseOut": lambda t: np.sin(t * HALF_PI),
    "sineEaseInOut": lambda t: f(-0.5) * (np.cos(PI * t) - f(1)),
    "quadEaseIn": lambda t: t * t,
    "quadEaseOut": lambda t: -t * (t - f(2)),
    "quadEaseInOut": lambda t: split(t, lambda s: f(0.5) * s * s,
                                     lambda s: f(-0.5) * ((s - f(1)) * (s - f(3)) - f(1))),
    "cubicEaseIn": lambda t: t * t * t,
    "cubicEaseOut": lambda t: (t - f(1)) ** 3 + f(1),
    "cubicEaseInOut": lambda t: split(t, lambda s: f(0.5) * s * s * s,
                                      lambda s: f(0.5) * ((s - f(2)) ** 3 + f(2))),
    "quartEaseIn": lambda t: t ** 4,
    "quartEaseOut": lambda t: -((t - f(1)) ** 4 - f(1)),
    "quartEaseInOut": lambda t: split(t, lambda s: f(0.5) * s ** 4,
                                      lambda s: f(-0.5) * ((s - f(2)) ** 4 - f(2))),
    "quintEaseIn": lambda t: t ** 5,
    "quintEaseOut": lambda t: (t - f(1)) ** 5 + f(1),
    "quintEaseInOut": lambda t: split(t, lambda s: f(0.5) * s ** 5,
                                      lambda s: f(0.5) * ((s - f(2)) ** 5 + f(2))),
    "expoEaseIn": lambda t: f(0) if t == 0 else np.exp2(f(10) * (t - f(1))) - f(0.001),
    "expoEaseOut": lambda t: f(1) if t == 1 else f(1) - np.exp2(f(-10) * t),
    "expoEaseInOut": lambda t: t if t in (0, 1) else (
        f(0.5) * np.exp2(f(10) * (f(2) * t - f(1))) if t < f(0.5)
        else f(0.5) * (f(2) - np.exp2(f(-10) * (f(2) * t - f(1))))),
    "circEaseIn": lambda t: -(np.sqrt(f(1) - t * t) - f(1)),
    "circEaseOut": lambda t: np.sqrt(f(1) - (t - f(1)) ** 2),
    "circEaseInOut": lambda t: split(t, lambda s: f(-0.5) * (np.sqrt(f(1) - s * s) - f(1)),
                                     lambda s: f(0.5) * (np.sqrt(f(1) - (s - f(2)) ** 2) + f(1))),
    "backEaseIn": lambda t: t * t * ((OVER + f(1)) * t - OVER),
    "backEaseOut": lambda t: (t - f(1)) ** 2 * ((OVER + f(1)) * (t - f(1)) + OVER) + f(1),
    "backEaseInOut": lambda t: split(t, lambda s: f(0.5) * s * s * ((OVER2 + f(1)) * s - OVER2),
                                     lambda s: f(0.5) * (s - f(2)) ** 2 * ((OVER2 + f(1)) * (s - f(2)) + OVER2) + f(1)),
    "bounceEaseIn": lambda t: f(1) - bounce_core(f(1) - t),
    "bounceEaseOut": lambda t: bounce_core(t),
    "bounceEaseInOut": lambda t: f(0.5) * (f(1) - bounce_core(f(1) - f(2) * t)) if t < f(0.5)
    else f(0.5) * bounce_core(f(2) * t - f(1)) + f(0.5),
}

PARAM_CURVES = {
    "rateEaseIn": (lambda t, r: np.power(t, r), [2.0, 0.5, 3.0]),
    "rateEaseOut": (lambda t, r: np.power(t, f(1) / r), [2.0, 0.5, 3.0]),
    "rateEaseInOut": (lambda t, r: split(t, lambda s: f(0.5) * np.power(s, r),
                                         lambda s: f(1) - f(0.5) * np.power(f(2) - s, r)), [2.0, 0.5]),
    "elasticEaseIn": (elastic_in, [0.3, 0.45]),
    "elasticEaseOut": (elastic_out, [0.3, 0.45]),
    "elasticEaseInOut": (elastic_in_out, [0.3, 0.0]),
}

TIMES = [0.0, 0.1, 0.25, 0.3, 0.36363637, 0.49, 0.5, 0.51, 0.7, 0.72727275, 0.75, 0.9, 0.90909094, 0.99, 1.0]

BEZIER_EASE = [(0.0, 0.0, 1.0, 1.0), (0.1, 0.8, 0.2, 1.0), (0.0, 1.2, -0.2, 1.0)]

SPLINE_POINTS = [((0, 0), (100, 0), (100, 100), (0, 100)), ((-5, 3), (0, 0), (7.5, -2), (20, 40))]
SPLINE_TENSIONS = [0.0, 0.5, 1.0, 0.2]
SPLINE_TIMES = [0.0, 0.25, 0.5, 0.6, 0.75, 1.0]

BEZIER_CONFIG = ((30, 80), (90, -40), (120, 10))  # control 1, control 2, end


def lit(x):
    x = f(x)
    if np.isnan(x):
        return "NAN"
    return repr(float(x)) + "f"


def cardinal(p, tension, t):
    t = f(t)
    t2 = t * t
    t3 = t2 * t
    s = (f(1) - f(tension)) / f(2)
    b1 = s * (f(2) * t2 - t3 - t)
    b2 = s * (t2 - t3) + (f(2) * t3 - f(3) * t2 + f(1))
    b3 = s * (t3 - f(2) * t2 + t) + (f(3) * t2 - f(2) * t3)
    b4 = s * (t3 - t2)
    return [f(p[0][i]) * b1 + f(p[1][i]) * b2 + f(p[2][i]) * b3 + f(p[3][i]) * b4 for i in range(2)]


def bezier(a, b, c, d, t):
    t = f(t)
    u = f(1) - t
    return u ** 3 * f(a) + f(3) * t * u ** 2 * f(b) + f(3) * t ** 2 * u * f(c) + t ** 3 * f(d)


def main():
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append("const CurveCase kCurveCases[] = {")
    for name, curve in CURVES.items():
        for t in TIMES:
            out.append(f'    {{"{name}", {lit(t)}, 0.0f, {lit(curve(f(t)))}}},')
    for name, (curve, params) in PARAM_CURVES.items():
        for p in params:
            for t in TIMES:
                out.append(f'    {{"{name}", {lit(t)}, {lit(p)}, {lit(curve(f(t), f(p)))}}},')
    out.append("};")
    out.append("")
    out.append("const BezierEaseCase kBezierEaseCases[] = {")
    for c in BEZIER_EASE:
        for t in TIMES:
            out.append(f"    {{{{{', '.join(lit(v) for v in c)}}}, {lit(t)}, {lit(bezier(*c, t))}}},")
    out.append("};")
    out.append("")
    out.append("const SplineCase kSplineCases[] = {")
    for pi, pts in enumerate(SPLINE_POINTS):
        for tension in SPLINE_TENSIONS:
            for t in SPLINE_TIMES:
                x, y = cardinal(pts, tension, t)
                out.append(f"    {{{pi}, {lit(tension)}, {lit(t)}, {lit(x)}, {lit(y)}}},")
    out.append("};")
    out.append("")
    out.append("const BezierPathCase kBezierPathCases[] = {")
    for t in [0.0, 0.2, 0.5, 0.8, 1.0]:
        x = bezier(0, BEZIER_CONFIG[0][0], BEZIER_CONFIG[1][0], BEZIER_CONFIG[2][0], t)
        y = bezier(0, BEZIER_CONFIG[0][1], BEZIER_CONFIG[1][1], BEZIER_CONFIG[2][1], t)
        out.append(f"    {{{lit(t)}, {lit(x)}, {lit(y)}}},")
    out.append("};")
    with open("CurveReferences.inc", "w") as handle:
        handle.write("\n".join(out) + "\n")
    write_grid_references("GridReferences.inc")
    write_obb_references(os.path.join("..", "3d", "OBBReferences.inc"))
    write_blend_references(os.path.join("..", "3d", "BlendReferences.inc"))
    write_animation_curve_references(os.path.join("..", "3d", "AnimationCurveReferences.inc"))
    write_bounds_references(os.path.join("..", "3d", "BoundsReferences.inc"))
    write_billboard_references(os.path.join("..", "3d", "BillboardReferences.inc"))


if __name__ == "__main__":
    main()
