/*
 * Compiles and links shaders into a GL program, records its active attributes and uniforms, and
 * uploads uniform values while skipping unchanged ones. The create functions run the required
 * order: init compiles and attaches, link fixes attribute locations and fills the tables, and
 * updateUniforms finds the built-in uniforms and assigns texture units to the samplers. At draw
 * time use comes first, then the setters, which go through a cache of the last bytes sent to each
 * location. The built-in matrices and times are derived from the Director's state.
 */
#include "renderer/GLProgram.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "director/Director.h"
#include "io/FileUtils.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/GLStateCache.h"

namespace gx {

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
// This name and the three after it are not in kFixedAttributes, so the linker picks their
// locations unless bindAttribLocation was called before the link.
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* const GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* const GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";

// Indexed by the UNIFORM_ constants, so the order here must match theirs. The shared GX_ prefix
// matters too: parseUniforms uses it to keep these names out of the user uniforms.
const char* const GLProgram::BUILTIN_UNIFORM_NAMES[UNIFORM_MAX] = {
    "GX_AmbientColor", "GX_PMatrix",   "GX_MultiViewPMatrix",
    "GX_MVMatrix",     "GX_MVPMatrix", "GX_MultiViewMVPMatrix",
    "GX_NormalMatrix", "GX_Time",      "GX_SinTime",
    "GX_CosTime",      "GX_Random01",  "GX_Texture0",
    "GX_Texture1",     "GX_Texture2",  "GX_Texture3",
};

// Placed in front of each shader's source, so shaders use these names without declaring them. A
// uniform that is declared but does not become active has location -1, which is how updateUniforms
// tells what a program really needs.
const char* const GLProgram::SHADER_UNIFORMS_HEADER = "uniform mat4 GX_PMatrix;\n"
                                                      "uniform mat4 GX_MultiViewPMatrix[4];\n"
                                                      "uniform mat4 GX_MVMatrix;\n"
                                                      "uniform mat4 GX_MVPMatrix;\n"
                                                      "uniform mat4 GX_MultiViewMVPMatrix[4];\n"
                                                      "uniform mat3 GX_NormalMatrix;\n"
                                                      "uniform vec4 GX_Time;\n"
                                                      "uniform vec4 GX_SinTime;\n"
                                                      "uniform vec4 GX_CosTime;\n"
                                                      "uniform vec4 GX_Random01;\n"
                                                      "uniform sampler2D GX_Texture0;\n"
                                                      "uniform sampler2D GX_Texture1;\n"
                                                      "uniform sampler2D GX_Texture2;\n"
                                                      "uniform sampler2D GX_Texture3;\n"
                                                      "//GX INCLUDES END\n\n";

// The default precisions go ahead of the uniform declarations. A fragment shader in GLSL ES has no
// default precision for float, so the float uniforms would not compile there without one.
const char* const GLProgram::SHADER_VERTEX_PRECISION = "precision highp float;\n precision highp int;\n";
const char* const GLProgram::SHADER_FRAGMENT_PRECISION =
    "precision mediump float;\n precision mediump int;\n";

namespace {

struct FixedAttribute {
    const char* name;
    unsigned location;
};

// Applied by link to each program, so that vertex data set up for one of these locations suits any
// program linked here.
const FixedAttribute kFixedAttributes[] = {
    {GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
    {GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
};

// An empty string stands for both no shader and no log. The length GL reports already counts the
// terminator; the extra byte keeps the text terminated in any case.
std::string shaderLog(unsigned shader) {
    if (shader == 0)
        return std::string();
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

std::string programLog(unsigned program) {
    if (program == 0)
        return std::string();
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return std::string(text.data());
}

Mat4 product(const Mat4& left, const Mat4& right) {
    Mat4 result;
    Mat4::multiply(left, right, &result);
    return result;
}

// Four identity matrices, the first views of which become the Director's, packed for upload.
void multiViewMatrices(Director* director, const Mat4* modelView, float out[64]) {
    // At most four views are taken. With two matrices on the projection stack, slots 0 and 1 get
    // them and slots 2 and 3 stay identity, so the shader's array of four is always filled.
    const size_t views = std::min<size_t>(director->getProjectionMatrixStackSize(), 4);
    for (size_t i = 0; i < 4; ++i) {
        Mat4 view = Mat4::IDENTITY;
        if (i < views) {
            // With a model view given, each slot becomes projection times model view; with null it
            // is the projection alone.
            view = director->getProjectionMatrix(i);
            if (modelView)
                view = product(view, *modelView);
        }
        // Each matrix takes 16 floats, so view 2 starts at out[32] and the fourth ends at out[63].
        std::memcpy(out + 16 * i, view.m, sizeof(view.m));
    }
}

} // namespace

GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), std::string());
}

GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeDefines) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), compileTimeDefines);
}

