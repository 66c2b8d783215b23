/*
 * Implements functions of the Lua "gl" table that need more than a plain call: table data, text,
 * several results or a check of GL state first. Arguments come off the Lua stack through clamping
 * conversions, table data is copied into a LuaGLArray, and results are pushed back as numbers,
 * strings or arrays. For images, imageBytes works out from the pixel-store state how much memory
 * GL will touch, and buffers are made at least that large, so a short table is padded with zeros.
 * The GL calls need a current context on the calling thread.
 */
#include "scripting/LuaGLBindings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <lua.hpp>
#include <tolua++.h>

#include "base/Log.h"
#include "base/SizeCaps.h"
#include "renderer/GLStateCache.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaGLArray.h"
#include "scripting/ScriptObjectConversions.h"

namespace gx {

namespace {

// Pixel-store names of ES 3, asked for only where the context has them.
constexpr GLenum kUnpackRowLength = 0x0CF2;
constexpr GLenum kUnpackSkipRows = 0x0CF3;
constexpr GLenum kUnpackSkipPixels = 0x0CF4;
constexpr GLenum kPackRowLength = 0x0D02;
constexpr GLenum kPackSkipRows = 0x0D03;
constexpr GLenum kPackSkipPixels = 0x0D04;
// No pixel of any format and type GL knows takes more.
constexpr long long kLargestPixel = 16;

// lua_tonumber gives 0 for a missing argument or one that is no number, and converts numeric
// strings, so "12" counts as 12.
double numberAt(lua_State* L, int index) {
    return lua_tonumber(L, index);
}

// Casting a double that does not fit the integer type is undefined in C++, so NaN becomes 0 and
// huge values are pinned before the cast. The bound 9.0e18 lies just below the largest long long,
// about 9.22e18. Fractions are cut toward zero: -2.7 gives -2.
long long truncated(double value) {
    if (!(value == value))
        return 0;
    if (value >= 9.0e18)
        return std::numeric_limits<long long>::max();
    if (value <= -9.0e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

// Pins to the ends of int instead of wrapping: 3e9 gives 2147483647, not a negative number.
int clampedInt(double value) {
    const long long whole = truncated(value);
    return static_cast<int>(
        std::clamp<long long>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Values past the range of float become infinity here, because the plain cast is undefined for
// them. NaN fails both comparisons and stays NaN.
float narrowed(double value) {
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

long long pixelComponents(GLenum format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case 0x1903: // red
    case 0x8D94: // red integer
        return 1;
    case GL_LUMINANCE_ALPHA:
    case 0x8227: // rg
    case 0x8228: // rg integer
        return 2;
    case GL_RGB:
    case 0x8D98: // rgb integer
        return 3;
    // Formats not listed count as four components, the largest number, so a buffer sized from this
    // comes out too large rather than too small.
    default:
        return 4;
    }
}

// Bytes of one pixel of the format and type; the largest any has when GL would not say.
long long pixelBytes(GLenum format, GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return pixelComponents(format);
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case 0x140B: // half float
    case 0x8D61: // half float (extension)
        return 2 * pixelComponents(format);
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        return 4 * pixelComponents(format);
    // Packed types hold a whole pixel in one unit, so the format no longer counts: GL_RGB takes 2
    // bytes as 5_6_5 but 3 as GL_UNSIGNED_BYTE.
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case 0x8368: // 2_10_10_10 reversed
    case 0x8C3B: // 10F_11F_11F reversed
    case 0x8C3E: // 5_9_9_9 reversed
    case 0x84FA: // 24_8
        return 4;
    default:
        return kLargestPixel;
    }
}

// Decided from the version text: "OpenGL ES 3.0" passes, while "OpenGL ES 2.0" and desktop strings
// without "OpenGL ES " do not. A null string, which GL gives without a current context, counts as
// no. Asking an ES 2 context for the ES 3 names would only raise a GL error.
bool hasES3PixelStore() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::strstr(version, "OpenGL ES ") != nullptr &&
           std::strstr(version, "OpenGL ES 2") == nullptr;
}

GLint integerState(GLenum name) {
    // GL leaves the variable alone when it rejects the name, so a failed query reads as 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The bytes GL reads (unpacking) or writes (packing) for a width x height image, with the
// pixel-store alignment, row length and skips in force; -1, with a log line, past
// SizeCaps::kGLImageBytes (a row length or skips from the pixel store may make any size).
long long imageBytes(int width, int height, GLenum format, GLenum type, bool unpack) {
    // An empty image needs no memory. The answer is 0 and not -1, since callers take a negative
    // size as a reason to stop.
    if (width <= 0 || height <= 0)
        return 0;
    const long long pixel = pixelBytes(format, type);
    long long alignment = integerState(unpack ? GL_UNPACK_ALIGNMENT : GL_PACK_ALIGNMENT);
    alignment = std::max<long long>(alignment, 1);
    long long rowPixels = width;
    long long skipRows = 0;
    long long skipPixels = 0;
    if (hasES3PixelStore()) {
        const GLint rowLength = integerState(unpack ? kUnpackRowLength : kPackRowLength);
        // In GL a row length of 0 means that rows are as long as the image is wide.
        if (rowLength > 0)
            rowPixels = rowLength;
        skipRows = std::max<GLint>(integerState(unpack ? kUnpackSkipRows : kPackSkipRows), 0);
        skipPixels = std::max<GLint>(integerState(unpack ? kUnpackSkipPixels : kPackSkipPixels), 0);
    }
    // Rounds a row up to the alignment: three GL_RGB byte pixels are 9 bytes, which alignment 4
    // makes 12. For a 3 x 2 image without skips the sum below is 2 * 12 + 3 * 3 = 33, an upper
    // bound on the 21 bytes GL really touches, as the last row is not padded.
    const long long stride = (rowPixels * pixel + alignment - 1) / alignment * alignment;
    // In floating point: the product of a row length and skips past an int would overflow.
    const double bytes = static_cast<double>(skipRows + height) * static_cast<double>(stride) +
                         static_cast<double>(skipPixels + width) * static_cast<double>(pixel);
    if (!withinCap("gl", "the bytes of an image", bytes, SizeCaps::kGLImageBytes))
        return -1;
    return static_cast<long long>(bytes);
}

// The sides of an image a function takes at `widthIndex` and the next, against their cap.
void checkImageSides(lua_State* L, const char* scriptName, int widthIndex) {
    // The raw Lua number is tested, before toInt pins it to the int range, so the check sees the
    // value the script passed.
    checkArgumentCap(L, scriptName, widthIndex, "width", lua_tonumber(L, widthIndex), SizeCaps::kTextureSide);
    checkArgumentCap(L, scriptName, widthIndex + 1, "height", lua_tonumber(L, widthIndex + 1),
                     SizeCaps::kTextureSide);
}

void pushString(lua_State* L, const std::vector<char>& buffer, GLsizei written) {
    // Keeps the count between 0 and the buffer's size, so that no value of `written` makes Lua
    // read outside the buffer.
    const std::size_t size = std::min<std::size_t>(std::max<GLsizei>(written, 0), buffer.size());
    lua_pushlstring(L, buffer.data(), size);
}

// The log or source of an object: a buffer of the length GL reports, "" for none.
int pushObjectText(lua_State* L, GLuint object, void (*getLength)(GLuint, GLenum, GLint*), GLenum lengthName,
                   void (*getText)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    // Stays 0 when GL rejects the object, which then gives the empty string. The length GL reports
    // includes the closing zero byte but `written` does not, so the pushed text ends without one.
    GLint length = 0;
    getLength(object, lengthName, &length);
    if (length <= 0) {
        lua_pushstring(L, "");
        return 1;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    getText(object, length, &written, buffer.data());
    pushString(L, buffer, written);
    return 1;
}

// GL's own entry points may be declared with a calling convention that a plain function pointer
// lacks. Thin wrappers like this one have ordinary signatures and can be handed to pushObjectText,
// pushActive, pushNewName and deleteName.
void programInfoLog(GLuint object, GLsizei size, GLsizei* written, GLchar* text) {
    glGetProgramInfoLog(object, size, written, text);
}
void shaderInfoLog(GLuint object, GLsizei size, GLsizei* written, GLchar* text) {
    glGetShaderInfoLog(object, size, written, text);
}
void shaderSourceText(GLuint object, GLsizei size, GLsizei* written, GLchar* text) {
    glGetShaderSource(object, size, written, text);
}
void programParameter(GLuint object, GLenum name, GLint* value) {
    glGetProgramiv(object, name, value);
}
void shaderParameter(GLuint object, GLenum name, GLint* value) {
    glGetShaderiv(object, name, value);
}

using ActiveGetter = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

void activeAttrib(GLuint program, GLuint index, GLsizei size, GLsizei* length, GLint* count, GLenum* type,
                  GLchar* name) {
    glGetActiveAttrib(program, index, size, length, count, type, name);
}
void activeUniform(GLuint program, GLuint index, GLsizei size, GLsizei* length, GLint* count, GLenum* type,
                   GLchar* name) {
    glGetActiveUniform(program, index, size, length, count, type, name);
}

// Size, type and name of an active attribute or uniform; -1, -1 and "" when GL has none.
int pushActive(lua_State* L, GLenum maxLengthName, ActiveGetter get) {
    const GLuint program = LuaGLBindings::toUnsigned(L, 1);
    const GLuint index = LuaGLBindings::toUnsigned(L, 2);
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    // At least one byte even when GL reports no names, so the buffer is never empty.
    std::vector<char> name(static_cast<std::size_t>(std::max<GLint>(maxLength, 1)), '\0');
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    GLsizei written = 0;
    // A longest name of 0 means the program has nothing active of this kind, so GL is not asked
    // and the starting values go back to the script.
    if (maxLength > 0)
        get(program, index, maxLength, &written, &size, &type, name.data());
    lua_pushnumber(L, size);
    // Goes through GLint so that an untouched type reaches the script as -1 and not as 4294967295.
    lua_pushnumber(L, static_cast<GLint>(type));
    pushString(L, name, maxLength > 0 ? written : 0);
    return 3;
}

// GL does not give out 0 as a new name, so a script that gets 0 knows the call failed.
int pushNewName(lua_State* L, void (*generate)(GLsizei, GLuint*)) {
    GLuint name = 0;
    generate(1, &name);
    lua_pushnumber(L, name);
    return 1;
}

int deleteName(lua_State* L, void (*remove)(GLsizei, const GLuint*)) {
    // A missing or negative argument turns into 0, a name GL ignores when deleting buffers, frame
    // buffers and render buffers.
    const GLuint name = LuaGLBindings::toUnsigned(L, 1);
    remove(1, &name);
    return 0;
}

void genBuffers(GLsizei n, GLuint* names) {
    glGenBuffers(n, names);
}
void genFramebuffers(GLsizei n, GLuint* names) {
    glGenFramebuffers(n, names);
}
void genRenderbuffers(GLsizei n, GLuint* names) {
    glGenRenderbuffers(n, names);
}
void genTextures(GLsizei n, GLuint* names) {
    glGenTextures(n, names);
}
void deleteBuffers(GLsizei n, const GLuint* names) {
    glDeleteBuffers(n, names);
}
void deleteFramebuffers(GLsizei n, const GLuint* names) {
    glDeleteFramebuffers(n, names);
}
void deleteRenderbuffers(GLsizei n, const GLuint* names) {
    glDeleteRenderbuffers(n, names);
}
// Through the state cache, which must not keep a deleted texture as bound.
void deleteTextures(GLsizei, const GLuint* names) {
    GL::deleteTexture(names[0]);
}

// Pushes a new array of the bytes.
void pushBytes(lua_State* L, const unsigned char* bytes, long long count) {
    // The size is only a hint for preallocation; the entries themselves are written from index 1,
    // as Lua arrays expect.
    lua_createtable(L, static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max())), 0);
    for (long long i = 0; i < count; ++i) {
        lua_pushnumber(L, bytes[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

bool isIntegerUniform(GLenum type) {
    return type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 || type == GL_INT_VEC4;
}

// Gives the number of floats glGetUniformfv writes for the type, 0 for types it is not used with
// here. The largest answer, 16, is also the size of getUniform's buffer; a larger type added here
// needs that buffer to grow.
int floatUniformValues(GLenum type) {
    switch (type) {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT2:
        return 4;
    case GL_FLOAT_MAT3:
        return 9;
    case GL_FLOAT_MAT4:
        return 16;
    default:
        return 0;
    }
}

// The type of the active uniform that owns the location, array elements included; false
// when none does.
bool uniformTypeAt(GLuint program, GLint location, GLenum* type) {
    // GL answers -1 for names it does not know, so a negative location belongs to no uniform.
    if (location < 0)
        return false;
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0)
        return false;
    std::vector<char> name(static_cast<std::size_t>(maxLength) + 16, '\0');
    // GL offers no query from a location back to its uniform. So the active uniforms are gone
    // through one by one, with each array element, asking for the location by name until one
    // matches.
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum uniformType = 0;
        GLsizei written = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), maxLength, &written, &size, &uniformType,
                           name.data());
        std::string base(name.data(), static_cast<std::size_t>(std::max<GLsizei>(written, 0)));
        // GL lists an array as "lights[0]" with its size. Dropping the suffix leaves "lights",
        // from which "lights[1]", "lights[2]" and so on are made; the bare name stands for element
        // 0.
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
            base.resize(base.size() - 3);
        for (GLint element = 0; element < std::max<GLint>(size, 1); ++element) {
            const std::string elementName = element == 0 ? base : base + "[" + std::to_string(element) + "]";
            if (glGetUniformLocation(program, elementName.c_str()) == location) {
                *type = uniformType;
                return true;
            }
        }
    }
    return false;
}

// What a texture upload hands GL: the script's bytes, zero-filled up to what GL reads.
// Null on a negative size or what GL reads, or when the memory cannot be had.
std::unique_ptr<LuaGLArray<unsigned char>> uploadBytes(lua_State* L, int tableIndex, int size,
                                                       long long glReads) {
    // A refusal by imageBytes arrives here as -1 in glReads, so an image over the cap ends without
    // a GL call.
    if (size < 0 || glReads < 0)
        return nullptr;
    // The buffer takes the larger of both sizes: with size 10 and glReads 48 it has 48 bytes, the
    // first 10 from the table and the rest zero. When the argument is no table, nothing is read
    // and the whole buffer is zero.
    auto bytes = std::make_unique<LuaGLArray<unsigned char>>(
        L, tableIndex, lua_istable(L, tableIndex) ? size : 0, std::max<long long>(size, glReads));
    if (!bytes->valid())
        return nullptr;
    return bytes;
}

// The colour format of the read frame buffer's attachment, from its channel sizes.
GLenum readColourFormat() {
    // ES 3 resolves a multisampled buffer only into one of the same format. The answer describes
    // whatever is bound for reading at that moment, so it has to be asked before readResolved
    // changes that binding.
    GLint sizes[4] = {0, 0, 0, 0};
    const GLenum names[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                             GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    for (int i = 0; i < 4; ++i)
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, names[i], &sizes[i]);
    if (sizes[0] == 5)
        return GL_RGB565;
    return sizes[3] > 0 ? GL_RGBA8 : GL_RGB8;
}

// A multisampled frame buffer cannot be read directly: its region is resolved into a
// single-sample one of the same format first, which is then read. False when the read
// frame buffer is not multisampled.
bool readResolved(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    // Separate read and draw bindings and blits came with ES 3, so older contexts are sent to the
    // plain read, as are empty regions and ones with a negative origin. Nothing has been changed
    // yet when this returns false.
    if (!hasES3PixelStore() || integerState(GL_SAMPLE_BUFFERS) <= 0 || width <= 0 || height <= 0 || x < 0 ||
        y < 0)
        return false;
    // The bindings and the scissor switch are saved so that the caller's state, and any state
    // cached elsewhere, still holds afterwards.
    const GLint readFramebuffer = integerState(GL_READ_FRAMEBUFFER_BINDING);
    const GLint drawFramebuffer = integerState(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLint renderbufferBinding = integerState(GL_RENDERBUFFER_BINDING);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Large enough to reach the far corner, so the region keeps its coordinates: reading 10 x 10
    // at (5, 5) takes a buffer of 15 x 15.
    glRenderbufferStorage(GL_RENDERBUFFER, readColourFormat(), x + width, y + height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // The scissor box clips blits too, and would cut pixels out of the copy.
    glDisable(GL_SCISSOR_TEST);
    // A resolve copies to the same rectangle.
    glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Must follow the blit: until then the read binding has to stay on the multisampled source.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, width, height, format, type, pixels);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbufferBinding));
    // Deleted only after the old bindings are back. Deleting a bound object would make GL reset
    // that binding to 0.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    return true;
}

} // namespace

// Negative numbers become 0 and large ones the maximum: -1 gives 0, and 5e9 gives 4294967295.
// Table elements of the same type wrap instead, see tableElement<unsigned>.
unsigned LuaGLBindings::toUnsigned(lua_State* L, int index) {
    const long long whole = truncated(numberAt(L, index));
    return static_cast<unsigned>(std::clamp<long long>(whole, 0, std::numeric_limits<unsigned>::max()));
}

int LuaGLBindings::toInt(lua_State* L, int index) {
    return clampedInt(numberAt(L, index));
}

float LuaGLBindings::toFloat(lua_State* L, int index) {
    return narrowed(numberAt(L, index));
}

// Keeps the low byte of the number instead of asking for Lua truth: 257 gives 1 and -1 gives 255.
// Lua's true is no number and gives 0.
unsigned char LuaGLBindings::toGLBoolean(lua_State* L, int index) {
    return static_cast<unsigned char>(static_cast<unsigned long long>(truncated(numberAt(L, index))) & 0xFFu);
}

// Takes only real numbers, so the string "12" reads as 0 here although toFloat would give 12.
// lua_rawgeti goes past metamethods, and the pop leaves the stack level unchanged, which matters
// because LuaGLArray calls this once per entry.
template <> float LuaGLBindings::tableElement<float>(lua_State* L, int index, int i) {
    lua_rawgeti(L, index, i);
    const float value = lua_type(L, -1) == LUA_TNUMBER ? narrowed(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    return value;
}

template <> int LuaGLBindings::tableElement<int>(lua_State* L, int index, int i) {
    lua_rawgeti(L, index, i);
    const int value = lua_type(L, -1) == LUA_TNUMBER ? clampedInt(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    return value;
}

// Wraps instead of pinning: -1 in a table gives 4294967295. The short and byte versions are built
// on this one and keep its low bits.
template <> unsigned LuaGLBindings::tableElement<unsigned>(lua_State* L, int index, int i) {
    lua_rawgeti(L, index, i);
    const unsigned value =
        lua_type(L, -1) == LUA_TNUMBER ? static_cast<unsigned>(truncated(lua_tonumber(L, -1))) : 0u;
    lua_pop(L, 1);
    return value;
}

template <> unsigned short LuaGLBindings::tableElement<unsigned short>(lua_State* L, int index, int i) {
    return static_cast<unsigned short>(tableElement<unsigned>(L, index, i));
}

// Keeps the low 8 bits: 300 is stored as 44 and -1 as 255.
template <> unsigned char LuaGLBindings::tableElement<unsigned char>(lua_State* L, int index, int i) {
    return static_cast<unsigned char>(tableElement<unsigned>(L, index, i));
}

// Limits a count given by the script to what a shader could hold, so arrays sized from it stay
// bounded. If the larger of the two stages has 256 vectors, a count of 1000 gives 256 and a count
// of 3 stays 3.
long long LuaGLBindings::uniformElements(int count) {
    if (count <= 0)
        return 0;
    // Every array element takes at least one uniform vector of a stage.
    const GLint vectors =
        std::max(integerState(GL_MAX_VERTEX_UNIFORM_VECTORS), integerState(GL_MAX_FRAGMENT_UNIFORM_VECTORS));
    // At least 1, so a failed query does not turn a positive count into 0.
    return std::min<long long>(count, std::max<GLint>(vectors, 1));
}

int LuaGLBindings::argumentError(lua_State* L, const char* glName, tolua_Error* error) {
    return bindingArgumentError(L, glName, error);
}

// The unnamed module stands for the globals, and "gl" is opened inside it. Once begun, the "gl"
// table is on top of the stack, so lua_gettop gives registerTableFunctions its absolute index.
// Each tolua_beginmodule needs its own tolua_endmodule, or the table is left on the stack.
void LuaGLBindings::registerModule(lua_State* L) {
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "gl", 0);
    tolua_beginmodule(L, "gl");
    registerTableFunctions(L, lua_gettop(L));
    tolua_endmodule(L);
    tolua_endmodule(L);
}

int LuaGLBindings::getSupportedExtensions(lua_State* L) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without a current context GL returns null, and the script gets an empty table.
    const std::string text = extensions != nullptr ? extensions : "";
    lua_newtable(L);
    int index = 1;
    std::size_t start = 0;
    // The first character of a name is never taken for a separator.
    std::size_t i = start + 1;
    while (start < text.size()) {
        // The end of the text closes the last name just as a separator does: "GL_A GL_B" gives two
        // entries, the second ended by the length. A single trailing separator adds no entry,
        // because start then equals the size.
        if (i >= text.size() || text[i] == ' ' || text[i] == ',') {
            lua_pushlstring(L, text.data() + start, std::min(i, text.size()) - start);
            lua_rawseti(L, -2, index++);
            start = i + 1;
            i = start + 1;
            continue;
        }
        ++i;
    }
    return 1;
}

int LuaGLBindings::createBuffer(lua_State* L) {
    return pushNewName(L, genBuffers);
}
int LuaGLBindings::createFramebuffer(lua_State* L) {
    return pushNewName(L, genFramebuffers);
}
int LuaGLBindings::createRenderbuffer(lua_State* L) {
    return pushNewName(L, genRenderbuffers);
}
int LuaGLBindings::createTexture(lua_State* L) {
    return pushNewName(L, genTextures);
}
int LuaGLBindings::deleteBuffer(lua_State* L) {
    return deleteName(L, deleteBuffers);
}
int LuaGLBindings::deleteFramebuffer(lua_State* L) {
    return deleteName(L, deleteFramebuffers);
}
int LuaGLBindings::deleteRenderbuffer(lua_State* L) {
    return deleteName(L, deleteRenderbuffers);
}
int LuaGLBindings::deleteTexture(lua_State* L) {
    return deleteName(L, deleteTextures);
}

int LuaGLBindings::shaderSource(lua_State* L) {
    const GLuint shader = toUnsigned(L, 1);
    const char* source = lua_tostring(L, 2);
    // The null length array tells GL that the text ends at its zero byte. GL copies the source
    // during the call, so Lua may collect the string afterwards.
    glShaderSource(shader, 1, &source, nullptr);
    return 0;
}

int LuaGLBindings::getProgramInfoLog(lua_State* L) {
    return pushObjectText(L, toUnsigned(L, 1), programParameter, GL_INFO_LOG_LENGTH, programInfoLog);
}

int LuaGLBindings::getShaderInfoLog(lua_State* L) {
    return pushObjectText(L, toUnsigned(L, 1), shaderParameter, GL_INFO_LOG_LENGTH, shaderInfoLog);
}

int LuaGLBindings::getShaderSource(lua_State* L) {
    return pushObjectText(L, toUnsigned(L, 1), shaderParameter, GL_SHADER_SOURCE_LENGTH, shaderSourceText);
}

int LuaGLBindings::getActiveAttrib(lua_State* L) {
    return pushActive(L, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, activeAttrib);
}

int LuaGLBindings::getActiveUniform(lua_State* L) {
    return pushActive(L, GL_ACTIVE_UNIFORM_MAX_LENGTH, activeUniform);
}

int LuaGLBindings::getAttachedShaders(lua_State* L) {
    const GLuint program = toUnsigned(L, 1);
    // Stays 0 when GL rejects the program, which gives the script an empty table.
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    std::vector<GLuint> shaders(static_cast<std::size_t>(std::max<GLint>(count, 0)), 0);
    GLsizei written = 0;
    if (count > 0)
        glGetAttachedShaders(program, count, &written, shaders.data());
    lua_createtable(L, static_cast<int>(shaders.size()), 0);
    for (std::size_t i = 0; i < shaders.size(); ++i) {
        lua_pushnumber(L, shaders[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int LuaGLBindings::getUniform(lua_State* L) {
    const GLuint program = toUnsigned(L, 1);
    const GLint location = toInt(L, 2);
    GLenum type = 0;
    // glGetUniform writes as many values as the uniform has without knowing the buffer's size, and
    // integers and floats have different getters. The type is therefore found first, and it picks
    // both the getter and the number of values.
    const bool found = uniformTypeAt(program, location, &type);
    if (found && isIntegerUniform(type)) {
        // Four places, because GL writes that many for GL_INT_VEC4.
        GLint values[4] = {0, 0, 0, 0};
        glGetUniformiv(program, location, values);
        lua_newtable(L);
        lua_pushnumber(L, values[0]);
        lua_rawseti(L, -2, 1);
        return 1;
    }
    const int count = found ? floatUniformValues(type) : 0;
    // Reached both when no active uniform owns the location and when its type has no float count.
    // Either way the error names argument 2, the location.
    if (count == 0) {
        tolua_Error error{};
        error.index = 2;
        error.array = 0;
        error.type = "uniform location";
        return argumentError(L, "glGetUniformfv", &error);
    }
    GLfloat values[16] = {};
    glGetUniformfv(program, location, values);
    // Values go back in the order GL writes them, which for matrices is column by column in one
    // flat array.
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int LuaGLBindings::drawElements(lua_State* L) {
    const GLenum mode = toUnsigned(L, 1);
    const GLsizei count = toInt(L, 2);
    const GLenum type = toUnsigned(L, 3);
    const int size = toInt(L, 4);
    // Only these three types have an array branch below, whose last else takes bytes for granted.
    if (type != GL_UNSIGNED_INT && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_BYTE)
        return 0;
    // A size of 0 means the indices come from the bound element buffer and not from a table.
    if (size == 0) {
        // Without an element buffer the offset 0 would be read as an address.
        if (integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0) {
            log("gl.drawElements: no element array buffer is bound and no indices were given; nothing drawn");
            return 0;
        }
        // With an element buffer bound, the null pointer means offset 0 in that buffer.
        glDrawElements(mode, count, type, nullptr);
        return 0;
    }
    // GL would read `count` indices from the array made below, which holds only `size` of them.
    if (count > size) {
        log("gl.drawElements: count %d is more than the %d indices given; nothing drawn", count, size);
        return 0;
    }
    const int tableIndex = lua_istable(L, 5) ? 5 : 0;
    // If argument 5 is no table, no entry is read and the array holds `size` zeros.
    const int read = tableIndex != 0 ? size : 0;
    if (type == GL_UNSIGNED_INT) {
        // The array must outlive the draw call, since GL reads the indices from this memory during
        // it.
        const LuaGLArray<unsigned> indices(L, tableIndex, read, size);
        if (indices.valid())
            glDrawElements(mode, count, type, indices.data());
    } else if (type == GL_UNSIGNED_SHORT) {
        const LuaGLArray<unsigned short> indices(L, tableIndex, read, size);
        if (indices.valid())
            glDrawElements(mode, count, type, indices.data());
    } else {
        const LuaGLArray<unsigned char> indices(L, tableIndex, read, size);
        if (indices.valid())
            glDrawElements(mode, count, type, indices.data());
    }
    return 0;
}

int LuaGLBindings::readPixels(lua_State* L) {
    // Arguments 3 and 4 are the sides; they are checked before any buffer is sized from them.
    checkImageSides(L, "gl.readPixels", 3);
    const GLint x = toInt(L, 1);
    const GLint y = toInt(L, 2);
    const GLsizei width = toInt(L, 3);
    const GLsizei height = toInt(L, 4);
    const GLenum format = toUnsigned(L, 5);
    const GLenum type = toUnsigned(L, 6);
    const int length = toInt(L, 7);
    const long long written = imageBytes(width, height, format, type, false);
    if (length < 0 || written < 0)
        return 0;
    // GL writes the whole image whatever length the script asked for.
    const LuaGLArray<unsigned char> pixels(L, 0, 0, std::max<long long>(length, written));
    if (!pixels.valid())
        return 0;
    // The array is const, so data() gives a const pointer; the memory behind it was allocated
    // writable and GL fills it.
    auto* target = const_cast<unsigned char*>(pixels.data());
    if (!readResolved(x, y, width, height, format, type, target))
        glReadPixels(x, y, width, height, format, type, target);
    // The script gets exactly `length` entries. Asking for 4 from a 2 x 2 GL_RGBA byte image
    // returns the first pixel, and entries past what GL wrote are zeros.
    pushBytes(L, pixels.data(), length);
    return 1;
}

int LuaGLBindings::texImage2D(lua_State* L) {
    checkImageSides(L, "gl._texImage2D", 4);
    const GLenum target = toUnsigned(L, 1);
    const GLint level = toInt(L, 2);
    const GLint internalFormat = toInt(L, 3);
    const GLsizei width = toInt(L, 4);
    const GLsizei height = toInt(L, 5);
    const GLint border = toInt(L, 6);
    const GLenum format = toUnsigned(L, 7);
    const GLenum type = toUnsigned(L, 8);
    // Argument 9 is the number of bytes to take from the table at 10. What GL will read is
    // computed from the image and the unpack state, so a size that is too small only leaves zeros
    // at the end.
    const auto bytes = uploadBytes(L, 10, toInt(L, 9), imageBytes(width, height, format, type, true));
    if (!bytes)
        return 0;
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, bytes->data());
    return 0;
}

int LuaGLBindings::texSubImage2D(lua_State* L) {
    checkImageSides(L, "gl._texSubImage2D", 5);
    const GLenum target = toUnsigned(L, 1);
    const GLint level = toInt(L, 2);
    const GLint xOffset = toInt(L, 3);
    const GLint yOffset = toInt(L, 4);
    const GLsizei width = toInt(L, 5);
    const GLsizei height = toInt(L, 6);
    const GLenum format = toUnsigned(L, 7);
    const GLenum type = toUnsigned(L, 8);
    const int size = toInt(L, 9);
    // The size is kept in a variable here because the same number decides how many bytes are
    // returned below.
    const auto bytes = uploadBytes(L, 10, size, imageBytes(width, height, format, type, true));
    if (!bytes)
        return 0;
    glTexSubImage2D(target, level, xOffset, yOffset, width, height, format, type, bytes->data());
    // The bytes handed over, as many as the size says: zeros unless the script gave them.
    pushBytes(L, bytes->data(), size);
    return 1;
}

int LuaGLBindings::compressedTexImage2D(lua_State* L) {
    checkImageSides(L, "gl.compressedTexImage2D", 4);
    // GL reads as many bytes as the script names here, and the buffer is made at least that large,
    // so the number has a cap of its own besides the sides.
    checkArgumentCap(L, "gl.compressedTexImage2D", 7, "imageSize", lua_tonumber(L, 7),
                     SizeCaps::kGLImageBytes);
    const GLenum target = toUnsigned(L, 1);
    const GLint level = toInt(L, 2);
    const GLenum internalFormat = toUnsigned(L, 3);
    const GLsizei width = toInt(L, 4);
    const GLsizei height = toInt(L, 5);
    const GLint border = toInt(L, 6);
    const GLsizei imageSize = toInt(L, 7);
    // Two lengths meet here: argument 8 says how many bytes to take from the table, argument 7 how
    // many GL reads. With 8 below 7, the gap is filled with zeros.
    const auto bytes = uploadBytes(L, 9, toInt(L, 8), imageSize);
    if (!bytes)
        return 0;
    glCompressedTexImage2D(target, level, internalFormat, width, height, border, imageSize, bytes->data());
    return 0;
}

int LuaGLBindings::compressedTexSubImage2D(lua_State* L) {
    checkImageSides(L, "gl.compressedTexSubImage2D", 5);
    checkArgumentCap(L, "gl.compressedTexSubImage2D", 8, "imageSize", lua_tonumber(L, 8),
                     SizeCaps::kGLImageBytes);
    const GLenum target = toUnsigned(L, 1);
    const GLint level = toInt(L, 2);
    const GLint xOffset = toInt(L, 3);
    const GLint yOffset = toInt(L, 4);
    const GLsizei width = toInt(L, 5);
    const GLsizei height = toInt(L, 6);
    const GLenum format = toUnsigned(L, 7);
    const GLsizei imageSize = toInt(L, 8);
    // The arguments lie one place further on than in compressedTexImage2D, since two offsets come
    // in and the border goes: argument 9 is the table's length and 10 the table.
    const auto bytes = uploadBytes(L, 10, toInt(L, 9), imageSize);
    if (!bytes)
        return 0;
    glCompressedTexSubImage2D(target, level, xOffset, yOffset, width, height, format, imageSize,
                              bytes->data());
    return 0;
}

int LuaGLBindings::vertexAttribPointer(lua_State* L) {
    const GLuint index = toUnsigned(L, 1);
    const GLint size = toInt(L, 2);
    const GLenum type = toUnsigned(L, 3);
    // Goes by Lua truth, where only nil and false are false, so the number 0 gives GL_TRUE.
    const GLboolean normalized = lua_toboolean(L, 4) ? GL_TRUE : GL_FALSE;
    const GLsizei stride = toInt(L, 5);
    const GLint offset = toInt(L, 6);
    // Without a buffer GL would take the offset for an address in our memory.
    if (integerState(GL_ARRAY_BUFFER_BINDING) == 0) {
        log("gl.vertexAttribPointer: no array buffer is bound; attribute %u left as it was", index);
        return 0;
    }
    // With a buffer bound, GL takes this parameter as a byte offset although its type is a
    // pointer, hence the cast through an integer of pointer size.
    glVertexAttribPointer(index, size, type, normalized, stride,
                          reinterpret_cast<const void*>(static_cast<std::intptr_t>(offset)));
    return 0;
}

int LuaGLBindings::glEnableVertexAttribs(lua_State* L) {
    // Enabled attributes are stored in the bound vertex array object, so number 0 is bound first;
    // otherwise the change would land in whichever object was bound last.
    GL::bindVAO(0);
    GL::enableVertexAttribs(toUnsigned(L, 1));
    return 0;
}

} // namespace gx
