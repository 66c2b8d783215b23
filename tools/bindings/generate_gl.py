#!/usr/bin/python3
"""Writes the script table "gl" from tools/bindings/gl.table.

Every row becomes one script function: the kind test of each argument and of the end of
the arguments, raising "#ferror in function '<error name>'." through tolua's error report,
then either the GL call with the converted arguments and its result, or the hand-written
function of engine/scripting/LuaGLBindings.cpp. The functions are registered in the
table's order by gx::LuaGLBindings::registerTableFunctions.

Usage: generate_gl.py --table gl.table --out FILE.cpp
"""

import argparse
import os
import re
import sys

SCALAR_KINDS = {"enum", "uint", "int", "count", "float", "glbool", "bool", "string", "length", "floatbytes",
                "floatoffset"}
RESULTS = {"none", "number", "boolean", "int-out", "float-out", "hand"}


class Row:
    def __init__(self, script, function, arguments, result, error, where):
        self.script = script
        self.function = function
        self.arguments = [] if arguments == "-" else arguments.split(",")
        self.result = result
        self.error = error
        for kind in self.arguments:
            if not (kind in SCALAR_KINDS or kind in ("table", "table?", "=1")
                    or re.fullmatch(r"(floats|ints)(\*\d+)?", kind)):
                sys.exit("%s: unknown argument kind '%s'" % (where, kind))
        if result not in RESULTS:
            sys.exit("%s: unknown result '%s'" % (where, result))
        if result != "hand" and not re.fullmatch(r"gl[A-Z]\w*", function):
            sys.exit("%s: '%s' is no GL function" % (where, function))

    @property
    def hand_name(self):
        return self.script.lstrip("_")


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            where = "%s:%d" % (path, number)
            if len(words) != 5:
                sys.exit("%s: a row has five columns" % where)
            rows.append(Row(*words, where))
    names = [row.script for row in rows]
    if len(set(names)) != len(names):
        sys.exit("%s: a script name appears twice" % path)
    return rows


def kind_test(kind, position):
    """The tolua test of one script value."""
    if kind == "bool":
        return "tolua_isboolean(L, %d, 0, &error)" % position
    if kind == "string":
        return "tolua_isstring(L, %d, 0, &error)" % position
    if kind == "table":
        return "tolua_istable(L, %d, 0, &error)" % position
    if kind == "table?":
        return "tolua_istable(L, %d, 1, &error)" % position
    if kind.startswith(("floats", "ints")):
        return "tolua_istable(L, %d, 0, &error)" % position
    return "tolua_isnumber(L, %d, 0, &error)" % position


def generated_body(row):
    """Converts the arguments, calls GL and pushes the result."""
    lines = []
    call = []
    position = 0
    count_var = None
    length_var = None
    for kind in row.arguments:
        if kind == "=1":
            call.append("1")
            continue
        position += 1
        name = "a%d" % position
        if kind in ("enum", "uint"):
            lines.append("const GLuint %s = LuaGLBindings::toUnsigned(L, %d);" % (name, position))
            call.append(name)
        elif kind in ("int", "count"):
            lines.append("const GLint %s = LuaGLBindings::toInt(L, %d);" % (name, position))
            call.append(name)
            if kind == "count":
                count_var = name
        elif kind == "float":
            lines.append("const GLfloat %s = LuaGLBindings::toFloat(L, %d);" % (name, position))
            call.append(name)
        elif kind == "glbool":
            lines.append("const GLboolean %s = LuaGLBindings::toGLBoolean(L, %d);" % (name, position))
            call.append(name)
        elif kind == "bool":
            lines.append("const GLboolean %s = lua_toboolean(L, %d) ? GL_TRUE : GL_FALSE;" % (name, position))
            call.append(name)
        elif kind == "string":
            lines.append("const char* %s = lua_tostring(L, %d);" % (name, position))
            call.append(name)
        elif kind == "length":
            lines.append("const GLint %s = LuaGLBindings::toInt(L, %d);" % (name, position))
            length_var = name
        elif kind == "floatbytes":
            lines.append("const GLint %s = LuaGLBindings::toInt(L, %d);" % (name, position))
            length_var = name
            call.append("static_cast<GLsizeiptr>(%s) * 4" % name)
        elif kind == "floatoffset":
            lines.append("const GLint %s = LuaGLBindings::toInt(L, %d);" % (name, position))
            call.append("static_cast<GLintptr>(%s) * 4" % name)
        elif kind.startswith(("floats", "ints")):
            element = "float" if kind.startswith("floats") else "int"
            if length_var is None:
                sys.exit("%s: an array needs a length before it" % row.script)
            minimum = "0"
            if "*" in kind:
                k = int(kind.split("*")[1])
                minimum = ("%d * LuaGLBindings::uniformElements(%s)" % (k, count_var)) if count_var else str(k)
            lines.append("const LuaGLArray<%s> %s(L, %d, %s, %s);" % (element, name, position, length_var, minimum))
            lines.append("if (!%s.valid())" % name)
            lines.append("    return 0;")
            call.append("%s.data()" % name)
        else:
            sys.exit("%s: argument kind '%s' needs a hand-written function" % (row.script, kind))
    invocation = "%s(%s)" % (row.function, ", ".join(call))
    if row.result == "none":
        lines.append("%s;" % invocation)
        lines.append("return 0;")
    elif row.result == "number":
        lines.append("lua_pushnumber(L, static_cast<lua_Number>(%s));" % invocation)
        lines.append("return 1;")
    elif row.result == "boolean":
        lines.append("lua_pushboolean(L, %s != GL_FALSE);" % invocation)
        lines.append("return 1;")
    elif row.result in ("int-out", "float-out"):
        value_type = "GLint" if row.result == "int-out" else "GLfloat"
        lines.append("%s value = 0;" % value_type)
        lines.append("%s(%s);" % (row.function, ", ".join(call + ["&value"])))
        lines.append("lua_pushnumber(L, static_cast<lua_Number>(value));")
        lines.append("return 1;")
    return lines


