#!/usr/bin/python3
"""Reads the effect and particle fixtures independently and checks what `fxdump` printed for
them: baked motion curves, shake tracks, visibility bits, material keys and colours, emission
numbers, pool sizes, colour and alpha mixers and the first random-table values.

  check_fx.py FXDUMP DATA_ROOT
"""
import json
import math
import os
import subprocess
import sys

import numpy as np

F = np.float32
EFFECTS = ["EffectSystem/curves.json", "EffectSystem/shake_bezier.json", "EffectSystem/no_shake.json"]
PARTICLES = ["EffectSystem/Particle/count.json", "EffectSystem/Particle/rate.json",
             "EffectSystem/Particle/rate_long.json", "EffectSystem/Particle/unknown_words.json"]
MOTIONS = ["X", "Y", "Z", "RotationX", "RotationY", "RotationZ", "ScaleXYZ", "ScaleX", "ScaleY", "ScaleZ",
           "Alpha", "U", "V", "UVScale", "UVRotate", "MaskU", "MaskV", "MaskUVScale", "MaskUVRot",
           "Circumference", "UpRadius", "DownRadius"]


def cbrt(y):
    third = F(0.33333334)
    return F(np.power(y, third)) if y >= 0 else F(-np.power(F(-y), third))


def millis(t):
    return F(F(np.trunc(F(t * F(1000)))) / F(1000))


def unit(t):
    return 0 <= t <= 1


def solve_motion(a, b, c, d, previous):
    """t with a t^3 + b t^2 + c t + d = 0, single precision, by the authoring tool's rules."""
    if a == 0:
        if b != 0:
            disc = F(c * c - F(F(4) * b) * d)
            if disc >= 0:
                root = F(np.sqrt(disc))
                for t in (F((-c + root) / F(2 * b)), F((-c - root) / F(2 * b))):
                    if unit(t):
                        return t
            return previous
        return F(-d / c) if c != 0 else previous
    A = F(b * b - F(F(3) * a) * c)
    B = F(b * c - F(F(9) * a) * d)
    C = F(c * c - F(F(3) * b) * d)
    delta = F(B * B - F(F(4) * A) * C)
    if delta >= 0:
        V = F(np.trunc(F(b * A - F(F(1.5) * a) * B)))
        W = F(np.trunc(F(F(F(1.5) * a) * F(np.sqrt(delta)))))
        return F(F(F(-b - cbrt(F(V + W))) - cbrt(F(V - W))) / F(3 * a))
    theta = F(np.arccos(F(F(F(F(2) * A) * b) - F(F(F(3) * a) * B)) / F(F(2) * F(np.power(A, F(1.5))))))
    ra = F(np.sqrt(A))
    cs, sn = F(np.cos(F(theta / F(3)))), F(np.sin(F(theta / F(3))))
    t1 = millis(F(F(-b - F(F(F(2) * ra) * cs)) / F(3 * a)))
    t2 = millis(F(F(-b + F(ra * F(cs + F(F(1.7320508) * sn)))) / F(3 * a)))
    t3 = millis(F(F(-b + F(ra * F(cs - F(F(1.7320508) * sn)))) / F(3 * a)))
    for t in (t1, t2, t3):
        if unit(t):
            return t
    return previous


def key_of(k):
    line = k["isLineTween"]
    return (k["index"], F(k["attributes"]), line, F(k.get("RX", 0)), F(k.get("RY", 0)), F(k.get("LX", 0)),
            F(k.get("LY", 0)))


