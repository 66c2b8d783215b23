#include "scripting/LuaBinding.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "base/FrameHold.h"
#include "base/Ref.h"
#include "base/ScriptRefusal.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"

#include <lua.hpp>
#include <tolua++.h>

namespace gx {

namespace {

LuaBinding::ExceptionTranslator s_translator = nullptr;

// The class tables a guarded function has seen accepted, each with the script type it was
// accepted as. Class tables live in the registry as long as their state, and so does the
// function that remembers them, so a remembered pointer never names another table.
struct AcceptedClasses {
    static constexpr unsigned kSlots = 8;
    const void* tables[kSlots] = {};
    const char* types[kSlots] = {};
    unsigned next = 0;

    bool holds(const void* table, const char* type) const {
        for (unsigned i = 0; i < kSlots; ++i)
            if (tables[i] == table && types[i] == type)
                return true;
        return false;
    }
    void add(const void* table, const char* type) {
        const unsigned slot = next++ % kSlots;
        tables[slot] = table;
        types[slot] = type;
    }
};

// The class tables a method has accepted as its own class, apart from the ones its body
// checks, so the entry's check never pushes those out.
struct SelfClasses {
    static constexpr unsigned kSlots = 4;
    const void* tables[kSlots] = {};
    unsigned next = 0;

    bool holds(const void* table) const {
        for (unsigned i = 0; i < kSlots; ++i)
            if (tables[i] == table)
                return true;
        return false;
    }
    void add(const void* table) { tables[next++ % kSlots] = table; }
};

// Whether each class table seen at the function's positions holds an engine object (derives
// from "gx.Ref"), so a call's holds cost a pointer comparison, not a walk of the class tables.
struct RefClasses {
    static constexpr unsigned kSlots = 4;
    const void* tables[kSlots] = {};
    bool isRef[kSlots] = {};
    unsigned next = 0;
};

// What a guarded function's closure holds: its description and what it has learnt. A
// method registered in a class table knows that class (the name is kept alive as the
// closure's second upvalue).
struct Entry {
    LuaFunction function;
    AcceptedClasses accepted;
    const char* selfType;
    SelfClasses selfAccepted;
    RefClasses refClasses;
    const char* tableType = nullptr; // a static call's class, for its texts (the closure keeps it)
};

// The engine objects a call was given (its receiver and its object arguments), held until it
// returns, so that a script the call runs (a handler, a listener, a callback) cannot free
// them under it. A script error unwinding through the call hands the holds to the release
// pool instead: no engine object's destructor runs while the error unwinds. An object being
// destroyed is never held (base/FrameHold.h): the call is refused, as on a freed one.
class CallHolds {
public:
    CallHolds() = default;
    ~CallHolds() {
        for (unsigned i = 0; i < _count; ++i)
            _held[i]->release();
        if (_more != nullptr) {
            for (Ref* ref : *_more)
                ref->release();
            delete _more;
        }
    }
    CallHolds(const CallHolds&) = delete;
    CallHolds& operator=(const CallHolds&) = delete;

