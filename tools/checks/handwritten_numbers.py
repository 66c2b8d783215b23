#!/usr/bin/python3
"""Fails for a hand-written bound function that reads a number from its script and has no form
in the hand-written catalog (tools/bindings/handwritten.kinds.lua), naming each.

The catalog test of bound calls (tests/fuzz/BoundCallsEdges.cpp) calls every bound function
that takes numbers with the edge values; the generated ones have their forms from the bindings
generator, the hand-written ones from that file. The test itself fails for a hand-written
function the file does not name; this check fails for one the file names as taking no numbers
(an empty list of forms) while its body reads one.

A hand-written function is a "name", body pair in a source of the script layer whose body is a
native function of the same file (int body(lua_State* L)); its body reads a number when it, or
a function of the same file it calls, calls one of the readers below. Its script type is one the
file names in a string ("gx.Node", "gx.Node:setTag"): each catalog entry "<type>:<name>" of such
a type counts.

Usage: handwritten_numbers.py SOURCE_DIR
"""

import os
import re
import sys

FOLDERS = ["engine/scripting", "game"]

READERS = re.compile(
    r"\b(lua_tonumber|lua_tointeger|luaL_checknumber|luaL_checkinteger|luaL_checkint|luaL_optnumber|"
    r"luaL_optinteger|tolua_tonumber|tolua_tofieldnumber|checkIntArgument|checkArgumentCap|"
    r"luaval_to_(?:int32|uint32|uint16|int16|number|long|ulong|ssize|vec2|vec3|vec4|quaternion|size|"
    r"rect|color3b|color4b|color4f|affinetransform|aabb|mat4|fontdefinition|blendfunc|texparams|"
    r"ttfconfig|array_of_vec2))\b")

FUNCTION = re.compile(r"^(?:template\s*<[^\n]*?>\s*)?(?:static\s+|inline\s+)*(?:int|[\w:<>]+)\s+(?:\w+::)?(\w+)\s*\(([^)]*)\)\s*(?:const\s*)?\{",
                      re.MULTILINE)
LUA_FUNCTION = re.compile(r"^(?:static\s+)?int\s+(?:\w+::)?(\w+)\s*\(\s*lua_State\s*\*\s*\w*\s*\)\s*\{",
                          re.MULTILINE)
# A macro that defines a native function named by its first parameter.
MACRO = re.compile(r"^#define\s+(\w+)\((\w+)[^)]*\)((?:[^\n]*\\\n)*[^\n]*)", re.MULTILINE)
PAIR = re.compile(r'"(\w+)"\s*,\s*(\w+)\b')
# A property's row: its name, getter, getter's binding name, setter.
PROPERTY = re.compile(r'\{\s*"(\w+)"\s*,\s*(\w+)\s*,\s*"\w+"\s*,\s*(\w+)\b')
MACRO_PAIR = re.compile(r"\b[A-Z_]+\(\s*(\w+)\s*[,)]")
TYPE = re.compile(r'"((?:gx|gxui|gxexp|gxvideo|kel)\.\w+|[A-Z]\w*)(?:[:.]\w+)?"')
ENTRY = re.compile(r'^\s*\["([^"]+):([\w.]+)"\]\s*=\s*\{(.*)\},?\s*(?:--.*)?$')


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.DOTALL)
    return re.sub(r"//[^\n]*", "", text)


def bodies(text):
    """Each function defined in the text, by name: the text of its body."""
    found = {}
    for match in FUNCTION.finditer(text):
        depth = 0
        for at in range(match.end() - 1, len(text)):
            if text[at] == "{":
                depth += 1
            elif text[at] == "}":
                depth -= 1
                if depth == 0:
                    found.setdefault(match.group(1), "")
                    found[match.group(1)] += text[match.end():at]
                    break
    return found


def reading(functions):
    """The names of the functions that read a number, themselves or through a function of theirs."""
    reads = {name for name, body in functions.items() if READERS.search(body)}
    calls = {name: set(re.findall(r"\b(\w+)\s*(?:<[^;{}()]*>)?\s*\(", body)) & functions.keys()
             for name, body in functions.items()}
    changed = True
    while changed:
        changed = False
        for name, called in calls.items():
            if name not in reads and called & reads:
                reads.add(name)
                changed = True
    return reads


