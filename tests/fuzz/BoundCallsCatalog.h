#pragma once

// What the bound calls target can call: every class table the script modules register, with
// its bases and functions, found by walking the script state at start-up, and for each
// generated function the argument kinds of its accepted forms, read from the tables the
// bindings generator writes (<module>.kinds.lua). Hand-written functions have the forms
// tools/bindings/handwritten.kinds.lua lists for them, in the same shape (an empty list for one
// that takes no number; handlers with the callbacks the engine calls). The tolua table ("tolua")
// counts as a class whose functions take no receiver. The catalog test adds the plain tables of
// functions (gx.utils, gx.DrawPrimitives, ...: classes whose functions take no receiver either)
// and the property setters of the class tables (".set.<name>", called as a method).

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
    // Whether a catalog lists it, with forms or none.
    bool listed = false;
};

struct ClassInfo {
    std::string type;
    std::vector<std::string> bases;         // nearest first
    std::vector<const Function*> functions; // its own and inherited ones, excluded ones left out
    bool free = false;                      // a plain table: its functions take no receiver
};

// What a catalog finds besides the class tables: the plain tables of functions and the class
// tables' property setters.
struct Reach {
    bool plainTables = false;
    bool properties = false;
};

class Catalog {
public:
    // Walks the state's class tables; `kindFiles` are the tables of forms by "<type>:<name>"
    // (a later file's entry replaces an earlier one's); `excluded` holds "<type>:<name>" or
    // "<type>:*" entries that are never called.
    void build(lua_State* L, const std::vector<std::string>& kindFiles, const std::set<std::string>& excluded,
               Reach reach = Reach());

    const std::vector<std::string>& types() const { return _types; }
    const ClassInfo* find(const std::string& type) const;
    // The function a call of `name` on an object of `type` reaches; null when there is none or
    // it is excluded.
    const Function* resolve(const std::string& type, const std::string& name) const;
    // Whether an object of `type` has a function `name` at all, excluded or not.
    bool has(const std::string& type, const std::string& name) const;
    bool isA(const std::string& type, const std::string& base) const;
    // Whether the type is a table whose functions take no receiver (the tolua table, a plain
    // table).
    bool isFree(const std::string& type) const;
    // Pushes the table of a type: its class table, or the plain table it names.
    void pushTable(lua_State* L, const std::string& type) const;
    // Pushes the function of an entry of the type's table ("name", or ".set.name").
    void pushFunction(lua_State* L, const std::string& type, const std::string& name) const;
    std::size_t functionCount() const { return _functions.size(); }
    std::size_t formCount() const;

private:
    void readKinds(const std::string& path);

    std::map<std::string, Function> _functions; // by "<owner>:<name>"
    std::map<std::string, ClassInfo> _classes;
    std::map<std::string, Forms> _kinds;
    std::vector<std::string> _types;
    std::set<std::string> _plain; // the plain tables among the types
};

// The catalog of the running target, built at start-up.
const Catalog& targetCatalog();

} // namespace boundcalls