    // False, with nothing held, for an object being destroyed.
    bool hold(Ref* ref) {
        if (!FrameHold::take(ref))
            return false;
        if (_count < kInline) {
            _held[_count++] = ref;
            return true;
        }
        if (_more == nullptr)
            _more = new std::vector<Ref*>();
        _more->push_back(ref);
        return true;
    }
    // A hold that is not the last reference goes at once, as no destructor can run: an object
    // on its sender's stack (an event) is gone before the pool is cleared.
    void handToPool() {
        for (unsigned i = 0; i < _count; ++i)
            FrameHold::letGo(_held[i]);
        _count = 0;
        if (_more != nullptr) {
            for (Ref* ref : *_more)
                FrameHold::letGo(ref);
            _more->clear();
        }
    }

private:
    static constexpr unsigned kInline = 8;
    Ref* _held[kInline]; // the first _count are held
    unsigned _count = 0;
    std::vector<Ref*>* _more = nullptr; // past kInline objects only: no allocation on the usual call
};

constexpr const char* kRefType = "gx.Ref";

// Whether the class table of the value at the index derives from "gx.Ref".
bool holdsRef(lua_State* L, Entry* entry, int index, const void* table) {
    RefClasses& seen = entry->refClasses;
    for (unsigned i = 0; i < RefClasses::kSlots; ++i)
        if (seen.tables[i] == table)
            return seen.isRef[i];
    tolua_Error error;
    const bool isRef = tolua_isusertype(L, index, kRefType, 0, &error) != 0;
    const unsigned slot = seen.next++ % RefClasses::kSlots;
    seen.tables[slot] = table;
    seen.isRef[slot] = isRef;
    return isRef;
}

// The guarded function running on this thread, with the script thread it was called on,
// so the type checks of its body can use what it has learnt; for a method, the box of the
// object at position 1 and its class table as the entry read them.
struct Calling {
    Entry* entry = nullptr;
    lua_State* L = nullptr;
    void* selfBox = nullptr;
    const void* selfTable = nullptr;
};
thread_local Calling t_calling;

// Makes the call the running one for the scope; a script error unwinding through the
// scope puts the one before it back.
class CallingScope {
public:
    explicit CallingScope(const Calling& calling) : _saved(t_calling) { t_calling = calling; }
    ~CallingScope() { t_calling = _saved; }
    CallingScope(const CallingScope&) = delete;
    CallingScope& operator=(const CallingScope&) = delete;

private:
    Calling _saved;
};

// Holds every live engine object among the call's values: script objects whose box holds a
// gx::Ref (that is how the reference maps push them). Position 1 of a method was read by the
// entry already. Answers the position of an object being destroyed, which is not held, or 0.
int holdObjects(lua_State* L, Entry* entry, const Calling& calling, CallHolds& holds) {
    const std::uint32_t positions = entry->function.heldPositions;
    if (positions == 0)
        return 0;
    int first = 1;
    if (calling.selfBox != nullptr && calling.selfTable != nullptr) {
        void* self = *static_cast<void**>(calling.selfBox);
        if ((positions & 2u) != 0 && self != nullptr && holdsRef(L, entry, 1, calling.selfTable) &&
            !holds.hold(static_cast<Ref*>(self)))
            return 1;
        first = 2;
    }
    if ((positions >> first) == 0)
        return 0;
    const int top = lua_gettop(L);
    for (int i = first; i <= top; ++i) {
        if ((positions >> (i < 31 ? i : 31) & 1u) == 0)
            continue;
        if (lua_type(L, i) != LUA_TUSERDATA || lua_objlen(L, i) < sizeof(void*))
            continue;
        void* object = *static_cast<void**>(lua_touserdata(L, i));
        if (object == nullptr || !lua_getmetatable(L, i))
            continue;
        const void* table = lua_topointer(L, -1);
        lua_pop(L, 1);
        if (holdsRef(L, entry, i, table) && !holds.hold(static_cast<Ref*>(object)))
            return i;
    }
    return 0;
}

const char* countFormat(LuaCountText text) {
    switch (text) {
    case LuaCountText::N2:
        return "%s has wrong number of arguments: %d, was expecting %d \n";
    case LuaCountText::N3:
        return "%s has wrong number of arguments: %d, was expecting %d\n ";
    case LuaCountText::N4:
        return "%s has wrong number of arguments: %d, was expecting %d";
    case LuaCountText::N5:
        return " %s has wrong number of arguments: %d, was expecting %d\n";
    case LuaCountText::N6:
        return "%s wrong number of arguments: %d, was expecting %d\n";
    default:
        return "%s has wrong number of arguments: %d, was expecting %d\n";
    }
}

// Runs the body; on a C++ exception pushes the error text and answers -1. Kept apart from
// the entry so that every native local is gone before the script error unwinds.
int runBody(lua_State* L, const LuaFunction& function) {
    std::string message;
    try {
        return function.body(L);
    } catch (const std::exception& e) {
        message = std::string("exception in function '") + function.name + "': " + e.what();
    } catch (...) {
        // A script error raised inside the body is a foreign exception here: it belongs to
        // LuaJIT and must go on unwinding to its protected call.
        if (!std::current_exception())
            throw;
        std::string translated;
        if (s_translator != nullptr && s_translator(translated))
            message = std::string("exception in function '") + function.name + "': " + translated;
        else
            message = std::string("unknown exception in function '") + function.name + "'";
    }
    lua_pushlstring(L, message.data(), message.size());
    return -1;
}

// Whether the object at position 1 is of the method's class or derived from it, as the
// generated methods check their `self`: a hand-written body casts it without a look.
bool selfIsOfClass(lua_State* L, Entry& entry, const void* selfTable) {
    if (selfTable != nullptr && entry.selfAccepted.holds(selfTable))
        return true;
    tolua_Error error;
    if (!tolua_isusertype(L, 1, entry.selfType, 0, &error))
        return false;
    if (selfTable != nullptr)
        entry.selfAccepted.add(selfTable);
    return true;
}

// The script type name of the class table at the index, pushed; nil when it is no class.
void pushClassName(lua_State* L, int table) {
    lua_pushvalue(L, table);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// A script chunk's name as its author knows it: a chunk loaded under a plain name (a module
// key, a file name) reads as that name, not as the runtime's quoted "[string \"Main\"]".
std::string readableSource(const char* shortSource) {
    std::string source = shortSource != nullptr ? shortSource : "?";
    const std::string open = "[string \"";
    if (source.size() > open.size() + 2 && source.compare(0, open.size(), open) == 0 &&
        source.compare(source.size() - 2, 2, "\"]") == 0) {
        const std::string inner = source.substr(open.size(), source.size() - open.size() - 2);
        bool plain = !inner.empty();
        for (char c : inner)
            plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
                              c == '/' || c == '-');
        if (plain)
            return inner;
    }
    return source;
}

std::string placeOf(lua_State* L) {
    lua_Debug frame;
    for (int level = 1; lua_getstack(L, level, &frame) != 0; ++level) {
        if (lua_getinfo(L, "Sl", &frame) != 0 && frame.currentline > 0)
            return readableSource(frame.short_src) + ":" + std::to_string(frame.currentline);
    }
    return std::string();
}

// "<text> (<place>)", or the text alone where no script frame is found.
std::string withPlace(lua_State* L, std::string text) {
    const std::string place = placeOf(L);
    if (!place.empty())
        text += " (" + place + ")";
    return text;
}

// "<lead>: <rest> (<place>)" pushed; a lead ending in a line break takes the rest directly.
void pushPlaced(lua_State* L, const char* lead, const std::string& rest) {
    std::string text;
    if (lead != nullptr && lead[0] != '\0') {
        text = lead;
        if (text.back() != '\n')
            text += ": ";
    }
    text += rest;
    text = withPlace(L, std::move(text));
    lua_pushlstring(L, text.data(), text.size());
}

// What the receiver at position 1 is instead of a live object of the type.
void pushSelfError(lua_State* L, const char* lead, const char* type, const char* call) {
    std::string rest = call != nullptr ? call : "the method";
    const int given = lua_type(L, 1);
    const std::string what = LuaBinding::describeValue(L, 1);
    if (given == LUA_TNONE) {
        rest += " was called without its object";
        if (type != nullptr)
            rest += std::string(", a ") + type + " (call it with ':')";
    } else if (what.compare(0, 8, "a freed ") == 0) {
        rest += " called on " + what + ", which is gone";
    } else {
        rest += " called on " + what;
        if (type != nullptr)
            rest += std::string(", not a ") + type + (given == LUA_TUSERDATA ? "" : " (call it with ':')");
    }
    pushPlaced(L, lead, rest);
}

// The name a script knows the call by.
const char* callName(const LuaFunction& function) {
    return function.scriptName != nullptr    ? function.scriptName
           : function.bindingName != nullptr ? function.bindingName
                                             : function.name;
}

// The name a script knows the call by: its script name, else "<class>:<key>" for a function
// registered in its class table.
std::string entryCallName(const Entry& entry) {
    const LuaFunction& function = entry.function;
    const char* owner = entry.selfType != nullptr ? entry.selfType : entry.tableType;
    if (function.scriptName == nullptr && owner != nullptr && function.name != nullptr)
        return std::string(owner) + ":" + function.name;
    return callName(function);
}

// The class a method belongs to: the one it was registered in, else its script name's part
// before the colon.
std::string methodClass(const Entry& entry) {
    if (entry.selfType != nullptr)
        return entry.selfType;
    const char* name = entry.function.scriptName;
    const char* colon = name != nullptr ? std::strrchr(name, ':') : nullptr;
    return colon != nullptr ? std::string(name, colon) : std::string();
}

// A method called on no live object of its class: the binding layer's invalid-object text,
// followed by what it was called on and where.
int refuseObject(lua_State* L, const Entry& entry) {
    const LuaFunction& function = entry.function;
    {
        char lead[256];
        std::snprintf(lead, sizeof lead, "invalid '%s' in function '%s'%s", function.objectWord,
                      function.bindingName, function.objectTextBreak ? "\n" : "");
        const std::string type = methodClass(entry);
        pushSelfError(L, lead, type.empty() ? nullptr : type.c_str(), entryCallName(entry).c_str());
    }
    return lua_error(L);
}

// A call given an object being destroyed (a handler its destructor runs reaches it): the
// receiver's text is the one for a freed object; an argument's names the call and its position.
int refuseDying(lua_State* L, const LuaFunction& function, int position) {
    if (position == 1 && function.receiver == LuaReceiver::Object)
        return refuseObject(L, *static_cast<Entry*>(lua_touserdata(L, lua_upvalueindex(1))));
    const int argument = function.receiver == LuaReceiver::None ? position : position - 1;
    return luaL_error(L, "%s: argument %d is an object being destroyed", callName(function), argument);
}

// "<lead>: <call> argument <n> ('<name>') expected <kind>, got <kind> (<place>)".
std::string argumentText(lua_State* L, const char* lead, const LuaArgument& argument) {
    const Calling& calling = t_calling;
    const bool inCall = calling.L == L && calling.entry != nullptr;
    const std::string call = inCall ? entryCallName(*calling.entry) : std::string();
    // Scripts count a method's arguments after its object, a static call's after its class.
    const int first = inCall && calling.entry->function.receiver != LuaReceiver::None ? 2 : 1;
    std::string rest = call.empty() ? std::string() : call + " ";
    if (argument.position > 0) {
        rest += "argument " + std::to_string(argument.position);
        if (argument.name != nullptr && argument.name[0] != '\0')
            rest += std::string(" ('") + argument.name + "')";
        rest += std::string(" expected ") +
                (argument.expected != nullptr ? argument.expected : "another kind") + ", got " +
                LuaBinding::describeValue(L, argument.position + first - 1);
    } else {
        const int top = lua_gettop(L);
        if (top < first) {
            rest += "got no arguments";
        } else {
            rest += "got (";
            for (int i = first; i <= top; ++i)
                rest += (i > first ? ", " : "") + LuaBinding::describeValue(L, i);
            rest += ")";
        }
    }
    std::string text;
    if (lead != nullptr && lead[0] != '\0') {
        text = lead;
        if (text.back() != '\n')
            text += ": ";
    }
    return withPlace(L, text + rest);
}

} // namespace

void LuaBinding::setExceptionTranslator(ExceptionTranslator translator) {
    s_translator = translator;
}

void* LuaBinding::toObject(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
        // A script object is a box holding the engine pointer; a box too small for one holds none.
        if (lua_objlen(L, index) < sizeof(void*))
            return nullptr;
        return *static_cast<void**>(lua_touserdata(L, index));
    case LUA_TTABLE:
        // A script table that stands for an object through its ".c_instance" field.
        return tolua_tousertype(L, index, nullptr);
    default:
        return nullptr;
    }
}

