"""The grid part of make_references.py: every point of the vertex effects and every tile of
the tile effects on small grids, in float32, from the effects' formulas."""
import math

import numpy as np

f = np.float32
PI = f(3.1415927)

# Every effect runs on a node grid over this rectangle (origin x, origin y, width, height).
RECT = (f(10), f(20), f(200), f(120))
# The window of the test Director, in pixels.
WINDOW = (f(960), f(640))
TIMES = [0.0, 0.5, 1.0]


def lit(x):
    x = f(x)
    if np.isnan(x):
        return "NAN"
    return repr(float(x)) + "f"


def step(cols, rows):
    return RECT[2] / f(cols), RECT[3] / f(rows)


def base_points(cols, rows):
    """(i, j) -> [x, y, z], as the grid builds them cell by cell."""
    sx, sy = step(cols, rows)
    points = {}
    for x in range(cols):
        for y in range(rows):
            x1 = f(x) * sx + RECT[0]
            x2 = x1 + sx
            y1 = f(y) * sy + RECT[1]
            y2 = y1 + sy
            points[(x, y)] = [x1, y1, f(0)]
            points[(x + 1, y)] = [x2, y1, f(0)]
            points[(x + 1, y + 1)] = [x2, y2, f(0)]
            points[(x, y + 1)] = [x1, y2, f(0)]
    return points


def base_tiles(cols, rows):
    """(i, j) -> [bl, br, tl, tr], each [x, y, z]."""
    sx, sy = step(cols, rows)
    tiles = {}
    for x in range(cols):
        for y in range(rows):
            x1 = f(x) * sx + RECT[0]
            x2 = x1 + sx
            y1 = f(y) * sy + RECT[1]
            y2 = y1 + sy
            tiles[(x, y)] = [[x1, y1, f(0)], [x2, y1, f(0)], [x1, y2, f(0)], [x2, y2, f(0)]]
    return tiles


def length(x, y):
    return np.sqrt(x * x + y * y)


# Vertex effects: name -> (columns, rows, function of (points, t) changing points in place).

def waves3d(waves, amp):
    def run(p, t, cols, rows):
        for (i, j), v in p.items():
            v[2] = v[2] + np.sin(PI * t * f(waves) * f(2) + (v[1] + v[0]) * f(0.01)) * f(amp) * f(1)
    return run


def ripple3d(pos, radius, waves, amp):
    def run(p, t, cols, rows):
        for v in p.values():
            d = length(f(pos[0]) - v[0], f(pos[1]) - v[1])
            if d < f(radius):
                r = f(radius) - d
                ratio = r / f(radius)
                rate = ratio * ratio
                v[2] = v[2] + np.sin(t * PI * f(waves) * f(2) + r * f(0.1)) * f(amp) * f(1) * rate
    return run


def liquid(waves, amp):
    def run(p, t, cols, rows):
        for (i, j), v in p.items():
            if 1 <= i < cols and 1 <= j < rows:
                x, y = v[0], v[1]
                v[0] = x + np.sin(PI * t * f(waves) * f(2) + x * f(0.01)) * f(amp) * f(1)
                v[1] = y + np.sin(PI * t * f(waves) * f(2) + y * f(0.01)) * f(amp) * f(1)
    return run


def waves_effect(waves, amp, horizontal, vertical):
    def run(p, t, cols, rows):
        for v in p.values():
            if vertical:
                v[0] = v[0] + np.sin(PI * t * f(waves) * f(2) + v[1] * f(0.01)) * f(amp) * f(1)
            if horizontal:
                v[1] = v[1] + np.sin(PI * t * f(waves) * f(2) + v[0] * f(0.01)) * f(amp) * f(1)
    return run


def twirl(pos, twirls, amp):
    def run(p, t, cols, rows):
        cx, cy = f(pos[0]), f(pos[1])
        for (i, j), v in p.items():
            r = length(f(i) - f(cols) / f(2), f(j) - f(rows) / f(2))
            a = r * np.cos(PI / f(2) + t * PI * f(twirls) * f(2)) * (f(0.1) * f(amp) * f(1))
            dx, dy = v[0] - cx, v[1] - cy
            v[0] = cx + (np.sin(a) * dy + np.cos(a) * dx)
            v[1] = cy + (np.cos(a) * dy - np.sin(a) * dx)
    return run


def lens3d(pos, radius, lens=0.7, concave=False):
    def run(p, t, cols, rows):
        for v in p.values():
            d = length(f(pos[0]) - v[0], f(pos[1]) - v[1])
            if d < f(radius):
                pre = (f(radius) - d) / f(radius)
                if pre == 0:
                    pre = f(0.001)
                new_r = np.exp(np.log(pre) * f(lens)) * f(radius)
                if d > 0:
                    v[2] = v[2] + f(-1 if concave else 1) * new_r * f(lens)
    return run


