#!/usr/bin/python3
"""Writes the script bindings of one module from our own headers.

Reads a module list (tools/bindings/<module>.list), parses the listed classes' headers
with libclang and writes one C++ source per class plus the module source that registers
them all (register_all_<module>). Every public operation becomes one script function
"<module>.<Class>:<operation>" registered through gx::LuaBinding; public constructors become
"new". Operations whose types have no script conversion are listed in <module>.unexpressed,
never dropped silently; a build prints only their count and where the listing is.

The game framework's groups (util, usersystem, spx) use the same lists with a few more
lines: "table" says where the class tables land (the global table or a module such as
"kel"), "headers" adds the game library's headers to the search, "binding" the prefix of
the binding functions' names, and "uses" names a module whose classes serve as bases and
object types without being registered again.

An operation whose trailing defaulted arguments have no script conversion is bound without
them (the call leaves them at their defaults); only one that needs such an argument is listed.

With --kinds the generator also writes the module's argument kinds, a Lua chunk that returns
one entry per bound function, "<script type>:<name>", listing its accepted forms: the receiver
("object" or "class") and then one kind per argument: "number", "enum", "boolean", "string",
"value <type>" (a table read as that record), "outvalue <type>" (a table or nil the call
writes into), "object <script type>" and "objects <script type>" (a table of them). The bound
calls fuzz target draws its arguments from it. A function whose header marks it for scripts
(base/BindingAnnotations.h) has its decision beside its forms: decision = "safe", "before use",
"refused" or "frame step", with the mark's reason (for a frame step, the pass it starts).

Usage:
  generate.py --list gx.list --engine engine/ --out DIR [--kinds FILE] [-I dir ...]
  generate.py --list gx.list --engine engine/ --print-headers | --print-outputs
Run it with Debian's /usr/bin/python3: python3-clang lives there.
"""

import argparse
import os
import re
import sys


def read_nil_decisions(folder):
    """The decisions on nil of every module's object parameters, from the <module>.nil files
    beside the class lists: {(function, parameter): ("not null", None) or ("nil ok", why)}.
    A line is "<function> <parameter> not null" or "<function> <parameter> nil ok: <why>"."""
    decisions = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".nil"):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                match = re.match(r"^(\S+:\S+)\s+(\w+)\s+(not null|nil ok:\s*(.+))$", line)
                if match is None:
                    sys.exit("%s:%d: cannot read '%s'" % (path, number, line))
                key = (match.group(1), match.group(2))
                if key in decisions:
                    sys.exit("%s:%d: %s %s is decided twice" % (path, number, key[0], key[1]))
                decisions[key] = ("not null", None) if match.group(3) == "not null" else ("nil ok", match.group(4))
    return decisions


class ModuleList:
    def __init__(self, path):
        self.folder = os.path.dirname(os.path.abspath(path))
        self.module = None
        self.namespace = None
        self.table = None      # where the class tables land: a module's name or "global"
        self.binding = None    # prefix of the binding functions' names
        self.roots = ["engine"]
        self.uses = []         # modules whose classes are known bound types
        self.classes = []  # (name, header file name, set of excluded operations)
        self.class_namespace = {}  # class name -> its namespace when not the list's
        self.class_type = {}       # class name -> its script type name when not the default
        self.constructor_alias = {}  # class name -> a second name its constructor is called by
        current = None
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].rstrip()
                if not line.strip():
                    continue
                words = line.split()
                if words[0] == "module" and len(words) == 2:
                    self.module = words[1]
                elif words[0] == "namespace" and len(words) == 2:
                    self.namespace = words[1]
                elif words[0] == "table" and len(words) == 2:
                    self.table = words[1]
                elif words[0] == "binding" and len(words) == 2:
                    self.binding = words[1]
                elif words[0] == "headers" and len(words) >= 2 and set(words[1:]) <= {"engine", "game"}:
                    self.roots = words[1:]
                elif words[0] == "uses" and len(words) == 2:
                    self.uses.append(words[1])
                elif words[0] == "class" and len(words) >= 2 and len(words) % 2 == 0:
                    options = dict(zip(words[2::2], words[3::2]))
                    if not set(options) <= {"in", "namespace", "type", "new"}:
                        sys.exit("%s:%d: cannot read '%s'" % (path, number, line.strip()))
                    current = (words[1], options.get("in", words[1] + ".h"), set())
                    self.classes.append(current)
                    if "namespace" in options:
                        self.class_namespace[words[1]] = options["namespace"]
                    if "type" in options:
                        self.class_type[words[1]] = options["type"]
                    if "new" in options:
                        self.constructor_alias[words[1]] = options["new"]
                elif words[0] == "exclude" and len(words) == 2 and current is not None:
                    current[2].add(words[1])
                else:
                    sys.exit("%s:%d: cannot read '%s'" % (path, number, line.strip()))
        if not self.module:
            sys.exit("%s: 'module' is required" % path)
        if self.table is None:
            self.table = self.module
            if not self.namespace:
                sys.exit("%s: a module's own table needs its 'namespace'" % path)
        self.namespace = self.namespace or ""
        self.binding = self.binding or self.module

    def qualified(self, name):
        namespace = self.class_namespace.get(name, self.namespace)
        return "%s::%s" % (namespace, name) if namespace else name

    def script_type(self, name):
        """"<module>.<Name>" in a module's own table, else the class name."""
        if name in self.class_type:
            return self.class_type[name]
        return "%s.%s" % (self.module, name) if self.table == self.module else name


def header_roots(engine_root, module_list):
    """(folder searched, include root) for each header root of the list, engine first."""
    roots = {"engine": (engine_root, engine_root),
             "game": (os.path.join(os.path.dirname(os.path.abspath(engine_root)), "game"),
                      os.path.dirname(os.path.abspath(engine_root)))}
    return [roots[name] for name in ["engine", "game"] if name in module_list.roots]


def find_headers(engine_root, module_list, classes=None):
    """Header paths relative to their include root, found by file name."""
    by_name = {}
    for search, include_root in header_roots(engine_root, module_list):
        for folder, dirs, files in os.walk(search):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".h"):
                    by_name.setdefault(name, []).append(os.path.relpath(os.path.join(folder, name), include_root))
    found = {}
    for cls, header, _ in module_list.classes if classes is None else classes:
        paths = by_name.get(header, [])
        if len(paths) != 1:
            sys.exit("class %s: header %s found %d times under %s" % (cls, header, len(paths), engine_root))
        found[cls] = paths[0]
    return found


def used_classes(list_path, engine_root, module_list):
    """The classes of the modules the list uses: (name, qualified name, script type, header)."""
    used = []
    for module in module_list.uses:
        other = ModuleList(os.path.join(os.path.dirname(os.path.abspath(list_path)), module + ".list"))
        headers = find_headers(engine_root, other)
        used += [(name, other.qualified(name), other.script_type(name), headers[name])
                 for name, _, _ in other.classes]
    return used


def output_names(module_list):
    cap = module_list.module[0].upper() + module_list.module[1:]
    names = ["%sBindings.h" % cap, "%sBindings.cpp" % cap]
    names += ["%s%sBindings.cpp" % (cap, cls) for cls, _, _ in module_list.classes]
    return names


# ---------------------------------------------------------------------------------------
# Types: what each C++ type becomes on the script side.

class Unexpressed(Exception):
    pass