bool LuaBinding::isOfType(lua_State* L, int index, const char* type) {
    Entry* entry = t_calling.L == L ? t_calling.entry : nullptr;
    const void* table = nullptr;
    if (entry != nullptr && lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index)) {
        table = lua_topointer(L, -1);
        lua_pop(L, 1);
        if (entry->accepted.holds(table, type))
            return true;
    }
    tolua_Error error;
    if (!tolua_isusertype(L, index, type, 0, &error))
        return false;
    if (table != nullptr)
        entry->accepted.add(table, type);
    return true;
}

void* LuaBinding::toSelf(lua_State* L, const char* type) {
    const Calling& calling = t_calling;
    if (calling.L == L && calling.selfBox != nullptr && calling.selfTable != nullptr &&
        calling.entry->accepted.holds(calling.selfTable, type) && lua_touserdata(L, 1) == calling.selfBox)
        return *static_cast<void**>(calling.selfBox);
    return isOfType(L, 1, type) ? toObject(L, 1) : nullptr;
}

int LuaBinding::enter(lua_State* L) {
    if (L == nullptr)
        return 0;
    auto* entry = static_cast<Entry*>(lua_touserdata(L, lua_upvalueindex(1)));
    const LuaFunction& function = entry->function;

    Calling calling{entry, L, nullptr, nullptr};
    void* box = function.receiver == LuaReceiver::Object ? lua_touserdata(L, 1) : nullptr;
    if (box != nullptr && lua_objlen(L, 1) >= sizeof(void*)) {
        // The common case, read once for the body's type check. A light userdata has no
        // length, so only a box of the size of a pointer passes.
        calling.selfBox = box;
        if (lua_getmetatable(L, 1)) {
            calling.selfTable = lua_topointer(L, -1);
            lua_pop(L, 1);
        }
    }
    if (function.receiver == LuaReceiver::Object &&
        ((calling.selfBox != nullptr ? *static_cast<void**>(calling.selfBox) : toObject(L, 1)) == nullptr ||
         (entry->selfType != nullptr && !selfIsOfClass(L, *entry, calling.selfTable)))) {
        return refuseObject(L, *entry);
    }
    if (function.acceptedCounts != 0) {
        const int count = lua_gettop(L) - (function.receiver == LuaReceiver::None ? 0 : 1);
        const int bit = count < 31 ? count : 31;
        const bool accepted = count >= 0 && (function.acceptedCounts >> bit & 1u) != 0;
        if (!accepted) {
            if (function.countText == LuaCountText::Silent)
                return 0;
            // The runtime's formatted error: the calling script's position goes in front.
            return luaL_error(L, countFormat(function.countText), function.scriptName, count,
                              function.expectedCount);
        }
    }
    CallHolds holds;
    if (!function.guardOnly) {
        if (const int dying = holdObjects(L, entry, calling, holds)) {
            holds.handToPool();
            return refuseDying(L, function, dying);
        }
    }
    int results = 0;
    try {
        CallingScope scope(calling);
        const ScriptRefusal::Scope refusals;
        results = runBody(L, function);
        // A refusal the engine answered with a log line alone (an add past a cap) is the
        // script's error all the same.
        if (results >= 0 && !refusals.text().empty()) {
            const char* name = function.scriptName != nullptr ? function.scriptName : function.name;
            luaL_where(L, 1);
            lua_pushfstring(L, "%s: %s", name != nullptr ? name : "?", refusals.text().c_str());
            lua_concat(L, 2);
            results = -1;
        }
    } catch (...) {
        holds.handToPool();
        throw;
    }
    if (results < 0) {
        holds.handToPool();
        return lua_error(L);
    }
    return results;
}

