#!/usr/bin/env python3
"""A script package reads the triangle lists of a binary, a JSON and an OBJ model through
"gx.Bundle3D:getTrianglesList" and loads the models through "gx.Bundle3D"; the printed points
are the ones the independent model writer (tests/support/model_writer.py) put in."""
import os
import struct
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

OBJ = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0.5\nf 1 2 3\nf 2 4 3\n"


def number(value):
    """Lua's text of a single-precision value."""
    return "%.14g" % struct.unpack("<f", struct.pack("<f", value))[0]


def points(vertices, stride, indices):
    return [",".join(number(v) for v in vertices[i * stride:i * stride + 3]) for i in indices]


class ModelFileScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-models-", os.path.join(HERE, "model_file_scripts", "Main.lua"))
        with open(os.path.join(self.package.bundle, "model.c3b"), "wb") as f:
            f.write(model_writer.binary_model("0.7"))
        with open(os.path.join(self.package.bundle, "model.c3t"), "wb") as f:
            f.write(model_writer.json_model("0.6"))
        with open(os.path.join(self.package.bundle, "model.obj"), "w") as f:
            f.write(OBJ)

    def tearDown(self):
        self.package.close()

    def test_scripts_read_triangle_lists_and_load_models(self):
        w = model_writer
        cube = w.cube_vertices()
        model = points(cube, w.CUBE_FLOATS, w.CUBE_PART_A + w.CUBE_PART_B) + \
            points(w.STRIP_VERTICES, w.STRIP_FLOATS, w.STRIP_INDICES)
        obj = points([0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5], 3, [0, 1, 2, 1, 3, 2])
        result, _, logs = self.package.run_frames(2)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "model.c3b 42 " + " ".join(model),
            "model.c3t 42 " + " ".join(model),
            "model.obj 6 " + " ".join(obj),
            "short path 0",
            "not a path false invalid arguments in function 'lua_gx_3d_Bundle3D_getTrianglesList'",
            "load c3b true",
            "load c3t true",
            "load obj false",
            "load absent false",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
