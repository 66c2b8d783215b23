#!/usr/bin/python3
"""Fails when a class redeclares, with the same parameters, a method that a base class
declares without `virtual`.

A call through the base (a Sprite3D* that is really a PickableModelSprite, a Layer* that is
an SPX_Sprite) then runs the base's method and never the subclass's: make the base's virtual,
or give the subclass's another name. Initialisers and constructors-by-another-name (init...,
create..., operator=) are meant to be per class and are not checked; the few other
redeclarations that are meant to stay are listed below with their reason.

Reads every header of engine/ and game/ with libclang (Debian's python3-clang), with the
include folders of the build's compile_commands.json.
Usage: name_hiding.py REPOSITORY_ROOT BUILD_DIR
"""

import json
import os
import shlex
import sys

# (class, method, reason)
ALLOWED = [
    ("CLuaNxeSerializestream", "setUseBitMark", "the script's form, which sets the source stream's mode too"),
    ("CLuaNxeSerializestream", "readSize", "the script's form, which reads from the source stream"),
    ("UIGXTextField", "setAttachWithIME", "the widget's pending flag; the field's own is private and another"),
    ("SPX_Sprite", "setTouchEnabled", "forwards to the layer's, so both paths do the same"),
]

PER_CLASS = ("init", "create", "operator=")


def include_flags(build_dir):
    """The -I, -isystem and -D flags of the build's engine and game sources."""
    flags = []
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            words = shlex.split(entry["command"])
            for i, word in enumerate(words):
                if word in ("-isystem", "-I") and i + 1 < len(words):
                    pair = [word, words[i + 1]]
                elif word.startswith("-I") or word.startswith("-D"):
                    pair = [word]
                else:
                    continue
                joined = " ".join(pair)
                if joined not in flags:
                    flags.append(joined)
    out = []
    for joined in flags:
        out.extend(joined.split(" ", 1))
    return out


def signature(method):
    """The name, the parameter types and the const qualifier: what a call through the base matches."""
    return (method.spelling, tuple(a.type.get_canonical().spelling for a in method.get_arguments()),
            method.is_const_method())


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, build_dir = (os.path.realpath(p) for p in sys.argv[1:])
    import clang.cindex as ci
    K = ci.CursorKind

    headers = []
    for top in ("engine", "game"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            headers += [os.path.join(folder, name) for name in sorted(files) if name.endswith(".h")]
    source = "".join('#include "%s"\n' % h for h in headers)
    args = ["-x", "c++", "-std=c++17"] + include_flags(build_dir)
    unit = ci.Index.create().parse("all_headers.cpp", args=args, unsaved_files=[("all_headers.cpp", source)],
                                   options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    errors = [d for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        for d in errors[:10]:
            print("name_hiding: %s" % d, file=sys.stderr)
        sys.exit("name_hiding: the headers do not parse")

    classes = []

    def walk(cursor):
        for child in cursor.get_children():
            if child.kind == K.NAMESPACE:
                walk(child)
            elif child.kind in (K.CLASS_DECL, K.STRUCT_DECL) and child.is_definition():
                if child.location.file and os.path.realpath(child.location.file.name).startswith(root + os.sep):
                    classes.append(child)
                walk(child)

    walk(unit.cursor)

    def bases(cursor):
        for child in cursor.get_children():
            if child.kind == K.CXX_BASE_SPECIFIER:
                decl = child.type.get_declaration()
                yield decl.get_definition() or decl

    allowed = {(c, m) for c, m, _ in ALLOWED}
    found = set()
    for cls in classes:
        mine = {}
        for child in cls.get_children():
            if child.kind == K.CXX_METHOD and not child.spelling.startswith(PER_CLASS):
                mine.setdefault(signature(child), child)
        stack, seen = list(bases(cls)), set()
        while stack:
            base = stack.pop()
            if base.get_usr() in seen:
                continue
            seen.add(base.get_usr())
            for method in base.get_children():
                if (method.kind == K.CXX_METHOD and signature(method) in mine and not method.is_virtual_method()
                        and not method.is_static_method() and (cls.spelling, method.spelling) not in allowed):
                    where = mine[signature(method)].location
                    found.add("%s:%d: %s::%s hides %s::%s, which is not virtual" % (
                        os.path.relpath(where.file.name, root), where.line, cls.spelling, method.spelling,
                        base.spelling, method.spelling))
            stack.extend(bases(base))
    for line in sorted(found):
        print(line)
    if found:
        sys.exit("name_hiding: %d redeclarations of methods that are not virtual" % len(found))
    print("name_hiding: %d classes, no method hides one that is not virtual" % len(classes))


if __name__ == "__main__":
    main()