// Returns null when a given source does not compile; otherwise the program is autoreleased and the
// caller must retain it to keep it. updateUniforms has to come after link, because uniform
// locations exist only in a linked program.
GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines) {
    GLProgram* program = new GLProgram();
    if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray, compileTimeHeaders,
                                     compileTimeDefines)) {
        // Dropping the reference lets the destructor delete the program object and the shaders
        // that the failed init left behind.
        program->release();
        return nullptr;
    }
    program->link();
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename) {
    return createWithFilenames(vShaderFilename, fShaderFilename, std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines) {
    GLProgram* program = new GLProgram();
    if (!program->initWithFilenames(vShaderFilename, fShaderFilename, std::string(), compileTimeDefines)) {
        program->release();
        return nullptr;
    }
    program->link();
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram() {
    // Taken only when one lives: a program made before the Director finds it at first use.
    if (Director::exists())
        _director = Director::getInstance();
}

// Shader names are still set only if link has not succeeded, since a successful link deletes them
// and zeroes the fields.
GLProgram::~GLProgram() {
    if (_vertShader)
        glDeleteShader(_vertShader);
    if (_fragShader)
        glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    if (_program)
        GL::deleteProgram(_program);
    clearHashUniforms();
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), std::string());
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), compileTimeDefines);
}

// Creates the GL program, compiles the sources given and attaches the results, but does not link.
// That leaves room for bindAttribLocation calls before link. On false the GL objects stay in the
// fields, where the logs can be read and the destructor finds them.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeHeaders,
                                   const std::string& compileTimeDefines) {
    _program = glCreateProgram();
    const std::string defines = convertDefines(compileTimeDefines);
    _vertShader = _fragShader = 0;

    // A null source skips its stage and is not an error; only a source that is given and fails to
    // compile ends the init.
    if (vShaderByteArray &&
        !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, compileTimeHeaders, defines))
        return false;
    if (fShaderByteArray &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, compileTimeHeaders, defines))
        return false;

    if (_vertShader)
        glAttachShader(_program, _vertShader);
    if (_fragShader)
        glAttachShader(_program, _fragShader);
    // Cached values are tied to locations, and those mean nothing for a new program.
    clearHashUniforms();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return initWithFilenames(vShaderFilename, fShaderFilename, std::string(), std::string());
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines) {
    return initWithFilenames(vShaderFilename, fShaderFilename, std::string(), compileTimeDefines);
}

// Both stages are compiled here, unlike with null byte arrays, because c_str never gives null. The
// local strings may go at return, since glShaderSource copies the text.
bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeHeaders,
                                  const std::string& compileTimeDefines) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string vertexSource =
        fileUtils->getStringFromFile(fileUtils->fullPathForFilename(vShaderFilename));
    const std::string fragmentSource =
        fileUtils->getStringFromFile(fileUtils->fullPathForFilename(fShaderFilename));
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeHeaders,
                              compileTimeDefines);
}

// Turns a list separated by semicolons into preprocessor lines: "A 1;B" gets a closing semicolon
// and becomes "\n#define A 1\n#define B\n". A name and its value are separated by a space, as in
// the shader source itself.
std::string GLProgram::convertDefines(const std::string& compileTimeDefines) {
    if (compileTimeDefines.empty())
        return std::string();
    std::string defines = compileTimeDefines;
    // The loop emits a define only on reaching a semicolon, so the last one needs its own.
    if (defines.back() != ';')
        defines += ';';
    std::string result;
    size_t start = 0;
    for (size_t end = defines.find(';'); end != std::string::npos; end = defines.find(';', start)) {
        // Empty pieces, as between two semicolons in a row, produce no line.
        if (end > start)
            result += "\n#define " + defines.substr(start, end - start);
        start = end + 1;
    }
    // Without this newline the first line of the shader source would run on from the last define.
    result += "\n";
    return result;
}