# The kinds that size the arrays a function reads from its table and hands GL.
CAPPED_KINDS = {"count", "length", "floatbytes"}


def cap_checks(row):
    """Refuses a count or length past SizeCaps::kGLElements before anything is read."""
    scalars = [k for k in row.arguments if k != "=1"]
    return ["    gx::checkArgumentCap(L, \"gl.%s\", %d, \"%s\", lua_tonumber(L, %d), SizeCaps::kGLElements);"
            % (row.script, i + 1, kind, i + 1) for i, kind in enumerate(scalars) if kind in CAPPED_KINDS]


def function_source(row):
    tests = [kind_test(kind, i + 1) for i, kind in enumerate(k for k in row.arguments if k != "=1")]
    tests.append("tolua_isnoobj(L, %d, &error)" % (len(tests) + 1))
    out = ["int gl_%s(lua_State* L) {" % row.hand_name, "    tolua_Error error;"]
    condition = " ||\n        ".join("!" + t for t in tests)
    out.append("    if (%s)" % condition)
    out.append("        return LuaGLBindings::argumentError(L, \"%s\", &error);" % row.error)
    out += cap_checks(row)
    if row.result == "hand":
        out.append("    return LuaGLBindings::%s(L);" % row.hand_name)
    else:
        out += ["    " + line for line in generated_body(row)]
    out.append("}")
    return "\n".join(out)


def write_source(rows, table_name):
    parts = [
        "// Generated by tools/bindings/generate_gl.py from %s: do not edit." % table_name,
        '#include "scripting/LuaGLBindings.h"',
        "",
        "#include <GLES2/gl2.h>",
        "#include <lua.hpp>",
        "#include <tolua++.h>",
        "",
        '#include "base/SizeCaps.h"',
        '#include "scripting/ArgumentCap.h"',
        '#include "scripting/LuaBinding.h"',
        '#include "scripting/LuaGLArray.h"',
        "",
        "namespace gx {",
        "",
        "namespace {",
        "",
    ]
    for row in rows:
        parts.append(function_source(row))
        parts.append("")
    parts.append("const LuaFunction kGLFunctions[] = {")
    for row in rows:
        parts.append('    LuaFunction("%s", gl_%s).named("gl.%s"),' % (row.script, row.hand_name, row.script))
    parts += [
        "};",
        "",
        "} // namespace",
        "",
        "void LuaGLBindings::registerTableFunctions(lua_State* L, int tableIndex) {",
        "    LuaBinding::registerInTable(L, tableIndex, kGLFunctions);",
        "}",
        "",
        "} // namespace gx",
        "",
    ]
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    rows = read_table(args.table)
    text = write_source(rows, os.path.basename(args.table))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
