/*
 * Carries calls from Lua into the engine in two independent groups: screen capture and node search
 * under gx.utils, and global matrix and vector functions. Each binding reads its arguments from
 * the Lua stack, converts them to local C++ values, runs the engine call and pushes a fresh
 * result, so a script must take the returned matrix rather than expect its own table to change.
 * The function tables near the end tie script names to these bindings, and one registration method
 * installs each table. Only the screen capture keeps something after its call returns: a reference
 * to the script function, held until the capture reports back.
 */
#include "scripting/LuaUtilityBindings.h"

#include <lua.hpp>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/NodeSearch.h"
#include "2d/ScreenCapture.h"
#include "io/FileUtils.h"
#include "io/WritableFolders.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// nil reads as the empty text.
std::string optionalText(lua_State* L, int index) {
    // Only an explicit nil stops here. A position past the top of the stack has no value at all,
    // which lua_isnil does not count as nil, so a left-out argument still goes to the converter.
    std::string text;
    if (!lua_isnil(L, index))
        luaval_to_std_string(L, index, &text);
    return text;
}

// utils:captureScreen(function, fileName): the function is called once with the success
// flag and the saved path, then released.
int captureScreenFunction(lua_State* L) {
    // The count includes the utils table at position 1, so the function stands at 2 and the file
    // name at 3. Without a function nothing is captured and no error is raised.
    if (lua_gettop(L) < 2 || !lua_isfunction(L, 2))
        return 0;
    const std::string fileName = optionalText(L, 3);
    // Asked of the file gate now for the script's error; the save asks again as it writes.
    FileUtils* files = FileUtils::getInstance();
    // An empty name skips the gate. A relative name is tested where it would land, so "shot.png"
    // is checked as the writable path followed by "shot.png", while the capture below still
    // receives the name as the script gave it.
    if (!fileName.empty() &&
        !WritableFolders::admits(files->isAbsolutePath(fileName) ? fileName
                                                                 : files->getWritablePath() + fileName,
                                 "save a screen capture as"))
        return luaL_error(
            L,
            "utils:captureScreen: argument 2 ('fileName') '%s' lies outside the writable, caches "
            "and temporary folders, or crosses a link in them",
            fileName.c_str());
    // Taken only after the gate: luaL_error does not return, so a reference made earlier would
    // have no callback to remove it.
    const int handler = ScriptRefMaps::referenceFunction(L, 2);
    utils::captureScreen(
        [handler](bool succeeded, const std::string& outputFile) {
            // A capture that ends after the script engine went calls no one.
            if (!LuaEngine::hasInstance())
                return;
            LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
            // The pushes set the order of the script function's parameters, and their number must
            // match the 2 given to executeFunctionByHandler.
            stack->pushBoolean(succeeded);
            stack->pushString(outputFile.c_str());
            stack->executeFunctionByHandler(handler, 2);
            stack->clean();
            // Ends the reference made before the capture; the handler number must not be used
            // after this.
            LuaEngine::getInstance()->removeScriptHandler(handler);
        },
        fileName);
    return 0;
}

// Gives null for nil and for a value of another type. The type test has to come first, because the
// static_cast below checks nothing.
Node* nodeAt(lua_State* L, int index) {
    if (lua_isnil(L, index) || !LuaBinding::isOfType(L, index, "gx.Node"))
        return nullptr;
    return static_cast<Node*>(LuaBinding::toObject(L, index));
}

// Where a search's node argument stands: after the table in the colon form (utils:find...),
// first in the dot form. A node is never a table, so a table first is the one called on.
int nodeArgument(lua_State* L) {
    return lua_istable(L, 1) ? 2 : 1;
}