// Stores the shader name through the pointer even when compiling fails, so the caller's field
// always shows what has to be deleted.
bool GLProgram::compileShader(unsigned* shader, unsigned type, const char* source, const std::string& headers,
                              const std::string& convertedDefines) {
    if (!source)
        return false;
    // Headers from the caller replace the precision lines rather than adding to them, so they must
    // bring any precision the shader needs.
    const std::string headerPart =
        !headers.empty() ? headers
                         : (type == GL_VERTEX_SHADER ? SHADER_VERTEX_PRECISION : SHADER_FRAGMENT_PRECISION);
    // GL joins the four strings in this order. The defines come before the source so that its
    // conditionals see them. A #version directive must precede everything but comments and blanks,
    // so it belongs in the headers and not in the source.
    const GLchar* sources[] = {headerPart.c_str(), SHADER_UNIFORMS_HEADER, convertedDefines.c_str(), source};
    *shader = glCreateShader(type);
    // A null length array tells GL that the strings end at their terminators.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // The shader stays so that its log can still be read.
    if (status != 1)
        log("GLProgram: the %s shader does not compile:\n%s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderLog(*shader).c_str());
    return status == 1;
}

// Attribute locations are bound first because glBindAttribLocation takes effect only at the next
// link. For the names in kFixedAttributes this also overrides an earlier bindAttribLocation.
bool GLProgram::link() {
    for (const FixedAttribute& attribute : kFixedAttributes)
        glBindAttribLocation(_program, attribute.location, attribute.name);
    glLinkProgram(_program);
    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);

    if (status != 0) {
        parseVertexAttribs();
        parseUniforms();
        // The linked program no longer needs the shader objects. While they are attached, GL only
        // marks them and frees them with the program. Zeroing the fields keeps the destructor from
        // deleting them again, and makes the shader logs empty from here on.
        if (_vertShader)
            glDeleteShader(_vertShader);
        if (_fragShader)
            glDeleteShader(_fragShader);
        _vertShader = _fragShader = 0;
    } else {
        log("GLProgram: program %u does not link:\n%s", _program, programLog(_program).c_str());
        // The shaders stay for their logs.
        GL::deleteProgram(_program);
        // Zero keeps the destructor from deleting the program a second time.
        _program = 0;
    }
    return status == 1;
}

