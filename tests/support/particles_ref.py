#!/usr/bin/python3
"""An independent model of the particle system's emission and update, in float32.

Run with settings as key=value arguments; prints the living particles' arrays after the
updates, one line per array ("name v0 v1 ..."), after a line "count N". The C library's
own rand() (through ctypes) seeds every emission, so with the same srand() seed the model
and the engine see the same numbers.

Keys: seed, steps, dt, mode (0 gravity, 1 radius), total, rate, duration, life, lifeVar,
angle, angleVar, speed, speedVar, gravityx, gravityy, radial, radialVar, tangential,
tangentialVar, startRadius, startRadiusVar, endRadius, endRadiusVar, rotate, rotateVar,
startSize, startSizeVar, endSize, endSizeVar, startSpin, startSpinVar, endSpin, endSpinVar,
startColor and the three other colours as r,g,b,a, posVar as x,y, source as x,y,
rotationIsDir, yFlip, positionx, positiony (the node's position, free position type),
lowerTotalAt (step:total: before that update the total is set).
"""

import ctypes
import struct
import sys

import numpy as np

f32 = np.float32
DEG = f32(0.017453292)
RAD = f32(57.29578)
libc = ctypes.CDLL("libc.so.6")

ARRAYS = ["posx", "posy", "startPosX", "startPosY", "colorR", "colorG", "colorB", "colorA",
          "deltaColorR", "deltaColorG", "deltaColorB", "deltaColorA", "size", "deltaSize",
          "rotation", "deltaRotation", "timeToLive", "dirX", "dirY", "radialAccel",
          "tangentialAccel", "angle", "angularSpeed", "radius", "deltaRadius"]


def draw(state):
    """One step of the emission's generator: a float in [-1, 1)."""
    state[0] = (state[0] * 134775813 + 1) & 0xFFFFFFFF
    bits = ((state[0] & 0x7FFF) << 8) | 0x40000000
    return f32(struct.unpack("<f", struct.pack("<I", bits))[0]) - f32(3)


def clamp01(v):
    return min(max(v, f32(0)), f32(1))


