#!/usr/bin/python3
"""Fails when an include runs up the layers.

Engine folders include only folders of lower layers; the host layer includes no other
top-level folder; the RMI engine includes neither the engine nor the host layer; the
engine includes nothing of the RMI engine, the game, the SDK or the application.
Usage: layering.py [repository root]
"""

import os
import re
import sys

# Bottom to top; folders on one line share a layer.
ENGINE_LAYERS = [
    ["base"],
    ["math"],
    ["io", "scheduler"],
    ["event"],
    ["renderer"],
    ["2d", "3d"],
    ["actions", "particles", "tilemaps", "transitions", "ui", "extension", "audio", "video", "network"],
    ["scripting"],
    ["platform", "director"],
]

# (from, to, reason): the only includes allowed to run up or sideways.
ALLOWED = [
    ("io", "scheduler", "the file layer's asynchronous reads run on the task pool"),
    ("event", "2d", "listeners bound to nodes are ordered and paused by the scene graph"),
    ("event", "3d", "touches are dispatched once per camera of the running scene"),
    ("2d", "3d", "a scene holds its cameras"),
    ("3d", "2d", "a camera is a node"),
    ("3d", "director", "a default camera is set up from the Director's window and projection"),
    ("2d", "director", "a new node takes the running Director's scheduler and event dispatcher"),
    ("2d", "platform", "a layer switches the device accelerometer on and off"),
    ("renderer", "director", "built-in uniforms read the Director's matrix stacks"),
    ("renderer", "2d", "a program state and a material hold the node they are bound to weakly, by its object id; a texture knows the nine-patch insets of its sprite frames by their object ids"),
    ("renderer", "3d", "mesh buffers are made from the model reader's mesh records and part boxes"),
    ("director", "platform", "the Director drives the GL view and the application's frame interval"),
    ("platform", "director", "the GL view and the frame caller drive the Director"),
    ("network", "director", "the debug console's commands drive the Director; sockets close on its reset"),
    ("scripting", "platform", "the layer script switches turn the device accelerometer on and off; the application and GL view bindings"),
    ("network", "platform", "the debug console injects touches through the GL view"),
    ("audio", "director", "an audio-session interruption pauses and resumes the Director"),
    ("2d", "actions", "a node runs, stops and pauses its actions through the action manager"),
    ("actions", "director", "Follow and the split tile effects measure by the Director's window size"),
    ("tilemaps", "director", "tile and object positions are divided by the Director's content scale factor"),
    ("particles", "director", "particles load textures through the Director's cache and place effects by its window size"),
    ("ui", "director", "layouts clip through the Director's matrix stack and GL view; the nine-slice sprite converts points to pixels by its content scale factor; focus events and direction-pad navigation go through the Director's event dispatcher"),
    ("ui", "actions", "a pressed button zooms its image and title with scale actions"),
    ("ui", "platform", "scissor clipping and the screen rectangle of a node read the GL view's scissor box, frame and scales; the scroll view measures drags in inches by the GL view's scales and the device's dots per inch"),
    ("extension", "ui", "a control button's backgrounds are nine-slice sprites"),
    ("extension", "actions", "a pressed control button zooms with a scale action"),
    ("video", "ui", "the video player is a widget"),
    ("video", "director", "the video player places its native view by the Director's window size and GL view, and its movie advances on the Director's scheduler"),
    ("video", "audio", "a movie's sound plays on the audio engine's OpenAL context"),
    ("video", "platform", "the movie view is an overlay view of the GL view's platform view"),
    ("transitions", "actions", "a transition animates its two scenes with actions"),
    ("transitions", "director", "a transition takes the Director's running scene, window size and event dispatcher, and hands it the next scene"),
]

HOST_ROOT = "host"
RMI_ROOTS = {"rmi", "nxf", "nxe", "framework", "engine"}
ABOVE_ENGINE = {"game", "sdk", "app"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def layer_of():
    layers = {}
    for index, folders in enumerate(ENGINE_LAYERS):
        for folder in folders:
            layers[folder] = index
    return layers


def includes(top):
    for directory, _, files in os.walk(top):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match:
                        yield path, number, match.group(1)


def check(root):
    layers = layer_of()
    allowed = {(a, b): reason for a, b, reason in ALLOWED}
    used = set()
    errors = []

    def report(path, number, text):
        errors.append("%s:%d: %s" % (os.path.relpath(path, root), number, text))

    engine = os.path.join(root, "engine")
    for path, number, target in includes(engine):
        folder = os.path.relpath(path, engine).split(os.sep)[0]
        first = target.split("/")[0]
        if folder not in layers:
            report(path, number, "engine folder '%s' has no layer; add it to ENGINE_LAYERS" % folder)
            continue
        if "/" not in target:
            report(path, number, "include \"%s\" names no folder (the engine's include root is engine/)" % target)
        elif first == HOST_ROOT:
            continue
        elif first in RMI_ROOTS or first in ABOVE_ENGINE:
            report(path, number, "the engine includes \"%s\" from above it" % target)
        elif first not in layers:
            report(path, number, "include \"%s\" names no engine folder" % target)
        elif first != folder and layers[first] >= layers[folder]:
            if (folder, first) in allowed:
                used.add((folder, first))
            else:
                report(path, number, "%s (layer %d) includes \"%s\" (layer %d)"
                       % (folder, layers[folder], target, layers[first]))

    for path, number, target in includes(os.path.join(root, "host")):
        first = target.split("/")[0]
        if first != HOST_ROOT and (first in layers or first in RMI_ROOTS or first in ABOVE_ENGINE):
            report(path, number, "the host layer includes \"%s\"" % target)

    for path, number, target in includes(os.path.join(root, "rmi")):
        first = target.split("/")[0]
        if first == HOST_ROOT or (first in layers and first not in RMI_ROOTS) or first in ABOVE_ENGINE:
            report(path, number, "the RMI engine includes \"%s\"" % target)

    for a, b in sorted(set(allowed) - used):
        errors.append("allow-list entry (%s -> %s) is no longer needed; remove it" % (a, b))
    return errors


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    errors = check(root)
    for line in errors:
        print(line)
    if errors:
        print("layering: %d problem(s)" % len(errors))
        return 1
    print("layering: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
