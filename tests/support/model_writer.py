#!/usr/bin/python3
"""Writes 3D model files (binary, JSON and OBJ) from small models of its own, independently
of the engine's model reader.

    model_writer.py OUTDIR           writes OUTDIR/<case>.<c3b|c3t> and OUTDIR/<case>.expect
                                     for every case below
    model_writer.py --seeds OUTDIR   writes only the model files (the fuzz corpus seeds)
    model_writer.py --big N STEM     writes STEM.c3b and STEM.c3t, one model of N triangles in
                                     both formats (the benchmark's)
    model_writer.py --sprites OUTDIR writes the models the 3D sprites draw: a textured cube
                                     ("cube.c3b", "cube.c3t"), an OBJ of two materials
                                     ("pair.obj" with "pair.mtl") and their PNG textures
    model_writer.py --skin OUTDIR    writes the skin layer's model files: version "0.8" with
                                     pick boxes (section 200) and a model box (section 201),
                                     plain and zip-packed, the hostile cases, one-animation
                                     clip files of the two-bone rig, and OUTDIR/skin.json,
                                     what the reader must give for each (the model box's
                                     matrix computed with numpy); also OUTDIR/figure (the
                                     figure of twelve skinned limbs with its clips "walk",
                                     "attack" and "idle") and OUTDIR/rock (a rigid model)
    model_writer.py --fx OUTDIR      writes the effect models: OUTDIR/arm.c3b, the arm below as a
                                     binary file whose first animation is "sweep",
                                     OUTDIR/arm_many_bones.c3b, the same arm with 132 bones
                                     (unbound ones added at its tip), and OUTDIR/cube.c3b, the
                                     boneless textured cube, with their textures
    model_writer.py --bones OUTDIR   writes models whose skinned part names bones the skeleton
                                     lacks: one of its two missing, both missing (".c3t" and
                                     ".c3b"), a binary file cut inside its node section after
                                     the skinned part, before the skeleton, and the skin
                                     layer's "0.8" file naming a missing bone
    model_writer.py --camera OUTDIR  writes camera path files (bones "Camera" and "Target"
                                     with translation keys) and OUTDIR/camera.json, the
                                     samples a 30-a-second sampling of each gives (numpy)

The models: a cube of two parts and two materials, a two-bone skinned strip with its skin
(root "armature", bones "bone0" and "bone1"), and two animations ("walk", "run") whose keys
take every combination of rotation, scale and translation. Binary files are written in every
layout ("0.1" to "0.7" and "1.2"), JSON files with the array version and "0.2", "0.6", "0.7".
`arm_model` gives an arm of eight bones with two animations ("sweep", "wave") for the
whole-program animation test.

An .expect file is the records in the text form the reader's test prints: every read in
the order load, meshes, materials, nodes, skin, then one line per requested animation id.
Numbers print as C's "%g", names in brackets, texture files below the output folder as "$/".
"""
import json
import math
import struct
import sys

FLOAT = 0x1406
REPEAT = 0x2901
CLAMP = 0x812F
IDENTITY = [1.0 if i % 5 == 0 else 0.0 for i in range(16)]


def g(x):
    return "%g" % x


def floats32(values):
    """Values as single-precision floats, as a reader holds them."""
    return [struct.unpack("<f", struct.pack("<f", v))[0] for v in values]


def translation(x, y, z, scale=1.0):
    m = [scale if i % 5 == 0 else 0.0 for i in range(16)]
    m[15] = 1.0
    m[12], m[13], m[14] = x, y, z
    return m


# ---------------------------------------------------------------------------- the models

CUBE_CORNERS = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]


def cube_vertices():
    """Position, normal (the corner's direction halved) and texture coordinates."""
    out = []
    for i, (x, y, z) in enumerate(CUBE_CORNERS):
        out += [x * 0.5 + 0.25, y * 0.5, z * 0.5, x * 0.5, y * 0.5, z * 0.5, (i & 1) * 1.0, (i >> 1 & 1) * 1.0]
    return out


CUBE_FLOATS = 8
# Two parts of six triangles each.
CUBE_PART_A = [0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1]
CUBE_PART_B = [2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3]
# The stored box of part B has its minimum above its maximum, as a file may hold it.
STORED_BOXES = [[-0.25, -0.5, -0.5, 0.75, 0.5, 0.5], [2, 2, 2, -2, -2, -2]]

# Position (3), blend weights (2), blend indices (2): the vertices above regrouped.
STRIP_VERTICES = [0, 0, 0, 1, 0, 0, 0,
                  1, 0, 0, 1, 0, 0, 0,
                  0, 2, 0, 0.5, 0.5, 0, 1,
                  1, 2, 0, 0.5, 0.5, 0, 1]
STRIP_FLOATS = 7
STRIP_INDICES = [0, 1, 2, 1, 3, 2]

