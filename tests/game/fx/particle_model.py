#!/usr/bin/python3
"""An independent model of one effect particle layer, in single precision: the emitter's
placement table for fixed table values, and a whole layer (emitter, affectors, steps of one
effect frame) run from a particle file. Writes what the game's particle code must produce;
the C++ tests read it, and --check makes sure the committed file is what this model says.

  particle_model.py DATA_ROOT [--check]
"""
import json
import math
import os
import sys

import numpy as np

F = np.float32
STEP = F(0.033333335)
OUT = "fx/particle_model.txt"
LAYER = "EffectSystem/Particle/model_layer.json"
FRAMES = [1, 2, 9, 20, 33]

# Emitter dimensions of the placement table: width, height (panel depth), length, radius,
# top radius, bottom radius.
DIMS = dict(w=F(4), h=F(2), l=F(6), r=F(3), rt=F(2), rb=F(5))
# (a, b, c) = t(0), t(100), t(200): chosen so that every branch of every shape is taken.
PLACEMENT_VALUES = [(0.1, 0.2, 0.7), (0.4, 0.8, 0.3), (0.5, 0.6, 0.45), (0.8, 0.3, 0.9), (0.7, 0.55, 0.0)]
TWO_PI = 6.283185307179586


def side(v):
    return F(-0.5) if F(2) * v < 1 else F(0.5)


def place(shape, where, a, b, c):
    """Birth position on a shape (0 panel, 1 round, 2 sphere, 3 cube, 4 cylinder) for a
    placement (1 vertex, 2 edge, 3 surface, 4 volume)."""
    a, b, c = F(a), F(b), F(c)
    w, h, l, r, rt, rb = (DIMS[k] for k in ("w", "h", "l", "r", "rt", "rb"))
    half = F(0.5)
    if shape == 0:
        d = h
        if where == 1:
            return (-w / 2 if a < half else w / 2, F(0), d / 2 if b < half else -d / 2)
        if where == 2:
            if a < half:
                return ((half - a) * w, F(0), d / 2 if c < half else -d / 2)
            return (-w / 2 if c < half else w / 2, F(0), (b - half) * d)
        return (w / 2 - a * w, F(0), -(d / 2 - b * d))
    if shape == 1:
        theta = TWO_PI * float(a)
        x, z = F(float(r) * math.cos(theta)), F(-float(r) * math.sin(theta))
        return (x * b, F(0), z * b) if where == 4 else (x, F(0), z)
    if shape == 2:
        theta, phi = TWO_PI * float(a), TWO_PI * float(b)
        e = float(r) * math.cos(theta)
        p = (F(e * math.cos(phi)), F(float(r) * math.sin(theta)), F(-e * math.sin(phi)))
        if where == 4:
            k = F(np.sqrt(c))
            p = tuple(F(v * k) for v in p)
        return p
    if shape == 3:
        if where == 1:
            return (-w / 2 if a < half else w / 2, -h / 2 if b < half else h / 2, l / 2 if c < half else -l / 2)
        if where == 2:
            if F(3) * a < 1:
                return (w / 2 - a * w, side(b) * h, -side(c) * l)
            if F(3) * a < 2:
                return (side(b) * w, h / 2 - a * h, -side(c) * l)
            return (side(b) * w, side(c) * h, a * l - l / 2)
        if where == 3:
            if F(3) * a < 1:
                return (side(b) * w, h / 2 - b * h, c * l - l / 2)
            if F(3) * a < 2:
                return (w / 2 - b * w, side(b) * h, c * l - l / 2)
            return (w / 2 - b * w, h / 2 - c * h, -side(b) * l)
        return (w * (half - a), h * (half - b), -l * (half - c))
    # Cylinder: vertices are the rims too.
    if where in (1, 2):
        theta = TWO_PI * float(a)
        top = b < half
        radius = float(rt if top else rb)
        return (F(radius * math.sin(theta)), h if top else F(0), F(-radius * math.cos(theta)))
    theta = TWO_PI * float(b)
    radius = rb + a * (rt - rb)
    if where == 4:
        radius = c * radius
    return (F(float(radius) * math.sin(theta)), a * h, F(-float(radius) * math.cos(theta)))


def fmt(x):
    return "%.9g" % float(x)