// Needs a linked program, as GL reports active attributes only after a link. Attributes that the
// shader declares but does not use are normally missing from the table.
void GLProgram::parseVertexAttribs() {
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    if (count < 1)
        return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length);
    // GL's maximum length includes the terminator, so one buffer serves all the names; at least
    // one byte keeps data() usable when the length is 0.
    std::vector<GLchar> name(static_cast<size_t>(std::max(length, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attribute;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
        attribute.size = size;
        attribute.type = type;
        attribute.name = name.data();
        // The loop index i is only a position in GL's list of active attributes. The location that
        // vertex pointers need has to be asked for by name.
        attribute.index = static_cast<uint32_t>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Collects the uniforms that a shader declares itself; the built-in ones are left to
// updateUniforms.
void GLProgram::parseUniforms() {
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    if (count < 1)
        return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    std::vector<GLchar> buffer(static_cast<size_t>(std::max(length, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, buffer.data());
        std::string name = buffer.data();
        if (name.compare(0, 3, "GX_") == 0)
            continue;
        // GL reports an array by its first element, so "weights[0]" is stored as "weights" and
        // size holds the element count. The shortest such name, "a[0]", needs five bytes with its
        // terminator, so a maximum length of 3 or less cannot hold one.
        if (length > 3) {
            const size_t bracket = name.rfind('[');
            if (bracket != std::string::npos)
                name.erase(bracket);
        }
        Uniform uniform;
        uniform.location = glGetUniformLocation(_program, name.c_str());
        // Takes a pending error off GL so that a later check does not blame it on another call.
        glGetError();
        uniform.size = size;
        uniform.type = type;
        uniform.name = name;
        _userUniforms[name] = uniform;
    }
}

// Must run after each link, since linking may move the locations. A location of -1 means that the
// uniform is not active, and the flags record this so that setUniformsForBuiltins can skip the
// work of computing unused values.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i)
        _builtInUniforms[i] = glGetUniformLocation(_program, BUILTIN_UNIFORM_NAMES[i]);

    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMultiViewP = _builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesMultiViewMVP = _builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // One flag covers the three time vectors; those that are not active have location -1 and are
    // dropped by the setter.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the program in use, so it has to be made current before the samplers
    // are set. It stays in use afterwards.
    use();
    // GX_Texture0 to GX_Texture3 read from texture units 0 to 3. This relies on the four sampler
    // constants being consecutive.
    for (int unit = 0; unit < 4; ++unit) {
        const int location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1)
            setUniformLocationWith1i(location, unit);
    }
    glGetError();
}

void GLProgram::use() {
    GL::useProgram(_program);
}

// Forgets the GL names without deleting anything, so it suits objects that are already gone, as
// after a lost context. The program then needs init, link and updateUniforms again before use,
// because the built-in locations are only zeroed here.
void GLProgram::reset() {
    _vertShader = _fragShader = 0;
    std::fill(std::begin(_builtInUniforms), std::end(_builtInUniforms), 0);
    _program = 0;
    clearHashUniforms();
}

// The buffers come from malloc and realloc in updateUniformLocation, so they are freed by hand
// before the map drops the pointers. Afterwards the next value for each active location is
// uploaded again.
void GLProgram::clearHashUniforms() {
    for (auto& entry : _hashForUniforms)
        std::free(entry.second.bytes);
    _hashForUniforms.clear();
}

// Null for an unknown name, and for built-in uniforms, which are not in this table. Arrays are
// found without brackets. The pointer refers to the program's own entry and must not be freed.
Uniform* GLProgram::getUniform(const std::string& name) {
    auto found = _userUniforms.find(name);
    return found == _userUniforms.end() ? nullptr : &found->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto found = _vertexAttribs.find(name);
    return found == _vertexAttribs.end() ? nullptr : &found->second;
}

// Built-in uniforms are left out, and the names come in the order of the table, not in that of the
// shader.
std::vector<std::string> GLProgram::getUniformNames() const {
    std::vector<std::string> names;
    names.reserve(_userUniforms.size());
    for (const auto& entry : _userUniforms)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> GLProgram::getVertexAttribNames() const {
    std::vector<std::string> names;
    names.reserve(_vertexAttribs.size());
    for (const auto& entry : _vertexAttribs)
        names.push_back(entry.first);
    return names;
}

// Asks GL at each call instead of the table, so built-in names work too. An inactive name gives
// -1, which the setters ignore.
int GLProgram::getUniformLocation(const std::string& name) const {
    return glGetUniformLocation(_program, name.c_str());
}

int GLProgram::getAttribLocation(const std::string& name) const {
    return glGetAttribLocation(_program, name.c_str());
}

// Has no effect on a program already linked until it is linked again.
void GLProgram::bindAttribLocation(const std::string& name, unsigned index) const {
    glBindAttribLocation(_program, index, name.c_str());
}

// Useful after a failed compile or link; a successful link has cleared the shader name, and the
// log is then empty.
std::string GLProgram::getVertexShaderLog() const {
    return shaderLog(_vertShader);
}

std::string GLProgram::getFragmentShaderLog() const {
    return shaderLog(_fragShader);
}

std::string GLProgram::getDescription() const {
    char text[128];
    std::snprintf(text, sizeof(text),
                  "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
                  static_cast<int>(_fragShader));
    return text;
}

// Decides whether a value must go to GL, and remembers it. GL keeps uniform values per program, so
// a cache per program object matches it even when other programs are used in between. Uniforms set
// directly with glUniform bypass this cache, and a later setter could then skip an upload that is
// needed.
bool GLProgram::updateUniformLocation(int location, const void* data, unsigned bytes) {
    if (location < 0)
        return false;
    auto found = _hashForUniforms.find(location);
    if (found == _hashForUniforms.end()) {
        CachedValue value;
        // At least one byte is requested, because malloc(0) may return null.
        value.bytes = static_cast<unsigned char*>(std::malloc(std::max(bytes, 1u)));
        std::memcpy(value.bytes, data, bytes);
        value.size = bytes;
        _hashForUniforms.emplace(location, value);
        return true;
    }
    CachedValue& value = found->second;
    // A longer array than before needs a larger buffer: one vec4 takes 16 bytes, and three sent
    // later take 48. It differs from the cached value at least in length, so it is uploaded
    // without a comparison.
    if (value.size < bytes) {
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(value.bytes, bytes));
        if (!grown)
            return true;
        value.bytes = grown;
        value.size = bytes;
        std::memcpy(value.bytes, data, bytes);
        return true;
    }
    // Only the bytes passed in are compared and replaced. After a shorter array the cached tail
    // stays, just as GL keeps the elements beyond the count it was given.
    if (std::memcmp(value.bytes, data, bytes) == 0)
        return false;
    std::memcpy(value.bytes, data, bytes);
    return true;
}

// As with the other setters, the program must be in use: the cache belongs to this object, but
// glUniform writes to whichever program is current.
void GLProgram::setUniformLocationWith1i(int location, int i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        glUniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(int location, float f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(int location, float f1, float f2) {
    const float floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(int location, float f1, float f2, float f3) {
    const float floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4) {
    const float floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glUniform4f(location, f1, f2, f3, f4);
}

// In the array setters the count is in elements, not floats: two vec3 values are passed as 2 and
// compared as 24 bytes. The data must hold that many.
void GLProgram::setUniformLocationWith1fv(int location, const float* floats, unsigned numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * numberOfArrays))
        glUniform1fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith2fv(int location, const float* floats, unsigned numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays))
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith3fv(int location, const float* floats, unsigned numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays))
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith4fv(int location, const float* floats, unsigned numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays))
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith2iv(int location, const int* ints, unsigned numberOfArrays) {
    if (updateUniformLocation(location, ints, sizeof(int) * 2 * numberOfArrays))
        glUniform2iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith3iv(int location, const int* ints, unsigned numberOfArrays) {
    if (updateUniformLocation(location, ints, sizeof(int) * 3 * numberOfArrays))
        glUniform3iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith4iv(int location, const int* ints, unsigned numberOfArrays) {
    if (updateUniformLocation(location, ints, sizeof(int) * 4 * numberOfArrays))
        glUniform4iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

// The matrices are in column order. GL_FALSE is required, as OpenGL ES 2 does not transpose on
// upload.
void GLProgram::setUniformLocationWithMatrix2fv(int location, const float* matrixArray,
                                                unsigned numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 4 * numberOfMatrices))
        glUniformMatrix2fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix3fv(int location, const float* matrixArray,
                                                unsigned numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 9 * numberOfMatrices))
        glUniformMatrix3fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix4fv(int location, const float* matrixArray,
                                                unsigned numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices))
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

// Fetched at first need for a program made before the Director existed, then kept.
Director* GLProgram::director() {
    if (!_director)
        _director = Director::getInstance();
    return _director;
}

void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(director()->getMatrix(Director::MatrixStackType::MODELVIEW));
}

