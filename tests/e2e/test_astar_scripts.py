#!/usr/bin/env python3
"""A script package gets a grid of a msgpack map file through MapAStar:getAStarAsync, finds
cell and pixel paths, adds a pass link and a block, reads a cell, and logs the texts of a
wrong argument count and an invalid argument; a headless run of vostel prints them."""
import os
import unittest

import msgpack

from script_package import ScriptPackage

HERE = os.path.dirname(os.path.abspath(__file__))


def town_map():
    """Ten by five cells of 10 pixels; a wall at column 4 from row 1 down, crossing type 2
    allowed through its middle cell (permit 1)."""
    cells = {"4": {str(row): {"p": 1 if row == 2 else 3, "b": "gate", "f": "wall%d" % row, "c": 40 + row}
                   for row in range(1, 5)}}
    return msgpack.packb({"mapId": 3, "totalWidth": 100, "totalHeight": 50, "gridWidth": 10,
                          "gridHeight": 10, "gridDatas": cells})


class AStarScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-astar-", os.path.join(HERE, "astar_scripts", "Main.lua"))
        with open(os.path.join(self.package.bundle, "town.bin"), "wb") as f:
            f.write(town_map())

    def tearDown(self):
        self.package.close()

    def test_scripts_find_paths_on_a_loaded_grid(self):
        result, _, logs = self.package.run_frames(20)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "count MapAStar:getAStarAsync has wrong number of arguments: 2, was expecting 3 ",
            "invalid invalid arguments in function 'lua_kel_util_MapAStar_getAStarAsync'",
            "grid 3",
            "cells [4,0 9,2]",
            "type 2 [9,2]",
            "pixels [4,0 9,2]",
            "same cell []",
            "pass [2,2 8,2* 9,2]",
            "blocked []",
            "unblocked [4,0 9,2]",
            "cell 3 gate wall1 41 nil",
            "cached true",
            "missing file",
            # Without a game file list the file is loaded at once, and fails.
            "missing nil",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
