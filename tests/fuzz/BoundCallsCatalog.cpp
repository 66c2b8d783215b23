/*
 * Gathers what scripts can call from a live Lua state, then answers questions about it. Building
 * reads the argument forms, collects tables as registry references, turns each into a ClassInfo
 * with its bases, and last joins names, forms and exclusions into the function lists. The lookups
 * use only the maps this leaves behind, while the two push methods read the state they are given
 * afresh and add one value to its stack.
 */
#include "BoundCallsCatalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include <lua.hpp>

namespace boundcalls {

namespace {

// The script type a table stands for: tolua keeps registry[class table] = type name.
std::string typeOfTable(lua_State* L, int index) {
    // The copy serves as the lookup key, so the index may be relative to the top. A table without
    // a registered name gives an empty string.
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return type;
}

// Rejects entries such as ".set" and "__index", which sit in class tables beside the functions.
bool callableName(const char* name) {
    return name[0] != '\0' && name[0] != '.' && name[0] != '_';
}

// The runtime's own libraries, which no plain table of the engine's is.
bool isLibrary(const std::string& path) {
    // The whole path is compared, so a global "math" is skipped but a "gx.math" would not be. "_G"
    // has to be listed because the global table holds itself and would be walked again as a
    // module.
    static const std::set<std::string> libraries = {"_G",  "package",   "string",  "table", "math",
                                                    "io",  "os",        "debug",   "jit",   "bit",
                                                    "ffi", "coroutine", kToluaType};
    return libraries.count(path) != 0;
}

// Whether the table at the index holds a native function under a callable name.
bool holdsNativeFunctions(lua_State* L, int table) {
    // The table index must be absolute, since the loop pushes onto the stack. A key's type is
    // tested before lua_tostring, which would turn a number key into a string in place and confuse
    // lua_next.
    bool found = false;
    lua_pushnil(L);
    while (!found && lua_next(L, table) != 0) {
        found = lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && callableName(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    // A hit ends the loop before lua_next takes the key, so the key is still on the stack; a full
    // walk has already removed it.
    if (found)
        lua_pop(L, 1);
    return found;
}

// Class tables are found in the global table and one level of module tables below it
// ("gx", "gxui", "gxexp", "kel"); plain tables of native functions likewise, by their path
// ("gl", "gx.utils"), when `plain` is given.
void collectClassTables(lua_State* L, int table, int depth, const std::string& prefix,
                        std::map<std::string, int>* refs, std::map<std::string, int>* plain) {
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -1) == LUA_TTABLE && lua_type(L, -2) == LUA_TSTRING) {
            const int value = lua_gettop(L);
            const std::string type = typeOfTable(L, value);
            const char* key = lua_tostring(L, -2);
            const std::string path = prefix + key;
            if (!type.empty()) {
                // The first table met for a type is kept, so a second name for it adds no
                // reference. luaL_ref pops the copy, which leaves the key and value as lua_next
                // needs them.
                if (refs->count(type) == 0) {
                    lua_pushvalue(L, value);
                    (*refs)[type] = luaL_ref(L, LUA_REGISTRYINDEX);
                }
            } else if (!isLibrary(path)) {
                if (plain != nullptr && plain->count(path) == 0 && holdsNativeFunctions(L, value)) {
                    lua_pushvalue(L, value);
                    (*plain)[path] = luaL_ref(L, LUA_REGISTRYINDEX);
                }
                // With "gx" at depth 0 this reaches "gx.utils", but nothing inside "gx.utils".
                // Class tables are not entered at all.
                if (depth == 0)
                    collectClassTables(L, value, depth + 1, path + ".", refs, plain);
            }
        }
        lua_pop(L, 1);
    }
}

} // namespace