TABLE = re.compile(r"LuaFunction\s+(\w+)\s*\[\s*\]\s*=\s*\{")
REGISTER = re.compile(r"registerInClass\s*\(\s*\w+\s*,\s*(\"[^\"]+\"|[\w.]+)\s*,\s*(\w+)\s*\)")
CONSTANT = re.compile(r"\b(k\w+)(?:\[\])?\s*=\s*\"([^\"]+)\"")


def table_types(text):
    """Each function table's extent in the text and the script type it is registered in, where
    the file says so (registerInClass with a string or a constant of the file)."""
    constants = dict(CONSTANT.findall(text))
    types = {}
    for given, table in REGISTER.findall(text):
        name = given[1:-1] if given.startswith('"') else constants.get(given.split(".")[0])
        if name is not None and not given.endswith(".selfType"):
            types.setdefault(table, set()).add(name)
    extents = []
    for match in TABLE.finditer(text):
        depth = 0
        for at in range(match.end() - 1, len(text)):
            if text[at] == "{":
                depth += 1
            elif text[at] == "}":
                depth -= 1
                if depth == 0:
                    extents.append((match.start(), at, types.get(match.group(1))))
                    break
    return extents


def catalog(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = ENTRY.match(line)
            if match:
                entries[(match.group(1), match.group(2))] = match.group(3).strip() != ""
    return entries


def sources(root):
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d != "generated")
            for name in sorted(files):
                if name.endswith(".cpp"):
                    yield os.path.join(base, name)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    entries = catalog(os.path.join(root, "tools/bindings/handwritten.kinds.lua"))
    failures = []
    for path in sources(root):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        natives = set(LUA_FUNCTION.findall(text))
        functions = bodies(text)
        # The functions a macro defines, each with the macro's body.
        for macro, parameter, body in MACRO.findall(text):
            if not re.search(r"\bint\s+%s\s*\(\s*lua_State" % parameter, body):
                continue
            for name in re.findall(r"^%s\(\s*(\w+)\s*\)" % macro, text, re.MULTILINE):
                natives.add(name)
                functions[name] = body
        if not natives:
            continue
        reads = reading(functions)
        registered = {}
        # Where a table's type is known, the key is checked for that type alone.
        exact = {}
        extents = table_types(text)
        for match in PAIR.finditer(text):
            key, body = match.groups()
            # A binding's own name ("lua_gx_Node_setTag") is no key scripts call.
            if body not in natives or key.startswith(("lua_", "tolua_")):
                continue
            known = [t for start, end, t in extents if start <= match.start() <= end and t]
            if known:
                for t in known[0]:
                    exact.setdefault((t, key), set()).add(body)
            else:
                registered.setdefault(key, set()).add(body)
        for key, getter, setter in PROPERTY.findall(text):
            registered.setdefault(key, set()).update(b for b in (getter, setter) if b in natives)
        for body in MACRO_PAIR.findall(text):
            if body in natives:
                registered.setdefault(body, set()).add(body)
        types = set(TYPE.findall(text))
        relative = os.path.relpath(path, root)
        for key, bodies_of_key in sorted(registered.items()):
            if not bodies_of_key & reads:
                continue
            # A property's setter is listed as ".set.<name>".
            named = {t: forms for (t, k), forms in entries.items() if k in (key, ".set." + key) and t in types}
            if not named:
                failures.append("%s: %s reads a number, and no catalog entry of a type the file names has it"
                                % (relative, key))
            for t, forms in sorted(named.items()):
                if not forms:
                    failures.append("%s: %s:%s reads a number, and its catalog entry lists no form"
                                    % (relative, t, key))
        for (t, key), bodies_of_key in sorted(exact.items()):
            if not bodies_of_key & reads:
                continue
            forms = entries.get((t, key))
            if forms is None:
                failures.append("%s: %s:%s reads a number, and has no catalog entry" % (relative, t, key))
            elif not forms:
                failures.append("%s: %s:%s reads a number, and its catalog entry lists no form" % (relative, t, key))
    for failure in failures:
        print(failure)
    if failures:
        print("%d hand-written functions that take numbers have no form in tools/bindings/handwritten.kinds.lua"
              % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
