"""The bone part of make_references.py: two animation samples of one bone blended by
weight, the second quaternion given with the opposite sign, in float32 with numpy."""
import numpy as np

f = np.float32


def lit(v):
    return f"{float(f(v))!r}f"


def quaternion(axis, degrees):
    axis = np.asarray(axis, dtype=f)
    axis = axis / f(np.linalg.norm(axis))
    half = f(np.radians(degrees) / 2)
    return np.concatenate([axis * f(np.sin(half)), [f(np.cos(half))]]).astype(f)


def matrix(translation, q, scale):
    """T x R x S, column-major."""
    x, y, z, w = (f(c) for c in q)
    r = np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                  [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                  [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]], dtype=f)
    m = np.eye(4, dtype=f)
    m[:3, :3] = r * np.asarray(scale, dtype=f)
    m[:3, 3] = translation
    return m.T.flatten()


def write_blend_references(path):
    axis = (1, 2, 2)
    first = quaternion(axis, 10)
    # The same kind of turn, 20 degrees, written with every sign flipped.
    second = -quaternion(axis, 20)
    weights = (f(1), f(3))
    translations = (np.array([1, 2, 3], dtype=f), np.array([5, -2, 7], dtype=f))
    scales = (np.array([1, 1, 1], dtype=f), np.array([2, 3, 1], dtype=f))
    total = weights[0] + weights[1]
    w = [weights[0] / total, weights[1] / total]
    t = translations[0] * w[0] + translations[1] * w[1]
    s = scales[0] * w[0] + scales[1] * w[1]
    # The second sample lies on the other hemisphere from the first: added negated.
    q = first * w[0] + (-second) * w[1]
    q = (q / f(np.sqrt(np.dot(q, q)))).astype(f)
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append("const BlendSample kBlendSamples[2] = {")
    for i, rot in enumerate((first, second)):
        items = [", ".join(lit(v) for v in a) for a in (translations[i], rot, scales[i])]
        out.append(f"    {{{{{items[0]}}}, {{{items[1]}}}, {{{items[2]}}}, {lit(weights[i])}}},")
    out.append("};")
    out.append("")
    out.append(f"const float kBlendedLocal[16] = {{{', '.join(lit(v) for v in matrix(t, q, s))}}};")
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write_blend_references("BlendReferences.inc")