def plain(spelling):
    """The spelling without const and with single blanks."""
    text = re.sub(r"\bconst\b", "", spelling.replace("std::__cxx11::", "std::"))
    return re.sub(r"\s+", " ", text).strip()


def normalise(spelling):
    """A key for matching types: no const, no blanks."""
    return plain(spelling).replace(" ", "")


# Value types read and pushed by the script value conversions, by canonical spelling.
VALUE_TYPES = {
    "std::basic_string<char>": ("std::string", "luaval_to_std_string", None),
    "gx::Vec2": ("gx::Vec2", "luaval_to_vec2", "vec2_to_luaval"),
    "gx::Vec3": ("gx::Vec3", "luaval_to_vec3", "vec3_to_luaval"),
    "gx::Vec4": ("gx::Vec4", "luaval_to_vec4", "vec4_to_luaval"),
    "gx::Quaternion": ("gx::Quaternion", "luaval_to_quaternion", "quaternion_to_luaval"),
    "gx::Size": ("gx::Size", "luaval_to_size", "size_to_luaval"),
    "gx::Rect": ("gx::Rect", "luaval_to_rect", "rect_to_luaval"),
    "gx::Color3B": ("gx::Color3B", "luaval_to_color3b", "color3b_to_luaval"),
    "gx::Color4B": ("gx::Color4B", "luaval_to_color4b", "color4b_to_luaval"),
    "gx::Color4F": ("gx::Color4F", "luaval_to_color4f", "color4f_to_luaval"),
    "gx::AffineTransform": ("gx::AffineTransform", "luaval_to_affinetransform", "affinetransform_to_luaval"),
    "gx::Mat4": ("gx::Mat4", "luaval_to_mat4", "mat4_to_luaval"),
    # Script-owned "gx.AABB" objects, read as a copy of their box.
    "gx::AABB": ("gx::AABB", "luaval_to_aabb", None),
    "gx::BlendFunc": ("gx::BlendFunc", "luaval_to_blendfunc", "blendfunc_to_luaval"),
    "gx::Texture2D::TexParams": ("gx::Texture2D::TexParams", "luaval_to_texparams", None),
    "gx::TTFConfig": ("gx::TTFConfig", "luaval_to_ttfconfig", "ttfconfig_to_luaval"),
    "gx::FontDefinition": ("gx::FontDefinition", "luaval_to_fontdefinition", None),
    "gx::ResourceFileInfo": ("gx::ResourceFileInfo", None, "resourcefileinfo_to_luaval"),
    "gx::MeshVertexAttrib": ("gx::MeshVertexAttrib", None, "meshvertexattrib_to_luaval"),
    "gx::Uniform": ("gx::Uniform", None, "uniform_to_luaval"),
    "gx::VertexAttrib": ("gx::VertexAttrib", None, "vertexattrib_to_luaval"),
    "gx::Value": ("gx::Value", None, "gxvalue_to_luaval"),
    "std::vector<gx::Value>": ("gx::ValueVector", "luaval_to_ccvaluevector", "gxvaluevector_to_luaval"),
    "std::unordered_map<std::basic_string<char>,gx::Value>":
        ("gx::ValueMap", "luaval_to_ccvaluemap", "gxvaluemap_to_luaval"),
    "std::unordered_map<int,gx::Value>":
        ("gx::ValueMapIntKey", "luaval_to_ccvaluemapintkey", "gxvaluemapintkey_to_luaval"),
    "std::vector<std::basic_string<char>>":
        ("std::vector<std::string>", "luaval_to_std_vector_string", "std_vector_string_to_luaval"),
    "std::vector<float>": ("std::vector<float>", None, "std_vector_float_to_luaval"),
}


# The marks base/BindingAnnotations.h puts on declarations for scripts, by annotation text
# (a reason follows a colon), with the decision each stands for in the kinds table.
SCRIPT_MARKS = [
    ("gx_frame_step", "frame step"),
    ("gx_script_safe", "safe"),
    ("gx_script_before_use", "before use"),
    ("gx_script_refused", "refused"),
]


# Records a call may write through a pointer argument; never arrays.
OUT_VALUE_TYPES = {"gx::Vec2", "gx::Vec3", "gx::Vec4", "gx::Quaternion", "gx::Size", "gx::Rect", "gx::Mat4"}


class Conv:
    """How one parameter is read or one result pushed."""

    def __init__(self, kind, local=None, reader=None, pusher=None, script=None, cast=None, cls=None):
        self.kind = kind      # number, boolean, string, cstring, value, object, enum, objects, outvalue
        self.local = local    # type of the local the reader fills
        self.reader = reader
        self.pusher = pusher
        self.script = script  # script type name of an object
        self.cast = cast      # type the local is cast to at the call
        self.cls = cls
        self.not_null = None  # the parameter's name when the header marks it GX_NOT_NULL
        self.cap = None       # (name, C++ cap) when the header marks it GX_AT_MOST
        self.frame_step_event = None  # GX_FRAME_STEP(pass) on an event: the pass, for input events
        self.name = None      # the parameter's name in the header, for error texts
        self.nil_decision = None  # an object's: ("not null", None) or ("nil ok", why); None undecided
        self.location = None  # an object parameter's (file, line, column) in its header

    def expected(self):
        """The kind a script passes for the parameter, as an argument error names it."""
        if self.kind in ("number", "enum"):
            return "number"
        if self.kind == "boolean":
            return "boolean"
        if self.kind in ("string", "cstring"):
            return "string"
        if self.kind == "object":
            return self.script
        if self.kind == "objects":
            return "list of %s" % self.script
        name = (self.local or "value").split("::")[-1]
        if self.kind == "outvalue":
            return "%s table or nil" % name
        return "%s table" % name


NUMBER_READERS = {
    "INT": ("int", "luaval_to_int32"),
    "UINT": ("unsigned int", "luaval_to_uint32"),
    "SHORT": ("std::int16_t", "luaval_to_int16"),
    "USHORT": ("std::uint16_t", "luaval_to_uint16"),
    "LONG": ("long long", "luaval_to_long"),
    "LONGLONG": ("long long", "luaval_to_long"),
    "ULONG": ("unsigned long long", "luaval_to_ulong"),
    "ULONGLONG": ("unsigned long long", "luaval_to_ulong"),
    "CHAR_S": ("int", "luaval_to_int32"),
    "SCHAR": ("int", "luaval_to_int32"),
    "UCHAR": ("int", "luaval_to_int32"),
    "FLOAT": ("double", "luaval_to_number"),
    "DOUBLE": ("double", "luaval_to_number"),
}