std::string LuaBinding::scriptPosition(lua_State* L) {
    return placeOf(L);
}

std::string LuaBinding::describeValue(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE)
        return "nothing";
    if (type != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return lua_typename(L, type);
    const int table = lua_gettop(L);
    pushClassName(L, table);
    std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "userdata";
    lua_pop(L, 2);
    if (lua_objlen(L, index) >= sizeof(void*) && *static_cast<void**>(lua_touserdata(L, index)) == nullptr)
        return "a freed " + name;
    return name;
}

std::string LuaBinding::currentCallName(lua_State* L) {
    const Calling& calling = t_calling;
    if (calling.L != L || calling.entry == nullptr)
        return std::string();
    return entryCallName(*calling.entry);
}

int LuaBinding::placedError(lua_State* L, const char* lead, const std::string& rest) {
    pushPlaced(L, lead, rest);
    return lua_error(L);
}

int LuaBinding::argumentError(lua_State* L, const char* lead, const LuaArgument& argument) {
    {
        const std::string text = argumentText(L, lead, argument);
        lua_pushlstring(L, text.data(), text.size());
    }
    return lua_error(L);
}

int LuaBinding::checkHandler(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TFUNCTION || type == LUA_TNIL || type == LUA_TNONE)
        return index;
    const Calling& calling = t_calling;
    const bool skipsFirst =
        calling.L == L && calling.entry != nullptr && calling.entry->function.receiver != LuaReceiver::None;
    LuaArgument argument;
    argument.note(skipsFirst ? index - 1 : index, "handler", "function or nil");
    return argumentError(L, nullptr, argument);
}