def placement_lines():
    lines = []
    for shape in range(5):
        for where in range(1, 5):
            for a, b, c in PLACEMENT_VALUES:
                p = place(shape, where, a, b, c)
                lines.append("place %d %d %s %s %s %s" % (shape, where, fmt(a), fmt(b), fmt(c),
                                                          " ".join(fmt(v) for v in p)))
    return lines


def xorshift(x):
    x ^= (x << 21) & 0xFFFFFFFF
    x ^= x >> 3
    x ^= (x << 4) & 0xFFFFFFFF
    return x


def table(seed, offset, count):
    state = (seed + offset) & 0xFFFFFFFF
    out = []
    for _ in range(count):
        state = xorshift(state)
        out.append(F(F(state) * F(1.0 / 4294967296.0)))
    return out


def normalise(v):
    x, y, z = (F(c) for c in v)
    n = F(x * x + y * y + z * z)
    if n == F(1):
        return (x, y, z)
    n = F(np.sqrt(n))
    if n < F(2e-37):
        return (x, y, z)
    n = F(F(1) / n)
    return (x * n, y * n, z * n)


def mixer(text, colour):
    entries = {}
    for piece in text.split(";"):
        if not piece:
            continue
        v = int(piece) & 0xFFFFFFFF
        if colour:
            entries[F(F((v >> 24) & 255) / F(255))] = tuple(F(F((v >> s) & 255) / F(255)) for s in (16, 8, 0))
        else:
            entries[F(F((v >> 8) & 255) / F(255))] = F(F(v & 255) / F(255))
    if min(entries) != 0:
        entries[F(0)] = entries[min(entries)]
    return sorted(entries.items())


def gradient(entries, age, lerp):
    lo = 0
    for i, (position, _) in enumerate(entries):
        if position <= age:
            lo = i
    if lo + 1 >= len(entries):
        return entries[lo][1]
    (p0, v0), (p1, v1) = entries[lo], entries[lo + 1]
    return lerp(v0, v1, F(F(age - p0) / F(p1 - p0)))