class TypeMapper:
    def __init__(self, ci, generator):
        self.ci = ci
        self.gen = generator

    def conv(self, t, is_result):
        ci = self.ci
        K = ci.TypeKind
        spelled = t.spelling
        if t.kind in (K.LVALUEREFERENCE, K.RVALUEREFERENCE):
            inner = t.get_pointee()
            if t.kind == K.RVALUEREFERENCE:
                raise Unexpressed("rvalue reference '%s'" % spelled)
            conv = self.conv(inner, is_result)
            if conv.kind in ("object",):
                raise Unexpressed("reference to an object '%s'" % spelled)
            if conv.kind == "objects" and not is_result and not inner.is_const_qualified():
                raise Unexpressed("the list is written back through '%s'" % spelled)
            return conv
        canonical = t.get_canonical()
        kind = canonical.kind
        if kind == K.VOID:
            return Conv("void")
        if kind == K.BOOL:
            return Conv("boolean", "bool", "luaval_to_boolean")
        if kind.name in NUMBER_READERS:
            local, reader = NUMBER_READERS[kind.name]
            return Conv("number", local, reader, cast=plain(canonical.spelling))
        if kind == K.ENUM:
            name = plain(canonical.get_declaration().type.spelling)
            return Conv("enum", "int", "luaval_to_int32", cast=name)
        if kind == K.POINTER:
            pointee = canonical.get_pointee()
            if pointee.kind in (K.CHAR_S, K.CHAR_U) and pointee.is_const_qualified():
                return Conv("cstring", "std::string", "luaval_to_std_string")
            if pointee.kind == K.RECORD:
                decl = pointee.get_declaration()
                bound = self.gen.bound_class(decl)
                if bound is not None:
                    if pointee.is_const_qualified() and not is_result:
                        pass  # a const object argument reads like any other
                    return Conv("object", script=bound.script, cls=bound)
                value = VALUE_TYPES.get(normalise(pointee.spelling))
                if is_result and value is not None and value[2] is not None:
                    self.gen.use_type(decl)
                    return Conv("valueptr", value[0], pusher=value[2])
                # One value written by the call: the script passes a table (or nil for
                # none) and finds the answer in its fields afterwards. Only plain records,
                # so a pointer to the first of many never reads as one.
                key = normalise(pointee.spelling)
                if (not is_result and not pointee.is_const_qualified() and key in OUT_VALUE_TYPES
                        and value is not None and value[1] is not None and value[2] is not None):
                    self.gen.use_type(decl)
                    return Conv("outvalue", value[0], value[1], value[2])
                raise Unexpressed("'%s' is not a bound class" % spelled)
            raise Unexpressed("pointer '%s'" % spelled)
        if kind == K.RECORD:
            name = normalise(canonical.spelling)
            if name in VALUE_TYPES:
                local, reader, pusher = VALUE_TYPES[name]
                if is_result and pusher is None and local != "std::string":
                    raise Unexpressed("no pusher for '%s'" % spelled)
                if not is_result and reader is None:
                    raise Unexpressed("no reader for '%s'" % spelled)
                self.gen.use_type(canonical.get_declaration())
                if local == "std::string":
                    return Conv("string", local, reader)
                return Conv("value", local, reader, pusher)
            match = re.match(r"^gx::Vector<(.*)\*>$", name)
            if match:
                element = canonical.get_template_argument_type(0).get_pointee()
                bound = self.gen.bound_class(element.get_declaration())
                if bound is not None:
                    return Conv("objects", "gx::Vector<%s*>" % bound.qualified, script=bound.script, cls=bound)
            raise Unexpressed("no script conversion for '%s'" % spelled)
        raise Unexpressed("no script conversion for '%s'" % spelled)


# ---------------------------------------------------------------------------------------
# Classes and operations.

class BoundClass:
    def __init__(self, name, qualified, script, header, excluded):
        self.name = name
        self.qualified = qualified
        self.script = script
        self.external = False  # bound by another module: a base or an object type only
        self.header = header
        self.excluded = excluded
        self.cursor = None
        self.base = None       # nearest bound base class
        self.is_ref = False
        self.is_node = False   # gx::Node or derived from it: `new` initialises it as create does
        self.is_action = False  # gx::Action or derived from it
        self.create = None     # its own class-wide create() taking no argument, which `new` calls
        self.operations = []   # Operation, in declaration order of first appearance
        self.used_headers = set()  # headers of the value types its operations convert
        self.script_owned = False  # made by `new` without reference counting: collected


class Overload:
    def __init__(self, cursor, params, result, required, is_static=False, constructor=False):
        self.cursor = cursor
        self.is_static = is_static
        self.constructor = constructor
        self.params = params      # list of Conv
        self.result = result      # Conv
        self.required = required  # count of arguments without a default
        self.signature = tuple(normalise(p.type.get_canonical().spelling) for p in cursor.get_arguments())

    def counts(self):
        return range(self.required, len(self.params) + 1)


class Operation:
    def __init__(self, name, is_static):
        self.name = name
        self.is_static = is_static  # every form is static (constructors included)
        self.mixed = False          # static forms beside member forms
        self.overloads = []
        self.decision = None        # (kind, reason) from its marks, see SCRIPT_MARKS