CUBE_ATTRIBUTES = [(3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"), (3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"),
                   (2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD")]
STRIP_ATTRIBUTES = [(3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"), (2, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"),
                    (2, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX")]
SLOTS = {"VERTEX_ATTRIB_POSITION": 0, "VERTEX_ATTRIB_NORMAL": 6, "VERTEX_ATTRIB_TEX_COORD": 2,
         "VERTEX_ATTRIB_BLEND_WEIGHT": 7, "VERTEX_ATTRIB_BLEND_INDEX": 8}
# Usage codes of the single-mesh layout: position, normal, texture coordinates.
CUBE_USAGES = [(0, 3), (3, 3), (2, 2)]

USAGES = {"DIFFUSE": 2, "NORMAL": 7, "SPECULAR": 5}
WRAPS = {"REPEAT": REPEAT, "CLAMP": CLAMP}
MATERIALS = [
    {"id": "red", "values": [float(i) for i in range(1, 15)],
     "textures": [("red_d", "red.png", "DIFFUSE", "REPEAT", "CLAMP")]},
    {"id": "blue", "values": [i * 0.5 for i in range(14)],
     "textures": [("blue_d", "blue.png", "DIFFUSE", "CLAMP", "REPEAT"),
                  ("blue_n", "blue_n.png", "NORMAL", "REPEAT", "REPEAT")]},
]

POSE0 = translation(0, -1, 0)
POSE1 = translation(0, -2, 0)
ROOT = translation(0, 0, 5)
LINK0 = translation(0, 1, 0)
LINK1 = translation(0, 1, 0, 2.0)


def node(name, transform, parts=(), children=(), flag=0):
    return {"id": name, "transform": transform, "parts": list(parts), "children": list(children), "flag": flag}


def node_tree():
    """Three top-level nodes; the skeleton flag sits on a grandchild of "armature"."""
    return [
        node("cube", translation(1, 2, 3), [("cube_a", "red", []), ("cube_b", "blue", [])],
             [node("child", translation(0, 1, 0))]),
        node("strip", translation(4, 0, 0), [("strip_part", "red", [("bone0", POSE0), ("bone1", POSE1)])]),
        node("armature", ROOT, [], [node("bone0", LINK0, [], [node("bone1", LINK1, flag=1)])]),
    ]


# Key flags 0..7: bit 0 rotation, bit 1 scale, bit 2 translation.
def keys(flagged):
    out = []
    for k in range(8):
        flags = k if flagged else 7
        out.append((k * 0.25, flags, [0.0, 0.0, k * 0.1, 1.0], [1.0 + k, 1.0, 1.0], [k * 1.0, -k * 1.0, 0.5]))
    return out


def animations(flagged):
    return [
        {"id": "walk", "total": 2.0, "tracks": [("bone0", keys(flagged)), ("bone1", [])]},
        {"id": "run", "total": 1.0, "tracks": [("bone1", keys(flagged)[2:5])]},
    ]


# ---------------------------------------------------------------------------- binary files

def u8(v):
    return struct.pack("<B", v)


def u32(v):
    return struct.pack("<I", v)


def fl(values):
    return struct.pack("<%df" % len(values), *values)


def text(s):
    b = s.encode()
    return u32(len(b)) + b


def binary(version, sections, magic=b"C3B\0", reference_ids=None):
    """A file of (type, id, body) sections behind the header and reference table."""
    major, minor = (int(p) for p in version.split("."))
    head_size = 4 + 2 + 4 + sum(4 + len((reference_ids or {}).get(i, s[1]).encode()) + 8
                                for i, s in enumerate(sections))
    table = b""
    body = b""
    for i, (kind, ident, data) in enumerate(sections):
        ident = (reference_ids or {}).get(i, ident)
        table += text(ident) + u32(kind) + u32(head_size + len(body))
        body += data
    return magic + u8(major) + u8(minor) + u32(len(sections)) + table + body


def single_mesh_section():
    out = u32(len(CUBE_USAGES))
    for usage, count in CUBE_USAGES:
        out += u32(usage) + u32(count)
    v = cube_vertices()
    return out + u32(len(v)) + fl(v) + u32(36) + struct.pack("<36H", *(CUBE_PART_A + CUBE_PART_B))


def mesh_record(attributes, vertices, parts, stored_boxes):
    out = u32(len(attributes))
    for size, kind, name in attributes:
        out += u32(size) + text(kind) + text(name)
    out += u32(len(vertices)) + fl(vertices) + u32(len(parts))
    for i, (ident, indices) in enumerate(parts):
        out += text(ident) + u32(len(indices)) + struct.pack("<%dH" % len(indices), *indices)
        if stored_boxes is not None:
            out += fl(stored_boxes[i])
    return out


def mesh_section(stored):
    return u32(2) + mesh_record(CUBE_ATTRIBUTES, cube_vertices(), [("cube_a", CUBE_PART_A), ("cube_b", CUBE_PART_B)],
                                STORED_BOXES if stored else None) + \
        mesh_record(STRIP_ATTRIBUTES, STRIP_VERTICES, [("strip_part", STRIP_INDICES)],
                    [[0, 0, 0, 1, 2, 0]] if stored else None)


def material_section(version):
    if version == "0.1":
        return text("red.png")
    if version == "0.2":
        return u32(2) + text("red.png") + text("blue.png")
    out = u32(len(MATERIALS))
    for m in MATERIALS:
        out += text(m["id"]) + fl(m["values"]) + u32(len(m["textures"]))
        for ident, name, usage, wrap_s, wrap_t in m["textures"]:
            out += text(ident) + text(name) + fl([0.0, 0.0, 1.0, 1.0]) + text(usage) + text(wrap_s) + text(wrap_t)
    return out


def skin_section(bones=(("bone0", POSE0), ("bone1", POSE1))):
    out = text("skin") + fl(IDENTITY) + u32(len(bones))
    for name, pose in bones:
        out += text(name) + fl(pose)
    out += text("armature") + fl(ROOT) + u32(2)
    out += text("bone0") + text("armature") + fl(LINK0)
    out += text("bone1") + text("bone0") + fl(LINK1)
    return out


def node_record(n):
    out = text(n["id"]) + u8(n["flag"]) + fl(n["transform"]) + u32(len(n["parts"]))
    for mesh_part, material, bones in n["parts"]:
        out += text(mesh_part) + text(material) + u32(len(bones))
        for name, pose in bones:
            out += text(name) + fl(pose)
        # One UV mapping of two texture indices, which nothing reads.
        out += u32(1) + u32(2) + u32(0) + u32(1)
    out += u32(len(n["children"]))
    for child in n["children"]:
        out += node_record(child)
    return out


def node_section(nodes):
    return u32(len(nodes)) + b"".join(node_record(n) for n in nodes)


def animation_record(a, flagged):
    out = text(a["id"]) + fl([a["total"]]) + u32(len(a["tracks"]))
    for bone, track in a["tracks"]:
        out += text(bone) + u32(len(track))
        for time, flags, rotation, scale, move in track:
            out += fl([time])
            if flagged:
                out += u8(flags)
            if flags & 1:
                out += fl(rotation)
            if flags & 2:
                out += fl(scale)
            if flags & 4:
                out += fl(move)
    return out


def animation_sections(version):
    flagged = version not in ("0.1", "0.2", "0.3")
    walk, run = animations(flagged)
    if version in ("0.1", "0.2"):
        return [(3, "walkanimation", animation_record(walk, flagged))]
    if version in ("0.3", "0.4"):
        return [(3, "animations", u32(2) + animation_record(walk, flagged) + animation_record(run, flagged))]
    return [(3, "walkanimation", animation_record(walk, flagged)), (3, "runanimation", animation_record(run, flagged))]


def binary_model(version):
    sections = []
    if version in ("0.1", "0.2"):
        sections.append((34, "mesh", single_mesh_section()))
    else:
        sections.append((34, "mesh", mesh_section(version not in ("0.3", "0.4", "0.5"))))
    sections.append((16, "materials", material_section(version)))
    if version not in ("0.1", "0.2", "1.2"):
        sections.append((2, "nodes", node_section(node_tree())))
    sections.append((36, "skin", skin_section()))
    sections += animation_sections(version)
    return binary(version, sections)


# ---------------------------------------------------------------------------- JSON files

def json_attributes(attributes):
    return [{"size": size, "type": kind, "attribute": name} for size, kind, name in attributes]


def json_node(n, top=False):
    out = {"id": n["id"], "transform": n["transform"]}
    if top and n["id"] == "armature":
        out["skeleton"] = True
    if n["parts"]:
        out["parts"] = [{"meshpartid": p, "materialid": m,
                         **({"bones": [{"node": b, "transform": pose} for b, pose in bones]} if bones else {})}
                        for p, m, bones in n["parts"]]
    if n["children"]:
        out["children"] = [json_node(c) for c in n["children"]]
    return out


def json_skin(bones=(("bone0", POSE0), ("bone1", POSE1))):
    return [{"bones": [{"node": name, "bindshape": pose} for name, pose in bones]},
            {"id": "armature", "tansform": ROOT, "children": [
                {"id": "bone0", "tansform": LINK0, "children": [{"id": "bone1", "tansform": LINK1}]}]}]


def json_animation(a):
    bones = []
    for bone, track in a["tracks"]:
        frames = []
        for time, flags, rotation, scale, move in track:
            frame = {"keytime": time}
            if flags & 4:
                frame["translation"] = move
            if flags & 1:
                frame["rotation"] = rotation
            if flags & 2:
                frame["scale"] = scale
            frames.append(frame)
        bones.append({"boneId": bone, "keyframes": frames})
    return {"id": a["id"], "length": a["total"], "bones": bones}


def json_model(version, nodes=None):
    doc = {"version": [0, 1] if version == "1.2" else version}
    if version in ("1.2", "0.2"):
        doc["mesh"] = [{"attributes": json_attributes(CUBE_ATTRIBUTES),
                        "body": [{"vertexsize": len(cube_vertices()), "vertices": cube_vertices(),
                                  "indexnum": 36, "indices": CUBE_PART_A + CUBE_PART_B}]}]
        if version == "1.2":
            doc["material"] = [{"base": [{"filename": "red.png"}]}]
        else:
            doc["material"] = [{"textures": "red.png"}, {"textures": "blue.png"}]
        doc["animation"] = [json_animation(a) for a in animations(True)]
    else:
        doc["meshes"] = [
            {"attributes": json_attributes(CUBE_ATTRIBUTES), "vertices": cube_vertices(), "aabb": [0] * 6,
             "parts": [{"id": "cube_a", "indices": CUBE_PART_A, "aabb": STORED_BOXES[0]},
                       {"id": "cube_b", "indices": CUBE_PART_B, "aabb": STORED_BOXES[1]}]},
            # No mesh "aabb": the part's box is computed.
            {"attributes": json_attributes(STRIP_ATTRIBUTES), "vertices": STRIP_VERTICES,
             "parts": [{"id": "strip_part", "indices": STRIP_INDICES, "aabb": [0, 0, 0, 1, 2, 0]}]},
        ]
        doc["materials"] = [{"id": m["id"], "textures": [
            {"id": t[0], "filename": t[1], "type": t[2], "wrapModeU": t[3], "wrapModeV": t[4]} for t in m["textures"]]}
            for m in MATERIALS]
        doc["nodes"] = [json_node(n, True) for n in (nodes or node_tree())]
        doc["animations"] = [json_animation(a) for a in animations(True)]
    doc["skin"] = json_skin()
    return json.dumps(doc, indent=1).encode()


# ---------------------------------------------------------------------------- expectations

def name(s):
    return "[" + s + "]"


def numbers(values):
    return " ".join(g(v) for v in floats32(values))


def computed_box(vertices, stride, indices):
    lo = [99999.0] * 3
    hi = [-99999.0] * 3
    for i in indices:
        p = floats32(vertices[i * stride:i * stride + 3])
        lo = [min(a, b) for a, b in zip(lo, p)]
        hi = [max(a, b) for a, b in zip(hi, p)]
    return lo + hi


class Expect:
    def __init__(self):
        self.lines = []

    def add(self, *words):
        self.lines.append(" ".join(str(w) for w in words))

    def mesh(self, floats, attribute_count, index_lists, attributes, vertices, ids, parts, boxes):
        self.add("mesh", floats, attribute_count, index_lists)
        for size, kind, slot in attributes:
            self.add("attribute", size, kind, slot, size * 4)
        self.add("vertices", numbers(vertices))
        for ident in ids:
            self.add("partid", name(ident))
        for indices, box in zip(parts, boxes):
            self.add("indices", " ".join(str(i) for i in indices))
            self.add("box", numbers(box))

    def node(self, level, n):
        if n is None:
            self.add("node", level, "null")
            return
        self.add("node", level, name(n["id"]), numbers(n["transform"]))
        for mesh_part, material, bones in n["parts"]:
            self.add("part", name(mesh_part), name(material))
            for bone, pose in bones:
                self.add("bone", name(bone), numbers(pose))
        for child in n["children"]:
            self.node(level + 1, child)

    def text(self):
        return "\n".join(self.lines) + "\n"


def expect_meshes(e, kind, version):
    single = version in (("0.1", "0.2") if kind == "binary" else ("1.2", "0.2"))
    cube = cube_vertices()
    cube_attributes = [(3, FLOAT, 0), (3, FLOAT, 6), (2, FLOAT, 2)]
    if single:
        e.add("meshes", 1, 1)
        indices = CUBE_PART_A + CUBE_PART_B
        e.mesh(len(cube), 0 if kind == "binary" else 3, 0, cube_attributes, cube, [], [indices],
               [computed_box(cube, CUBE_FLOATS, indices)])
        return
    e.add("meshes", 1, 2)
    if kind == "binary":
        stored = version not in ("0.3", "0.4", "0.5")
        cube_boxes = STORED_BOXES if stored else [computed_box(cube, CUBE_FLOATS, p) for p in (CUBE_PART_A, CUBE_PART_B)]
        strip_box = [0, 0, 0, 1, 2, 0] if stored else computed_box(STRIP_VERTICES, STRIP_FLOATS, STRIP_INDICES)
    else:
        cube_boxes = STORED_BOXES
        strip_box = computed_box(STRIP_VERTICES, STRIP_FLOATS, STRIP_INDICES)
    e.mesh(len(cube), 3, 2, cube_attributes, cube, ["cube_a", "cube_b"], [CUBE_PART_A, CUBE_PART_B], cube_boxes)
    e.mesh(len(STRIP_VERTICES), 3, 1, [(3, FLOAT, 0), (2, FLOAT, 7), (2, FLOAT, 8)], STRIP_VERTICES, ["strip_part"],
           [STRIP_INDICES], [strip_box])


def expect_materials(e, kind, version):
    def texture(ident, file, usage, wrap_s, wrap_t):
        e.add("texture", name(ident), name("$/" + file), usage, wrap_s, wrap_t)

    zero = [0.0] * 14
    if (kind == "binary" and version == "0.1") or (kind == "json" and version == "1.2"):
        e.add("materials", 1, 1)
        e.add("material", name(""), numbers(zero))
        texture("", "red.png", 2, CLAMP, CLAMP)
    elif version == "0.2" and kind == "binary":
        e.add("materials", 1, 2)
        for file in ("red.png", "blue.png"):
            e.add("material", name(""), numbers(zero))
            texture("", file, 2, CLAMP, CLAMP)
    elif version == "0.2":
        e.add("materials", 1, 1)
        e.add("material", name(""), numbers(zero))
        texture("", "red.png", 2, CLAMP, CLAMP)
        texture("", "blue.png", 2, CLAMP, CLAMP)
    else:
        e.add("materials", 1, 2)
        for m in MATERIALS:
            e.add("material", name(m["id"]), numbers(m["values"] if kind == "binary" else zero))
            for ident, file, usage, wrap_s, wrap_t in m["textures"]:
                texture(ident if kind == "binary" else "", file, USAGES[usage], WRAPS[wrap_s], WRAPS[wrap_t])


def expect_nodes_from_skin(e):
    e.add("nodes", 1, 1)
    armature = node("armature", ROOT, [], [node("bone0", LINK0, [], [node("bone1", LINK1)])])
    e.node(1, armature)
    e.node(1, node("", IDENTITY, [("", "", [("bone0", POSE0), ("bone1", POSE1)])]))


def expect_nodes(e, version, tree=None):
    if version in ("0.1", "0.2", "1.2"):
        expect_nodes_from_skin(e)
        return
    tree = tree or node_tree()
    up_to_06 = version in ("0.3", "0.4", "0.5", "0.6")

    def settle(n, single):
        skinned = any(bones for _, _, bones in n["parts"])
        out = dict(n)
        if up_to_06 and (skinned or single):
            out["transform"] = IDENTITY
        out["children"] = [settle(c, single) for c in n["children"]]
        return out

    def marked(n):
        return n["flag"] or any(marked(c) for c in n["children"])

    single = len(tree) == 1
    skeleton = [settle(n, single) for n in tree if marked(n)]
    nodes = [settle(n, single) for n in tree if not marked(n)]
    e.add("nodes", len(skeleton), len(nodes))
    for n in skeleton + nodes:
        e.node(1, n)


def expect_skin(e, ok=True):
    if not ok:
        e.add("skin", 0)
        return
    e.add("skin", 1)
    e.add("skinbone", name("bone0"))
    e.add("skinbone", name("bone1"))
    e.add("nodebone", name("armature"))
    for pose in (POSE0, POSE1):
        e.add("pose", numbers(pose))
    for origin in (LINK0, LINK1):
        e.add("skinorigin", numbers(origin))
    e.add("nodeorigin", numbers(ROOT))
    e.add("children", 0, 1)
    e.add("children", 2, 0)
    e.add("root", 2)


def expect_animation(e, requested, animation):
    if animation is None:
        e.add("animation", name(requested), 0, 0)
        return
    e.add("animation", name(requested), 1, g(animation["total"]))
    tracks = {}
    for bone, track in animation["tracks"]:
        tracks.setdefault(bone, []).extend(track)
    for kind, bit, pick in (("rotation", 1, 2), ("scale", 2, 3), ("translation", 4, 4)):
        for bone in sorted(tracks):
            e.add(kind, name(bone))
            for key in tracks[bone]:
                if key[1] & bit:
                    e.add("key", g(key[0]), numbers(key[pick]))


def expect_animations(e, kind, version):
    flagged = kind == "json" or version not in ("0.1", "0.2", "0.3")
    walk, run = animations(flagged)
    if kind == "binary" and version in ("0.1", "0.2"):
        found = {"": walk, "run": None}
    else:
        found = {"": walk, "run": run}
    for requested in ("", "run", "jump"):
        expect_animation(e, requested, found.get(requested))


def expect_model(kind, version):
    e = Expect()
    e.add("load", 1)
    expect_meshes(e, kind, version)
    expect_materials(e, kind, version)
    expect_nodes(e, version)
    expect_skin(e)
    expect_animations(e, kind, version)
    return e.text()


def failed_load(animation_ids=("",)):
    e = Expect()
    e.add("load", 0)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 0)
    e.add("skin", 0)
    for requested in animation_ids:
        e.add("animation", name(requested), 0, 0)
    return e.text()


# ---------------------------------------------------------------------------- edge cases

def edge_cases():
    """(file name, bytes, expected text) of the edge and hostile cases."""
    out = []
    good = binary_model("0.7")
    out.append(("bad_magic.c3b", b"C3B\x01" + good[4:], failed_load()))
    out.append(("three_bytes.c3b", b"C3B", failed_load()))
    out.append(("empty_reference_id.c3b", binary("0.7", [(34, "mesh", mesh_section(True))], reference_ids={0: ""}),
                failed_load()))
    # A node section of one top-level node: identity in "0.6", stored transform in "0.7".
    for version in ("0.6", "0.7"):
        lone = [node("lone", translation(7, 8, 9), [("cube_a", "red", [])])]
        e = Expect()
        e.add("load", 1)
        e.add("meshes", 0, 0)
        e.add("materials", 0, 0)
        expect_nodes(e, version, lone)
        e.add("skin", 0)
        e.add("animation", name(""), 0, 0)
        out.append(("lone_node_%s.c3b" % version.replace(".", ""),
                    binary(version, [(2, "nodes", node_section(lone))]), e.text()))
    # The part count missing at the end of the mesh section: one part is read and fails.
    cut = u32(1) + mesh_record(CUBE_ATTRIBUTES, cube_vertices(), [], None)[:-4]
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 0)
    e.add("skin", 0)
    e.add("animation", name(""), 0, 0)
    missing_parts = e.text()
    out.append(("missing_part_count.c3b", binary("0.6", [(34, "mesh", cut)]), missing_parts))
    # Counts beyond the data and indices past the vertices fail the meshes.
    out.append(("mesh_count_beyond_data.c3b", binary("0.7", [(34, "mesh", u32(0xFFFFFFFF))]), missing_parts))
    past = u32(1) + mesh_record(CUBE_ATTRIBUTES, cube_vertices(), [("p", [0, 1, 8])], [[0] * 6])
    out.append(("index_past_vertices.c3b", binary("0.7", [(34, "mesh", past)]), missing_parts))
    # "0.2" materials of count 3 whose second name is empty: one material.
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 1, 1)
    e.add("material", name(""), numbers([0.0] * 14))
    e.add("texture", name(""), name("$/red.png"), 2, CLAMP, CLAMP)
    e.add("nodes", 0, 1)
    e.node(1, node("", IDENTITY, [("", "", [])]))
    e.add("skin", 0)
    e.add("animation", name(""), 0, 0)
    out.append(("empty_second_name.c3b",
                binary("0.2", [(16, "materials", u32(3) + text("red.png") + text("") + text("blue.png"))]), e.text()))
    # A skin of no bones fails.
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 0)
    e.add("skin", 0)
    e.add("animation", name(""), 0, 0)
    out.append(("no_skin_bones.c3b", binary("0.7", [(36, "skin", skin_section(()))]), e.text()))
    # Nodes nested 100 deep: the node at level 65 is a null entry, its parent stays.
    deep = node("level100", IDENTITY)
    for level in range(99, 0, -1):
        deep = node("level%d" % level, IDENTITY, [], [deep])
    kept = node("level64", IDENTITY)
    kept["children"] = [None]
    for level in range(63, 0, -1):
        kept = node("level%d" % level, IDENTITY, [], [kept])
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 1)
    e.node(1, kept)
    e.add("skin", 0)
    e.add("animation", name(""), 0, 0)
    out.append(("deep_nodes.c3b", binary("0.7", [(2, "nodes", node_section([deep]))]), e.text()))
    out.append(("deep_nodes.c3t", json.dumps({"version": "0.7", "nodes": [json_node(deep)]}).encode(), e.text()))

    # JSON cases, each a small document beside its expected text.
    def json_case(file, doc, lines):
        out.append((file, json.dumps(doc).encode(), "\n".join(lines) + "\n"))

    head = ["load 1"]
    none_after_meshes = ["materials 0 0", "nodes 0 0", "skin 0", "animation [] 0 0"]
    json_case("index_70000.c3t", {"version": "0.7", "meshes": [
        {"attributes": json_attributes(CUBE_ATTRIBUTES[:1]), "vertices": [0.0] * 3,
         "parts": [{"id": "p", "indices": [70000, 0, 0]}]}]}, head + ["meshes 0 0"] + none_after_meshes)
    json_case("attributes_wrong_type.c3t", {"version": "0.7", "meshes": [
        {"attributes": "VERTEX_ATTRIB_POSITION", "vertices": [0.0] * 3, "parts": []}]},
        head + ["meshes 0 0"] + none_after_meshes)
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 2)
    e.node(1, node("one", translation(1, 0, 0)))
    e.node(1, None)
    e.add("skin", 0)
    e.add("animation", name(""), 0, 0)
    json_case("skeleton_number.c3t", {"version": "0.7", "nodes": [
        {"id": "one", "skeleton": 1, "transform": translation(1, 0, 0)},
        {"id": 5, "transform": IDENTITY}]}, e.text().splitlines())
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 0)
    e.add("skin", 0)
    walk = {"id": "walk", "total": 1.0, "tracks": []}
    later = {"id": "walk", "total": 3.0, "tracks": []}
    expect_animation(e, "walk", later)
    json_case("two_walks.c3t", {"version": "0.7", "animations": [json_animation(walk), json_animation(later)]},
              e.text().splitlines())
    e = Expect()
    e.add("load", 1)
    e.add("meshes", 0, 0)
    e.add("materials", 0, 0)
    e.add("nodes", 0, 0)
    e.add("skin", 1)
    e.add("skinbone", name("bone0"))
    e.add("nodebone", name("armature"))
    e.add("pose", numbers(POSE0))
    e.add("pose", numbers(POSE1))
    e.add("skinorigin", numbers(LINK0))
    e.add("nodeorigin", numbers(ROOT))
    e.add("children", 0, 0)
    e.add("children", 1, 0)
    e.add("root", 1)
    e.add("animation", name(""), 0, 0)
    # bone0 is named twice by the skin, and by the tree once more as a child of itself.
    skin = [{"bones": [{"node": "bone0", "bindshape": POSE0}, {"node": "bone0", "bindshape": POSE1}]},
            {"id": "armature", "tansform": ROOT, "children": [
                {"id": "bone0", "tansform": LINK0, "children": [{"id": "bone0", "tansform": LINK0}]}]}]
    json_case("bone_twice.c3t", {"version": "0.7", "skin": skin}, e.text().splitlines())
    out.append(("not_json.c3t", b"{\"version\": ", failed_load()))
    # A number beyond the float range reads as an infinity.
    json_case("huge_number.c3t", {"version": "0.7", "nodes": [{"id": "far", "transform": [1e300, 0, 0, 0, 0, -1e300]},
                                                             {"id": "near", "transform": []}]},
              head + ["meshes 0 0", "materials 0 0", "nodes 0 2",
                      "node 1 [far] inf 0 0 0 0 -inf 0 0 0 0 1 0 0 0 0 1", "node 1 [near] " + numbers(IDENTITY),
                      "skin 0", "animation [] 0 0"])
    return out


