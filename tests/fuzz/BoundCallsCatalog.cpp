#include "BoundCallsCatalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <lua.hpp>

namespace boundcalls {

namespace {

// The script type a table stands for: tolua keeps registry[class table] = type name.
std::string typeOfTable(lua_State* L, int index) {
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return type;
}

bool callableName(const char* name) {
    return name[0] != '\0' && name[0] != '.' && name[0] != '_';
}

// Class tables are found in the global table and one level of module tables below it
// ("gx", "gxui", "gxexp", "kel").
void collectClassTables(lua_State* L, int table, int depth, std::map<std::string, int>* refs) {
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -1) == LUA_TTABLE && lua_type(L, -2) == LUA_TSTRING) {
            const int value = lua_gettop(L);
            const std::string type = typeOfTable(L, value);
            const char* key = lua_tostring(L, -2);
            if (!type.empty()) {
                if (refs->count(type) == 0) {
                    lua_pushvalue(L, value);
                    (*refs)[type] = luaL_ref(L, LUA_REGISTRYINDEX);
                }
            } else if (depth == 0 && std::strcmp(key, "_G") != 0 && std::strcmp(key, "package") != 0) {
                collectClassTables(L, value, depth + 1, refs);
            }
        }
        lua_pop(L, 1);
    }
}

} // namespace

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
        for (int i = 1; lua_rawgeti(L, -1, i), lua_istable(L, -1); ++i) {
            std::vector<std::string> form;
            for (int j = 1; lua_rawgeti(L, -1, j), lua_isstring(L, -1); ++j) {
                form.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
            lua_pop(L, 2);
            forms.push_back(std::move(form));
        }
        lua_pop(L, 2);
        _kinds[lua_tostring(L, -1)] = std::move(forms);
    }
    lua_close(L);
}

void Catalog::build(lua_State* L, const std::vector<std::string>& kindFiles,
                    const std::map<std::string, Forms>& handWritten, const std::set<std::string>& excluded) {
    for (const std::string& path : kindFiles)
        readKinds(path);
    for (const auto& entry : handWritten)
        if (_kinds.count(entry.first) == 0)
            _kinds[entry.first] = entry.second;
    std::map<std::string, int> refs;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    collectClassTables(L, lua_gettop(L), 0, &refs);
    lua_getglobal(L, kToluaType);
    if (lua_istable(L, -1))
        refs[kToluaType] = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_pop(L, 1);
    lua_pop(L, 1);

    std::map<std::string, std::vector<std::string>> own;
    for (const auto& entry : refs) {
        ClassInfo info;
        info.type = entry.first;
        lua_rawgeti(L, LUA_REGISTRYINDEX, entry.second);
        const int table = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && callableName(lua_tostring(L, -2)))
                own[info.type].emplace_back(lua_tostring(L, -2));
            lua_pop(L, 1);
        }
        // In name order: the state's table order changes from run to run (its string hashes are
        // seeded), and a name that is no function picks one by its place in this list.
        std::sort(own[info.type].begin(), own[info.type].end());
        // The bases: each class table's metatable is its base's.
        while (lua_getmetatable(L, -1)) {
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
            if (kinds != _kinds.end())
                function.forms = kinds->second;
            _functions[entry.first + ":" + name] = std::move(function);
        }
    }
    for (auto& entry : _classes) {
        ClassInfo& info = entry.second;
        std::set<std::string> seen;
        std::vector<std::string> chain{info.type};
        chain.insert(chain.end(), info.bases.begin(), info.bases.end());
        for (const std::string& owner : chain) {
            for (const std::string& name : own[owner]) {
                if (!seen.insert(name).second)
                    continue;
                if (excluded.count(owner + ":" + name) || excluded.count(owner + ":*"))
                    continue;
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
    for (const Function* function : info->functions)
        if (function->name == name)
            return function;
    return nullptr;
}

bool Catalog::has(const std::string& type, const std::string& name) const {
    const ClassInfo* info = find(type);
    if (info == nullptr)
        return false;
    if (_functions.count(type + ":" + name))
        return true;
    for (const std::string& base : info->bases)
        if (_functions.count(base + ":" + name))
            return true;
    return false;
}

bool Catalog::isA(const std::string& type, const std::string& base) const {
    if (type == base)
        return true;
    const ClassInfo* info = find(type);
    if (info == nullptr)
        return false;
    for (const std::string& b : info->bases)
        if (b == base)
            return true;
    return false;
}

std::size_t Catalog::formCount() const {
    std::size_t count = 0;
    for (const auto& entry : _functions)
        count += entry.second.forms.size();
    return count;
}

} // namespace boundcalls