def flip_x(p, t, cols, rows):
    angle = PI * t
    mz = np.sin(angle)
    mx = np.cos(angle / f(2))
    x0, x1 = p[(1, 1)][0], p[(0, 0)][0]
    left, right, x = ([(0, 0), (0, 1)], [(1, 0), (1, 1)], x0) if x0 > x1 else ([(1, 0), (1, 1)], [(0, 0), (0, 1)], x1)
    dx = x - x * mx
    dz = np.abs(np.floor(x * mz * f(0.25)))
    for c in left:
        p[c][0] = dx
        p[c][2] = p[c][2] + dz
    for c in right:
        p[c][0] = p[c][0] - dx
        p[c][2] = p[c][2] - dz


def flip_y(p, t, cols, rows):
    angle = PI * t
    mz = np.sin(angle)
    my = np.cos(angle / f(2))
    y0, y1 = p[(1, 1)][1], p[(0, 0)][1]
    low, high, y = ([(0, 0), (1, 0)], [(0, 1), (1, 1)], y0) if y0 > y1 else ([(0, 1), (1, 1)], [(0, 0), (1, 0)], y1)
    dy = y - y * my
    dz = np.abs(np.floor(y * mz * f(0.25)))
    for c in low:
        p[c][1] = dy
        p[c][2] = p[c][2] + dz
    for c in high:
        p[c][1] = p[c][1] - dy
        p[c][2] = p[c][2] - dz


def page_turn(p, t, cols, rows):
    tt = max(t - f(0.25), f(0))
    ay = f(-100) - tt * tt * f(500)
    s = np.sqrt(t)
    theta = PI / f(2) * s if s > f(0.5) else PI / f(2) * (f(1) - s)
    rho = f(float(f(2) - t) * math.pi)
    sin_t, cos_t = np.sin(theta), np.cos(theta)
    sin_r, cos_r = np.sin(rho), np.cos(rho)
    ox = RECT[0]
    for v in p.values():
        px = v[0] - ox
        R = np.sqrt(px * px + (v[1] - ay) * (v[1] - ay))
        r = R * sin_t
        alpha = np.arcsin(px / R)
        beta = alpha / sin_t
        cos_b = np.cos(beta)
        x1 = r * np.sin(beta) if float(beta) <= math.pi else f(0)
        y = R + ay - r * (f(1) - cos_b) * sin_t
        z1 = r * (f(1) - cos_b) * cos_t
        x = z1 * sin_r + x1 * cos_r
        z = max((z1 * cos_r - x * sin_r) / f(7), f(0.5))
        v[0], v[1], v[2] = x + ox, y, z


VERTEX_EFFECTS = [
    ("Waves3D", 4, 3, waves3d(2, 15)),
    ("Ripple3D", 4, 3, ripple3d((60, 50), 80, 3, 12)),
    ("Liquid", 4, 3, liquid(2, 10)),
    ("Liquid1x1", 1, 1, liquid(2, 10)),
    ("Waves", 4, 3, waves_effect(2, 8, True, True)),
    ("Twirl", 4, 3, twirl((110, 80), 1, 3)),
    ("Lens3D", 4, 3, lens3d((110, 80), 70)),
    ("Lens3DConcave", 4, 3, lens3d((60, 60), 70, 0.5, True)),
    ("FlipX3D", 1, 1, flip_x),
    ("FlipY3D", 1, 1, flip_y),
    ("PageTurn3D", 4, 3, page_turn),
]


# Tile effects: name -> (columns, rows, function of (tiles, t)).

def corners(q):
    return q


def turn_off(q):
    for c in q:
        c[0] = c[1] = c[2] = f(0)


def fade(test, up_only):
    def run(tiles, t, cols, rows):
        sx, sy = step(cols, rows)
        for (i, j), q in tiles.items():
            d = test(f(i), f(j), t, cols, rows)
            if d == 0:
                turn_off(q)
            elif d < 1:
                dx = f(0) if up_only else sx * f(0.5) * (f(1) - d)
                dy = (f(1) - d) * sy * f(0.5)
                q[0][0] += dx
                q[0][1] += dy
                q[1][0] -= dx
                q[1][1] += dy
                q[2][0] += dx
                q[2][1] -= dy
                q[3][0] -= dx
                q[3][1] -= dy
    return run


def test_tr(i, j, t, cols, rows):
    s = f(cols) * t + f(rows) * t
    return f(1) if s == 0 else np.power((i + j) / s, f(6))


def test_bl(i, j, t, cols, rows):
    if i + j == 0:
        return f(1)
    return np.power(((f(1) - t) * f(rows) + (f(1) - t) * f(cols)) / (i + j), f(6))


def test_up(i, j, t, cols, rows):
    s = f(rows) * t
    return f(1) if s == 0 else np.power(j / s, f(6))


def test_down(i, j, t, cols, rows):
    return np.power((f(1) - t) * f(rows) / (j if j > 0 else f(0.1)), f(6))


FADES = {"FadeOutTRTiles": test_tr, "FadeOutBLTiles": test_bl, "FadeOutUpTiles": test_up,
         "FadeOutDownTiles": test_down}


def waves_tiles(waves, amp):
    def run(tiles, t, cols, rows):
        for q in tiles.values():
            z = np.sin(t * PI * f(waves) * f(2) + (q[0][1] + q[0][0]) * f(0.01)) * f(amp) * f(1)
            for c in q:
                c[2] = z
    return run