class Generator:
    def __init__(self, ci, module_list, headers, used=()):
        self.ci = ci
        self.list = module_list
        self.nil_decisions = read_nil_decisions(module_list.folder)
        self.classes = [BoundClass(n, module_list.qualified(n), module_list.script_type(n), headers[n], ex)
                        for n, _, ex in module_list.classes]
        self.by_qualified = {}
        for name, qualified, script, header in used:
            known = BoundClass(name, qualified, script, header, set())
            known.external = True
            self.by_qualified[qualified] = known
        self.by_qualified.update({c.qualified: c for c in self.classes})
        self.roots = []
        self.unexpressed = []
        self.current = None  # the class whose operations are being read
        self.engine_root = None
        self.types = TypeMapper(ci, self)

    def bound_class(self, decl):
        name = self.qualified_name(decl)
        return self.by_qualified.get(name)

    def qualified_name(self, decl):
        parts = []
        c = decl
        while c is not None and c.kind != self.ci.CursorKind.TRANSLATION_UNIT:
            parts.append(c.spelling)
            c = c.semantic_parent
        return "::".join(reversed(parts))

    def use_type(self, decl):
        definition = decl.get_definition() or decl
        if definition.location.file is None:
            return
        path = os.path.realpath(definition.location.file.name)
        for search, include_root in self.roots:
            if path.startswith(os.path.realpath(search) + os.sep):
                self.current.used_headers.add(os.path.relpath(path, os.path.realpath(include_root)))
                return

    def parse(self, engine_root, includes):
        ci = self.ci
        self.engine_root = engine_root
        self.roots = header_roots(engine_root, self.list)
        source = "".join('#include "%s"\n' % c.header for c in self.classes)
        # GX_NOT_NULL (base/BindingAnnotations.h) marks parameters for this reader only.
        args = ["-x", "c++", "-std=c++17", "-DGX_BINDING_GENERATOR"] + ["-I" + root for _, root in self.roots]
        args += ["-I" + engine_root] + ["-I" + i for i in includes]
        index = ci.Index.create()
        unit = index.parse("bindings.cpp", args=args, unsaved_files=[("bindings.cpp", source)],
                           options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
        errors = [d for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
        for d in errors:
            print("generate.py: %s" % d, file=sys.stderr)
        if errors:
            sys.exit("generate.py: the headers do not parse")
        self.find_classes(unit.cursor)
        missing = [c.name for c in self.classes if c.cursor is None]
        if missing:
            sys.exit("generate.py: no definition of %s" % ", ".join(missing))
        for c in self.classes:
            self.resolve_bases(c)
        for c in self.classes:
            self.collect_operations(c)

    def find_classes(self, cursor):
        K = self.ci.CursorKind
        for child in cursor.get_children():
            if child.kind == K.NAMESPACE:
                self.find_classes(child)
            elif child.kind in (K.CLASS_DECL, K.STRUCT_DECL) and child.is_definition():
                bound = self.by_qualified.get(self.qualified_name(child))
                if bound is not None:
                    bound.cursor = child
                self.find_classes(child)

    def bases_of(self, cursor):
        K = self.ci.CursorKind
        for child in cursor.get_children():
            if child.kind == K.CXX_BASE_SPECIFIER:
                decl = child.type.get_canonical().get_declaration()
                yield decl.get_definition() or decl

    def resolve_bases(self, c):
        # The engine's root object, whichever namespace the list's classes live in.
        ref_names = {"%s::Ref" % self.list.namespace, "gx::Ref"}

        def walk(cursor, depth):
            for base in self.bases_of(cursor):
                name = self.qualified_name(base)
                if name in ref_names:
                    c.is_ref = True
                if name == "gx::Node":
                    c.is_node = True
                if name == "gx::Action":
                    c.is_action = True
                if c.base is None and name in self.by_qualified:
                    c.base = self.by_qualified[name]
                walk(base, depth + 1)

        c.is_ref = c.qualified in ref_names
        c.is_node = c.qualified == "gx::Node"
        c.is_action = c.qualified == "gx::Action"
        walk(c.cursor, 0)

    def report(self, c, name, why):
        self.unexpressed.append("%s:%s %s" % (c.script, name, why))

    def collect_operations(self, c):
        ci = self.ci
        K = ci.CursorKind
        ops = {}
        self.current = c
        constructors = [child for child in c.cursor.get_children()
                        if child.kind == K.CONSTRUCTOR and child.access_specifier == ci.AccessSpecifier.PUBLIC
                        and not child.is_copy_constructor() and not child.is_move_constructor()
                        and not self.is_deleted(child)]
        if constructors and "new" not in c.excluded:
            if c.cursor.is_abstract_record():
                self.report(c, "new", "the class is abstract; objects come from its derived classes")
            elif not c.is_ref and not self.public_destructor(c):
                self.report(c, "new", "the destructor is not public; the script value could not delete the object")
            else:
                # A reference-counted object is owned as a create function's result; any
                # other is owned by its script value, whose collector deletes it.
                c.script_owned = not c.is_ref
                for child in constructors:
                    self.add_overload(c, ops, child, "new", constructor=True)
        for child in c.cursor.get_children():
            if child.access_specifier != ci.AccessSpecifier.PUBLIC:
                continue
            if child.kind == K.FUNCTION_TEMPLATE:
                self.report(c, child.spelling, "is a template")
                continue
            if child.kind != K.CXX_METHOD or child.spelling in c.excluded:
                continue
            if child.spelling.startswith("operator"):
                continue  # assignment and the like are not operations
            if self.is_deleted(child):
                continue
            self.add_overload(c, ops, child, child.spelling)
        # An override the bound base already binds with the same forms adds nothing.
        c.operations = [op for op in c.operations if not self.inherited(c, op)]
        for op in c.operations:
            self.read_decision(c, op)
        if "create" not in c.excluded:
            c.create = self.own_create(c)

    def own_create(self, c):
        """The class's own public create() that takes no argument (or only defaulted ones) and
        answers the class: what `new` without arguments calls, so it initialises as create does."""
        ci = self.ci
        for child in c.cursor.get_children():
            if (child.kind == ci.CursorKind.CXX_METHOD and child.spelling == "create" and child.is_static_method()
                    and child.access_specifier == ci.AccessSpecifier.PUBLIC and not self.is_deleted(child)
                    and all(self.has_default(a) for a in child.get_arguments())):
                result = child.result_type.get_canonical()
                if (result.kind == ci.TypeKind.POINTER
                        and self.qualified_name(result.get_pointee().get_declaration()) == c.qualified):
                    return "create"
        return None

    def marks_of(self, cursor):
        """The script marks on a declaration: (kind, reason) for each, kind as SCRIPT_MARKS names it."""
        found = []
        for child in cursor.get_children():
            if child.kind != self.ci.CursorKind.ANNOTATE_ATTR:
                continue
            for prefix, kind in SCRIPT_MARKS:
                if child.spelling == prefix or child.spelling.startswith(prefix + ":"):
                    found.append((kind, child.spelling[len(prefix) + 1:]))
        return found

    def overridden_marks(self, cursor, method):
        """The marks of the nearest base declaration the method overrides (same name and forms)."""
        K = self.ci.CursorKind
        signature = tuple(normalise(a.type.get_canonical().spelling) for a in method.get_arguments())
        for base in self.bases_of(cursor):
            for child in base.get_children():
                if (child.kind == K.CXX_METHOD and child.spelling == method.spelling
                        and tuple(normalise(a.type.get_canonical().spelling)
                                  for a in child.get_arguments()) == signature):
                    marks = self.marks_of(child)
                    if marks:
                        return marks
            marks = self.overridden_marks(base, method)
            if marks:
                return marks
        return []

    def read_decision(self, c, op):
        """One decision for the operation, from a mark on any of its forms or, for an override
        without one, on the declaration it overrides; forms that disagree stop the generator."""
        decisions = set()
        for o in op.overloads:
            marks = self.marks_of(o.cursor)
            if not marks and o.cursor.is_virtual_method():
                marks = self.overridden_marks(c.cursor, o.cursor)
            decisions |= set(marks)
        if len(decisions) > 1:
            sys.exit("generate.py: %s:%s has more than one script mark: %s"
                     % (c.script, op.name, "; ".join(sorted("%s %s" % d for d in decisions))))
        if not decisions:
            passes = {p.frame_step_event for o in op.overloads for p in o.params if p.frame_step_event}
            if passes:
                decisions.add(("frame step", "%s, for an input event; a custom event is sent as before"
                               % passes.pop()))
        if decisions:
            op.decision = decisions.pop()
            if op.decision[0] == "before use" and not (c.is_node or c.is_action):
                sys.exit("generate.py: %s:%s: GX_SCRIPT_BEFORE_USE is for nodes and actions" % (c.script, op.name))

    def public_destructor(self, c):
        for child in c.cursor.get_children():
            if child.kind == self.ci.CursorKind.DESTRUCTOR:
                return child.access_specifier == self.ci.AccessSpecifier.PUBLIC and not self.is_deleted(child)
        return True

    def add_overload(self, c, ops, child, name, constructor=False):
        args = list(child.get_arguments())
        try:
            params = []
            for i, arg in enumerate(args):
                try:
                    conv = self.types.conv(arg.type, False)
                    conv.name = arg.spelling
                    nil = self.nil_decision(c, child, i, arg)
                    if nil is not None and conv.kind != "object":
                        raise Unexpressed("GX_NOT_NULL or GX_NIL_OK on an argument that is not an object")
                    if conv.kind == "object":
                        conv.nil_decision = nil
                        start = arg.extent.start
                        conv.location = (start.file.name if start.file else "?", start.line, start.column)
                    if nil is not None and nil[0] == "not null":
                        conv.not_null = arg.spelling or "argument %d" % (i + 1)
                    conv.cap = self.size_cap(arg, conv, i, args[:i], params)
                    for kind, frame_pass in self.marks_of(arg):
                        if kind != "frame step":
                            continue
                        if conv.kind != "object" or conv.cls.qualified != "gx::Event":
                            sys.exit("generate.py: %s:%s: GX_FRAME_STEP on an argument that is not a gx::Event"
                                     % (c.script, name))
                        conv.frame_step_event = frame_pass
                    params.append(conv)
                except Unexpressed as e:
                    # Only defaulted arguments from here on: the operation is bound without
                    # them, and the call leaves them at their defaults.
                    if all(self.has_default(a) for a in args[i:]):
                        break
                    raise Unexpressed("argument '%s': %s" % (arg.spelling, e))
            if constructor:
                result = Conv("object", script=c.script, cls=c)
            else:
                try:
                    result = self.types.conv(child.result_type, True)
                except Unexpressed as e:
                    raise Unexpressed("result: %s" % e)
            if child.type.is_function_variadic():
                raise Unexpressed("takes variable arguments")
        except Unexpressed as e:
            self.report(c, name, "(%s): %s" % (self.signature_text(child), e))
            return
        required = sum(1 for a in args[:len(params)] if not self.has_default(a))
        is_static = constructor or child.is_static_method()
        overload = Overload(child, params, result, required, is_static, constructor)
        op = ops.get(name)
        if op is None:
            op = ops[name] = Operation(name, is_static)
            c.operations.append(op)
        elif op.is_static != is_static:
            # A static form beside member forms (a class-wide answer and the object's own):
            # position 1 decides which ones are tried.
            op.mixed = True
            op.is_static = False
        if any(o.signature == overload.signature and o.is_static == is_static for o in op.overloads):
            return  # the const twin of an overload already taken
        op.overloads.append(overload)

    def inherited(self, c, op):
        base = c.base
        while base is not None:
            for other in base.operations:
                if other.name == op.name and other.is_static == op.is_static:
                    theirs = {o.signature for o in other.overloads}
                    return all(o.cursor.is_virtual_method() and o.signature in theirs for o in op.overloads)
            base = base.base
        return False

    def is_deleted(self, cursor):
        tokens = [t.spelling for t in cursor.get_tokens()]
        return len(tokens) >= 2 and tokens[-2:] == ["=", "delete"] or "delete" in tokens[-3:]

    def marked_not_null(self, arg):
        return any(child.kind == self.ci.CursorKind.ANNOTATE_ATTR and child.spelling == "gx_not_null"
                   for child in arg.get_children())

    def nil_mark(self, c, method, arg, index):
        """("not null", None) for GX_NOT_NULL, ("nil ok", why) for GX_NIL_OK(why) or the same
        decisions in the module's .nil list, else None."""
        listed = self.nil_decisions.get(("%s:%s" % (c.script, method.spelling), arg.spelling or "arg%d" % (index + 1)))
        if listed is not None:
            return listed
        for child in arg.get_children():
            if child.kind != self.ci.CursorKind.ANNOTATE_ATTR:
                continue
            if child.spelling == "gx_not_null":
                return ("not null", None)
            if child.spelling.startswith("gx_nil_ok:"):
                return ("nil ok", child.spelling[len("gx_nil_ok:"):])
        return None

    def nil_decision(self, c, method, index, arg):
        """The decision on an object parameter: its own mark, or for an override without one,
        the mark on the same parameter of the declaration it overrides."""
        mark = self.nil_mark(c, method, arg, index)
        if mark is not None or method.kind != self.ci.CursorKind.CXX_METHOD or not method.is_virtual_method():
            return mark
        signature = [a.type.get_canonical().spelling for a in method.get_arguments()]
        base = c.base
        while base is not None:
            if base.cursor is None:
                listed = self.nil_decisions.get(("%s:%s" % (base.script, method.spelling),
                                                 arg.spelling or "arg%d" % (index + 1)))
                if listed is not None:
                    return listed
                base = base.base
                continue
            for other in base.cursor.get_children():
                if other.kind != self.ci.CursorKind.CXX_METHOD or other.spelling != method.spelling:
                    continue
                args = list(other.get_arguments())
                if [a.type.get_canonical().spelling for a in args] == signature:
                    found = self.nil_decision(base, other, index, args[index])
                    if found is not None:
                        return found
            base = base.base
        return None

    def size_cap(self, arg, conv, i, earlier, earlier_convs):
        """(name, cap) of a count or size parameter marked GX_AT_MOST(cap), else None: the
        binding refuses a value past the cap, a C++ expression. The cap is a constant written
        in full or a number, or the name of an earlier string parameter, whose length in bytes
        is then the cap (a length that goes with a text)."""
        for child in arg.get_children():
            if child.kind == self.ci.CursorKind.ANNOTATE_ATTR and child.spelling.startswith("gx_at_most "):
                cap = child.spelling[len("gx_at_most "):].strip()
                if conv.kind != "number" and not (conv.kind == "value" and conv.local == "gx::Size"):
                    raise Unexpressed("GX_AT_MOST on an argument that is neither a number nor a Size")
                texts = [j for j, a in enumerate(earlier)
                         if a.spelling == cap and earlier_convs[j].kind in ("string", "cstring")]
                if texts:
                    return (arg.spelling, "arg%d.size()" % texts[0])
                if not re.match(r"^(::)?[A-Za-z_]\w*(::\w+)+$|^[0-9.e+]+$", cap):
                    raise Unexpressed("GX_AT_MOST(%s): the cap is a constant's full name, a number or an "
                                      "earlier string argument" % cap)
                return (arg.spelling or "argument %d" % (i + 1), cap)
        return None

    def has_default(self, arg):
        if any(child.kind == self.ci.CursorKind.ANNOTATE_ATTR for child in arg.get_children()):
            # An annotation's macro leaves the parameter's tokens unreliable: the default is
            # the expression among its children.
            return any(child.kind.is_expression() for child in arg.get_children())
        return any(t.spelling == "=" for t in arg.get_tokens())

    def signature_text(self, cursor):
        return ", ".join(a.type.spelling for a in cursor.get_arguments())

    def ordered(self):
        """Bases before the classes derived from them, otherwise in list order."""
        done, order = set(), []

        def visit(c):
            if c.name in done or c.external:
                return
            if c.base is not None:
                visit(c.base)
            done.add(c.name)
            order.append(c)

        for c in self.classes:
            visit(c)
        return order


# ---------------------------------------------------------------------------------------
# Writing.

class Writer:
    def __init__(self, gen):
        self.gen = gen
        self.module = gen.list.module
        self.cap = self.module[0].upper() + self.module[1:]

    def collector_name(self, c):
        return "lua_%s_%s_collect" % (self.gen.list.binding, c.name)

    def binding_name(self, c, op):
        return "lua_%s_%s_%s" % (self.gen.list.binding, c.name, op.name)

    def read_argument(self, conv, index, var, binding, script_name):
        """Code that reads argument `index` into `var`; breaks out of the candidate on failure,
        noting the argument for the error text."""
        fail = "failed.note(%d, \"%s\", \"%s\");\n" % (index - 1, conv.name or "", conv.expected())
        if conv.kind == "object":
            code = ("            %s* %s = nullptr;\n"
                    "            if (!gx::luaval_to_object(L, %d, \"%s\", &%s, &tolua_err)) {\n"
                    "                typeMismatch = true;\n"
                    "                %s"
                    "                break;\n"
                    "            }\n") % (conv.cls.qualified, var, index, conv.script, var, fail)
            if conv.not_null:
                # Nil, or an object freed since, where the call needs one: a script error
                # that names the call and the argument, never a null passed on.
                code += ("            if (%s == nullptr)\n"
                         "                return gx::bindingNullArgument(L, \"%s\", %d, \"%s\", \"%s\");\n"
                         % (var, script_name, index - 1, conv.not_null, conv.script))
            return code
        brk = " {\n                %s                break;\n            }\n" % fail
        if conv.kind == "objects":
            return ("            %s %s;\n"
                    "            if (!gx::luaval_to_ccvector(L, %d, \"%s\", &%s))%s"
                    ) % (conv.local, var, index, conv.script, var, brk)
        if conv.kind == "outvalue":
            # nil asks for no value; a table is read first, so fields the call leaves alone keep theirs.
            return ("            const int %s_index = %d;\n"
                    "            %s %s{};\n"
                    "            if (!lua_isnil(L, %s_index) && !gx::%s(L, %s_index, &%s, \"%s\"))%s"
                    ) % (var, index, conv.local, var, var, conv.reader, var, var, binding, brk)
        if conv.reader == "luaval_to_number":
            # One call for the common case: the runtime reads anything but a number (or a
            # string holding one) as 0, so only a 0 needs the reader's full check.
            return ("            %s %s = lua_tonumber(L, %d);\n"
                    "            if (%s == 0 && !gx::%s(L, %d, &%s, \"%s\"))%s"
                    ) % (conv.local, var, index, var, conv.reader, index, var, binding, brk)
        return ("            %s %s{};\n"
                "            if (!gx::%s(L, %d, &%s, \"%s\"))%s"
                ) % (conv.local, var, conv.reader, index, var, binding, brk)

    def cap_check(self, conv, index, var, script_name):
        """Code that refuses a count or size past its GX_AT_MOST cap, before the call."""
        if conv.cap is None:
            return ""
        name, cap = conv.cap
        if conv.kind == "number":
            # The script's own number, before the read clamps or wraps it into the C++ type.
            values = [(name, "lua_tonumber(L, %d)" % index)]
        else:
            values = [(name + ".width", "%s.width" % var), (name + ".height", "%s.height" % var)]
        return "".join("            gx::checkArgumentCap(L, \"%s\", %d, \"%s\", %s, static_cast<double>(%s));\n"
                       % (script_name, index - 1, text, value, cap) for text, value in values)

    def call_argument(self, conv, var):
        if conv.kind == "outvalue":
            return "(lua_isnil(L, %s_index) ? nullptr : &%s)" % (var, var)
        if conv.kind == "cstring":
            return "%s.c_str()" % var
        if conv.kind in ("number", "enum"):
            return "static_cast<%s>(%s)" % (conv.cast, var)
        return var

    def push_result(self, conv, expr, after=""):
        k = conv.kind
        if k == "void":
            return "            %s;\n%s            return 0;\n" % (expr, after)
        if k == "boolean":
            push = "lua_pushboolean(L, ret ? 1 : 0);"
        elif k == "number":
            push = "lua_pushnumber(L, static_cast<lua_Number>(ret));"
        elif k == "enum":
            push = "lua_pushnumber(L, static_cast<lua_Number>(static_cast<long long>(ret)));"
        elif k == "string":
            push = "lua_pushlstring(L, ret.data(), ret.size());"
        elif k == "cstring":
            push = "lua_pushstring(L, ret);"
        elif k == "value":
            push = "gx::%s(L, ret);" % conv.pusher
        elif k == "object":
            push = "gx::object_to_luaval(L, \"%s\", ret);" % conv.script
        elif k == "valueptr":
            push = "if (ret != nullptr)\n                gx::%s(L, *ret);\n            else\n                lua_pushnil(L);" % conv.pusher
        elif k == "objects":
            push = "gx::ccvector_to_luaval(L, \"%s\", ret);" % conv.script
        else:
            raise AssertionError(k)
        return "            auto&& ret = %s;\n%s            %s\n            return 1;\n" % (expr, after, push)

    def function_body(self, c, op):
        binding = self.binding_name(c, op)
        script_name = "%s:%s" % (c.script, op.name)
        out = ["int %s(lua_State* L) {\n" % binding]
        kind = op.decision[0] if op.decision else None
        if kind == "refused":
            # The engine's own wiring: the call is not made, whatever the arguments.
            out.append("    return luaL_error(L, \"%%s is %%s\", \"%s\", %s);\n}\n\n"
                       % (script_name, c_string(op.decision[1])))
            return "".join(out)
        method_step = kind == "frame step" and not any(p.frame_step_event for o in op.overloads for p in o.params)
        if method_step and (op.mixed or op.is_static):
            sys.exit("generate.py: %s: GX_FRAME_STEP is for a method of an object, whose pass it starts" % script_name)
        if op.mixed:
            # Null when position 1 is not an object of the class: only the static forms apply.
            out.append("    auto* cobj = gx::detail::objectFromBox<%s>(gx::LuaBinding::toSelf(L, \"%s\"));\n"
                       % (c.qualified, c.script))
        elif not op.is_static:
            out.append("    auto* cobj = gx::luaval_to_self<%s>(L, \"%s\", \"%s\");\n" % (c.qualified, c.script, binding))
            if kind == "before use":
                out.append(self.refuse_in_use(c, script_name))
            if method_step:
                # Refused only while the pass it starts runs already, for this object.
                out.append("    if (gx::FramePass::wouldReenter(%s, cobj))\n        return %s;\n"
                           % (frame_pass(op.decision[1]), frame_step_refusal(script_name, op.decision[1])))
        out.append("    const int argc = lua_gettop(L) - 1;\n")
        out.append("    tolua_Error tolua_err{};\n    bool typeMismatch = false;\n    gx::LuaArgument failed;\n")
        counts = sorted({n for o in op.overloads for n in o.counts()})
        for n in counts:
            candidates = [o for o in op.overloads if n in o.counts()]
            # Object arguments are the strictest check, so those forms are tried first; the
            # object's own forms come before the class-wide ones.
            candidates.sort(key=lambda o: (o.is_static, -sum(1 for p in o.params[:n] if p.kind == "object")))
            out.append("    if (argc == %d) {\n" % n)
            for o in candidates:
                out.append("        do {\n")
                if op.mixed and not o.is_static:
                    out.append("            if (cobj == nullptr)\n                break;\n")
                args, after = [], []
                for i, p in enumerate(o.params[:n]):
                    var = "arg%d" % i
                    out.append(self.read_argument(p, i + 2, var, binding, "%s:%s" % (c.script, op.name)))
                    out.append(self.cap_check(p, i + 2, var, "%s:%s" % (c.script, op.name)))
                    args.append(self.call_argument(p, var))
                    if p.kind == "outvalue":
                        after.append(self.write_back(p, i + 2, var))
                    if p.frame_step_event:
                        # Custom events nest by design; an input event of the kind this
                        # dispatcher is delivering would re-enter the walk of its listeners.
                        out.append("            if (%s != nullptr && %s->getType() != gx::Event::Type::CUSTOM &&\n"
                                   "                gx::FramePass::wouldReenter(%s, cobj, static_cast<int>(%s->getType())))\n"
                                   "                return %s;\n"
                                   % (var, var, frame_pass(p.frame_step_event), var,
                                      frame_step_refusal(script_name, p.frame_step_event)))
                if o.constructor:
                    out.append(self.construct(c, args))
                else:
                    target = "%s::%s" % (c.qualified, op.name) if o.is_static else "cobj->%s" % op.name
                    out.append(self.push_result(o.result, "%s(%s)" % (target, ", ".join(args)), "".join(after)))
                out.append("        } while (false);\n")
            if op.mixed and any(not o.is_static for o in candidates):
                # Only the object's own form takes this count: a missing object is the fault.
                out.append("        if (cobj == nullptr)\n            gx::luaval_to_self<%s>(L, \"%s\", \"%s\");\n"
                           % (c.qualified, c.script, binding))
            out.append("    }\n")
        out.append("    return gx::bindingArgumentError(L, \"%s\", typeMismatch ? &tolua_err : nullptr, failed);\n}\n\n"
                   % binding)
        return "".join(out)

    def refuse_in_use(self, c, script_name):
        """An initialiser of an object not yet in use, refused on one in use: a node in a tree or
        running, an action started on a node."""
        if c.is_node:
            test = "cobj->getParent() != nullptr || cobj->isRunning()"
            what = "a node with a parent or running"
        else:
            test = "cobj->getTarget() != nullptr"
            what = "an action running on a node"
        return ("    if (%s)\n"
                "        return luaL_error(L, \"%%s initialises an object not yet in use, and this one is in use (%s); \"\n"
                "                             \"make a new one\", \"%s\");\n" % (test, what, script_name))

    def construct(self, c, args):
        if c.script_owned:
            return ("            auto* cobj = new %s(%s);\n"
                    "            tolua_pushusertype(L, cobj, \"%s\");\n"
                    "            tolua_register_gc(L, lua_gettop(L));\n"
                    "            return 1;\n") % (c.qualified, ", ".join(args), c.script)
        # Without arguments, a class with a create function of its own is made by it: `new`
        # initialises as create does (a camera's default projection and depth, a widget's parts).
        if c.create and not args:
            return ("            gx::object_to_luaval(L, \"%s\", %s::%s());\n"
                    "            return 1;\n") % (c.script, c.qualified, c.create)
        # Owned as a create function's result: autoreleased, so the frame's pool drops it
        # unless something retains it, and the script value reads as dead once it is gone.
        # A node is initialised as its create function does (a widget makes its parts
        # there): one used without would reach parts it does not have.
        init = ""
        if c.is_node and not args:
            init = ("            if (!static_cast<gx::Node*>(cobj)->init()) {\n"
                    "                lua_pushnil(L);\n"
                    "                return 1;\n"
                    "            }\n")
        return ("            auto* cobj = new %s(%s);\n"
                "            cobj->autorelease();\n"
                "%s"
                "            gx::object_to_luaval(L, \"%s\", cobj);\n"
                "            return 1;\n") % (c.qualified, ", ".join(args), init, c.script)

    def write_back(self, conv, index, var):
        """Copies the value the call wrote into the fields of the script's table."""
        return ("            if (lua_istable(L, %d)) {\n"
                "                gx::%s(L, %s);\n"
                "                gx::luaval_copy_fields(L, -1, %d);\n"
                "                lua_pop(L, 1);\n"
                "            }\n") % (index, conv.pusher, var, index)

    def descriptor(self, c, op, name=None):
        binding = self.binding_name(c, op)
        name = name or op.name
        counts = sorted({n for o in op.overloads for n in o.counts()})
        if max(counts) >= 32:
            raise Unexpressed("too many arguments")
        mask = sum(1 << n for n in counts)
        receiver = '.onTable()' if op.is_static or op.mixed else '.object("cobj", "%s")' % binding
        # When several counts are accepted the text names the smallest.
        return ('    gx::LuaFunction("%s", %s)%s.counts(0x%xu, %d, "%s:%s", gx::LuaCountText::N2)'
                '.holding(0x%xu),\n' % (name, binding, receiver, mask, counts[0], c.script, name,
                                        self.held_positions(c, op)))

    def held_positions(self, c, op):
        """The stack positions the call holds engine objects at, one bit each: a method's receiver
        (position 1) and every object parameter; the entry holds what is there when its class
        is reference counted. A list of objects is held by the list the binding reads it into."""
        positions = 0 if op.is_static and not op.mixed else 1 << 1
        for o in op.overloads:
            for i, p in enumerate(o.params):
                if p.kind == "object":
                    positions |= 1 << min(i + 2, 31)
        return positions

    def class_source(self, c):
        includes = {c.header}
        for op in c.operations:
            for o in op.overloads:
                for conv in o.params + [o.result]:
                    if conv.cls is not None:
                        includes.add(conv.cls.header)
        includes |= c.used_headers
        out = ["// Generated by tools/bindings/generate.py from %s.list: do not edit.\n" % self.module,
               '#include "scripting/generated/%sBindings.h"\n\n' % self.cap]
        for h in sorted(includes):
            out.append('#include "%s"\n' % h)
        out.append('#include "scripting/ArgumentCap.h"\n')
        if any(op.decision and op.decision[0] == "frame step" for op in c.operations):
            out.append('#include "base/FramePass.h"\n')
        out.append('#include "scripting/LuaBinding.h"\n#include "scripting/ScriptObjectConversions.h"\n')
        out.append('#include "scripting/ScriptTypeMaps.h"\n#include "scripting/ScriptValueConversions.h"\n\n')
        out.append("#include <lua.hpp>\n#include <tolua++.h>\n\n#include <typeinfo>\n\n")
        out.append("namespace {\n\n")
        for op in c.operations:
            out.append(self.function_body(c, op))
        if c.script_owned:
            # Runs for values made by `new` only: the object library collects no other.
            out.append("int %s(lua_State* L) {\n" % self.collector_name(c))
            out.append("    delete static_cast<%s*>(tolua_tousertype(L, 1, nullptr));\n    return 0;\n}\n\n"
                       % c.qualified)
        # Named by class: the generated sources are compiled several to a unit.
        out.append("const gx::LuaFunction kFunctions_%s_%s[] = {\n" % (self.module, c.name))
        for op in c.operations:
            out.append(self.descriptor(c, op))
            alias = self.gen.list.constructor_alias.get(c.name)
            if op.name == "new" and alias:
                out.append(self.descriptor(c, op, alias))
        if not c.operations:
            out.append('    gx::LuaFunction("", nullptr),\n')
        out.append("};\n\n} // namespace\n\nnamespace gx {\n\n")
        base = c.base.script if c.base is not None else ""
        out.append("void register_%s_%s(lua_State* L) {\n" % (self.module, c.name))
        out.append('    tolua_cclass(L, "%s", "%s", "%s", nullptr);\n' % (c.name, c.script, base))
        out.append('    tolua_beginmodule(L, "%s");\n' % c.name)
        count = len(c.operations)
        out.append("    LuaBinding::registerInTable(L, -1, kFunctions_%s_%s, %d);\n" % (self.module, c.name, count))
        if c.script_owned:
            out.append('    LuaBinding::setCollector(L, %s);\n' % self.collector_name(c))
        out.append("    tolua_endmodule(L);\n")
        out.append('    scriptTypeByEngineType[typeid(%s).name()] = "%s";\n' % (c.qualified, c.script))
        out.append('    scriptTypeByClassName["%s"] = "%s";\n' % (c.name, c.script))
        out.append("}\n\n} // namespace gx\n")
        return "".join(out)

    def argument_kind(self, conv):
        if conv.kind in ("object", "objects"):
            return "%s %s" % (conv.kind, conv.script)
        if conv.kind in ("value", "outvalue"):
            return "%s %s" % (conv.kind, conv.local)
        if conv.kind == "cstring":
            return "string"
        return conv.kind

    def kinds_table(self):
        """Every bound function's accepted forms, as the fuzz target reads them."""
        out = ["-- Generated by tools/bindings/generate.py from %s.list: do not edit.\n" % self.module,
               "return {\n"]
        for c in self.gen.ordered():
            for op in c.operations:
                forms = []
                for o in op.overloads:
                    receiver = "class" if o.is_static else "object"
                    for n in o.counts():
                        form = "{%s}" % ", ".join('"%s"' % k for k in
                                                   [receiver] + [self.argument_kind(p) for p in o.params[:n]])
                        if form not in forms:
                            forms.append(form)
                names = [op.name]
                alias = self.gen.list.constructor_alias.get(c.name)
                if op.name == "new" and alias:
                    names.append(alias)
                if op.decision:
                    forms += ['decision = "%s"' % op.decision[0], "reason = %s" % c_string(op.decision[1])]
                for name in names:
                    out.append('  ["%s:%s"] = {%s},\n' % (c.script, name, ", ".join(forms)))
        out.append("}\n")
        return "".join(out)

    def object_arguments(self, root):
        """Every object parameter of a bound form with its decision on nil, one line each:
        <function> <parameter> <type> <decision> <where> [<why>]; "undecided" for one that
        has neither GX_NOT_NULL nor GX_NIL_OK."""
        lines = set()
        for c in self.gen.ordered():
            for op in c.operations:
                if op.decision and op.decision[0] == "refused":
                    continue
                for o in op.overloads:
                    for i, p in enumerate(o.params):
                        if p.kind != "object":
                            continue
                        decision = p.nil_decision[0] if p.nil_decision else "undecided"
                        where = "%s:%d" % (os.path.relpath(p.location[0], root), p.location[1])
                        why = p.nil_decision[1] if p.nil_decision and p.nil_decision[1] else ""
                        lines.add("%s:%s\t%s\t%s\t%s\t%s\t%s" % (c.script, op.name, p.name or "arg%d" % (i + 1),
                                                                p.script, decision, where, why))
        return "".join(line + "\n" for line in sorted(lines))

    def module_header(self):
        out = ["// Generated by tools/bindings/generate.py from %s.list: do not edit.\n" % self.module,
               "#pragma once\n\nstruct lua_State;\n\nnamespace gx {\n\n"]
        out.append("// The module \"%s\": every listed class with its operations and script type name.\n"
                   % self.module)
        out.append("void register_all_%s(lua_State* L);\n\n" % self.module)
        for c in self.gen.classes:
            out.append("void register_%s_%s(lua_State* L);\n" % (self.module, c.name))
        out.append("\n} // namespace gx\n")
        return "".join(out)

    def module_source(self):
        out = ["// Generated by tools/bindings/generate.py from %s.list: do not edit.\n" % self.module,
               '#include "scripting/generated/%sBindings.h"\n\n#include <lua.hpp>\n#include <tolua++.h>\n\n'
               % self.cap, "namespace gx {\n\n"]
        out.append("void register_all_%s(lua_State* L) {\n" % self.module)
        out.append("    tolua_open(L);\n")
        out.append("    tolua_module(L, nullptr, 0);\n    tolua_beginmodule(L, nullptr);\n")
        table = self.gen.list.table
        # The global table holds the classes itself; a module table is made by the first
        # module that names it and shared by the later ones.
        if table != "global":
            out.append('    tolua_module(L, "%s", 0);\n    tolua_beginmodule(L, "%s");\n' % (table, table))
        # Every type first: a class table is tied to its base's when it is made.
        for c in self.gen.classes:
            out.append('    tolua_usertype(L, "%s");\n' % c.script)
        for c in self.gen.ordered():
            out.append("    register_%s_%s(L);\n" % (self.module, c.name))
        if table != "global":
            out.append("    tolua_endmodule(L);\n")
        out.append("    tolua_endmodule(L);\n}\n\n} // namespace gx\n")
        return "".join(out)


def c_string(text):
    """The text as a C (and Lua) string literal."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


FRAME_PASSES = ("Run", "Frame", "Schedule", "Actions", "Dispatch", "Touch")


def frame_pass(reason):
    """The FramePass kind a GX_FRAME_STEP mark names: the first word of its reason."""
    name = reason.split(",")[0].strip()
    if name not in FRAME_PASSES:
        sys.exit("generate.py: GX_FRAME_STEP(%s) names no pass of base/FramePass.h (%s)" % (name, ", ".join(FRAME_PASSES)))
    return "gx::FramePass::%s" % name


def frame_step_refusal(script_name, reason):
    return 'gx::bindingReentry(L, "%s", %s)' % (script_name, frame_pass(reason))


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser(description="Writes the script bindings of one module.")
    parser.add_argument("--list", required=True)
    parser.add_argument("--engine", required=True, help="the engine's include root")
    parser.add_argument("--out", help="folder for the sources")
    parser.add_argument("--unexpressed", help="where the list of unexpressed operations goes")
    parser.add_argument("--kinds", help="where the table of argument kinds goes (a Lua chunk)")
    parser.add_argument("--object-arguments",
                        help="where the list of object parameters and their decisions on nil goes")
    parser.add_argument("-I", dest="includes", action="append", default=[])
    parser.add_argument("--print-headers", action="store_true")
    parser.add_argument("--print-outputs", action="store_true")
    parser.add_argument("--leave-out", action="append", default=[], help="a listed class this build has not")
    options = parser.parse_args()

    module_list = ModuleList(options.list)
    module_list.classes = [c for c in module_list.classes if c[0] not in options.leave_out]
    headers = find_headers(options.engine, module_list)
    if options.print_headers:
        roots = dict((cls, root) for cls in headers for _, root in header_roots(options.engine, module_list)
                     if os.path.exists(os.path.join(root, headers[cls])))
        # The lists of used modules too: the build regenerates when they change.
        lists = [os.path.join(os.path.dirname(os.path.abspath(options.list)), module + ".list")
                 for module in module_list.uses]
        print(";".join(sorted(set(os.path.join(os.path.abspath(roots[cls]), h) for cls, h in headers.items())) +
                       lists))
        return
    if options.print_outputs:
        print(";".join(output_names(module_list)))
        return
    if not options.out:
        sys.exit("generate.py: --out is required")

    import clang.cindex as ci  # Debian's python3-clang

    used = used_classes(options.list, options.engine, module_list)
    gen = Generator(ci, module_list, headers, used)
    gen.parse(options.engine, [i for i in options.includes if i])
    writer = Writer(gen)
    os.makedirs(options.out, exist_ok=True)
    names = output_names(module_list)
    write_if_changed(os.path.join(options.out, names[0]), writer.module_header())
    write_if_changed(os.path.join(options.out, names[1]), writer.module_source())
    for c, name in zip(gen.classes, names[2:]):
        write_if_changed(os.path.join(options.out, name), writer.class_source(c))
    if options.kinds:
        write_if_changed(options.kinds, writer.kinds_table())
    if options.object_arguments:
        root = os.path.dirname(os.path.abspath(options.engine.rstrip("/")))
        write_if_changed(options.object_arguments, writer.object_arguments(root))
    listing = "".join(line + "\n" for line in gen.unexpressed)
    if options.unexpressed:
        write_if_changed(options.unexpressed, listing)
        # One line in a build, not one per operation: the listing is a record, not a warning.
        if gen.unexpressed:
            print("bindings %s: %d operations not bound, listed in %s"
                  % (module_list.module, len(gen.unexpressed), options.unexpressed))
    else:
        sys.stdout.write(listing)


if __name__ == "__main__":
    main()
