"""The key-frame curve part of make_references.py: a three-float and a four-float curve
sampled before, at, between and after their keys by each evaluation type, in float32 with
numpy; the spherical blend is the exact one, so the engine's approximation is held to a
tolerance."""
import numpy as np

f = np.float32
SENTINEL = f(999)

# Key times chosen so that half way between keys is exactly representable.
MOVE_TIMES = [f(0.125), f(0.375), f(0.625), f(0.875)]
MOVE_VALUES = [[f(0), f(0), f(0)], [f(2), f(-4), f(1)], [f(3), f(-4), f(5)], [f(1), f(1), f(1)]]


def axis_angle(axis, degrees):
    axis = np.asarray(axis, dtype=np.float64)
    axis = axis / np.linalg.norm(axis)
    half = np.radians(degrees) / 2
    return [f(c) for c in np.concatenate([axis * np.sin(half), [np.cos(half)]])]


# The third key is written with every sign flipped: the blend must take the shorter arc.
TURN_TIMES = [f(0), f(0.5), f(1)]
TURN_VALUES = [axis_angle((0, 0, 1), 0), axis_angle((1, 2, 2), 80), [-c for c in axis_angle((2, -1, 0), 150)]]


def lit(v):
    return f"{float(f(v))!r}f"


def at(times, values, time, kind):
    """(expected values, tolerance); kind 0 linear, 1 nearest, 2 slerp, 3 none."""
    n = len(values[0])
    if time <= times[0]:
        return values[0], 0
    if time >= times[-1]:
        return values[-1], 0
    i = max(k for k in range(len(times) - 1) if times[k] <= time)
    u = (f(time) - times[i]) / (times[i + 1] - times[i])
    a, b = np.asarray(values[i], dtype=f), np.asarray(values[i + 1], dtype=f)
    if kind == 0:
        return list(a + u * (b - a)), 1e-6
    if kind == 1:
        return list(b if abs(u) > f(0.5) else a), 0
    if kind == 2:
        if u == 0:
            # A time on a key answers the key as written, whichever arc comes next.
            return list(a), 0
        a64, b64 = a.astype(np.float64), b.astype(np.float64)
        if np.dot(a64, b64) < 0:
            a64 = -a64
        angle = np.arccos(min(1.0, np.dot(a64, b64)))
        s = np.sin(angle)
        q = (np.sin((1 - u) * angle) * a64 + np.sin(u * angle) * b64) / s
        return [f(c) for c in q], 2e-3
    return [SENTINEL] * n, 0


def write_animation_curve_references(path):
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append(f"const float kMoveTimes[4] = {{{', '.join(lit(t) for t in MOVE_TIMES)}}};")
    out.append(f"const float kMoveValues[12] = {{{', '.join(lit(v) for key in MOVE_VALUES for v in key)}}};")
    out.append(f"const float kTurnTimes[3] = {{{', '.join(lit(t) for t in TURN_TIMES)}}};")
    out.append(f"const float kTurnValues[12] = {{{', '.join(lit(v) for key in TURN_VALUES for v in key)}}};")
    out.append("")
    half = f(0.25)
    past_half = np.nextafter(half, f(1))
    out.append("// curve (3: move, 4: turn), type, time, expected, tolerance")
    out.append("const CurveCase kCurveCases[] = {")
    for time in [f(-1), f(0.125), half, past_half, f(0.3), f(0.5), f(0.875), f(2)]:
        for kind in (0, 1, 3):
            expected, tolerance = at(MOVE_TIMES, MOVE_VALUES, time, kind)
            items = ", ".join(lit(v) for v in list(expected) + [0])
            out.append(f"    {{3, {kind}u, {lit(time)}, {{{items}}}, {lit(tolerance)}}},")
    for time in [f(-0.5), f(0), f(0.2), f(0.25), f(0.5), f(0.6), f(0.9), f(1), f(3)]:
        for kind in (0, 1, 2, 3):
            expected, tolerance = at(TURN_TIMES, TURN_VALUES, time, kind)
            items = ", ".join(lit(v) for v in expected)
            out.append(f"    {{4, {kind}u, {lit(time)}, {{{items}}}, {lit(tolerance)}}},")
    out.append("};")
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write_animation_curve_references("AnimationCurveReferences.inc")