class Model:
    def __init__(self, s):
        self.s = s
        self.total = int(s.get("total", 100))
        self.allocated = self.total
        self.count = 0
        self.p = {name: [f32(0)] * self.allocated for name in ARRAYS}
        self.emit_counter = f32(0)
        self.elapsed = f32(0)
        self.active = True

    def g(self, key, default=0.0):
        return f32(float(self.s.get(key, default)))

    def pair(self, key, n=2):
        v = self.s.get(key, ",".join(["0"] * n)).split(",")
        return [f32(float(x)) for x in v]

    def add_particles(self, count):
        seed = [libc.rand() & 0xFFFFFFFF]
        start = self.count
        count = min(count, self.allocated - start)
        count = max(count, -start)
        self.count += count
        new = range(start, self.count)
        p = self.p
        life, life_var = self.g("life"), self.g("lifeVar")
        for i in new:
            p["timeToLive"][i] = max(f32(0), life + life_var * draw(seed))
        src = self.pair("source")
        var = self.pair("posVar")
        for i in new:
            p["posx"][i] = src[0] + var[0] * draw(seed)
        for i in new:
            p["posy"][i] = src[1] + var[1] * draw(seed)
        sc, scv = self.pair("startColor", 4), self.pair("startColorVar", 4)
        ec, ecv = self.pair("endColor", 4), self.pair("endColorVar", 4)
        names = ["R", "G", "B", "A"]
        for c in range(4):
            for i in new:
                p["color" + names[c]][i] = clamp01(sc[c] + scv[c] * draw(seed))
        for c in range(4):
            for i in new:
                p["deltaColor" + names[c]][i] = clamp01(ec[c] + ecv[c] * draw(seed))
        with np.errstate(divide="ignore", invalid="ignore"):
            for i in new:
                for c in names:
                    p["deltaColor" + c][i] = (p["deltaColor" + c][i] - p["color" + c][i]) / p["timeToLive"][i]
            for i in new:
                p["size"][i] = max(f32(0), self.g("startSize") + self.g("startSizeVar") * draw(seed))
            end_size = self.g("endSize")
            for i in new:
                if end_size == f32(-1):
                    p["deltaSize"][i] = f32(0)
                else:
                    e = max(f32(0), end_size + self.g("endSizeVar") * draw(seed))
                    p["deltaSize"][i] = (e - p["size"][i]) / p["timeToLive"][i]
            for i in new:
                p["rotation"][i] = self.g("startSpin") + self.g("startSpinVar") * draw(seed)
            for i in new:
                e = self.g("endSpin") + self.g("endSpinVar") * draw(seed)
                p["deltaRotation"][i] = (e - p["rotation"][i]) / p["timeToLive"][i]
            ref = (self.g("positionx"), self.g("positiony"))
            for i in new:
                p["startPosX"][i] = ref[0]
            for i in new:
                p["startPosY"][i] = ref[1]
            if int(self.s.get("mode", 0)) == 1:
                for i in new:
                    p["radius"][i] = self.g("startRadius") + self.g("startRadiusVar") * draw(seed)
                for i in new:
                    p["angle"][i] = (self.g("angle") + self.g("angleVar") * draw(seed)) * DEG
                for i in new:
                    p["angularSpeed"][i] = (self.g("rotate") + self.g("rotateVar") * draw(seed)) * DEG
                end_radius = self.g("endRadius")
                for i in new:
                    if end_radius == f32(-1):
                        p["deltaRadius"][i] = f32(0)
                    else:
                        e = end_radius + self.g("endRadiusVar") * draw(seed)
                        p["deltaRadius"][i] = (e - p["radius"][i]) / p["timeToLive"][i]
            else:
                for i in new:
                    p["radialAccel"][i] = self.g("radial") + self.g("radialVar") * draw(seed)
                for i in new:
                    p["tangentialAccel"][i] = self.g("tangential") + self.g("tangentialVar") * draw(seed)
                for i in new:
                    a = (self.g("angle") + self.g("angleVar") * draw(seed)) * DEG
                    s = self.g("speed") + self.g("speedVar") * draw(seed)
                    p["dirX"][i] = f32(np.cos(a)) * s
                    p["dirY"][i] = f32(np.sin(a)) * s
                    if int(self.s.get("rotationIsDir", 0)):
                        p["rotation"][i] = f32(np.arctan2(p["dirY"][i], p["dirX"][i])) * -RAD

    def copy(self, a, b):
        for name in ARRAYS:
            self.p[name][a] = self.p[name][b]

    def update(self, dt):
        dt = f32(dt)
        rate_setting = self.g("rate")
        if self.active and rate_setting != 0:
            rate = f32(1) / rate_setting
            limit = int(f32(self.total) * f32(1))
            if self.count < limit:
                self.emit_counter += dt
                if self.emit_counter < 0:
                    self.emit_counter = f32(0)
            emit = int(min(f32(limit - self.count), self.emit_counter / rate))
            self.add_particles(emit)
            self.emit_counter -= rate * f32(emit)
            self.elapsed += dt
            if self.elapsed < 0:
                self.elapsed = f32(0)
            duration = self.g("duration", -1)
            if duration != f32(-1) and duration < self.elapsed:
                self.active = False
                self.elapsed = duration
                self.emit_counter = f32(0)
        p = self.p
        for i in range(self.count):
            p["timeToLive"][i] -= dt
        i = 0
        while i < self.count:
            if p["timeToLive"][i] <= 0:
                # Dead ones at the end go first; those before i are alive.
                while self.count - 1 > i and p["timeToLive"][self.count - 1] <= 0:
                    self.count -= 1
                self.copy(i, self.count - 1)
                self.count -= 1
            i += 1
        flip = f32(float(self.s.get("yFlip", 1)))
        n = self.count
        if int(self.s.get("mode", 0)) == 0:
            gx_, gy_ = self.g("gravityx"), self.g("gravityy")
            for i in range(n):
                rx = ry = f32(0)
                x, y = p["posx"][i], p["posy"][i]
                if x != 0 or y != 0:
                    length = f32(np.sqrt(x * x + y * y))
                    if length >= f32(2e-37):
                        rx, ry = x / length, y / length
                ra, ta = p["radialAccel"][i], p["tangentialAccel"][i]
                ax = rx * ra - ry * ta + gx_
                ay = ry * ra + rx * ta + gy_
                p["dirX"][i] += ax * dt
                p["dirY"][i] += ay * dt
                p["posx"][i] += p["dirX"][i] * dt * flip
                p["posy"][i] += p["dirY"][i] * dt * flip
        else:
            for i in range(n):
                p["angle"][i] += p["angularSpeed"][i] * dt
            for i in range(n):
                p["radius"][i] += p["deltaRadius"][i] * dt
            for i in range(n):
                p["posx"][i] = -f32(np.cos(p["angle"][i])) * p["radius"][i]
            for i in range(n):
                p["posy"][i] = -f32(np.sin(p["angle"][i])) * p["radius"][i] * flip
        for c in "RGBA":
            for i in range(n):
                p["color" + c][i] += p["deltaColor" + c][i] * dt
        for i in range(n):
            p["size"][i] = max(f32(0), p["size"][i] + p["deltaSize"][i] * dt)
        for i in range(n):
            p["rotation"][i] += p["deltaRotation"][i] * dt


def main(argv):
    settings = dict(a.split("=", 1) for a in argv)
    libc.srand(int(settings.get("seed", 1)))
    model = Model(settings)
    lower = settings.get("lowerTotalAt")
    lower_step, lower_total = (int(x) for x in lower.split(":")) if lower else (-1, 0)
    for step in range(int(settings.get("steps", 1))):
        if step == lower_step:
            model.total = lower_total
        model.update(float(settings.get("dt", 1.0 / 60)))
    print("count", model.count)
    for name in ARRAYS:
        print(name, " ".join(repr(float(v)) for v in model.p[name][: model.count]))


if __name__ == "__main__":
    with np.errstate(over="ignore"):
        main(sys.argv[1:])