// Sends the built-in uniforms the shader uses; the program must already be in use. The model view
// comes from the caller, while the projection is the current one of the Director, so that must be
// set before the call.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    Director* d = director();
    const Mat4 projection = d->getMatrix(Director::MatrixStackType::PROJECTION);

    if (_flags.usesP)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    if (_flags.usesMultiViewP) {
        float views[64];
        multiViewMatrices(d, nullptr, views);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], views, 4);
    }
    if (_flags.usesMV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_flags.usesMVP) {
        // The projection stands on the left, so a vertex goes through the model view first.
        const Mat4 mvp = product(projection, modelView);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesMultiViewMVP) {
        float views[64];
        multiViewMatrices(d, &modelView, views);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], views, 4);
    }
    // Normals need the inverse transpose of the model view to stay perpendicular to surfaces under
    // uneven scaling: a scale of 2 along x turns into 0.5 for normals.
    if (_flags.usesNormal) {
        Mat4 rotation = modelView;
        // Elements 12 to 14 hold the translation, which must not affect directions.
        rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
        rotation.inverse();
        rotation.transpose();
        // Takes the upper three rows of the first three columns, leaving out elements 3, 7 and 11,
        // to pack a mat3.
        const float normal[9] = {rotation.m[0], rotation.m[1], rotation.m[2], rotation.m[4], rotation.m[5],
                                 rotation.m[6], rotation.m[8], rotation.m[9], rotation.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }
    if (_flags.usesTime) {
        // Time is counted in frames, not read from a clock: 120 frames at an interval of 1/60 give
        // t = 2, and GX_Time becomes (0.2, 2, 4, 8).
        const float t = static_cast<float>(d->getTotalFrames()) * d->getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t * 0.125f, t * 0.25f, t * 0.5f,
                                 std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t * 0.125f, t * 0.25f, t * 0.5f,
                                 std::cos(t));
    }
    if (_flags.usesRandom) {
        // The divisor is 2 to the power of 31, which brings a 31-bit rand() result into the range
        // from 0 to 1. New numbers are drawn at each call, so they differ between draws of one
        // frame.
        const float scale = 1.0f / 2147483648.0f;
        const float x = static_cast<float>(std::rand()) * scale;
        const float y = static_cast<float>(std::rand()) * scale;
        const float z = static_cast<float>(std::rand()) * scale;
        const float w = static_cast<float>(std::rand()) * scale;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

// Sends only the combined matrix, from the current tops of the Director's stacks, without looking
// at the flags. If the shader does not use it, its location is -1 and the setter drops the value.
void GLProgram::setUniformForModelViewProjectionMatrix() {
    Director* d = director();
    const Mat4 mvp = product(d->getMatrix(Director::MatrixStackType::PROJECTION),
                             d->getMatrix(Director::MatrixStackType::MODELVIEW));
    setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
}

} // namespace gx
