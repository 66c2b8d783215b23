#pragma once

// What the bound calls target can call: every class table the script modules register, with
// its bases and functions, found by walking the script state at start-up, and for each
// generated function the argument kinds of its accepted forms, read from the tables the
// bindings generator writes (<module>.kinds.lua). Hand-written functions have the forms the
// target lists for them (handlers above all), or none. The tolua table ("tolua") counts as a
// class whose functions take no receiver.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

struct lua_State;

namespace boundcalls {

// The tolua table's name as a type.
constexpr char kToluaType[] = "tolua";

using Forms = std::vector<std::vector<std::string>>;

struct Function {
    std::string owner; // the script type whose class table holds it
    std::string name;
    // Each accepted form: the receiver ("object" or "class"), then one kind per argument.
    std::vector<std::vector<std::string>> forms;
};

struct ClassInfo {
    std::string type;
    std::vector<std::string> bases;         // nearest first
    std::vector<const Function*> functions; // its own and inherited ones, excluded ones left out
};

class Catalog {
public:
    // Walks the state's class tables; `kindFiles` are the generator's tables; `handWritten`
    // holds forms by "<type>:<name>" for functions the generator did not write; `excluded`
    // holds "<type>:<name>" or "<type>:*" entries that are never called.
    void build(lua_State* L, const std::vector<std::string>& kindFiles,
               const std::map<std::string, Forms>& handWritten, const std::set<std::string>& excluded);

    const std::vector<std::string>& types() const { return _types; }
    const ClassInfo* find(const std::string& type) const;
    // The function a call of `name` on an object of `type` reaches; null when there is none or
    // it is excluded.
    const Function* resolve(const std::string& type, const std::string& name) const;
    // Whether an object of `type` has a function `name` at all, excluded or not.
    bool has(const std::string& type, const std::string& name) const;
    bool isA(const std::string& type, const std::string& base) const;
    std::size_t functionCount() const { return _functions.size(); }
    std::size_t formCount() const;

private:
    void readKinds(const std::string& path);

    std::map<std::string, Function> _functions; // by "<owner>:<name>"
    std::map<std::string, ClassInfo> _classes;
    std::map<std::string, Forms> _kinds;
    std::vector<std::string> _types;
};

// The catalog of the running target, built at start-up.
const Catalog& targetCatalog();

} // namespace boundcalls