int LuaBinding::selfError(lua_State* L, const char* lead, const char* type) {
    const std::string call = currentCallName(L);
    pushSelfError(L, lead, type, call.empty() ? nullptr : call.c_str());
    return lua_error(L);
}

std::string LuaBinding::callPlace() {
    const Calling& calling = t_calling;
    if (calling.L == nullptr || calling.entry == nullptr)
        return std::string();
    const LuaFunction& function = calling.entry->function;
    const char* name = function.scriptName != nullptr ? function.scriptName : function.name;
    std::string place;
    lua_Debug caller;
    if (lua_getstack(calling.L, 1, &caller) != 0 && lua_getinfo(calling.L, "Sl", &caller) != 0 &&
        caller.currentline > 0) {
        place = std::string(caller.short_src) + ":" + std::to_string(caller.currentline);
    }
    if (name != nullptr)
        place += (place.empty() ? "" : ", ") + std::string(name);
    return place;
}

void LuaBinding::push(lua_State* L, const LuaFunction& function, const char* selfType) {
    // The description travels with the closure, so no table of them has to outlive the state.
    auto* entry = static_cast<Entry*>(lua_newuserdata(L, sizeof(Entry)));
    new (entry) Entry{function, AcceptedClasses{}, nullptr, SelfClasses{}, RefClasses{}, nullptr};
    if (selfType == nullptr || function.receiver != LuaReceiver::Object) {
        if (selfType != nullptr && function.receiver == LuaReceiver::Table) {
            // Only to name a static call in its error texts, as scripts write it.
            lua_pushstring(L, selfType);
            entry->tableType = lua_tostring(L, -1);
            lua_pushcclosure(L, enter, 2);
            return;
        }
        lua_pushcclosure(L, enter, 1);
        return;
    }
    lua_pushstring(L, selfType);
    entry->selfType = lua_tostring(L, -1);
    lua_pushcclosure(L, enter, 2);
}

