#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace gx {

// What sits at stack position 1 when a registered function is called.
enum class LuaReceiver : std::uint8_t {
    None,   // a global or loader: every value is an argument
    Table,  // the class table of a static call ("gx.Sequence:create"); not checked
    Object, // the object of a method call; checked before anything else
};

// The count texts of the binding layer: the operation's script name, the actual count and
// the expected count, in that order.
enum class LuaCountText : std::uint8_t {
    Silent, // a wrong count returns no result and raises nothing
    N1,     // "%s has wrong number of arguments: %d, was expecting %d\n"
    N2,     // ... "%d \n"
    N3,     // ... "%d\n "
    N4,     // ... "%d"
    N5,     // " %s has wrong ..."
    N6,     // "%s wrong number of arguments: %d, was expecting %d\n"
};

// The argument a bound call could not take, for its error text: the position as scripts count
// them (1 is the first after the object of a method), the parameter's name where the binding
// knows it, and the kind the call takes there. A call that tried several forms keeps the
// argument the furthest form got to.
struct LuaArgument {
    int position = 0; // 0: none noted
    const char* name = nullptr;
    const char* expected = nullptr;

    void note(int at, const char* parameter, const char* kind) {
        if (at <= position)
            return;
        position = at;
        name = parameter;
        expected = kind;
    }
};

// One native function as scripts see it, with the checks its entry makes before the body
// runs. Built with the chained setters, usually in a static table:
//   LuaFunction("setTag", setTag).object("cobj", "lua_gx_Node_setTag").count(1, "gx.Node:setTag")
struct LuaFunction {
    const char* name = nullptr; // the key it is registered under
    lua_CFunction body = nullptr;
    LuaReceiver receiver = LuaReceiver::None;
    // Invalid-object text: "invalid '<objectWord>' in function '<bindingName>'" plus an
    // optional line break.
    const char* objectWord = nullptr;
    const char* bindingName = nullptr;
    bool objectTextBreak = false;
    // Bit n set: n arguments are accepted; bit 31 stands for 31 and every count above it,
    // so a variable list can be open-ended. 0 accepts any count.
    std::uint32_t acceptedCounts = 0;
    int expectedCount = 0;
    const char* scriptName = nullptr;
    LuaCountText countText = LuaCountText::N1;
    // Bit n set: an engine object at stack position n (bit 31: 31 and above) is held for the
    // call. Every position by default; a generated function names those of its receiver and
    // object parameters.
    std::uint32_t heldPositions = ~std::uint32_t{0};
    // Only the exception guard: no holds on the values (a module loader, a collector).
    bool guardOnly = false;

    constexpr LuaFunction() = default;
    constexpr LuaFunction(const char* inName, lua_CFunction inBody) : name(inName), body(inBody) {}

    // A method: the object at position 1 must be a live script object.
    constexpr LuaFunction object(const char* word, const char* binding, bool lineBreak = false) const {
        LuaFunction copy = *this;
        copy.receiver = LuaReceiver::Object;
        copy.objectWord = word;
        copy.bindingName = binding;
        copy.objectTextBreak = lineBreak;
        return copy;
    }
    // The name scripts call it by, for its error texts, where no count check gives one.
    constexpr LuaFunction named(const char* script) const {
        LuaFunction copy = *this;
        copy.scriptName = script;
        return copy;
    }
    // A static function called with the colon form: position 1 holds the class table.
    constexpr LuaFunction onTable() const {
        LuaFunction copy = *this;
        copy.receiver = LuaReceiver::Table;
        return copy;
    }
    // Holds engine objects at the positions whose bit is set, none elsewhere.
    constexpr LuaFunction holding(std::uint32_t positions) const {
        LuaFunction copy = *this;
        copy.heldPositions = positions;
        return copy;
    }
    // Accepts exactly `expected` arguments.
    constexpr LuaFunction count(int expected, const char* script,
                                LuaCountText text = LuaCountText::N1) const {
        return counts(std::uint32_t{1} << expected, expected, script, text);
    }
    // Accepts every count whose bit is set; the text names `expected`.
    constexpr LuaFunction counts(std::uint32_t accepted, int expected, const char* script,
                                 LuaCountText text = LuaCountText::N1) const {
        LuaFunction copy = *this;
        copy.acceptedCounts = accepted;
        copy.expectedCount = expected;
        copy.scriptName = script;
        copy.countText = text;
        return copy;
    }
};