// utils:findChildren(node, pattern) or utils.findChildren(node, pattern); without a node, no
// result.
int findChildrenFunction(lua_State* L) {
    // The pattern follows the node directly: utils:findChildren(root, "a") has the node at 2 and
    // the pattern at 3, the dot form has them at 1 and 2.
    const int at = nodeArgument(L);
    Node* node = nodeAt(L, at);
    // The search takes a reference, so a null node must not get past this point.
    if (node == nullptr)
        return 0;
    const std::vector<Node*> found = utils::findChildren(*node, optionalText(L, at + 1));
    lua_newtable(L);
    // Counts the nodes stored, not those visited, so a skipped null leaves no hole: a, null, b
    // becomes {a, b} at 1 and 2. When nothing matches, the script gets an empty table.
    int index = 1;
    for (Node* child : found) {
        if (child == nullptr)
            continue;
        object_to_luaval(L, "gx.Node", child);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

// utils.findChild(node, name) or utils:findChild(node, name).
int findChildFunction(lua_State* L) {
    const int at = nodeArgument(L);
    Node* found = utils::findChild(nodeAt(L, at), optionalText(L, at + 1));
    // A failed search answers with an explicit nil, unlike findChildren, which returns no value at
    // all when it has no node.
    if (found == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    object_to_luaval(L, "gx.Node", found);
    return 1;
}

// Inverts a local copy read from the argument and hands back the result as a separate matrix.
int getInversed(lua_State* L) {
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix))
        return 0;
    mat4_to_luaval(L, matrix.getInversed());
    return 1;
}

// The argument count picks the form. Two or three arguments mean a matrix and a vector table, and
// give a four-part vector; five or six mean a matrix and the numbers x, y, z, w, and give a
// three-part one. The last argument of the longer counts is not read, and four arguments give no
// result.
int transformVector(lua_State* L) {
    const int argc = lua_gettop(L);
    Mat4 matrix;
    if (argc == 2 || argc == 3) {
        Vec4 vector;
        if (!luaval_to_mat4(L, 1, &matrix) || !luaval_to_vec4(L, 2, &vector))
            return 0;
        Vec4 result;
        matrix.transformVector(vector, &result);
        vec4_to_luaval(L, result);
        return 1;
    }
    if (argc == 5 || argc == 6) {
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        if (!luaval_to_mat4(L, 1, &matrix))
            return 0;
        for (int i = 0; i < 4; ++i) {
            // The matrix holds position 1, so values[0] comes from position 2 and values[3] from
            // position 5.
            if (!luaval_to_number(L, i + 2, &values[i]))
                return 0;
        }
        Vec3 result;
        matrix.transformVector(static_cast<float>(values[0]), static_cast<float>(values[1]),
                               static_cast<float>(values[2]), static_cast<float>(values[3]), &result);
        vec3_to_luaval(L, result);
        return 1;
    }
    return 0;
}

// (matrix, scale, rotation, translation): a part is wanted unless its value is nil; a
// missing value is not nil, so all three are passed.
int decompose(lua_State* L) {
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix))
        return 0;
    // A value that is not nil does more than mark a part as wanted: it must also convert to that
    // part's type, or the whole call gives no result.
    const bool wantScale = !lua_isnil(L, 2);
    const bool wantRotation = !lua_isnil(L, 3);
    const bool wantTranslation = !lua_isnil(L, 4);
    Vec3 scale, translation;
    Quaternion rotation;
    if ((wantScale && !luaval_to_vec3(L, 2, &scale)) ||
        (wantRotation && !luaval_to_quaternion(L, 3, &rotation)) ||
        (wantTranslation && !luaval_to_vec3(L, 4, &translation)))
        return 0;
    // With all three nil there is nothing to extract, and the script gets no value instead of an
    // empty table.
    if (!wantScale && !wantRotation && !wantTranslation)
        return 0;
    // A null pointer leaves that part out, and the result table then lacks its key: with only the
    // scale wanted it holds "scale" and nothing else.
    matrix.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
                     wantTranslation ? &translation : nullptr);
    lua_newtable(L);
    if (wantScale) {
        vec3_to_luaval(L, scale);
        lua_setfield(L, -2, "scale");
    }
    if (wantRotation) {
        quaternion_to_luaval(L, rotation);
        lua_setfield(L, -2, "rotation");
    }
    if (wantTranslation) {
        vec3_to_luaval(L, translation);
        lua_setfield(L, -2, "translation");
    }
    return 1;
}

// The operands keep the script's order. Matrix multiplication is not commutative, so swapping them
// would change the result.
int multiply(lua_State* L) {
    Mat4 a, b;
    if (!luaval_to_mat4(L, 1, &a) || !luaval_to_mat4(L, 2, &b))
        return 0;
    Mat4 product;
    Mat4::multiply(a, b, &product);
    mat4_to_luaval(L, product);
    return 1;
}

// Moves a local copy of the matrix by the offset. The count must be exactly two, so an extra
// argument gives no result.
int translate(lua_State* L) {
    Mat4 matrix;
    Vec3 offset;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &matrix) || !luaval_to_vec3(L, 2, &offset))
        return 0;
    matrix.translate(offset);
    mat4_to_luaval(L, matrix);
    return 1;
}

// The matrix argument must convert for the call to go on; it then serves as the output of the
// static createRotationZ. The angle is narrowed from Lua's double to float.
int createRotationZ(lua_State* L) {
    Mat4 matrix;
    double angle = 0.0;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &matrix) || !luaval_to_number(L, 2, &angle))
        return 0;
    Mat4::createRotationZ(static_cast<float>(angle), &matrix);
    mat4_to_luaval(L, matrix);
    return 1;
}

