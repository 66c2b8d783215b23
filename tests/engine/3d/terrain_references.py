"""Writes TerrainReferences.inc: the terrain's index sets for small chunks in both crack
modes, every level and a range of neighbour levels, and the smoothed heights of a steep
chunk, worked out here from the rules of the cell pattern, the skirts, the fans towards
coarser neighbours and the weighted window. Run with python3 from this folder."""
import os

import numpy as np


def cell(out, n, s, w):
    below = n + s * (w + 1)
    out += [n, below, n + s, n + s, below, below + s]


def skirt_set(w, h, level, offsets):
    s = 2 ** level
    out = []
    row = lambda i: i * (w + 1)  # noqa: E731
    for i in range(0, h, s):
        for j in range(0, w, s):
            cell(out, row(i) + j, s, w)
    o1, o2, o3 = offsets[1], offsets[2], offsets[3]
    for i in range(0, h, s):
        n, q = row(i) + w, (w + 1) * (h + 1) + i
        out += [n, n + s * (w + 1), q, q, n + s * (w + 1), q + s]
    for j in range(0, w, s):
        n = row(h) + j
        out += [n, o1 + j, n + s, n + s, o1 + j, o1 + j + s]
    for i in range(0, h, s):
        n = row(i)
        out += [n, o2 + i, row(i + s), row(i + s), o2 + i, o2 + i + s]
    for j in range(0, w, s):
        out += [j + s, o3 + j, j, o3 + j + s, o3 + j, j + s]
    return out


def neighbour_set(w, h, level, levels):
    s, t = 2 ** level, 2 ** (level + 1)
    r = lambda i: i * (w + 1)  # noqa: E731
    left, right, back, front = [n != -1 and n > level for n in levels]
    out = []
    if not (left or right or back or front):
        for i in range(0, h, s):
            for j in range(0, w, s):
                cell(out, r(i) + j, s, w)
        return out
    for i in range(s, h - s, s):
        for j in range(s, w - s, s):
            cell(out, r(i) + j, s, w)
    start, end = (s if back else 0), (h - s if front else h)
    if left:
        for i in range(0, h, t):
            out += [r(i) + s, r(i), r(i + t), r(i) + s, r(i + t), r(i + s) + s,
                    r(i + s) + s, r(i + t), r(i + t) + s]
    else:
        for i in range(start, end, s):
            out += [r(i) + s, r(i), r(i + s), r(i) + s, r(i + s), r(i + s) + s]
    if right:
        for i in range(0, h, t):
            out += [r(i) + w, r(i) + w - s, r(i + s) + w - s, r(i) + w, r(i + s) + w - s, r(i + t) + w - s,
                    r(i) + w, r(i + t) + w - s, r(i + t) + w]
    else:
        for i in range(start, end, s):
            out += [r(i) + w, r(i) + w - s, r(i + s) + w - s, r(i) + w, r(i + s) + w - s, r(i + s) + w]
    if front:
        for j in range(0, w, t):
            out += [r(h - s) + j, r(h) + j, r(h - s) + j + s, r(h - s) + j + s, r(h) + j, r(h) + j + t,
                    r(h - s) + j + s, r(h) + j + t, r(h - s) + j + t]
    else:
        for j in range(s, w - s, s):
            out += [r(h - s) + j, r(h) + j, r(h - s) + j + s, r(h - s) + j + s, r(h) + j, r(h) + j + s]
    if back:
        for j in range(0, w, t):
            out += [j, r(s) + j, r(s) + j + s, j, r(s) + j + s, j + t, j + t, r(s) + j + s, r(s) + j + t]
    else:
        for j in range(s, w - s, s):
            out += [j, r(s) + j, r(s) + j + s, j, r(s) + j + s, j + s]
    return out


def base_height(i, j):
    """Heights of the steep test chunk, the same expression as the C++ test's."""
    return np.float32(0.37 * i * i - 0.21 * j * j + 0.05 * i * j + 3.0 * ((i * 7 + j * 3) % 5))


def smoothed(w, h, level, slope):
    """The chunk's heights row by row after smoothing for a level."""
    base = [[base_height(i, j) for j in range(w + 1)] for i in range(h + 1)]
    out = [row[:] for row in base]
    if level > 1 and abs(slope) > 1.2:
        s = 2 ** level
        half = s // 2
        for i in range(s, h - s, s):
            for j in range(s, w - s, s):
                total = weights = 0.0
                for k in range(i - half, i + half):
                    for col in range(j - half, j + half):
                        weight = float((half - abs(k - i)) * (half - abs(col - j)))
                        total += weight * float(base[k][col])
                        weights += weight
                out[i][j] = np.float32(total / weights)
    return [float(v) for row in out for v in row]


def ints(values):
    return "{" + ", ".join(str(v) for v in values) + "}"


def floats(values):
    return "{" + ", ".join(f"{v!r}f" for v in values) + "}"


def main():
    out = ["// Written by terrain_references.py; do not edit.", ""]
    out.append("const SkirtIndexCase kSkirtIndexCases[] = {")
    for w, h in ((4, 4), (8, 8), (8, 4)):
        core = (w + 1) * (h + 1)
        offsets = [core, core + h + 1, core + h + 1 + w + 1, core + 2 * (h + 1) + w + 1]
        for level in range(4):
            if 2 ** level > min(w, h):
                continue
            out.append(f"    {{{w}, {h}, {level}, {ints(offsets)}, {ints(skirt_set(w, h, level, offsets))}}},")
    out.append("};")
    out.append("")
    out.append("const NeighbourIndexCase kNeighbourIndexCases[] = {")
    configs = [(-1, -1, -1, -1), (0, 0, 0, 0), (1, -1, -1, -1), (-1, 1, -1, -1), (-1, -1, 1, -1),
               (-1, -1, -1, 1), (1, 1, 1, 1), (3, 0, 2, -1), (-1, 3, 0, 2), (2, 2, -1, -1)]
    for w, h in ((8, 8), (16, 8)):
        for level in range(3):
            for levels in configs:
                lv = [n if n == -1 else max(n, 0) for n in levels]
                out.append(f"    {{{w}, {h}, {level}, {ints(lv)}, {ints(neighbour_set(w, h, level, lv))}}},")
    out.append("};")
    out.append("")
    out.append("const SmoothingCase kSmoothingCases[] = {")
    for level, slope in ((3, 2.0), (2, 2.0), (1, 2.0), (3, 1.0), (3, -2.0)):
        out.append(f"    {{32, 32, {level}, {slope!r}f, {floats(smoothed(32, 32, level, slope))}}},")
    out.append("};")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "TerrainReferences.inc"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