namespace {

// Whether the value at the index is still the script value of its object: the object
// library's box of values keeps its values weakly, and the collector drops a value from it
// before the value's collector runs, so while the state runs only a script's own call finds
// it there.
bool isLiveValue(lua_State* L, int index, void* object) {
    const int top = lua_gettop(L);
    ScriptRefMaps::pushUserBoxOf(L, index);
    bool live = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        live = lua_rawequal(L, -1, index) != 0;
    }
    lua_settop(L, top);
    return live;
}

// Whether the state is closing: it collects every value, live or not, on its main thread,
// calling the collector from the object library's "__gc" and from no script.
bool isClosing(lua_State* L) {
    const bool mainThread = lua_pushthread(L) != 0;
    lua_pop(L, 1);
    lua_Debug caller;
    lua_Debug below;
    return mainThread && lua_getstack(L, 1, &caller) != 0 && lua_getinfo(L, "S", &caller) != 0 &&
           caller.what != nullptr && caller.what[0] == 'C' && lua_getstack(L, 2, &below) == 0;
}

int collectUnreachable(lua_State* L) {
    const lua_CFunction body = lua_tocfunction(L, lua_upvalueindex(1));
    if (!lua_isuserdata(L, 1) || lua_islightuserdata(L, 1) || lua_objlen(L, 1) < sizeof(void*))
        return luaL_error(L,
                          ".collector deletes an object when its script value is collected; it takes no %s",
                          luaL_typename(L, 1));
    void* object = *static_cast<void**>(lua_touserdata(L, 1));
    if (object == nullptr)
        return 0;
    if (isLiveValue(L, 1, object) && !isClosing(L))
        return luaL_error(L,
                          ".collector deletes an object when its script value is collected; a script cannot "
                          "call it on a value it still has");
    return body(L);
}

} // namespace