// Runs the file in a Lua state of its own, so it leaves no trace in the state being catalogued. A
// file that fails or returns no table is reported and adds nothing.
void Catalog::readKinds(const std::string& path) {
    lua_State* L = luaL_newstate();
    if (luaL_dofile(L, path.c_str()) != 0 || !lua_istable(L, -1)) {
        std::fprintf(stderr, "bound_calls: cannot read the kinds table %s\n", path.c_str());
        lua_close(L);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        std::vector<std::vector<std::string>> forms;
        // Both loops stop at the first element of the wrong type, which is still on the stack
        // then. Hence the pops of two: that element and the list it came from.
        for (int i = 1; lua_rawgeti(L, -1, i), lua_istable(L, -1); ++i) {
            std::vector<std::string> form;
            for (int j = 1; lua_rawgeti(L, -1, j), lua_isstring(L, -1); ++j) {
                form.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
            lua_pop(L, 2);
            forms.push_back(std::move(form));
        }
        // The key stays, both to name the entry and to let lua_next go on.
        lua_pop(L, 2);
        _kinds[lua_tostring(L, -1)] = std::move(forms);
    }
    lua_close(L);
}

// Call it once per catalog: nothing is cleared first, and a second run would append every type to
// _types again.
void Catalog::build(lua_State* L, const std::vector<std::string>& kindFiles,
                    const std::set<std::string>& excluded, Reach reach) {
    for (const std::string& path : kindFiles)
        readKinds(path);
    std::map<std::string, int> refs;
    std::map<std::string, int> plain;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    collectClassTables(L, lua_gettop(L), 0, "", &refs, reach.plainTables ? &plain : nullptr);
    lua_getglobal(L, kToluaType);
    if (lua_istable(L, -1))
        refs[kToluaType] = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_pop(L, 1);
    lua_pop(L, 1);
    // Where a path equals a class type's name, the class table wins and the plain table's
    // reference is released.
    for (const auto& entry : plain) {
        if (refs.count(entry.first) != 0) {
            luaL_unref(L, LUA_REGISTRYINDEX, entry.second);
            continue;
        }
        refs[entry.first] = entry.second;
        _plain.insert(entry.first);
    }

    std::map<std::string, std::vector<std::string>> own;
    for (const auto& entry : refs) {
        ClassInfo info;
        info.type = entry.first;
        lua_rawgeti(L, LUA_REGISTRYINDEX, entry.second);
        const int table = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            // Lua functions count here too, although only native ones make a plain table qualify.
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && callableName(lua_tostring(L, -2)))
                own[info.type].emplace_back(lua_tostring(L, -2));
            lua_pop(L, 1);
        }
        // In name order: the state's table order changes from run to run (its string hashes are
        // seeded), and a name that is no function picks one by its place in this list.
        // The property setters, called as methods ("obj.name = value" calls them so).
        if (reach.properties && _plain.count(info.type) == 0) {
            // The raw read finds only this class's own setters; inherited ones come in through the
            // bases below.
            lua_pushstring(L, ".set");
            lua_rawget(L, table);
            if (lua_istable(L, -1)) {
                const int setters = lua_gettop(L);
                lua_pushnil(L);
                while (lua_next(L, setters) != 0) {
                    if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) &&
                        callableName(lua_tostring(L, -2)))
                        own[info.type].push_back(std::string(".set.") + lua_tostring(L, -2));
                    lua_pop(L, 1);
                }
            }
            lua_settop(L, table);
        }
        std::sort(own[info.type].begin(), own[info.type].end());
        info.free = info.type == kToluaType || _plain.count(info.type) != 0;
        // The bases: each class table's metatable is its base's; a plain table has none.
        while (info.free ? false : lua_getmetatable(L, -1)) {
            const std::string base = typeOfTable(L, -1);
            if (base.empty() || base == info.type)
                break;
            info.bases.push_back(base);
        }
        lua_settop(L, table - 1);
        luaL_unref(L, LUA_REGISTRYINDEX, entry.second);
        _classes[info.type] = std::move(info);
        _types.push_back(entry.first);
    }
    for (const auto& entry : own) {
        for (const std::string& name : entry.second) {
            Function function;
            function.owner = entry.first;
            function.name = name;
            auto kinds = _kinds.find(entry.first + ":" + name);
            // An entry with an empty list still marks the function as listed, which tells it from
            // one that no file mentions.
            if (kinds != _kinds.end()) {
                function.forms = kinds->second;
                function.listed = true;
            }
            _functions[entry.first + ":" + name] = std::move(function);
        }
    }
    for (auto& entry : _classes) {
        ClassInfo& info = entry.second;
        std::set<std::string> seen;
        std::vector<std::string> chain{info.type};
        chain.insert(chain.end(), info.bases.begin(), info.bases.end());
        // The type itself comes first, then its bases from the nearest, so an override hides the
        // function it replaces.
        for (const std::string& owner : chain) {
            for (const std::string& name : own[owner]) {
                // The name is recorded before the exclusions are checked, so an excluded override
                // also hides the base's version instead of exposing it.
                if (!seen.insert(name).second)
                    continue;
                if (excluded.count(owner + ":" + name) || excluded.count(owner + ":*"))
                    continue;
                // The pointer stays valid because std::map does not move its elements; entries of
                // _functions must not be erased while classes refer to them.
                info.functions.push_back(&_functions[owner + ":" + name]);
            }
        }
    }
}

