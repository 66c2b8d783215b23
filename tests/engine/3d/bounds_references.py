"""The bounding-volume part of make_references.py: box corners and moves, ray hits on
axis-aligned and oriented boxes, moved rays and the frustum planes of two cameras,
computed in float32 with numpy from the rules of the box, ray and frustum."""
import numpy as np

f = np.float32


def lit(v):
    return f"{float(f(v))!r}f"


def vec(v):
    return "{" + ", ".join(lit(c) for c in v) + "}"


def mat(m):
    """Column-major literal of a 4x4 numpy matrix (m[row, column])."""
    return "{" + ", ".join(lit(m[r, c]) for c in range(4) for r in range(4)) + "}"


def normalized(v):
    v = np.asarray(v, dtype=f)
    n = f(np.sqrt(f(np.dot(v, v))))
    return v if n == f(0) else v / n


def translation(x, y, z):
    m = np.eye(4, dtype=f)
    m[0:3, 3] = (x, y, z)
    return m


def scaling(x, y, z):
    return np.diag(np.array([x, y, z, 1], dtype=f))


def rotation(axis, degrees):
    x, y, z = normalized(axis)
    a = f(np.radians(degrees))
    c, s, t = f(np.cos(a)), f(np.sin(a)), f(1) - f(np.cos(a))
    m = np.eye(4, dtype=f)
    m[0:3, 0:3] = np.array([[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
                            [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
                            [t * x * z - s * y, t * y * z + s * x, t * z * z + c]], dtype=f)
    return m


def corners(lo, hi):
    return [(lo[0], hi[1], hi[2]), (lo[0], lo[1], hi[2]), (hi[0], lo[1], hi[2]), (hi[0], hi[1], hi[2]),
            (hi[0], hi[1], lo[2]), (hi[0], lo[1], lo[2]), (lo[0], lo[1], lo[2]), (lo[0], hi[1], lo[2])]


def point(m, p):
    return (m @ np.array([p[0], p[1], p[2], 1], dtype=f))[0:3]


def direction(m, d):
    return (m @ np.array([d[0], d[1], d[2], 0], dtype=f))[0:3]


def ray_box(origin, d, lo, hi):
    """(hit, distance or None when the origin is strictly inside)."""
    o = np.asarray(origin, dtype=f)
    if all(lo[i] < o[i] < hi[i] for i in range(3)):
        return True, None
    hit, best = False, f(0)
    for axis in range(3):
        for face, outside, towards in ((lo[axis], o[axis] <= lo[axis], d[axis] > 0),
                                       (hi[axis], o[axis] >= hi[axis], d[axis] < 0)):
            if not (outside and towards):
                continue
            t = f((f(face) - o[axis]) / d[axis])
            if not t >= 0:
                continue
            p = o + d * t
            if all(lo[b] <= p[b] <= hi[b] for b in range(3) if b != axis):
                if not hit or t < best:
                    hit, best = True, t
    return hit, best


BOXES = [((-1, -2, -3), (1, 2, 3)), ((0.5, 0, 2), (4, 1.5, 2.25)), ((2, 2, 2), (2, 2, 2))]
MOVES = [np.eye(4, dtype=f), translation(3, -1, 0.5), scaling(2, 0.5, -1),
         rotation((0, 0, 1), 90) @ translation(1, 0, 0), rotation((1, 1, 0), 35) @ scaling(1, 3, 1)]

RAYS = [  # origin, direction, box
    ((-5, 0, 0), (1, 0, 0), ((-1, -1, -1), (1, 1, 1))),
    ((5, 0.5, 0.5), (-1, 0, 0), ((-1, -1, -1), (1, 1, 1))),
    ((0, 0, 0), (0, 1, 0), ((-1, -1, -1), (1, 1, 1))),        # inside
    ((-1, 0, 0), (1, 0, 0), ((-1, -1, -1), (1, 1, 1))),       # on a face, pointing in
    ((-5, 2, 0), (1, 0, 0), ((-1, -1, -1), (1, 1, 1))),       # parallel, outside
    ((5, 0, 0), (1, 0, 0), ((-1, -1, -1), (1, 1, 1))),        # box behind
    ((-4, -4, -4), (1, 1, 1), ((-1, -1, -1), (1, 1, 1))),     # through a corner
    ((-3, 0.2, 5), (1, 0, -1), ((-1, -1, -1), (1, 1, 1))),    # enters through min x first
    ((0, 3, 0), (0.2, -1, 0.1), ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))),
    ((0, 3, 0), (1, -1, 0), ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))),  # misses beside
]

ORIENTED = [  # centre, rotation (axis, degrees), extents, origin, direction
    ((0, 0, 0), ((0, 0, 1), 45), (2, 0.5, 1), (-5, 0, 0), (1, 0, 0)),
    ((0, 0, 0), ((0, 0, 1), 45), (2, 0.25, 1), (-5, 1.2, 0), (1, 0, 0)),
    ((3, 1, -2), ((1, 2, 3), 60), (1, 2, 0.5), (3, 1, 8), (0, 0, -1)),
    ((3, 1, -2), ((1, 2, 3), 60), (1, 2, 0.5), (10, 10, 10), (1, 0, 0)),
    ((-2, 0, 0), ((0, 1, 0), 30), (0.5, 0.5, 3), (-2, 5, 0), (0, -1, 0)),
]