# ---------------------------------------------------------------------------- files

def cases():
    """(file name, bytes, expected text) of every case."""
    out = []
    for version in ("0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "1.2"):
        out.append(("binary_%s.c3b" % version.replace(".", ""), binary_model(version), expect_model("binary", version)))
    for version in ("1.2", "0.2", "0.6", "0.7"):
        out.append(("json_%s.c3t" % version.replace(".", ""), json_model(version), expect_model("json", version)))
    return out + edge_cases()


def big_model(triangles):
    """One mesh of a grid of quads in two parts, two materials and one node: binary and JSON."""
    side = 1
    while 2 * side * side < triangles:
        side += 1
    columns = side + 1
    vertices = []
    for y in range(columns):
        for x in range(columns):
            vertices += [float(x), float(y), 0.0, 0.0, 0.0, 1.0, x / side, y / side]
    indices = []
    for y in range(side):
        for x in range(side):
            a = y * columns + x
            indices += [a, a + 1, a + columns, a + 1, a + columns + 1, a + columns]
    indices = indices[:triangles * 3]
    half = len(indices) // 6 * 3
    parts = [("first", indices[:half]), ("second", indices[half:])]
    boxes = [[0, 0, 0, side, side, 0]] * 2
    grid = node("grid", IDENTITY, [("first", "red", []), ("second", "blue", [])])
    sections = [(34, "mesh", u32(1) + mesh_record(CUBE_ATTRIBUTES, vertices, parts, boxes)),
                (16, "materials", material_section("0.7")),
                (2, "nodes", node_section([grid]))]
    doc = {"version": "0.7",
           "meshes": [{"attributes": json_attributes(CUBE_ATTRIBUTES), "vertices": vertices, "aabb": [0] * 6,
                       "parts": [{"id": p, "indices": i, "aabb": b} for (p, i), b in zip(parts, boxes)]}],
           "materials": [{"id": m["id"], "textures": [
               {"id": t[0], "filename": t[1], "type": t[2], "wrapModeU": t[3], "wrapModeV": t[4]}
               for t in m["textures"]]} for m in MATERIALS],
           "nodes": [json_node(grid, True)]}
    return binary("0.7", sections), json.dumps(doc).encode()


# ---------------------------------------------------------------------------- drawn models

def png(width, height, rgba_rows):
    """An RGBA PNG of the given rows (lists of (r, g, b, a))."""
    import zlib
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rgba_rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def quadrant_png(colors, side=8):
    """Quadrants: top-left, top-right, bottom-left, bottom-right."""
    half = side // 2
    return png(side, side, [[colors[(y >= half) * 2 + (x >= half)] for x in range(side)] for y in range(side)])


# Each face: normal, then its four corners counter-clockwise seen from outside.
CUBE_FACES = [
    ((1, 0, 0), [(1, -1, 1), (1, -1, -1), (1, 1, -1), (1, 1, 1)]),
    ((-1, 0, 0), [(-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (-1, 1, -1)]),
    ((0, 1, 0), [(-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)]),
    ((0, -1, 0), [(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)]),
    ((0, 0, 1), [(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]),
    ((0, 0, -1), [(1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1)]),
]
FACE_UVS = [(0, 1), (1, 1), (1, 0), (0, 0)]


def textured_cube(half):
    """24 vertices of position, normal and texture coordinates; 36 indices."""
    vertices = []
    indices = []
    for f, (normal, corners) in enumerate(CUBE_FACES):
        for corner, uv in zip(corners, FACE_UVS):
            vertices += [c * half for c in corner] + list(normal) + list(uv)
        base = 4 * f
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return vertices, indices


def sprite_models():
    """(file name, bytes) of the models and textures the sprite tests draw."""
    vertices, indices = textured_cube(1.0)
    box = [-1, -1, -1, 1, 1, 1]
    checker = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)]
    material = {"id": "checker", "textures": [("checker_d", "checker.png", "DIFFUSE", "CLAMP", "CLAMP")]}
    cube = node("cube", IDENTITY, [("box", "checker", [])])
    mesh = u32(1) + mesh_record(CUBE_ATTRIBUTES, vertices, [("box", indices)], [box])
    materials = u32(1) + text(material["id"]) + fl([0.0] * 14) + u32(1)
    for ident, file, usage, wrap_s, wrap_t in material["textures"]:
        materials += text(ident) + text(file) + fl([0.0, 0.0, 1.0, 1.0]) + text(usage) + text(wrap_s) + text(wrap_t)
    c3b = binary("0.7", [(34, "mesh", mesh), (16, "materials", materials), (2, "nodes", node_section([cube]))])
    c3t = json.dumps({
        "version": "0.7",
        "meshes": [{"attributes": json_attributes(CUBE_ATTRIBUTES), "vertices": vertices, "aabb": box,
                    "parts": [{"id": "box", "indices": indices, "aabb": box}]}],
        "materials": [{"id": material["id"], "textures": [
            {"id": t[0], "filename": t[1], "type": t[2], "wrapModeU": t[3], "wrapModeV": t[4]}
            for t in material["textures"]]}],
        "nodes": [json_node(cube, True)]}).encode()
    # Two cubes side by side in one shape, one material each.
    lines = ["mtllib pair.mtl", "o pair"]
    faces = {"left": [], "right": []}
    count = 0
    for side, dx in (("left", -1.5), ("right", 1.5)):
        for normal, corners in CUBE_FACES:
            for (x, y, z), (u, v) in zip(corners, FACE_UVS):
                lines.append("v %g %g %g" % (x * 0.9 + dx, y * 0.9, z * 0.9))
                lines.append("vt %g %g" % (u, 1 - v))
                lines.append("vn %g %g %g" % normal)
            first = count + 1
            faces[side].append(" ".join("%d/%d/%d" % (first + k, first + k, first + k) for k in range(4)))
            count += 4
    for side, mtl in (("left", "warm"), ("right", "cool")):
        lines.append("usemtl " + mtl)
        lines += ["f " + f for f in faces[side]]
    mtl = "newmtl warm\nKd 1 1 1\nmap_Kd warm.png\n\nnewmtl cool\nKd 1 1 1\nmap_Kd cool.png\n"
    warm = [(255, 0, 0, 255), (255, 128, 0, 255), (255, 255, 0, 255), (128, 0, 0, 255)]
    cool = [(0, 0, 255, 255), (0, 255, 255, 255), (0, 128, 0, 255), (128, 0, 255, 255)]
    return [("cube.c3b", c3b), ("cube.c3t", c3t), ("checker.png", quadrant_png(checker)),
            ("pair.obj", ("\n".join(lines) + "\n").encode()), ("pair.mtl", mtl.encode()),
            ("warm.png", quadrant_png(warm)), ("cool.png", quadrant_png(cool))]


# ---------------------------------------------------------------------------- skin files

PICK_BOXES = [("head", [-0.5, 1.5, -0.5], [0.5, 2.5, 0.5], translation(0, 1, 0)),
              ("", [0, 0, 0], [1, 1, 1], IDENTITY),
              ("body", [-1, 0, -0.25], [1, 1.5, 0.25], translation(2, 0, -1, 0.5))]
MODEL_BOX = ([-1, 0, -2], [3, 4, 2], [0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1])


def pick_box_section(boxes, count=None):
    out = u32(len(boxes) if count is None else count)
    for label, low, high, matrix in boxes:
        out += text(label) + fl(low) + fl(high) + fl(matrix)
    return out


def model_box_section(flag, box=MODEL_BOX):
    a, b, m = box
    return u32(flag) + (fl(a) + fl(b) + fl(m) if flag else b"")


def skin_model(version, picks=None, box=None, extra=(), nodes=None):
    """The "0.7" model's sections under another version, with the game's sections added."""
    sections = [(34, "mesh", mesh_section(True)), (16, "materials", material_section("0.7")),
                (2, "nodes", node_section(nodes or node_tree())), (36, "skin", skin_section())]
    if picks is not None:
        sections.append((200, "pickboxes", picks))
    if box is not None:
        sections.append((201, "modelbox", box))
    return binary(version, sections + list(extra))


def model_box_matrix(box=MODEL_BOX):
    """M times the translation by the centre times the scale by the size, column-major; the
    unit cube's corners land on the box's corners through M."""
    import numpy
    a, b, m = (numpy.array(v, dtype=numpy.float64) for v in box)
    matrix = numpy.array(m).reshape(4, 4).T
    centre, size = (a + b) * 0.5, b - a
    move = numpy.identity(4)
    move[:3, 3] = centre
    out = matrix @ move @ numpy.diag([size[0], size[1], size[2], 1.0])
    for corner in ([x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)):
        on_box = numpy.append(centre + numpy.array(corner) * size, 1.0)
        assert numpy.allclose(out @ numpy.append(corner, 1.0), matrix @ on_box)
    return list(out.T.reshape(16))


def packed(entries, method):
    """A zip archive of (name, bytes) entries in this order."""
    import io
    import zipfile
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for entry, data in entries:
            archive.writestr(entry, data)
    return buffer.getvalue()


def declared_size(archive, size):
    """The archive with its first entry's uncompressed size declared as `size` in both the
    local header and the central directory."""
    data = bytearray(archive)
    data[22:26] = u32(size)
    central = data.find(b"PK\x01\x02")
    data[central + 24:central + 28] = u32(size)
    return bytes(data)


def changed_byte(data, at):
    return data[:at] + bytes([data[at] ^ 0x55]) + data[at + 1:]


def clip(duration, bones=("bone0", "bone1")):
    """One animation: bone0 turns a quarter about z and moves up by one over the clip;
    bone1 grows to twice its size."""
    quarter = [0.0, 0.0, 0.7071067811865476, 0.7071067811865476]
    tracks = []
    if "bone0" in bones:
        tracks.append(("bone0", [(0.0, 5, [0, 0, 0, 1], None, [0, 1, 0]), (1.0, 5, quarter, None, [0, 2, 0])]))
    if "bone1" in bones:
        tracks.append(("bone1", [(0.0, 2, None, [1, 1, 1], None), (1.0, 2, None, [2, 2, 2], None)]))
    out = text("clip") + fl([duration]) + u32(len(tracks))
    for bone, keys_of_bone in tracks:
        out += text(bone) + u32(len(keys_of_bone))
        for time, flags, rotation, scale, move in keys_of_bone:
            out += fl([time]) + u8(flags)
            if flags & 1:
                out += fl(rotation)
            if flags & 2:
                out += fl(scale)
            if flags & 4:
                out += fl(move)
    return binary("0.7", [(3, "clipanimation", out)])


# Camera paths: key times are fractions of the duration.
CAMERA_KEYS = [(0.0, [0.0, 3.0, 12.0]), (0.5, [6.0, 5.0, 8.0]), (1.0, [8.0, 2.0, -2.0])]
TARGET_KEYS = [(0.0, [0.0, 0.0, 0.0]), (1.0, [0.0, 1.0, -4.0])]


def camera_path(duration, bones=("Camera", "Target")):
    tracks = [(bone, keys_of_bone) for bone, keys_of_bone in (("Camera", CAMERA_KEYS), ("Target", TARGET_KEYS))
              if bone in bones]
    out = text("flight") + fl([duration]) + u32(len(tracks))
    for bone, keys_of_bone in tracks:
        out += text(bone) + u32(len(keys_of_bone))
        for time, move in keys_of_bone:
            out += fl([time]) + u8(4) + fl(move)
    return binary("0.7", [(3, "flightanimation", out)])


def camera_samples(duration):
    """The positions a sampling at about 30 a second gives: t from 0 by 1 / (duration x 30)
    while below 1, accumulated in single precision; linear between keys."""
    import numpy

    def at(keys_of_bone, t):
        times = numpy.array([k[0] for k in keys_of_bone], dtype=numpy.float32)
        values = numpy.array([k[1] for k in keys_of_bone], dtype=numpy.float32)
        return [float(numpy.interp(t, times, values[:, axis])) for axis in range(3)]

    step = numpy.float32(1.0) / (numpy.float32(duration) * numpy.float32(30.0))
    t = numpy.float32(0.0)
    cameras, targets = [], []
    while t < numpy.float32(1.0):
        cameras.append(at(CAMERA_KEYS, t))
        targets.append(at(TARGET_KEYS, t))
        t = numpy.float32(t + step)
    return {"camera": cameras, "target": targets}


def write_camera_files(folder):
    files = {
        "flight_1s.c3b": camera_path(1.0),
        "flight_2s.c3b": camera_path(2.0),
        "camera_only.c3b": camera_path(1.0, bones=("Camera",)),
        "flight_0s.c3b": camera_path(0.0),
        "flight_nan.c3b": camera_path(float("nan")),
        "flight_negative.c3b": camera_path(-1.0),
        "flight_11min.c3b": camera_path(660.0),
    }
    for file, data in files.items():
        with open("%s/%s" % (folder, file), "wb") as f:
            f.write(data)
    with open("%s/camera.json" % folder, "w") as f:
        json.dump({"flight_1s.c3b": camera_samples(1.0), "flight_2s.c3b": camera_samples(2.0)}, f)


def skin_cases():
    """(file name, bytes, what the reader gives: load, pick boxes or false, model box or
    false) of the skin layer's model files, and the clip files (expected null)."""
    import zipfile
    picks = pick_box_section(PICK_BOXES)
    box = model_box_section(1)
    model = skin_model("0.8", picks, box)
    boxes = [[label, floats32(low), floats32(high), floats32(matrix)] for label, low, high, matrix in PICK_BOXES]
    full = {"load": True, "pick": boxes, "box": model_box_matrix()}
    untouched = {"load": True, "pick": [], "box": None}
    failed = {"load": False}
    out = [
        ("skin_08.c3b", model, full),
        ("skin_08_stored.c3b", packed([("skin.c3b", model)], zipfile.ZIP_STORED), full),
        # Only the first entry is read, whatever the others hold.
        ("skin_08_deflated.c3b", packed([("any name", model), ("second.c3b", skin_model("0.8", u32(0), None)),
                                         ("notes.txt", b"notes")], zipfile.ZIP_DEFLATED), full),
        ("skin_08.c3t", model, full),
        ("first_entry_not_model.c3b", packed([("readme.txt", b"not a model"), ("skin.c3b", model)],
                                             zipfile.ZIP_DEFLATED), failed),
        ("skin_12.c3b", skin_model("1.2", picks, box), untouched),
        ("skin_0_80.c3b", skin_model("0.80", picks, box), untouched),
        ("no_sections_08.c3b", skin_model("0.8"), untouched),
        ("box_flag_0.c3b", skin_model("0.8", pick_box_section([]), model_box_section(0)), untouched),
        ("short_pick_box.c3b", skin_model("0.8", picks[:-8], None), {"load": True, "pick": False, "box": None}),
        ("short_model_box.c3b", skin_model("0.8", None, box[:-4]), {"load": True, "pick": [], "box": False}),
        ("empty_reference_id.c3b", binary("0.8", [(200, "pickboxes", picks)], reference_ids={0: ""}), failed),
        # Counts that cannot fit in the bytes left fail before anything is sized by them.
        ("pick_count_beyond_data.c3b", skin_model("0.8", pick_box_section([], 0xFFFFFFFF), None),
         {"load": True, "pick": False, "box": None}),
        ("reference_count_beyond_data.c3b", b"C3B\0" + u8(0) + u8(8) + u32(0xFFFFFFFF) + text("x") + u32(200),
         failed),
        ("declared_4gib.c3b", declared_size(packed([("skin.c3b", model)], zipfile.ZIP_STORED), 0xFFFFFFF0), failed),
        # A changed byte inside the mesh data of a stored entry: only the checksum tells.
        ("stored_bad_checksum.c3b", changed_byte(packed([("skin.c3b", model)], zipfile.ZIP_STORED), 30 + 8 + 200),
         failed),
        ("clip_1s.c3b", clip(1.0), None),
        ("clip_101.c3b", clip(1.01), None),
        ("clip_0s.c3b", clip(0.0), None),
        ("clip_2s.c3b", clip(2.0), None),
        ("clip_negative.c3b", clip(-1.0), None),
        ("clip_nan.c3b", clip(float("nan")), None),
        ("clip_11min.c3b", clip(660.0), None),
        ("clip_packed.c3b", packed([("clip.c3b", clip(1.0))], zipfile.ZIP_DEFLATED), None),
    ]
    return out


def clip_pose(u):
    """The rig's bone world matrices (bone list order: bone1, then bone0), column-major, at
    the normalised time u of clip(): a bone's local matrix is translation x rotation x scale
    of its samples, absent channels giving none."""
    import numpy

    def move(x, y, z):
        m = numpy.identity(4)
        m[:3, 3] = [x, y, z]
        return m

    angle = numpy.pi / 2 * u
    turn = numpy.identity(4)
    turn[:2, :2] = [[numpy.cos(angle), -numpy.sin(angle)], [numpy.sin(angle), numpy.cos(angle)]]
    bone0 = move(0, 1 + u, 0) @ turn
    bone1 = bone0 @ numpy.diag([1 + u, 1 + u, 1 + u, 1])
    return [list(m.T.reshape(16)) for m in (bone1, bone0)]


def clip_frame_cases(duration=1.0):
    """What frame positions give in both modes for clip(duration): the frame or the blend
    the snapping rules pick, worked out here from the poses above."""
    import math
    import numpy
    frames = math.ceil(duration * 30)
    out = []
    for x in (15.1, 15.155, 15.5, 15.9):
        for interpolate in (False, True):
            nearest = math.floor(x + 0.5)
            below, above = math.floor(x), math.ceil(x)
            if not interpolate and abs(x - nearest) <= 0.16:
                pick = [(nearest, 1.0)]
            elif x - below < 0.15:
                pick = [(below, 1.0)]
            elif above - x < 0.15:
                pick = [(above, 1.0)]
            else:
                pick = [(below, above - x), (above, x - below)]
            bones = numpy.zeros((2, 16))
            for frame, weight in pick:
                bones += weight * numpy.array(clip_pose(frame / frames))
            bones[:, 15] = 1.0
            out.append({"x": x, "interpolate": interpolate, "frames": [f for f, _ in pick],
                        "bones": [list(b) for b in bones]})
    return out


# ---------------------------------------------------------------------------- the figure

# Twelve limbs: name, parent, link from the parent's joint, box centre and half size in the
# limb's own space. The top limb stands on the ground: the figure spans y 0 .. 3.1.
LIMBS = [
    ("torso", None, (0, 1.5, 0), (0, 0.5, 0), (0.4, 0.5, 0.2)),
    ("head", "torso", (0, 1.0, 0), (0, 0.3, 0), (0.25, 0.3, 0.25)),
    ("arm_l", "torso", (0.5, 0.9, 0), (0, -0.25, 0), (0.1, 0.25, 0.1)),
    ("forearm_l", "arm_l", (0, -0.5, 0), (0, -0.2, 0), (0.08, 0.2, 0.08)),
    ("hand_l", "forearm_l", (0, -0.4, 0), (0, -0.1, 0), (0.08, 0.1, 0.08)),
    ("arm_r", "torso", (-0.5, 0.9, 0), (0, -0.25, 0), (0.1, 0.25, 0.1)),
    ("forearm_r", "arm_r", (0, -0.5, 0), (0, -0.2, 0), (0.08, 0.2, 0.08)),
    ("hand_r", "forearm_r", (0, -0.4, 0), (0, -0.1, 0), (0.08, 0.1, 0.08)),
    ("thigh_l", "torso", (0.2, 0, 0), (0, -0.4, 0), (0.12, 0.4, 0.12)),
    ("shin_l", "thigh_l", (0, -0.8, 0), (0, -0.35, 0), (0.1, 0.35, 0.1)),
    ("thigh_r", "torso", (-0.2, 0, 0), (0, -0.4, 0), (0.12, 0.4, 0.12)),
    ("shin_r", "thigh_r", (0, -0.8, 0), (0, -0.35, 0), (0.1, 0.35, 0.1)),
]
FIGURE_ATTRIBUTES = [(3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"), (3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"),
                     (2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"), (4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"),
                     (4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX")]
FIGURE_BOX = ([-0.8, 0, -0.4], [0.8, 3.2, 0.4], IDENTITY)
# (clip, duration, limb, axis, degrees at the keys 0, 1/4, 1/2, 3/4, 1)
FIGURE_CLIPS = {
    "walk": (1.0, [("thigh_l", 0, [0, 30, 0, -30, 0]), ("thigh_r", 0, [0, -30, 0, 30, 0]),
                   ("arm_l", 0, [0, -20, 0, 20, 0]), ("arm_r", 0, [0, 20, 0, -20, 0])]),
    "attack": (0.5, [("arm_r", 0, [0, 90, 150, 90, 0]), ("forearm_r", 0, [0, 30, 60, 30, 0]),
                     ("torso", 1, [0, 20, 30, 20, 0])]),
    "idle": (2.0, [("head", 1, [0, 10, 0, -10, 0]), ("arm_l", 2, [0, 5, 0, 5, 0]), ("arm_r", 2, [0, -5, 0, -5, 0])]),
}


def limb_world():
    """The joint position of every limb in the bind pose (links only translate)."""
    out = {}
    for name, parent, link, _, _ in LIMBS:
        base = out[parent] if parent else (0, 0, 0)
        out[name] = tuple(b + l for b, l in zip(base, link))
    return out


def axis_quaternion(axis, degrees):
    import math
    half = math.radians(degrees) / 2
    q = [0.0, 0.0, 0.0, math.cos(half)]
    q[axis] = math.sin(half)
    return q


def figure_mesh():
    world = limb_world()
    vertices, indices = [], []
    for bone, (name, _, _, centre, half) in enumerate(LIMBS):
        base = len(vertices) // 16
        for normal, corners in CUBE_FACES:
            for corner, uv in zip(corners, FACE_UVS):
                position = [world[name][k] + centre[k] + corner[k] * half[k] for k in range(3)]
                vertices += position + list(normal) + list(uv) + [1, 0, 0, 0] + [bone, 0, 0, 0]
        for f in range(6):
            b = base + 4 * f
            indices += [b, b + 1, b + 2, b, b + 2, b + 3]
    return vertices, indices


def figure_nodes():
    def tree(name):
        link = [l for n, _, l, _, _ in LIMBS if n == name][0]
        return node(name, translation(*link), children=[tree(n) for n, p, _, _, _ in LIMBS if p == name], flag=1)
    world = limb_world()
    bones = [(name, translation(*[-c for c in world[name]])) for name, _, _, _, _ in LIMBS]
    body = node("body", IDENTITY, [("body_part", "figure", bones)])
    # A rigid sword held in the right hand, drawn by a model of its own.
    sword = node("sword", translation(-0.5, 1.2, 0.3), [("sword_part", "steel", [])])
    return [body, sword, tree("torso")]


def figure_model():
    vertices, indices = figure_mesh()
    sword_vertices, sword_indices = textured_cube(1.0)
    sword = []
    for i in range(0, len(sword_vertices), 8):
        x, y, z = sword_vertices[i:i + 3]
        sword += [x * 0.05, y * 0.4, z * 0.05] + sword_vertices[i + 6:i + 8]
    sword_attributes = [(3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"), (2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD")]
    meshes = u32(2) + mesh_record(FIGURE_ATTRIBUTES, vertices, [("body_part", indices)], [[-0.8, 0, -0.4, 0.8, 3.1, 0.4]]) + \
        mesh_record(sword_attributes, sword, [("sword_part", sword_indices)], [[-0.05, -0.4, -0.05, 0.05, 0.4, 0.05]])
    materials = u32(2)
    for ident, textures in (("figure", [("figure_d", "figure.png", "DIFFUSE"), ("figure_s", "figure_specular.png", "AMBIENT")]),
                            ("steel", [("steel_d", "steel.png", "DIFFUSE")])):
        materials += text(ident) + fl([0.0] * 14) + u32(len(textures))
        for tid, file, usage in textures:
            materials += text(tid) + text(file) + fl([0.0, 0.0, 1.0, 1.0]) + text(usage) + text("CLAMP") + text("CLAMP")
    # Every limb's box in its own space, and one naming a bone the skeleton lacks.
    picks = [(name, [c - h for c, h in zip(centre, half)], [c + h for c, h in zip(centre, half)], IDENTITY)
             for name, _, _, centre, half in LIMBS] + [("tail", [0, 0, 0], [1, 1, 1], IDENTITY)]
    return binary("0.8", [(34, "mesh", meshes), (16, "materials", materials), (2, "nodes", node_section(figure_nodes())),
                          (200, "pickboxes", pick_box_section(picks)), (201, "modelbox", model_box_section(1, FIGURE_BOX))])


def figure_clip(name):
    duration, tracks = FIGURE_CLIPS[name]
    links = {n: l for n, _, l, _, _ in LIMBS}
    out = text(name) + fl([duration]) + u32(len(tracks))
    for limb, axis, degrees in tracks:
        out += text(limb) + u32(len(degrees))
        for k, angle in enumerate(degrees):
            out += fl([k / (len(degrees) - 1)]) + u8(5) + fl(axis_quaternion(axis, angle)) + fl(list(links[limb]))
    return binary("0.7", [(3, name + "animation", out)])


def figure_pose(name, u):
    """Every limb's world matrix, column-major by limb name, at the normalised time u of the
    clip: a tracked limb turns by its key angles read linearly (one axis: what slerp gives)."""
    import numpy
    _, tracks = FIGURE_CLIPS[name]
    turns = {limb: (axis, degrees) for limb, axis, degrees in tracks}
    world = {}
    for limb, parent, link, _, _ in LIMBS:
        local = numpy.identity(4)
        local[:3, 3] = link
        if limb in turns:
            axis, degrees = turns[limb]
            at = min(max(u, 0.0), 1.0) * (len(degrees) - 1)
            k = min(int(at), len(degrees) - 2)
            angle = numpy.radians(degrees[k] + (degrees[k + 1] - degrees[k]) * (at - k))
            c, s = numpy.cos(angle), numpy.sin(angle)
            i, j = [(1, 2), (2, 0), (0, 1)][axis]
            turn = numpy.identity(4)
            turn[i, i], turn[i, j], turn[j, i], turn[j, j] = c, -s, s, c
            local = local @ turn
        world[limb] = (world[parent] if parent else numpy.identity(4)) @ local
    return {limb: m for limb, m in world.items()}


def figure_clip_cases():
    """What the clip action must pose: a switch from "walk" (at 0.3 s) to "attack" blended over
    0.2 s in steps of 1/30 s; and "walk" at 0.3125 s by its curves and by two baked frames."""
    import math

    def mix(a, b, wa, wb):
        out = {}
        for limb in a:
            m = wa * a[limb] + wb * b[limb]
            m[3, :3] = 0.0
            m[3, 3] = 1.0
            out[limb] = list(m.T.reshape(16))
        return out

    walk = figure_pose("walk", 0.3)
    steps = []
    for k in range(1, 9):
        attack = figure_pose("attack", k / 15)
        weight = k / 6 if k <= 6 else 1.0
        steps.append({"step": k, "weight": weight, "bones": mix(attack, walk, weight, 1 - weight)})
    frames = math.ceil(1.0 * 30)
    x = 0.3125 * frames
    below = math.floor(x)
    return {"switch": steps,
            "curve": mix(figure_pose("walk", 0.3125), walk, 1.0, 0.0),
            "frames": mix(figure_pose("walk", below / frames), figure_pose("walk", (below + 1) / frames),
                          below + 1 - x, x - below)}


def rock_model():
    """A cube without bones or normals whose material still names an AMBIENT texture."""
    cube, indices = textured_cube(0.5)
    vertices = []
    for i in range(0, len(cube), 8):
        vertices += [cube[i], cube[i + 1] + 0.5, cube[i + 2]] + cube[i + 6:i + 8]
    attributes = [(3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"), (2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD")]
    mesh = u32(1) + mesh_record(attributes, vertices, [("rock_part", indices)], [[-0.5, 0, -0.5, 0.5, 1, 0.5]])
    materials = u32(1) + text("stone") + fl([0.0] * 14) + u32(2)
    for tid, file, usage in (("stone_d", "stone.png", "DIFFUSE"), ("stone_s", "figure_specular.png", "AMBIENT")):
        materials += text(tid) + text(file) + fl([0.0, 0.0, 1.0, 1.0]) + text(usage) + text("CLAMP") + text("CLAMP")
    return binary("0.8", [(34, "mesh", mesh), (16, "materials", materials),
                          (2, "nodes", node_section([node("rock", IDENTITY, [("rock_part", "stone", [])])]))])


def figure_files():
    """(path below OUTDIR, bytes) of the figure's and the rock's folders."""
    import os
    solid = lambda c: png(4, 4, [[c] * 4] * 4)
    out = [("figure/skin", figure_model()), ("figure/figure.png", solid((200, 170, 120, 255))),
           ("figure/figure_specular.png", solid((255, 255, 255, 255))), ("figure/steel.png", solid((180, 180, 200, 255))),
           ("rock/skin", rock_model()), ("rock/stone.png", solid((120, 120, 120, 255))),
           ("rock/figure_specular.png", solid((255, 255, 255, 255)))]
    out += [("figure/" + name, figure_clip(name)) for name in FIGURE_CLIPS]
    return [(os.path.join(*p.split("/")), d) for p, d in out]


def write_skin_files(folder):
    import os
    for path, data in figure_files():
        os.makedirs(os.path.dirname("%s/%s" % (folder, path)), exist_ok=True)
        with open("%s/%s" % (folder, path), "wb") as f:
            f.write(data)
    expect = {}
    for file, data, result in skin_cases():
        with open("%s/%s" % (folder, file), "wb") as f:
            f.write(data)
        if result is not None:
            expect[file] = result
    with open("%s/skin.json" % folder, "w") as f:
        json.dump(expect, f, indent=1)
    with open("%s/figure_clips.json" % folder, "w") as f:
        json.dump(figure_clip_cases(), f, indent=1)
    with open("%s/clip_frames.json" % folder, "w") as f:
        json.dump(clip_frame_cases(), f, indent=1)


# ---------------------------------------------------------------------------- the animated arm

ARM_BONES = ["shoulder", "upper", "elbow", "forearm", "wrist", "palm", "finger", "tip"]
# Bright faces (front and back), then the darker sides, one column per segment.
ARM_COLOURS = [(230, 60, 50), (240, 150, 40), (230, 220, 50), (90, 200, 70),
               (50, 190, 200), (60, 100, 230), (150, 70, 220), (230, 80, 180)]
ARM_ATTRIBUTES = [(3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"), (2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"),
                  (4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"), (4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX")]


def z_turn(degrees):
    """The quaternion (x, y, z, w) of a turn about z."""
    half = math.radians(degrees) / 2
    return [0.0, 0.0, math.sin(half), math.cos(half)]


def arm_mesh():
    """A tapering box per bone along +x, from the bone's joint to the next one, bound wholly
    to that bone; 24 vertices and 36 indices a box."""
    vertices = []
    indices = []
    for bone in range(len(ARM_BONES)):
        half = 0.35 - 0.025 * bone
        for f, (normal, corners) in enumerate(CUBE_FACES):
            v = 0.25 if normal[2] else 0.75
            base = len(vertices) // 13
            for x, y, z in corners:
                vertices += [bone + (x + 1) / 2, y * half, z * half, (bone + 0.5) / len(ARM_BONES), v,
                             1.0, 0.0, 0.0, 0.0, float(bone), 0.0, 0.0, 0.0]
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return vertices, indices


def arm_animations():
    """"sweep" (2 s, keys on frames 0, 15, .. 60 at 30 frames a second) swings the shoulder
    from -50 to 50 degrees and back while the arm curls; "wave" (1 s, keys every 5 frames)
    runs a wave down the raised arm. The shoulder is keyed only in rotation."""
    sweep = [(0.0, -50.0, 0.0), (0.25, 0.0, 6.0), (0.5, 50.0, 14.0), (0.75, 0.0, 6.0), (1.0, -50.0, 0.0)]
    bones = {name: [] for name in ARM_BONES}
    for t, shoulder, curl in sweep:
        bones["shoulder"].append({"keytime": t, "rotation": z_turn(shoulder)})
        for name in ARM_BONES[1:]:
            bones[name].append({"keytime": t, "translation": [1.0, 0.0, 0.0], "rotation": z_turn(curl)})
    waves = {name: [] for name in ARM_BONES}
    for k in range(7):
        t = k / 6
        waves["shoulder"].append({"keytime": t, "rotation": z_turn(20.0)})
        for i, name in enumerate(ARM_BONES[1:], 1):
            angle = 22.0 * math.sin(2 * math.pi * (t - i / 8))
            waves[name].append({"keytime": t, "translation": [1.0, 0.0, 0.0], "rotation": z_turn(angle)})
    return [{"id": "sweep", "length": 2.0, "bones": [{"boneId": n, "keyframes": bones[n]} for n in ARM_BONES]},
            {"id": "wave", "length": 1.0, "bones": [{"boneId": n, "keyframes": waves[n]} for n in ARM_BONES]}]


def arm_model():
    """(file name, bytes) of an arm of eight bones in a chain along +x with the animations
    above, and its texture: a column of two shades per segment."""
    vertices, indices = arm_mesh()
    skeleton = None
    for i in reversed(range(len(ARM_BONES))):
        bone = {"id": ARM_BONES[i], "transform": translation(1 if i else 0, 0, 0)}
        if skeleton:
            bone["children"] = [skeleton]
        skeleton = bone
    skeleton["skeleton"] = True
    doc = {"version": "0.6",
           "meshes": [{"attributes": json_attributes(ARM_ATTRIBUTES), "vertices": vertices,
                       "aabb": [0, -0.35, -0.35, 8, 0.35, 0.35],
                       "parts": [{"id": "arm_part", "indices": indices, "aabb": [0, -0.35, -0.35, 8, 0.35, 0.35]}]}],
           "materials": [{"id": "arm", "textures": [{"id": "arm_d", "filename": "arm.png", "type": "DIFFUSE",
                                                     "wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]}],
           "nodes": [{"id": "arm", "transform": IDENTITY, "parts": [
               {"meshpartid": "arm_part", "materialid": "arm",
                "bones": [{"node": n, "transform": translation(-i, 0, 0)} for i, n in enumerate(ARM_BONES)]}]},
               skeleton],
           "animations": arm_animations()}
    shades = [[c + (255,) for c in ARM_COLOURS], [tuple(v * 3 // 5 for v in c) + (255,) for c in ARM_COLOURS]]
    return [("arm.c3t", json.dumps(doc, indent=1).encode()), ("arm.png", png(len(ARM_BONES), 2, shades))]


def arm_binary(extra_bones=0):
    """The arm of `arm_model` as a binary "0.7" file: the skeleton a flagged chain of nodes,
    "sweep" first among the animation sections. Extra bones ("extra0", ...) hang from the tip
    where nothing is bound to them and no animation moves them."""
    vertices, indices = arm_mesh()
    box = [0, -0.35, -0.35, 8, 0.35, 0.35]
    mesh = u32(1) + mesh_record(ARM_ATTRIBUTES, vertices, [("arm_part", indices)], [box])
    materials = u32(1) + text("arm") + fl([0.0] * 14) + u32(1)
    materials += text("arm_d") + text("arm.png") + fl([0.0, 0.0, 1.0, 1.0]) + text("DIFFUSE") + text("CLAMP") + \
        text("CLAMP")
    chain = None
    for i in reversed(range(len(ARM_BONES))):
        children = [chain] if chain else [node("extra%d" % e, IDENTITY) for e in range(extra_bones)]
        chain = node(ARM_BONES[i], translation(1 if i else 0, 0, 0), children=children, flag=0 if i else 1)
    arm = node("arm", IDENTITY, [("arm_part", "arm", [(n, translation(-i, 0, 0)) for i, n in enumerate(ARM_BONES)])])
    sections = [(34, "mesh", mesh), (16, "materials", materials), (2, "nodes", node_section([arm, chain]))]
    for a in arm_animations():
        tracks = []
        for b in a["bones"]:
            keys = []
            for k in b["keyframes"]:
                flags = 1 | (4 if "translation" in k else 0)
                keys.append((k["keytime"], flags, k["rotation"], [1.0, 1.0, 1.0], k.get("translation", [0.0] * 3)))
            tracks.append((b["boneId"], keys))
        record = animation_record({"id": a["id"], "total": a["length"], "tracks": tracks}, True)
        sections.append((3, a["id"] + "animation", record))
    return binary("0.7", sections)


# More bones than a skinned clip bakes frames for (130): such a model plays its curves.
MANY_BONES = 132


def tree_naming(bones):
    """The model's node tree with the skinned strip's part naming these bones."""
    tree = node_tree()
    tree[1]["parts"] = [("strip_part", "red", [(name, POSE0) for name in bones])]
    return tree


def bone_cases():
    """(file name, bytes) of models whose skinned part names bones the skeleton lacks."""
    one_missing = tree_naming(["bone0", "ghost"])
    none_found = tree_naming(["ghost", "phantom"])
    nodes = node_section(node_tree())
    # Past the cube and the strip (whose part names both bones), a few bytes into the
    # armature: the skeleton is never read.
    cut = len(u32(3) + node_record(node_tree()[0]) + node_record(node_tree()[1])) + 6
    return [
        ("missing_bone.c3t", json_model("0.7", one_missing)),
        ("no_bones_found.c3t", json_model("0.7", none_found)),
        ("missing_bone.c3b", skin_model("0.7", nodes=one_missing)),
        ("no_bones_found.c3b", skin_model("0.7", nodes=none_found)),
        ("cut_in_nodes.c3b", binary("0.7", [(34, "mesh", mesh_section(True)),
                                            (16, "materials", material_section("0.7")),
                                            (2, "nodes", nodes[:cut])])),
        ("skin_missing_bone.c3b", skin_model("0.8", nodes=one_missing)),
    ]


def fx_models():
    """(file name, bytes) of the models effect layers and mesh particles show."""
    arm_png = dict(arm_model())["arm.png"]
    sprites = dict(sprite_models())
    return [("arm.c3b", arm_binary()), ("arm_many_bones.c3b", arm_binary(MANY_BONES - len(ARM_BONES))),
            ("arm.png", arm_png), ("cube.c3b", sprites["cube.c3b"]),
            ("checker.png", sprites["checker.png"])]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--fx":
        for file, data in fx_models():
            with open("%s/%s" % (sys.argv[2], file), "wb") as f:
                f.write(data)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--skin":
        write_skin_files(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--bones":
        for file, data in bone_cases():
            with open("%s/%s" % (sys.argv[2], file), "wb") as f:
                f.write(data)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--camera":
        write_camera_files(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--sprites":
        for file, data in sprite_models():
            with open("%s/%s" % (sys.argv[2], file), "wb") as f:
                f.write(data)
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "--big":
        for extension, data in zip((".c3b", ".c3t"), big_model(int(sys.argv[2]))):
            with open(sys.argv[3] + extension, "wb") as f:
                f.write(data)
        return 0
    seeds = sys.argv[1] == "--seeds"
    folder = sys.argv[-1]
    for file, data, expected in cases():
        with open("%s/%s" % (folder, file), "wb") as f:
            f.write(data)
        if not seeds:
            with open("%s/%s.expect" % (folder, file.rsplit(".", 1)[0]), "w") as f:
                f.write(expected)
    return 0


if __name__ == "__main__":
    sys.exit(main())