def jump_tiles(jumps, amp):
    def run(tiles, t, cols, rows):
        sinz = np.sin(t * PI * f(jumps) * f(2)) * f(amp) * f(1)
        sinz2 = np.sin((f(jumps) * t * f(2) + f(1)) * PI) * f(amp) * f(1)
        for (i, j), q in tiles.items():
            for c in q:
                c[2] = c[2] + (sinz if (i + j) % 2 == 0 else sinz2)
    return run


UNSEEDED = 0xFFFFFFFF


def minstd(seed):
    """The seeded generator of the order shuffles: x' = 48271 x mod (2^31 - 1)."""
    state = seed % 2147483647 or 1
    while True:
        state = state * 48271 % 2147483647
        yield state


def shuffled(count, seed):
    order = list(range(count))
    draws = minstd(seed)
    for k in range(count - 1, -1, -1):
        j = next(draws) % (k + 1)
        order[k], order[j] = order[j], order[k]
    return order


def shuffle_tiles(seed):
    def run(tiles, t, cols, rows):
        order = shuffled(cols * rows, seed)
        sx, sy = step(cols, rows)
        for (i, j), q in tiles.items():
            n = order[i * rows + j]
            delta = (np.trunc(f(n // rows) - f(i)), np.trunc(f(n % rows) - f(j)))
            px, py = delta[0] * t, delta[1] * t
            dx, dy = np.trunc(px * sx), np.trunc(py * sy)
            for c in q:
                c[0] += dx
                c[1] += dy
    return run


def turn_off_tiles(seed):
    def run(tiles, t, cols, rows):
        order = shuffled(cols * rows, seed)
        hidden = int(t * f(cols * rows))
        for k, n in enumerate(order):
            if k < hidden:
                turn_off(tiles[(n // rows, n % rows)])
    return run


def split_rows(tiles, t, cols, rows):
    for (i, j), q in tiles.items():
        d = f(-1 if j % 2 == 0 else 1) * WINDOW[0] * t
        for c in q:
            c[0] += d


def split_cols(tiles, t, cols, rows):
    for (i, j), q in tiles.items():
        d = f(-1 if i % 2 == 0 else 1) * WINDOW[1] * t
        for c in q:
            c[1] += d


TILE_EFFECTS = [(name, 4, 4, fade(test, name in ("FadeOutUpTiles", "FadeOutDownTiles"))) for name, test in
                FADES.items()] + [
    ("WavesTiles3D", 4, 3, waves_tiles(2, 20)),
    ("JumpTiles3D", 4, 3, jump_tiles(2, 30)),
    ("ShuffleTiles", 4, 3, shuffle_tiles(7)),
    ("ShuffleTiles2x2", 2, 2, shuffle_tiles(7)),
    ("TurnOffTiles", 5, 2, turn_off_tiles(0)),
    ("SplitRows", 1, 3, split_rows),
    ("SplitCols", 3, 1, split_cols),
]
# At 0, 0.5 and 1 two jumps are all at rest; 0.125 shows the two phases.
TILE_TIMES = {"TurnOffTiles": [0.0, 0.35, 1.0], "JumpTiles3D": [0.0, 0.125, 1.0]}


def write_grid_references(path):
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append("const VertexRow kVertexRows[] = {")
    for name, cols, rows, run in VERTEX_EFFECTS:
        for t in TIMES:
            points = base_points(cols, rows)
            run(points, f(t), cols, rows)
            for (i, j) in sorted(points):
                x, y, z = points[(i, j)]
                out.append(f'    {{"{name}", {lit(t)}, {i}, {j}, {lit(x)}, {lit(y)}, {lit(z)}}},')
    out.append("};")
    out.append("")
    out.append("const TileRow kTileRows[] = {")
    for name, cols, rows, run in TILE_EFFECTS:
        for t in TILE_TIMES.get(name, TIMES):
            tiles = base_tiles(cols, rows)
            run(tiles, f(t), cols, rows)
            for (i, j) in sorted(tiles):
                values = ", ".join(lit(v) for c in tiles[(i, j)] for v in c)
                out.append(f'    {{"{name}", {lit(t)}, {i}, {j}, {{{values}}}}},')
    out.append("};")
    out.append("")
    out.append("// The order of a seeded shuffle of 10 tiles (seed 0) and of 12 tiles (seed 7).")
    out.append(f"const unsigned int kTurnOffOrder[] = {{{', '.join(str(n) for n in shuffled(10, 0))}}};")
    out.append(f"const unsigned int kShuffleOrder[] = {{{', '.join(str(n) for n in shuffled(12, 7))}}};")
    out.append("")
    out.append("const FadeDistance kFadeDistances[] = {")
    for name, test in FADES.items():
        for t in [0.0, 0.5, 1.0]:
            for i in range(4):
                for j in range(4):
                    out.append(f'    {{"{name}", {lit(t)}, {i}, {j}, {lit(test(f(i), f(j), f(t), 4, 4))}}},')
    out.append("};")
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")