// The one boundary between scripts and native code: every native function reaches the
// script state through here. The entry checks the object and the argument count in the
// binding layer's own texts, holds the engine objects it was given (its receiver and object
// arguments) until the call returns, and turns C++ exceptions into script errors, because an
// exception must never unwind through LuaJIT's frames.
class LuaBinding {
public:
    // Called inside a catch block for an exception that is not a std::exception; it may
    // rethrow to look at it. True when it wrote the script error text into message.
    using ExceptionTranslator = bool (*)(std::string& message);
    // A higher layer installs it for its own exception types; null removes it.
    static void setExceptionTranslator(ExceptionTranslator translator);

    // Pushes the function as a guarded script function. A method given its class's script
    // type refuses an object of another class at position 1 with its invalid-object text,
    // before the body runs.
    static void push(lua_State* L, const LuaFunction& function, const char* selfType = nullptr);
    // Pushes a plain native function (a module loader, say) with only the exception guard.
    static void push(lua_State* L, lua_CFunction body, const char* name);
    // Sets ".collector" of the class table on top: the object library calls it when a value a
    // script owns is collected, to delete the object. Scripts reach it too, as a field of the
    // class table (and through "__gc"); their call, on a value still alive, gets a script error.
    static void setCollector(lua_State* L, lua_CFunction body);

    static void registerGlobals(lua_State* L, const LuaFunction* functions, std::size_t count);
    // Raw sets into the table at the index. The methods of a class table, or of the class
    // named (for its ".get" and ".set" tables), check that their object is of that class.
    static void registerInTable(lua_State* L, int tableIndex, const LuaFunction* functions, std::size_t count,
                                const char* selfType = nullptr);
    // Raw sets into the class table registered under the script type name, replacing
    // functions of the same name; false, changing nothing, when there is no such class.
    static bool registerInClass(lua_State* L, const char* scriptType, const LuaFunction* functions,
                                std::size_t count);

    template <std::size_t N> static void registerGlobals(lua_State* L, const LuaFunction (&functions)[N]) {
        registerGlobals(L, functions, N);
    }
    template <std::size_t N>
    static void registerInTable(lua_State* L, int tableIndex, const LuaFunction (&functions)[N],
                                const char* selfType = nullptr) {
        registerInTable(L, tableIndex, functions, N, selfType);
    }
    template <std::size_t N>
    static bool registerInClass(lua_State* L, const char* scriptType, const LuaFunction (&functions)[N]) {
        return registerInClass(L, scriptType, functions, N);
    }

    // The engine object at the index, null for nil, a non-object or a dead object.
    // The bound call under way on this thread, as "Main.lua:12, gx.Sprite:create" (the
    // calling script's file:line, then the call's script name); empty outside one.
    static std::string callPlace();

    // Where the script that made the bound call stands, "Main.lua:12" (a chunk named by its
    // module key reads "Main:12"); empty when no script frame is below the call.
    static std::string scriptPosition(lua_State* L);
    // What a script passed, as an error names it: "nil", "number", "table", "gx.Sprite", "a
    // freed gx.Sprite".
    static std::string describeValue(lua_State* L, int index);
    // The name scripts call the bound call under way by ("gx.Node:setScale"); empty outside one.
    static std::string currentCallName(lua_State* L);
    // Raises "<lead>: <call> argument <n> ('<name>') expected <kind>, got <kind> (<place>)"; a
    // lead ending in a line break is followed by the rest directly. Without an argument noted,
    // the rest lists the kinds the call got. A null lead starts the text with the call.
    static int argumentError(lua_State* L, const char* lead, const LuaArgument& argument);
    // Raises "<lead>: <the rest> (<place>)", or "<the rest> (<place>)" for a null lead.
    static int placedError(lua_State* L, const char* lead, const std::string& rest);
    // A method called on no live object of its class (`type`): "<lead>: <call> called on a
    // freed gx.Sprite (<place>)", or on what it was called on instead, and raises it.
    static int selfError(lua_State* L, const char* lead, const char* type);

    // A handler a script registers at stack index `index`: a function, or nil for none. Raises
    // "<call> argument <n> ('handler') expected function or nil, got <what> (<place>)" for
    // anything else; answers the index.
    static int checkHandler(lua_State* L, int index);

    static void* toObject(lua_State* L, int index);
    // Whether the object library accepts the value at the index as the script type: nil, or
    // an object whose class table is the type's or one derived from it. Inside a guarded
    // function, a class table once accepted for the type is remembered by that function, so
    // later calls check it by its pointer before any table walk.
    static bool isOfType(lua_State* L, int index, const char* type);
    // The engine object at position 1 when it is accepted as the script type, else null (a
    // dead object reads as null). Inside a guarded method the entry has already read the
    // object's box and class table, so this is a pointer comparison and one load.
    static void* toSelf(lua_State* L, const char* type);

private:
    static int enter(lua_State* L);
};

} // namespace gx