const ClassInfo* Catalog::find(const std::string& type) const {
    auto found = _classes.find(type);
    return found == _classes.end() ? nullptr : &found->second;
}

const Function* Catalog::resolve(const std::string& type, const std::string& name) const {
    const ClassInfo* info = find(type);
    if (info == nullptr)
        return nullptr;
    // Overrides and exclusions were settled in build, so a name occurs at most once in this list.
    for (const Function* function : info->functions)
        if (function->name == name)
            return function;
    return nullptr;
}

bool Catalog::has(const std::string& type, const std::string& name) const {
    const ClassInfo* info = find(type);
    if (info == nullptr)
        return false;
    // Asks _functions, which keeps excluded entries, rather than the filtered list that resolve
    // scans.
    if (_functions.count(type + ":" + name))
        return true;
    for (const std::string& base : info->bases)
        if (_functions.count(base + ":" + name))
            return true;
    return false;
}

bool Catalog::isA(const std::string& type, const std::string& base) const {
    // A type is its own base even when the catalog does not know it.
    if (type == base)
        return true;
    const ClassInfo* info = find(type);
    if (info == nullptr)
        return false;
    // The bases hold the whole chain, so no recursion is needed.
    for (const std::string& b : info->bases)
        if (b == base)
            return true;
    return false;
}

bool Catalog::isFree(const std::string& type) const {
    return type == kToluaType || _plain.count(type) != 0;
}

void Catalog::pushTable(lua_State* L, const std::string& type) const {
    if (type == kToluaType) {
        lua_getglobal(L, kToluaType);
        return;
    }
    // Class tables are found in the registry under their type name, the reverse of the lookup in
    // typeOfTable.
    if (_plain.count(type) == 0) {
        luaL_getmetatable(L, type.c_str());
        return;
    }
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // Follows the path one name at a time: for "gx.utils", "gx" is read from 0 to 2, then "utils"
    // from 3 to 8, and 9 ends the loop. If a step gives no table, that value is left as the
    // result.
    for (std::size_t at = 0; at <= type.size();) {
        const std::size_t dot = std::min(type.find('.', at), type.size());
        lua_getfield(L, -1, type.substr(at, dot - at).c_str());
        lua_remove(L, -2);
        if (!lua_istable(L, -1))
            return;
        at = dot + 1;
    }
}

void Catalog::pushFunction(lua_State* L, const std::string& type, const std::string& name) const {
    pushTable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    static const std::string kSetter = ".set.";
    if (name.compare(0, kSetter.size(), kSetter) == 0) {
        lua_pushstring(L, ".set");
        lua_rawget(L, -2);
        lua_remove(L, -2);
        // Whatever stands in place of the setter table is then the one value pushed, so callers
        // must check that they got a function.
        if (!lua_istable(L, -1))
            return;
        // Skips the five characters of the prefix: ".set.name" looks up "name".
        lua_getfield(L, -1, name.c_str() + kSetter.size());
    } else {
        lua_getfield(L, -1, name.c_str());
    }
    lua_remove(L, -2);
}

// Counts a form once, under the owner of its function, however many classes inherit it.
std::size_t Catalog::formCount() const {
    std::size_t count = 0;
    for (const auto& entry : _functions)
        count += entry.second.forms.size();
    return count;
}

} // namespace boundcalls
