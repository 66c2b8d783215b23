#!/usr/bin/python3
"""Fails for a bound function of the shapes the engine wires itself with that has no decision
for scripts, naming each.

The shapes: initialisers (init*), per-step hooks (update*, step, visit, draw, the enter and
exit calls, cleanup), the calls that hand an object its place in the engine (startWithTarget,
set*Manager, set*Dispatcher, setScheduler, set*Target*, setParent, setOwner, attachOwner,
setBatchNode, setAtlasIndex, setScene, set*Delegate, setMain, setOpenGLView) and the frame's
entry points (mainLoop, drawScene, handleTouch*, onTouch*, dispatchEvent, poll*Events). A
decision is a mark in the function's header (base/BindingAnnotations.h), which the bindings
generator writes into every module's catalog of bound functions, <module>.kinds.lua. A frame
step names the pass it starts (base/FramePass.h), which its binding refuses only from inside
that same pass: the check fails for one that names none.

Usage: script_wiring.py BUILD_DIR   (reads every generated/*.kinds.lua under it)
"""

import os
import re
import sys

SHAPES = re.compile(r"^(init\w*|update\w*|step|visit|draw|onEnter\w*|onExit\w*|cleanup|startWithTarget|"
                    r"set\w*Manager|set\w*Dispatcher|setScheduler|set\w*Target\w*|setParent|setOwner|attachOwner|"
                    r"setBatchNode|setAtlasIndex|setScene|set\w*Delegate|setMain|setOpenGLView|"
                    r"mainLoop|drawScene|handleTouch\w*|onTouch\w*|dispatchEvent|poll\w*Events)$")

ENTRY = re.compile(r'^  \["([^"]+)"\] = \{(.*)\},$')
DECISIONS = {"safe", "before use", "refused", "frame step"}
FRAME_PASSES = {"Run", "Frame", "Schedule", "Actions", "Dispatch", "Touch"}


def catalogs(build_dir):
    for folder, dirs, files in os.walk(build_dir):
        dirs.sort()
        if os.path.basename(folder) == "generated":
            for name in sorted(files):
                if name.endswith(".kinds.lua"):
                    yield os.path.join(folder, name)


def undecided(path):
    """The functions of the catalog with a wiring shape and no decision."""
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = ENTRY.match(line.rstrip("\n"))
            if match is None:
                continue
            function, body = match.groups()
            name = function.rsplit(":", 1)[1]
            decision = re.search(r'decision = "([^"]*)", reason = "([^"]*)"', body)
            if SHAPES.match(name) and (decision is None or decision.group(1) not in DECISIONS):
                found.append(function)
            elif decision is not None and decision.group(1) == "frame step" and \
                    decision.group(2).split(",")[0] not in FRAME_PASSES:
                found.append(function)
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    paths = list(catalogs(sys.argv[1]))
    if not paths:
        sys.exit("script_wiring: no generated catalog (*.kinds.lua) under %s; build first" % sys.argv[1])
    missing = [(path, function) for path in paths for function in undecided(path)]
    for path, function in missing:
        print("%s: %s has no decision for scripts: mark it in its header (GX_SCRIPT_SAFE, GX_SCRIPT_BEFORE_USE, "
              "GX_SCRIPT_REFUSED or GX_FRAME_STEP(pass) with a pass of base/FramePass.h, "
              "base/BindingAnnotations.h)" % (os.path.basename(path), function))
    if missing:
        sys.exit(1)
    print("script_wiring: %d catalogs, every function of the wiring shapes has a decision" % len(paths))


if __name__ == "__main__":
    main()
