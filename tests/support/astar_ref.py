#!/usr/bin/python3
"""An independent model of the grid path search, for comparing paths with the engine's.

Reads commands from the file named on the command line, one per line, and prints one line
per query: the path as "x,y" points ("x,y*" for a point reached by a pass link), space
separated, empty when there is none.

  map COLUMNS ROWS GRID_WIDTH GRID_HEIGHT TOTAL_WIDTH TOTAL_HEIGHT
  row TEXT            one per row, top row first: '.' no data, 'o' open, '1' '2' '#' permits
  block X Y | unblock X Y | pass X Y TX TY | unpass X Y
  cell TYPE X1 Y1 X2 Y2
  pixel TYPE X1 Y1 X2 Y2

Costs, estimates and line tests are rounded to single precision after every operation, as
the engine computes them, so that ties break alike. Links are computed afresh at every
expansion: the engine caches them, and any difference shows a stale cache.
"""

import math
import struct
import sys


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


DIAGONAL = f32(1.4142135)
ON_LINE = f32(0.00001)


def truncated(value):
    """Column or row of a coordinate: towards zero; -1 (outside) at -1 and below."""
    if not value > -1.0 or value >= 4294967296.0:
        return -1
    return int(value)


class Grid:
    def __init__(self, columns, rows, grid_width, grid_height, total_width, total_height):
        self.columns, self.rows = columns, rows
        self.gw, self.gh = grid_width, grid_height
        self.tw, self.th = total_width, total_height
        self.permit = {}  # (x, y) -> permit, only cells with data
        self.blocked = set()
        self.pass_target = {}  # (x, y) -> (tx, ty)

    def inside(self, x, y):
        return 0 <= x < self.columns and 0 <= y < self.rows

    def passable(self, x, y, kind):
        if not self.inside(x, y) or (x, y) in self.blocked:
            return False
        if (x, y) not in self.permit:
            return True
        bit = 2 if kind == 2 else 1
        return self.permit[(x, y)] & bit == 0

    # ---- line tests ----

    def point_blocked(self, x, y, kind):
        c, r = truncated(x), truncated(y)
        if c < 0 or r < 0:
            return False
        fx, fy = abs(f32(x - c)), abs(f32(y - r))
        touching = [(c, r)]
        if fx < ON_LINE and fy < ON_LINE:
            touching += [(c - 1, r), (c, r - 1), (c - 1, r - 1)]
        elif fx < ON_LINE:
            touching.append((c - 1, r))
        elif fy < ON_LINE:
            touching.append((c, r - 1))
        return any(self.inside(*cell) and not self.passable(*cell, kind) for cell in touching)

    def line_blocked(self, x1, y1, x2, y2, kind):
        if (x1, y1) == (x2, y2):
            return False
        cx, cy = f32(x1 + 0.5), f32(y1 + 0.5)
        ys = range(min(y1, y2) + 1, max(y1, y2) + 1)
        xs = range(min(x1, x2) + 1, max(x1, x2) + 1)
        if x1 == x2:
            return any(self.point_blocked(cx, float(y), kind) for y in ys)
        if y1 == y2:
            return any(self.point_blocked(float(x), cy, kind) for x in xs)
        k = f32(f32(cy - f32(y2 + 0.5)) / f32(cx - f32(x2 + 0.5)))
        b = f32(cy - f32(k * cx))
        if abs(x2 - x1) <= abs(y2 - y1):
            return any(self.point_blocked(f32(f32(y - b) / k), float(y), kind) for y in ys)
        return any(self.point_blocked(float(x), f32(f32(k * x) + b), kind) for x in xs)

    def pixel_blocked(self, x, y, kind):
        return self.point_blocked(f32(x / self.gw), f32(f32(self.th - y) / self.gh), kind)

    def samples(self, low, high, step):
        v = step + math.trunc(math.trunc(low) / step) * step
        while v <= high:
            yield float(v)
            v += step

    def line_blocked_pixel(self, x1, y1, x2, y2, kind):
        if (x1, y1) == (x2, y2):
            return False
        if x1 == x2:
            return any(self.pixel_blocked(x1, y, kind) for y in self.samples(min(y1, y2), max(y1, y2), self.gh))
        if y1 == y2:
            return any(self.pixel_blocked(x, y1, kind) for x in self.samples(min(x1, x2), max(x1, x2), self.gw))
        k = f32(f32(y1 - y2) / f32(x1 - x2))
        b = f32(y1 - f32(k * x1))
        if abs(f32(x2 - x1)) <= abs(f32(y2 - y1)):
            return any(
                self.pixel_blocked(f32(f32(y - b) / k), y, kind)
                for y in self.samples(min(y1, y2), max(y1, y2), self.gh)
            )
        return any(
            self.pixel_blocked(x, f32(f32(k * x) + b), kind) for x in self.samples(min(x1, x2), max(x1, x2), self.gw)
        )

    def pixel_cell(self, px, py):
        if self.gw <= 0 or self.gh <= 0:
            return None
        column, row = f32(px / self.gw), f32(f32(self.th - py) / self.gh)
        c, r = truncated(column), truncated(row)
        if column < 0 or row < 0 or not self.inside(c, r):
            return None
        return c, r

    def centre(self, c, r):
        return float(int((c + 0.5) * self.gw)), float(int(self.th - (r + 0.5) * self.gh))

    # ---- search ----

    def links(self, x, y, kind):
        out = []
        for cx in range(max(x - 1, 0), min(x + 1, self.columns - 1) + 1):
            for cy in range(max(y - 1, 0), min(y + 1, self.rows - 1) + 1):
                if not self.passable(cx, cy, kind):
                    continue
                if (cx, cy) == (x, y):
                    target = self.pass_target.get((x, y))
                    if target is None:
                        continue
                    tx, ty = truncated(target[0]), truncated(target[1])
                    if not self.inside(tx, ty):
                        continue
                    dx, dy = float(tx - x), float(ty - y)
                    out.append(((tx, ty), f32(0.75 * f32(math.sqrt(f32(dx * dx + dy * dy))))))
                elif cx == x or cy == y:
                    out.append(((cx, cy), 1.0))
                elif self.passable(x, cy, kind) and self.passable(cx, y, kind):
                    out.append(((cx, cy), DIAGONAL))
        return out

    def search(self, start, goal, kind):
        """The parent of every reached cell, or None when the goal cannot be reached."""
        # The start counts as reached but is never pushed; its f is whatever an earlier
        # search left, and improving it changes nothing the path is built from.
        g, f, parent = {start: 0.0}, {start: float("-inf")}, {}
        heap = [None]  # slot 0 stands for the sentinel

        def estimate(cell):
            dx, dy = abs(cell[0] - goal[0]), abs(cell[1] - goal[1])
            m = min(dx, dy)
            return f32(f32(m * DIAGONAL) + (dx + dy - 2 * m))

        def push(cell):
            heap.append(cell)
            i = len(heap) - 1
            while i > 1 and f[heap[i // 2]] > f[heap[i]]:
                heap[i // 2], heap[i] = heap[i], heap[i // 2]
                i //= 2

        def pop():
            top = heap[1]
            heap[1] = heap[-1]
            heap.pop()
            i = 1
            while 2 * i < len(heap):
                child = 2 * i
                if child + 1 < len(heap) and f[heap[child + 1]] < f[heap[child]]:
                    child += 1
                if not f[heap[i]] > f[heap[child]]:
                    break
                heap[i], heap[child] = heap[child], heap[i]
                i = child
            return top

        node = start
        while node != goal:
            for cell, cost in self.links(*node, kind):
                gn = f32(g[node] + cost)
                fn = f32(gn + estimate(cell))
                if cell in f:
                    if fn < f[cell]:
                        g[cell], f[cell], parent[cell] = gn, fn, node
                else:
                    g[cell], f[cell], parent[cell] = gn, fn, node
                    push(cell)
            if len(heap) < 2:
                return None
            node = pop()
        return parent

    def build_path(self, parent, start, goal, kind, pixels=None):
        path = []  # [x, y, is_pass]
        node = goal
        while node is not None:
            point = [node[0], node[1], False]
            if len(path) >= 2:
                first, second = path[0], path[1]
                if second[0] - first[0] == first[0] - point[0] and second[1] - first[1] == first[1] - point[1]:
                    drop = True
                elif pixels is None:
                    drop = not self.line_blocked(second[0], second[1], point[0], point[1], kind)
                else:
                    a = pixels[1] if (second[0], second[1]) == goal else self.centre(second[0], second[1])
                    z = pixels[0] if node == start else self.centre(*node)
                    drop = not self.line_blocked_pixel(a[0], a[1], z[0], z[1], kind)
                if drop:
                    path.pop(0)
            target = self.pass_target.get(node)
            if target is not None and path and target == (float(path[0][0]), float(path[0][1])):
                path[0][2] = True
            if node == start:
                break
            path.insert(0, point)
            node = parent.get(node)
        return path

    def find_path(self, kind, x1, y1, x2, y2):
        if not self.inside(x1, y1) or not self.inside(x2, y2) or (x1, y1) == (x2, y2):
            return []
        while not self.passable(x2, y2, kind):
            x2 += (x1 > x2) - (x1 < x2)
            y2 += (y1 > y2) - (y1 < y2)
            if (x2, y2) == (x1, y1):
                return []
        if not self.line_blocked(x1, y1, x2, y2, kind):
            return [[x2, y2, False]]
        parent = self.search((x1, y1), (x2, y2), kind)
        return [] if parent is None else self.build_path(parent, (x1, y1), (x2, y2), kind)

    def find_path_pixel(self, kind, px1, py1, px2, py2):
        a, z = self.pixel_cell(px1, py1), self.pixel_cell(px2, py2)
        if a is None or z is None or a == z:
            return []
        if not self.passable(*z, kind):
            while True:
                z = (z[0] + (a[0] > z[0]) - (a[0] < z[0]), z[1] + (a[1] > z[1]) - (a[1] < z[1]))
                if z == a:
                    return []
                if self.passable(*z, kind):
                    break
            px2, py2 = self.centre(*z)
        if not self.line_blocked_pixel(px1, py1, px2, py2, kind):
            return [[z[0], z[1], False]]
        parent = self.search(a, z, kind)
        if parent is None:
            return []
        return self.build_path(parent, a, z, kind, ((px1, py1), (px2, py2)))


def text(path):
    return " ".join("%d,%d%s" % (x, y, "*" if is_pass else "") for x, y, is_pass in path)


def main():
    grid, row = None, 0
    out = []
    with open(sys.argv[1]) as commands:
        for line in commands:
            words = line.split()
            if not words:
                continue
            op, args = words[0], words[1:]
            if op == "map":
                grid, row = Grid(*map(int, args)), 0
            elif op == "row":
                for x, mark in enumerate(args[0] if args else ""):
                    if mark != ".":
                        grid.permit[(x, row)] = {"o": 0, "1": 1, "2": 2, "#": 3}[mark]
                row += 1
            elif op == "block":
                grid.blocked.add(tuple(map(int, args)))
            elif op == "unblock":
                grid.blocked.discard(tuple(map(int, args)))
            elif op == "pass":
                x, y, tx, ty = map(int, args)
                grid.pass_target[(x, y)] = (f32(tx), f32(ty))
            elif op == "unpass":
                grid.pass_target.pop(tuple(map(int, args)), None)
            elif op == "cell":
                out.append(text(grid.find_path(int(args[0]), *map(int, args[1:]))))
            elif op == "pixel":
                out.append(text(grid.find_path_pixel(int(args[0]), *(f32(float(a)) for a in args[1:]))))
            else:
                raise SystemExit("unknown command " + op)
    print("\n".join(out))


if __name__ == "__main__":
    main()
