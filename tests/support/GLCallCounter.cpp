/*
 * Stands in front of a set of GL ES functions by defining C functions of the same names in the
 * test program, where the dynamic linker finds them before the shared library's. A wrapper adds
 * one under its name in a shared map, an upload wrapper also adds its size in a second map, and
 * the call then goes on with its arguments unchanged. The library's function is looked up on a
 * wrapper's first call and kept. The class methods read or clear the two maps, which have no lock.
 */
#include "support/GLCallCounter.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace testsupport {

namespace {

// Built on first use, so a wrapper called while another file's static objects are being set up
// finds a ready map.
std::map<std::string, int>& counts() {
    static std::map<std::string, int> map;
    return map;
}

// Kept apart from the call counts because one upload adds 1 there and its size here:
// glBufferSubData with 256 bytes, then 64, gives 2 calls and 320 bytes.
std::map<std::string, long long>& byteCounts() {
    static std::map<std::string, long long> map;
    return map;
}

// The library's own function: the next definition after this program's.
void* realFunction(const char* name) {
    // RTLD_NEXT skips the program's own symbols; an ordinary lookup by name could return the
    // wrapper itself, which would then call itself without end.
    void* function = dlsym(RTLD_NEXT, name);
    // Stopping here with the name keeps a null pointer out of the wrapper's static, through which
    // it would otherwise call.
    if (!function) {
        std::fprintf(stderr, "GLCallCounter: no %s after this program\n", name);
        std::abort();
    }
    return function;
}

} // namespace

// Names are removed, not set to 0, so describe() afterwards lists just the functions called since.
// The library pointers held by the wrappers are not touched and need no new lookup.
void GLCallCounter::reset() {
    counts().clear();
    byteCounts().clear();
}

// Looks with find, since operator[] would insert a 0 entry and a mere question would then show up
// in describe() as "x0". An uncalled, misspelt or unwrapped name gives 0 alike.
int GLCallCounter::count(const std::string& function) {
    auto found = counts().find(function);
    return found == counts().end() ? 0 : found->second;
}

// The sum is of the size arguments, so a glBufferData call with null data still adds its size. A
// counted function that is no upload gives 0.
long long GLCallCounter::bytes(const std::string& function) {
    auto found = byteCounts().find(function);
    return found == byteCounts().end() ? 0 : found->second;
}

int GLCallCounter::total() {
    int sum = 0;
    for (const auto& entry : counts())
        sum += entry.second;
    return sum;
}

std::string GLCallCounter::describe() {
    std::string text;
    // The map keeps its names sorted, so the text follows the alphabet and not the order of the
    // calls: one glUseProgram, then two glUniform1i, gives "glUniform1i x2, glUseProgram x1".
    for (const auto& entry : counts()) {
        if (!text.empty())
            text += ", ";
        text += entry.first + " x" + std::to_string(entry.second);
    }
    return text.empty() ? "no counted calls" : text;
}

} // namespace testsupport

// Each wrapper counts, then forwards to the function of the same name in libGLESv2.
#define GX_COUNTED_GL(name, params, args)                                                                    \
    extern "C" void GL_APIENTRY name params {                                                                \
        using Function = void(GL_APIENTRY*) params;                                                          \
        static const auto real = reinterpret_cast<Function>(testsupport::realFunction(#name));               \
        ++testsupport::counts()[#name];                                                                      \
        real args;                                                                                           \
    }

// A function outside this list and the upload list below goes straight to the library: glViewport,
// for one, leaves total() unchanged. The macro suits only functions that return void.
GX_COUNTED_GL(glUseProgram, (GLuint program), (program))
GX_COUNTED_GL(glDeleteProgram, (GLuint program), (program))
GX_COUNTED_GL(glLinkProgram, (GLuint program), (program))
GX_COUNTED_GL(glCompileShader, (GLuint shader), (shader))
GX_COUNTED_GL(glUniform1i, (GLint location, GLint v0), (location, v0))
GX_COUNTED_GL(glUniform1f, (GLint location, GLfloat v0), (location, v0))
GX_COUNTED_GL(glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))
GX_COUNTED_GL(glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))
GX_COUNTED_GL(glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),
              (location, v0, v1, v2, v3))
GX_COUNTED_GL(glUniform1fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))
GX_COUNTED_GL(glUniform2fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))
GX_COUNTED_GL(glUniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))
GX_COUNTED_GL(glUniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))
GX_COUNTED_GL(glUniform2iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))
GX_COUNTED_GL(glUniform3iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))
GX_COUNTED_GL(glUniform4iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))
GX_COUNTED_GL(glUniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
              (location, count, transpose, value))
GX_COUNTED_GL(glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
              (location, count, transpose, value))
GX_COUNTED_GL(glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
              (location, count, transpose, value))
GX_COUNTED_GL(glActiveTexture, (GLenum texture), (texture))
GX_COUNTED_GL(glBindTexture, (GLenum target, GLuint texture), (target, texture))
GX_COUNTED_GL(glEnableVertexAttribArray, (GLuint index), (index))
GX_COUNTED_GL(glDisableVertexAttribArray, (GLuint index), (index))
GX_COUNTED_GL(glVertexAttribPointer,
              (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
               const void* pointer),
              (index, size, type, normalized, stride, pointer))
GX_COUNTED_GL(glTexSubImage2D,
              (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
               GLenum format, GLenum type, const void* pixels),
              (target, level, xoffset, yoffset, width, height, format, type, pixels))
GX_COUNTED_GL(glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
GX_COUNTED_GL(glEnable, (GLenum cap), (cap))
GX_COUNTED_GL(glDisable, (GLenum cap), (cap))
GX_COUNTED_GL(glClear, (GLbitfield mask), (mask))
GX_COUNTED_GL(glFramebufferTexture2D,
              (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
              (target, attachment, textarget, texture, level))
GX_COUNTED_GL(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
GX_COUNTED_GL(glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
GX_COUNTED_GL(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
              (mode, count, type, indices))

// Buffer uploads also add up the bytes they carry.
#define GX_COUNTED_GL_UPLOAD(name, params, args, size)                                                       \
    extern "C" void GL_APIENTRY name params {                                                                \
        using Function = void(GL_APIENTRY*) params;                                                          \
        static const auto real = reinterpret_cast<Function>(testsupport::realFunction(#name));               \
        ++testsupport::counts()[#name];                                                                      \
        testsupport::byteCounts()[#name] += static_cast<long long>(size);                                    \
        real args;                                                                                           \
    }

GX_COUNTED_GL_UPLOAD(glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
                     (target, size, data, usage), size)
GX_COUNTED_GL_UPLOAD(glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
                     (target, offset, size, data), size)