RAY_MOVES = [  # origin, direction, matrix
    ((1, 2, 3), (0, 0, 1), scaling(3, 3, 3)),
    ((0, 0, 0), (1, 1, 0), translation(1, 2, 3) @ scaling(5, 1, 2)),
    ((1, 0, 0), (0, 1, 0), rotation((0, 0, 1), 90) @ scaling(0.5, 4, 1)),
]


def perspective(fov, aspect, near, far):
    m = np.zeros((4, 4), dtype=f)
    factor = f(1) / f(np.tan(f(np.radians(fov)) * f(0.5)))
    fn = f(1) / f(far - near)
    m[0, 0] = (f(1) / f(aspect)) * factor
    m[1, 1] = factor
    m[2, 2] = -f(near + far) * fn
    m[3, 2] = -1
    m[2, 3] = f(-2) * f(far) * f(near) * fn
    return m


def orthographic(left, right, bottom, top, near, far):
    m = np.zeros((4, 4), dtype=f)
    m[0, 0] = f(2) / f(right - left)
    m[1, 1] = f(2) / f(top - bottom)
    m[2, 2] = f(2) / f(near - far)
    m[0, 3] = f(left + right) / f(left - right)
    m[1, 3] = f(bottom + top) / f(bottom - top)
    m[2, 3] = f(near + far) / f(near - far)
    m[3, 3] = 1
    return m


def planes(view_projection):
    r = [view_projection[i, :] for i in range(4)]
    out = []
    for row in r[0:3]:
        for sign in (1, -1):
            n = -(r[3][0:3] + sign * row[0:3])
            d = r[3][3] + sign * row[3]
            k = f(1) / f(np.sqrt(f(np.dot(n, n))))
            out.append((n * k, f(d * k)))
    return out


CAMERAS = [  # perspective (fov, aspect, near, far) or orthographic (zoom x, zoom y, near, far), position
    ("PERSPECTIVE", (60, 1.5, 1, 100), (1, 2, 10)),
    ("ORTHOGRAPHIC", (200, 100, -50, 50), (10, 20, 0)),
]


def write_bounds_references(path):
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append("const BoxMoveCase kBoxMoveCases[] = {")
    for lo, hi in BOXES:
        cs = corners(lo, hi)
        for m in MOVES:
            moved = np.array([point(m, c) for c in cs], dtype=f)
            out.append(f"    {{{vec(lo)}, {vec(hi)}, {{{', '.join(vec(c) for c in cs)}}}, {mat(m)}, "
                       f"{vec(moved.min(axis=0))}, {vec(moved.max(axis=0))}}},")
    out.append("};")
    out.append("")
    out.append("const RayBoxCase kRayBoxCases[] = {")
    for origin, d, (lo, hi) in RAYS:
        nd = normalized(d)
        hit, distance = ray_box(origin, nd, lo, hi)
        written = "true" if distance is not None else "false"
        out.append(f"    {{{vec(origin)}, {vec(d)}, {vec(lo)}, {vec(hi)}, {str(hit).lower()}, {written}, "
                   f"{lit(distance if distance is not None else 0)}}},")
    out.append("};")
    out.append("")
    out.append("const RayOrientedCase kRayOrientedCases[] = {")
    for centre, (axis, degrees), extents, origin, d in ORIENTED:
        r = rotation(axis, degrees)
        axes = [r[0:3, i] for i in range(3)]
        frame = np.eye(4, dtype=f)
        for i in range(3):
            frame[0:3, i] = axes[i]
        frame[0:3, 3] = centre
        inverse = np.linalg.inv(frame.astype(np.float64)).astype(f)
        o = point(inverse, origin)
        nd = normalized(direction(inverse, normalized(d)))
        lo = tuple(-e for e in extents)
        hit, distance = ray_box(o, nd, lo, extents)
        out.append(f"    {{{vec(centre)}, {{{', '.join(vec(a) for a in axes)}}}, {vec(extents)}, {vec(origin)}, "
                   f"{vec(d)}, {str(hit).lower()}, {lit(distance if distance is not None else 0)}}},")
    out.append("};")
    out.append("")
    out.append("const RayMoveCase kRayMoveCases[] = {")
    for origin, d, m in RAY_MOVES:
        out.append(f"    {{{vec(origin)}, {vec(d)}, {mat(m)}, {vec(point(m, origin))}, "
                   f"{vec(normalized(direction(m, normalized(d))))}}},")
    out.append("};")
    out.append("")
    out.append("const FrustumCase kFrustumCases[] = {")
    for kind, values, position in CAMERAS:
        if kind == "PERSPECTIVE":
            projection = perspective(*values)
        else:
            projection = orthographic(0, values[0], 0, values[1], values[2], values[3])
        view = translation(*[-c for c in position])
        ps = planes(projection @ view)
        body = ", ".join("{" + vec(n) + ", " + lit(d) + "}" for n, d in ps)
        out.append(f"    {{gx::Camera::Type::{kind}, {vec(values)}, {vec(position)}, {{{body}}}}},")
    out.append("};")
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")