def bake_motion(keys, last):
    v = [F(0)] * (last + 2)
    keys = [key_of(k) for k in keys]
    x0, y0, line0, rx, ry = keys[0][:5]
    for f in range(0, x0 + 1):
        v[f] = y0
    hx, hy = (F(x0), y0) if line0 else (F(x0 + rx), F(y0 + ry))
    for (px, py, pline, *_), (x, y, line, rx, ry, lx, ly) in zip(keys, keys[1:]):
        if x > px:
            if line or pline:
                step = F(F(y - py) / F(x - px))
                for f in range(px + 1, x + 1):
                    v[f] = F(v[f - 1] + step)
            else:
                p0x, p2x, p3x = F(px), F(F(x) + lx), F(x)
                p2y = F(y + ly)
                c = F(F(3) * F(hx - p0x))
                b = F(F(F(3) * F(p2x - hx)) - c)
                a = F(F(F(p3x - p0x) - c) - b)
                f1 = F(F(3) * F(hy - py))
                g = F(F(F(3) * F(p2y - hy)) - f1)
                h = F(F(F(y - py) - f1) - g)
                t = F(0)
                for f in range(px + 1, x + 1):
                    t = solve_motion(a, b, c, F(p0x - F(f)), t)
                    v[f] = F(F(F(py + F(f1 * t)) + F(F(g * t) * t)) + F(F(F(h * t) * t) * t))
        hx, hy = (F(x), y) if line else (F(x + rx), F(y + ry))
    lastx = keys[-1][0]
    for f in range(lastx + 1, last + 2):
        v[f] = v[lastx]
    return v[:last + 1]


def bake_shake(keys):
    keys = [key_of(k) for k in keys]
    track = {}
    a0, y00, line0, rx, ry = keys[0][:5]
    track[a0] = y00
    hx, hy = (F(a0), y00) if line0 else (F(a0 + rx), F(y00 + ry))
    for (a, y0, *_), (b, y3, line, rx, ry, lx, ly) in zip(keys, keys[1:]):
        if line:
            for f in range(a + 1, b + 1):
                track[f] = F(track[f - 1] + F(F(y3 - y0) / F(b - a)))
            hx, hy = F(b), y3
            continue
        fa, fb = F(a), F(b)
        a1 = F(F(3) * F(hx - fa))
        a2 = F(F(F(3) * F(F(fb + lx) - hx)) - a1)
        a3 = F(F(F(fb - fa) - a1) - a2)
        b1 = F(F(3) * F(hy - y0))
        b2 = F(F(F(3) * F(F(y3 + ly) - hy)) - b1)
        b3 = F(F(F(y3 - y0) - b1) - b2)
        A = F(F(3) * a3)
        D0 = F(F(a2 * a2) - F(a1 * A))
        P = float(D0) ** 1.5 if D0 >= 0 else float("nan")
        s = F(np.sqrt(D0)) if D0 >= 0 else F("nan")
        tp = F(0)
        for f in range(a + 1, b + 1):
            d = F(fa - F(f))
            Q = float(F(a1 * a2)) - 9.0 * float(F(a3 * d))
            delta = Q * Q - 4.0 * float(D0) * float(F(F(a1 * a1) - F(F(F(3) * a2) * d)))
            t = tp
            if delta >= 0:
                u = F(math.trunc(float(F(a2 * D0)) - 1.5 * float(a3) * Q))
                w = F(math.trunc(float(F(F(1.5) * a3)) * math.sqrt(delta)))
                t = F(F(F(-a2 - cbrt(F(u + w))) - cbrt(F(u - w))) / A)
            else:
                theta = F(math.acos((2.0 * float(D0) * float(a2) - Q * float(A)) / (2.0 * P)))
                cs = F(np.cos(F(theta / F(3))))
                t1 = millis(F(F(-a2 - F(F(F(2) * s) * cs)) / A))
                m = F(F(s * cs) - a2)
                k = F(F(s * F(np.sin(F(theta / F(3))))) * F(1.7320508))
                for cand in (t1, millis(F(F(m + k) / A)), millis(F(F(m - k) / A))):
                    if unit(cand):
                        t = cand
                        break
            track[f] = F(F(F(y0 + F(b1 * t)) + F(F(b2 * t) * t)) + F(F(F(b3 * t) * t) * t))
            tp = t
        hx, hy = F(fb + rx), F(y3 + ry)
    track[keys[-1][0] + 1] = F(0)
    return track


def visibility(keys):
    bits, frame, state = "", 0, False
    for k in keys:
        if k["index"] > frame:
            bits += ("1" if state else "0") * (k["index"] - frame)
            frame = k["index"]
        state = k["attributes"] != 0
    return bits + ("1" if state else "0")


BLENDS = [("BLEND_NONE", 1, 0), ("BLEND_ADDITIVE", 1, 1), ("BLEND_COLOR", 0x300, 0x301), ("BLEND_SCREEN", 1, 0x301),
          ("BLEND_ALPHA0", 1, 0x303), ("BLEND_ALPHA1", 0x304, 0x301), ("BLEND_ALPHA2", 0x304, 0x303),
          ("BLEND_ALPHA3", 0x302, 0x303), ("BLEND_LIGHT", 0x300, 1), ("BLEND_OVERLAYER", 0x306, 1),
          ("BLEND_MASKED", 0x305, 1)]


