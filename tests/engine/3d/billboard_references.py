"""The billboard part of make_references.py: the world corners of a 32 x 32 billboard quad
(anchor in the middle) facing a camera placed by lookAt, in both modes, computed with numpy
from the rules of the camera's lookAt and the billboard transform."""
import numpy as np

f = np.float32

# Camera (eye, target, up) and billboards (mode, place, scale): a camera turned to the side,
# tilted down and rolled.
CAMERAS = [((40.0, 30.0, 200.0), (-20.0, 10.0, -50.0), (0.2, 1.0, 0.0)),
           ((-150.0, 80.0, 20.0), (30.0, -10.0, -40.0), (0.0, 1.0, 0.0))]
BILLBOARDS = [(0, (0.0, 0.0, 0.0), 1.0), (0, (-120.0, 50.0, -80.0), 2.0),
              (1, (0.0, 0.0, 0.0), 1.0), (1, (60.0, -40.0, -30.0), 1.5)]
SIDE = 32.0


def lit(v):
    return f"{float(f(v))!r}f"


def vec(v):
    return "{" + ", ".join(lit(c) for c in v) + "}"


def unit(v):
    v = np.asarray(v, dtype=np.float64)
    return v / np.linalg.norm(v)


def camera_axes(eye, target, up):
    """The camera's x, y and z axes after lookAt (it looks along its -z)."""
    z = unit(np.subtract(eye, target))
    x = unit(np.cross(unit(up), z))
    return x, unit(np.cross(z, x)), z


def corners(eye, target, up, mode, place, scale):
    """Quad corners (0, 0), (32, 0), (0, 32), (32, 32) of the node, in the world."""
    _, camera_y, camera_z = camera_axes(eye, target, up)
    d = unit(np.subtract(place, eye)) if mode == 0 else -camera_z
    x = unit(np.cross(d, camera_y))
    y = unit(np.cross(x, d))
    half = SIDE / 2
    return [np.asarray(place) + x * scale * (cx - half) + y * scale * (cy - half)
            for cx, cy in ((0, 0), (SIDE, 0), (0, SIDE), (SIDE, SIDE))]


def write_billboard_references(path):
    out = ["// Written by make_references.py; do not edit.", ""]
    out.append("const BillboardCornerCase kBillboardCornerCases[] = {")
    for eye, target, up in CAMERAS:
        for mode, place, scale in BILLBOARDS:
            cs = corners(eye, target, up, mode, place, scale)
            out.append(f"    {{{vec(eye)}, {vec(target)}, {vec(up)}, {mode}, {vec(place)}, {lit(scale)}, "
                       f"{{{', '.join(vec(c) for c in cs)}}}}},")
    out.append("};")
    with open(path, "w") as handle:
        handle.write("\n".join(out) + "\n")
