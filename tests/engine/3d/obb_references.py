"""The oriented-box part of make_references.py: principal-axis fits of seeded point clouds,
moved boxes and overlap answers of rotated pairs, computed in float32 with numpy."""
import numpy as np

f = np.float32
EPSILON = f(np.finfo(np.float32).eps)


def lit(v):
    return f"{float(f(v))!r}f".replace("inf", "INFINITY")


def vec(v):
    return "{" + ", ".join(lit(c) for c in v) + "}"


def normalized(v):
    v = np.asarray(v, dtype=f)
    n = f(np.dot(v, v))
    if n == f(1):
        return v
    n = f(np.sqrt(n))
    if n < f(2e-37):
        return v
    return v * (f(1) / n)


def covariance(points):
    p = points.astype(np.float64)
    n = float(f(len(points)))
    s = p.sum(axis=0)
    c = np.zeros((3, 3), dtype=f)
    for a in range(3):
        for b in range(3):
            c[a, b] = f((np.dot(p[:, a], p[:, b]) - s[a] * s[b] / n) / n)
    return c


def jacobi(a):
    """Cyclic Jacobi with the settings of the box fit; columns of v are the eigenvectors."""
    a = a.copy()
    v = np.eye(3, dtype=f)
    d = np.array([a[i, i] for i in range(3)], dtype=f)
    b = d.copy()
    z = np.zeros(3, dtype=f)
    for sweep in range(1, 51):
        sm = f(abs(a[0, 1]) + abs(a[0, 2]) + abs(a[1, 2]))
        if sm < EPSILON:
            break
        tresh = f(f(0.2) * sm / f(9)) if sweep < 4 else f(0)
        for p, q in ((0, 1), (0, 2), (1, 2)):
            g = f(100) * abs(a[p, q])
            if sweep > 4 and abs(d[p]) + g == abs(d[p]) and abs(d[q]) + g == abs(d[q]):
                a[p, q] = a[q, p] = 0
                continue
            if abs(a[p, q]) <= tresh:
                continue
            h = f(d[q] - d[p])
            if abs(h) + g == abs(h):
                t = f(a[p, q] / h)
            else:
                theta = f(f(0.5) * h / a[p, q])
                t = f(f(1) / (abs(theta) + np.sqrt(f(1) + theta * theta)))
                if theta < 0:
                    t = -t
            c = f(f(1) / np.sqrt(f(1) + t * t))
            s = f(t * c)
            tau = f(s / (f(1) + c))
            h = f(t * a[p, q])
            z[p] -= h
            z[q] += h
            d[p] -= h
            d[q] += h
            a[p, q] = a[q, p] = 0
            r = 3 - p - q
            gr, hr = a[r, p], a[r, q]
            a[r, p] = a[p, r] = gr - s * (hr + gr * tau)
            a[r, q] = a[q, r] = hr + s * (gr - hr * tau)
            for j in range(3):
                gv, hv = v[j, p], v[j, q]
                v[j, p] = gv - s * (hv + gv * tau)
                v[j, q] = hv + s * (gv - hv * tau)
        b += z
        d = b.copy()
        z[:] = 0
    return v


def fit(points):
    points = np.asarray(points, dtype=f)
    cov = covariance(points)
    v = jacobi(cov)
    # The fit's axes must be eigenvectors of the covariance: check against numpy's solver.
    values, vectors = np.linalg.eigh(cov.astype(np.float64))
    for k in range(3):
        col = v[:, k].astype(np.float64)
        assert np.max(np.abs(cov.astype(np.float64) @ col - np.dot(col, cov @ col) * col)) < 1e-3 * max(1.0, abs(values).max())
    proj = points @ v
    low, high = proj.min(axis=0), proj.max(axis=0)
    mid = (low + high) * f(0.5)
    centre = (v * mid).sum(axis=1).astype(f)
    axes = [normalized(v[:, k]) for k in range(3)]
    return centre, axes, (high - low) * f(0.5)


def clouds():
    rng = np.random.default_rng(81)
    out = []
    # A long, thin, turned cloud; a flat one; five scattered points.
    base = rng.normal(size=(60, 3)).astype(f) * np.array([6, 2, 0.5], dtype=f)
    turn = rotation(f(0.6), f(-0.3), f(1.1))
    out.append((base @ turn.T + np.array([3, -2, 5], dtype=f)).astype(f))
    flat = rng.uniform(-4, 4, size=(40, 3)).astype(f)
    flat[:, 2] = flat[:, 0] * f(0.5) + rng.uniform(-0.05, 0.05, size=40).astype(f)
    out.append(flat)
    out.append(rng.uniform(-10, 10, size=(5, 3)).astype(f))
    return out