def material(layer, words):
    src, dst = 1, 1
    for name, s, d in BLENDS:
        if words.get(name) == layer["blendType"]:
            src, dst = s, d
            break
    mask = layer.get("isOpenMaterialMask", False)
    second = layer.get("useSecondRoll", False)
    flags = [not layer.get("disableDepthCompare", False), layer["isDepthWrite"], layer["materialIsDblFace"],
             layer.get("uvRepeat", True), layer.get("isOpenHerizionKil", False), mask, layer.get("colorKill", False),
             layer.get("useRimlight", False), layer.get("useUvRoll", False), second]
    key = "%s_%s_%s_%d_%d_" % (layer.get("materialUrl", ""), layer.get("materialMaskUrl", "") if mask else "",
                               layer.get("secFileName", "") if second else "", dst, src)
    key += "_".join(str(int(f)) for f in flags)
    offset = [F(1), F(1), F(1)]
    if layer.get("isOpenColorOffset", False):
        rgb = layer["colorOffsetValue"]
        offset = [F(F((rgb >> 16) & 255) / F(255)), F(F((rgb >> 8) & 255) / F(255)), F(F(rgb & 255) / F(255))]
    bright, alpha = F(layer.get("materialBright", 0)), F(layer.get("materialAlpha", 0))
    colour = [F(F(c * bright) * alpha) for c in offset] + [alpha]
    return "material %s %d %d %s" % (key, src, dst, " ".join(fmt(c) for c in colour))


def fmt(x):
    return "%.9g" % float(x)


def expected_effect(path, data, words):
    lines = ["effect %d" % data["maxKeyFrame"]]
    shake = data.get("gameAttr", {}).get("shake")
    track = bake_shake(shake["keyFrames"]) if shake else {}
    lines.append("shake" + "".join(" %d=%s" % (f, fmt(v)) for f, v in sorted(track.items())))
    for element in data["layers"]:
        parent = element["parentLayer"]
        bits = ""
        if "baseLayerAttributes" in parent:
            bits = visibility(parent["frameBlock"]["keyFrames"])
        lines.append(("layer", parent["uid"], bits))
        if parent["type"] != words["ELayerTypeHang"]:
            lines.append(material(parent, words))
        for motion in element["childLayers"]:
            keys = motion["frameBlock"]["keyFrames"]
            values = bake_motion(keys, data["maxKeyFrame"])
            lines.append("motion %d %d %s" % (MOTIONS.index(motion["type"]), keys[-1]["index"],
                                              " ".join(fmt(v) for v in values)))
    return lines


def xorshift(x):
    x ^= (x << 21) & 0xFFFFFFFF
    x ^= x >> 3
    x ^= (x << 4) & 0xFFFFFFFF
    return x


def table_values(seed, offset, count):
    """The first values of a table; "*" where the table draws from the shared generator."""
    state = (seed + offset) & 0xFFFFFFFF if seed != 0 else 0
    if state == 0:
        return ["*"] * count
    out = []
    for _ in range(count):
        state = xorshift(state)
        out.append(F(F(state) * F(1.0 / 4294967296.0)))
    return out


def mixer(text, colour):
    entries = {}
    for piece in text.split(";"):
        if not piece:
            continue
        try:
            value = int(piece, 10) & 0xFFFFFFFF if piece.lstrip("+-").isdigit() else 0
        except ValueError:
            value = 0
        if colour:
            entries[F(F((value >> 24) & 255) / F(255))] = tuple(
                F(F((value >> s) & 255) / F(255)) for s in (16, 8, 0))
        else:
            entries[F(F((value >> 8) & 255) / F(255))] = F(F(value & 255) / F(255))
    if entries and min(entries) != 0:
        entries[F(0)] = entries[min(entries)]
    if colour:
        return "".join(" %s:%s" % (fmt(p), ",".join(fmt(c) for c in entries[p])) for p in sorted(entries))
    return "".join(" %s:%s" % (fmt(p), fmt(entries[p])) for p in sorted(entries))