class Layer:
    """One particle layer of the model file: count mode, continuous emission with pre-warm, a
    cube emitter filled in its volume, random directions, colour and alpha gradients, a
    force and grow-then-fade."""

    def __init__(self, data, words):
        assert data["emitType"] == words["emitTime2"] and data["emitCountType"] == words["emmitCount"]
        assert data["formation"] == words["emitterShapeChoose4"] and data["emitPlace"] == words["emitterPosType4"]
        assert data["motionType"] == words["axixType0"] and not data.get("useTimeGrowth", False)
        self.count = F(min(data["birth_count"], 100))
        life, variation = F(data["life"]), F(data["life_variation"])
        self.life, self.life_variation = life, variation
        self.duration = F(life * STEP)
        self.pool = max(int(math.ceil(F(F(self.count * F(life + variation)) / life))), 0)
        self.interval = F(self.duration / self.count)
        self.size, self.size_variation = F(data["size"]), F(data["size_variation"])
        self.speed = F(F(data["speed"]) * F(30))
        self.speed_variation = F(data["speed_variation"])
        self.dims = (F(data["emitter_width"]), F(data["emitter_height"]), F(data["emitter_length"]))
        seed = data["randomValue"]
        t = lambda offset: table(seed, offset, self.pool)
        self.t = {k: t(k) for k in (0, 100, 200, 1, 101, 201, 301, 2, 3, 12)}
        self.colours = [mixer(data["useColorMixer"], True), mixer(data["useColorMixer2"], True)]
        self.alphas = [mixer(data["useAlphaMixer"], False)]
        self.force = normalise((data["forceX"], data["forceY"], data["forceZ"]))
        self.strength = F(F(F(data["forceSize"]) * F(30)) * F(0.3))
        self.grow = F(float(F(F(data["addSizeTime"]) * STEP)) + 0.0001)
        self.fade = F(float(F(F(data["subSizeTime"]) * STEP)) - 0.0001)
        self.next_index = 0
        self.particles = []
        self.accumulator, self.elapsed, self.first = self.interval, F(0), True

    def emit(self):
        i = self.next_index
        self.next_index = i + 1
        if self.count <= F(i + 1):
            self.next_index = int(F(F(i + 1) - self.count))
        t = lambda k: self.t[k][i]
        life = F(float(self.life) + (float(t(2)) - 0.5) * 2.0 * float(self.life_variation))
        p = dict(index=i, age=F(0), lifetime=F(life * F(0.033333)), alpha=F(1), colour=(F(1), F(1), F(1)))
        p["speed"] = F(self.speed * F(F(F(F(2) * t(301)) - F(1)) * self.speed_variation + F(1)))
        p["size"] = p["base"] = F(self.size * F(F(F(F(2) * t(3)) - F(1)) * self.size_variation + F(1)))
        w, h, l = self.dims
        a, b, c = t(0), t(100), t(200)
        p["position"] = [w * (F(0.5) - a), h * (F(0.5) - b), -l * (F(0.5) - c)]
        p["direction"] = normalise((F(0.5) - t(1), F(0.5) - t(101), t(201) - F(0.5)))
        p["velocity"] = [d * p["speed"] for d in p["direction"]]
        return p

    def birth(self, p):
        x = self.t[12][p["index"]]
        p["colour_mixer"] = 1 if x < F(0.5) else 0
        p["alpha_mixer"] = 1 if F(0.25) <= x < F(0.75) else 0

    def affect(self, p, dt):
        age = p["age"]
        alphas = self.alphas[min(p["alpha_mixer"], len(self.alphas) - 1)]
        p["alpha"] = gradient(alphas, age, lambda lo, hi, k: F(lo + F(F(hi - lo) * k)))
        colours = self.colours[min(p["colour_mixer"], len(self.colours) - 1)]
        p["colour"] = gradient(colours, age,
                               lambda lo, hi, k: tuple(F(u + F(F(v - u) * k)) for u, v in zip(lo, hi)))
        elapsed = F(age * p["lifetime"])
        if elapsed != 0:
            push = F(F(self.strength * F(0.5)) * elapsed)
            p["velocity"] = [F(d * p["speed"]) + f * push for d, f in zip(p["direction"], self.force)]
        life, g, f = p["lifetime"], self.grow, self.fade
        s = F(1) if g <= elapsed <= F(life - f) else F(0)
        if elapsed < g:
            s = F(s + F(elapsed / g))
        if elapsed > F(life - f):
            s = F(s + F(F(life - elapsed) / f))
        p["size"] = F(s * p["base"])
        p["position"] = [F(x + F(v * dt)) for x, v in zip(p["position"], p["velocity"])]

    def step(self, dt):
        i = 0
        while i < len(self.particles):
            p = self.particles[i]
            p["age"] = F(p["age"] + F(dt / p["lifetime"]))
            if p["age"] > 1:
                self.particles[i] = self.particles[-1]
                self.particles.pop()
            else:
                i += 1
        self.accumulator = F(self.accumulator + dt)
        self.elapsed = F(self.elapsed + dt)
        while len(self.particles) < self.pool:
            if self.accumulator <= self.interval:
                break
            if self.first:
                for j in range(int(F(self.count - F(len(self.particles)))), 0, -1):
                    p = self.emit()
                    head = F(self.interval * F(j - 1))
                    if head > p["lifetime"]:
                        continue
                    self.particles.append(p)
                    self.birth(p)
                    while head > 0:
                        head = F(head - STEP)
                        p["age"] = F(p["age"] + F(STEP / p["lifetime"]))
                        self.affect(p, STEP)
                break
            p = self.emit()
            self.particles.append(p)
            self.birth(p)
            self.accumulator = F(self.accumulator - self.interval)
        self.first = False
        for p in self.particles:
            self.affect(p, dt)


def layer_lines(root, words):
    with open(os.path.join(root, LAYER)) as f:
        layer = Layer(json.load(f), words)
    lines = []
    for frame in range(1, max(FRAMES) + 1):
        layer.step(STEP)
        if frame not in FRAMES:
            continue
        lines.append("frame %d %d" % (frame, len(layer.particles)))
        for p in layer.particles:
            values = list(p["position"]) + [p["size"]] + list(p["colour"]) + [p["alpha"]]
            lines.append("particle %d %s" % (p["index"], " ".join(fmt(v) for v in values)))
    return lines


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "EffectSystem/Common/EffectVunConst.json")) as f:
        words = json.load(f)
    text = "\n".join(placement_lines() + layer_lines(root, words)) + "\n"
    path = os.path.join(root, OUT)
    if "--check" in sys.argv[2:]:
        with open(path) as f:
            if f.read() != text:
                print("%s is not what the model computes; run without --check to rewrite it" % path)
                return 1
        print("the model agrees with %s" % path)
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