def rotation(rx, ry, rz):
    cx, sx, cy, sy, cz, sz = np.cos(rx), np.sin(rx), np.cos(ry), np.sin(ry), np.cos(rz), np.sin(rz)
    mx = np.array([[1, 0, 0], [0, cx, -sx], [0, sx, cx]], dtype=f)
    my = np.array([[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]], dtype=f)
    mz = np.array([[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]], dtype=f)
    return (mz @ my @ mx).astype(f)


def box(centre, turn, extents):
    axes = [turn[:, k].astype(f) for k in range(3)]
    return np.asarray(centre, dtype=f), axes, np.asarray(extents, dtype=f)


def corners(b):
    c, axes, e = b
    x, y, z = (axes[k] * e[k] for k in range(3))
    return [c - x + y + z, c - x - y + z, c + x - y + z, c + x + y + z,
            c + x + y - z, c + x - y - z, c - x - y - z, c - x + y - z]


def separated(a, b):
    """Separating axes on the box faces and edge pairs, as plain geometry."""
    axes = list(a[1]) + list(b[1]) + [np.cross(u, w) for u in a[1] for w in b[1]]
    ca, cb = np.array(corners(a)), np.array(corners(b))
    for axis in axes:
        if np.dot(axis, axis) < 1e-12:
            continue
        pa, pb = ca @ axis, cb @ axis
        if pa.max() < pb.min() or pb.max() < pa.min():
            return True
    return False


def pairs():
    eye = np.eye(3, dtype=f)
    unit = box((0, 0, 0), eye, (1, 1, 1))
    out = []
    # Turned about z by 45 degrees: the corner reaches sqrt(2) along x.
    turned = rotation(f(0), f(0), f(np.pi / 4))
    for dx in (2.3, 2.5):
        out.append((unit, box((dx, 0, 0), turned, (1, 1, 1))))
    # Turned on two axes, diagonally beside the unit box.
    tilt = rotation(f(np.pi / 4), f(np.pi / 4), f(0))
    for d in (2.0, 2.2):
        out.append((unit, box((d, d, 0), tilt, (1, 1, 1))))
    out.append((box((1, 2, 3), rotation(f(0.3), f(0.2), f(0.1)), (2, 1, 0.5)),
                box((2.5, 2.5, 3), rotation(f(-0.4), f(0.9), f(0.0)), (0.5, 2, 1))))
    out.append((box((0, 0, 0), rotation(f(0.3), f(0.2), f(0.1)), (2, 1, 0.5)),
                box((0, 0, 5), rotation(f(-0.4), f(0.9), f(0.0)), (0.5, 2, 1))))
    return out


def matrix_columns(turn, scale, move):
    m = np.eye(4, dtype=f)
    m[:3, :3] = turn * np.asarray(scale, dtype=f)
    m[:3, 3] = move
    return m


def write_obb_references(path):
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append("const FitCase kFitCases[] = {")
    for points in clouds():
        centre, axes, extents = fit(points)
        pts = ", ".join(vec(p) for p in points)
        out.append(f"    {{{{{pts}}}, {vec(centre)}, {{{', '.join(vec(a) for a in axes)}}}, {vec(extents)}}},")
    out.append("};")
    out.append("")
    out.append("const OverlapCase kOverlapCases[] = {")
    for a, b in pairs():
        hit = "false" if separated(a, b) else "true"
        sides = []
        for c, axes, e in (a, b):
            sides.append(f"{{{vec(c)}, {{{', '.join(vec(x) for x in axes)}}}, {vec(e)}}}")
        out.append(f"    {{{sides[0]}, {sides[1]}, {hit}}},")
    out.append("};")
    out.append("")
    # A box turned, scaled unevenly and moved; column-major matrix.
    turn = rotation(f(0.5), f(-0.2), f(0.8))
    m = matrix_columns(turn, (2, 3, 0.5), (4, -1, 2))
    c0, axes0, e0 = box((1, 0, -1), rotation(f(0.1), f(0.2), f(0.3)), (1, 2, 3))
    centre = (m[:3, :3] @ c0 + m[:3, 3]).astype(f)
    moved_axes = [normalized(m[:3, :3] @ a) for a in axes0]
    extents = (e0 * np.array([2, 3, 0.5], dtype=f)).astype(f)
    out.append("const MoveCase kMoveCase = {")
    out.append(f"    {{{vec(c0)}, {{{', '.join(vec(a) for a in axes0)}}}, {vec(e0)}}},")
    out.append(f"    {{{', '.join(lit(x) for x in m.T.flatten())}}},")
    out.append(f"    {{{vec(centre)}, {{{', '.join(vec(a) for a in moved_axes)}}}, {vec(extents)}}},")
    out.append("};")
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write_obb_references("OBBReferences.inc")