// The argument must be a valid matrix although none of its numbers survive; the script gets the
// identity as the return value.
int setIdentity(lua_State* L) {
    Mat4 matrix;
    if (lua_gettop(L) != 1 || !luaval_to_mat4(L, 1, &matrix))
        return 0;
    matrix.setIdentity();
    mat4_to_luaval(L, matrix);
    return 1;
}

// Takes one vector table or three separate numbers, chosen by count alone. Any other count, or a
// failed conversion, leaves before a matrix is pushed.
int createTranslation(lua_State* L) {
    const int argc = lua_gettop(L);
    Mat4 matrix;
    if (argc == 1) {
        Vec3 offset;
        if (!luaval_to_vec3(L, 1, &offset, "gx.Mat4.createTranslation"))
            return 0;
        Mat4::createTranslation(offset, &matrix);
    } else if (argc == 3) {
        double xyz[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < 3; ++i) {
            if (!luaval_to_number(L, i + 1, &xyz[i], "gx.Mat4.createTranslation"))
                return 0;
        }
        Mat4::createTranslation(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                                static_cast<float>(xyz[2]), &matrix);
    } else {
        return 0;
    }
    mat4_to_luaval(L, matrix);
    return 1;
}

// Two arguments are read as an axis and an angle, one as a quaternion. The count decides, so a
// lone axis would be converted as a quaternion.
int createRotation(lua_State* L) {
    const int argc = lua_gettop(L);
    Mat4 matrix;
    if (argc == 2) {
        Vec3 axis;
        double angle = 0.0;
        if (!luaval_to_vec3(L, 1, &axis, "gx.Mat4.createRotation") ||
            !luaval_to_number(L, 2, &angle, "gx.Mat4.createRotation"))
            return 0;
        Mat4::createRotation(axis, static_cast<float>(angle), &matrix);
    } else if (argc == 1) {
        Quaternion rotation;
        if (!luaval_to_quaternion(L, 1, &rotation, "gx.Mat4.createRotation"))
            return 0;
        Mat4::createRotation(rotation, &matrix);
    } else {
        return 0;
    }
    mat4_to_luaval(L, matrix);
    return 1;
}

// A third argument is accepted and must convert to a vector, but it is neither read further nor
// written to; the product is the return value. For {1, 0, 0} and {0, 1, 0} that is {0, 0, 1}.
int cross(lua_State* L) {
    const int argc = lua_gettop(L);
    Vec3 a, b, unused;
    if ((argc != 2 && argc != 3) || !luaval_to_vec3(L, 1, &a) || !luaval_to_vec3(L, 2, &b) ||
        (argc == 3 && !luaval_to_vec3(L, 3, &unused)))
        return 0;
    Vec3 result;
    Vec3::cross(a, b, &result);
    vec3_to_luaval(L, result);
    return 1;
}

const LuaFunction kUtilsFunctions[] = {
    LuaFunction("captureScreen", captureScreenFunction),
    // Any count: the name is for the errors its search raises.
    LuaFunction("findChildren", findChildrenFunction).counts(0, 0, "gx.utils:findChildren"),
    LuaFunction("findChild", findChildFunction).counts(0, 0, "gx.utils:findChild"),
};

// These become globals, so the prefix in each name does the work a class table would do. Scripts
// call them by these exact strings.
const LuaFunction kMat4Functions[] = {
    LuaFunction("mat4_getInversed", getInversed),
    LuaFunction("mat4_transformVector", transformVector),
    LuaFunction("mat4_decompose", decompose),
    LuaFunction("mat4_multiply", multiply),
    LuaFunction("mat4_translate", translate),
    LuaFunction("mat4_createRotationZ", createRotationZ),
    LuaFunction("mat4_setIdentity", setIdentity),
    LuaFunction("mat4_createTranslation", createTranslation),
    LuaFunction("mat4_createRotation", createRotation),
    LuaFunction("vec3_cross", cross),
};

} // namespace

// Reuses the "gx" and "utils" tables if they exist, so functions already placed there stay, and
// creates whichever is missing.
void LuaUtilityBindings::registerUtilsBindings(lua_State* L) {
    lua_getglobal(L, "gx");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setglobal pops the value it stores; the copy keeps the table on the stack for the
        // steps below.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "gx");
    }
    lua_getfield(L, -1, "utils");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        // The stack now holds gx, utils and the copy of utils, which puts gx at -3.
        lua_setfield(L, -3, "utils");
    }
    LuaBinding::registerInTable(L, lua_gettop(L), kUtilsFunctions);
    // Removes utils and gx, leaving the stack as it was on entry.
    lua_pop(L, 2);
}

// Needs neither the "gx" table nor the other registration, so the two can run in either order.
void LuaUtilityBindings::registerMat4Bindings(lua_State* L) {
    LuaBinding::registerGlobals(L, kMat4Functions);
}

} // namespace gx