def expected_particle(data, words):
    third = F(0.033333335)
    life, stop = F(data.get("life", 0)), F(data.get("emitter_stop", 0))
    emit_type = {words["emitTime0"]: 0, words["emitTime1"]: 1, words["emitTime2"]: 2}.get(data["emitType"], 0)
    use_growth = data.get("useTimeGrowth", False)
    if data["emitCountType"] == words["emmitCount"]:
        count = F(min(data["birth_count"], 100))
        duration = [third, F(stop * third), F(life * third)][emit_type]
    else:
        rate = F(data.get("birth_rate", 0))
        if emit_type == 0:
            count, duration = rate, third
        elif emit_type == 1:
            duration = F(stop * third)
            count = F(life * rate) if life < stop else F(stop * rate)
            use_growth = use_growth or life > stop
        else:
            count, duration = F(life * rate), F(life * third)
        count = F(min(count, F(100)))
    pool = max(int(math.ceil(F(F(count * F(life + F(data.get("life_variation", 0)))) / life))), 0)
    lines = [("particle", fmt(count), fmt(duration), pool, int(use_growth))]
    if data["isUseAnimationColor"]:
        names = ["useColorMixer"] if data["useColorType"] == words["useColorType0"] else ["useColorMixer",
                                                                                          "useColorMixer2"]
        for i, name in enumerate(names):
            lines.append("colour %d%s" % (i, mixer(data[name], True)))
    if data["isUseAnimationAlpha"]:
        names = ["useAlphaMixer"] if data["useAlphaType"] == words["useColorType0"] else ["useAlphaMixer",
                                                                                          "useAlphaMixer2"]
        for i, name in enumerate(names):
            lines.append("alpha %d%s" % (i, mixer(data[name], False)))
    seed = data.get("randomValue", 0)
    key = lambda offset: seed + offset if seed > 0 else seed + 5 * offset
    assert key(1) != key(2)
    first, second = table_values(seed, 1, min(pool, 2)), table_values(seed, 2, min(pool, 2))
    lines.append("table " + " ".join(v if v == "*" else fmt(v) for v in first + second))
    return lines


def same(want, got):
    """Words equal, "*" matching anything; numbers of curves within single-precision noise
    (the C library's and numpy's pow, acos and cos may differ in the last place)."""
    if len(want) != len(got):
        return False
    for w, g in zip(want, got):
        if w == "*" or w == g:
            continue
        if "=" in w:
            (wf, w), (gf, g) = w.split("=", 1), g.split("=", 1) if "=" in g else ("", g)
            if wf != gf:
                return False
        try:
            a, b = float(w), float(g)
        except ValueError:
            return False
        if want[0] not in ("motion", "shake") or abs(a - b) > 1e-5 * max(1.0, abs(a)):
            return False
    return True


def compare(expected, actual, where):
    """Expected entries are whole lines, or tuples of a line's leading words that must match."""
    errors = []
    actual_iter = iter(actual)
    for want in expected:
        line = next(actual_iter, None)
        if line is None:
            errors.append("%s: missing %r" % (where, want))
            break
        if isinstance(want, tuple):
            words = line.split()
            prefix = [str(w) for w in want]
            got = words[:2] + [words[-1].strip("[]")] if want[0] == "layer" else [words[0]] + words[1:3] + \
                [words[3], words[-1]]
            if got != prefix:
                errors.append("%s:\n  want %s\n  got  %s" % (where, " ".join(prefix), line))
        elif not same(want.split(), line.split()):
            errors.append("%s:\n  want %s\n  got  %s" % (where, want, line))
    return errors


def main():
    fxdump, root = sys.argv[1], sys.argv[2]
    with open(os.path.join(root, "EffectSystem/Common/EffectVunConst.json")) as f:
        words = json.load(f)
    errors = []
    for path in EFFECTS + PARTICLES:
        with open(os.path.join(root, path)) as f:
            data = json.load(f)
        out = subprocess.run([fxdump, root, "0", path], stdout=subprocess.PIPE, text=True).stdout.splitlines()
        out = [line for line in out[1:] if not line.startswith(("model ", "particle-layer "))]
        expected = expected_effect(path, data, words) if "Particle/" not in path else expected_particle(data, words)
        errors += compare(expected, out, path)
    print("\n".join(errors) if errors else "all facts agree")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