void LuaBinding::setCollector(lua_State* L, lua_CFunction body) {
    lua_pushstring(L, ".collector");
    lua_pushcfunction(L, body);
    lua_pushcclosure(L, collectUnreachable, 1);
    lua_rawset(L, -3);
}

void LuaBinding::push(lua_State* L, lua_CFunction body, const char* name) {
    LuaFunction function(name, body);
    function.guardOnly = true;
    push(L, function);
}

void LuaBinding::registerGlobals(lua_State* L, const LuaFunction* functions, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        push(L, functions[i]);
        lua_setglobal(L, functions[i].name);
    }
}

void LuaBinding::registerInTable(lua_State* L, int tableIndex, const LuaFunction* functions,
                                 std::size_t count, const char* selfType) {
    const int table =
        tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX ? lua_gettop(L) + tableIndex + 1 : tableIndex;
    // The methods of a class table are methods of that class.
    if (selfType == nullptr)
        pushClassName(L, table);
    else
        lua_pushstring(L, selfType);
    const char* className = lua_tostring(L, -1);
    for (std::size_t i = 0; i < count; ++i) {
        lua_pushstring(L, functions[i].name);
        push(L, functions[i], className);
        lua_rawset(L, table);
    }
    lua_pop(L, 1);
}

bool LuaBinding::registerInClass(lua_State* L, const char* scriptType, const LuaFunction* functions,
                                 std::size_t count) {
    luaL_getmetatable(L, scriptType);
    const bool found = lua_istable(L, -1);
    if (found)
        registerInTable(L, -1, functions, count);
    lua_pop(L, 1);
    return found;
}

namespace {

std::string bindingArgumentText(lua_State* L, const char* bindingName, tolua_Error* error,
                                const LuaArgument& argument) {
    LuaArgument noted = argument;
    std::string lead;
    if (error != nullptr) {
        // The object library's argument-type text, as its error report words it.
        const char* provided = tolua_typename(L, error->index);
        const std::string given = provided != nullptr ? provided : "?";
        lua_pop(L, 1);
        const char* expected = error->type != nullptr ? error->type : "?";
        const bool pastTheEnd = std::strcmp(expected, "[no object]") == 0;
        lead = std::string("error in function '") + bindingName + "'.\n     argument #" +
               std::to_string(error->index) + (error->array ? " is array of '" : " is '") + given + "'; " +
               (error->array ? "array of '" : "'") + expected + "' expected.\n";
        if (noted.position == 0) {
            const Calling& calling = t_calling;
            const bool skipsFirst = calling.L == L && calling.entry != nullptr &&
                                    calling.entry->function.receiver != LuaReceiver::None;
            noted.note(skipsFirst ? error->index - 1 : error->index, nullptr,
                       pastTheEnd ? "no more arguments" : error->type);
        }
    } else {
        lead = std::string("invalid arguments in function '") + bindingName + "'";
        if (ScriptRefusal::isNoted())
            lead += ": " + ScriptRefusal::noted();
    }
    return argumentText(L, lead.c_str(), noted);
}

} // namespace

int bindingNullArgument(lua_State* L, const char* scriptName, int position, const char* argument,
                        const char* type) {
    {
        const Calling& calling = t_calling;
        const bool skipsFirst = calling.L == L && calling.entry != nullptr &&
                                calling.entry->function.receiver != LuaReceiver::None;
        const std::string text =
            withPlace(L, std::string(scriptName) + ": argument " + std::to_string(position) + " ('" +
                             argument + "') is nil or a freed object; a " + type + " is needed, got " +
                             LuaBinding::describeValue(L, skipsFirst ? position + 1 : position));
        lua_pushlstring(L, text.data(), text.size());
    }
    return lua_error(L);
}

int bindingArgumentError(lua_State* L, const char* bindingName, tolua_Error* error,
                         const LuaArgument& argument) {
    {
        const std::string text = bindingArgumentText(L, bindingName, error, argument);
        lua_pushlstring(L, text.data(), text.size());
    }
    return lua_error(L);
}

} // namespace gx
