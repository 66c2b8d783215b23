#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"

namespace gx {

class Director;
class Mat4;

// One active user uniform of a linked program.
struct Uniform {
    int32_t location = -1;
    int32_t size = 0;
    uint32_t type = 0;
    std::string name;
};

// One active vertex attribute of a linked program.
struct VertexAttrib {
    uint32_t index = 0;
    int32_t size = 0;
    uint32_t type = 0;
    std::string name;
};

// A compiled and linked shader program with its active attributes and uniforms, the
// locations of the built-in "GX_" uniforms, and a cache of the last bytes uploaded to
// every uniform location, so that an unchanged upload costs no GL call.
class GLProgram : public Ref {
public:
    // Fixed attribute locations, bound before every link.
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        VERTEX_ATTRIB_TEX_COORD1 = 3,
        VERTEX_ATTRIB_TEX_COORD2 = 4,
        VERTEX_ATTRIB_TEX_COORD3 = 5,
        VERTEX_ATTRIB_NORMAL = 6,
    };

    // Indices of the built-in uniform locations.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;
    static const char* const ATTRIBUTE_NAME_TANGENT;
    static const char* const ATTRIBUTE_NAME_BINORMAL;

    // Built-in uniform names, in the order of the UNIFORM_ indices.
    static const char* const BUILTIN_UNIFORM_NAMES[UNIFORM_MAX];
    // Declares every built-in uniform; placed before each shader source.
    static const char* const SHADER_UNIFORMS_HEADER;
    // Default precision of each stage, used when a program is given no compile-time headers.
    static const char* const SHADER_VERTEX_PRECISION;
    static const char* const SHADER_FRAGMENT_PRECISION;

    // Autoreleased; null when a shader does not compile. A failed link still yields the program.
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines);

    GLProgram();
    ~GLProgram() override;

    // A null source skips that shader. False, with the compiler's log in one log line, when a
    // given shader does not compile.
    GX_SCRIPT_SAFE("builds the program again in place; program states keep pointing at it")
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeDefines);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeHeaders, const std::string& compileTimeDefines);
    GX_SCRIPT_SAFE("builds the program again in place; program states keep pointing at it")
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    // On failure the program object is deleted (name 0) after its log is logged, and the
    // shaders are kept for their logs.
    bool link();
    // Finds the built-in uniforms and points the samplers at texture units 0 to 3.
    GX_SCRIPT_SAFE("reads the built-in uniform locations of the linked program") void updateUniforms();
    void use();
    // Forgets the GL objects without deleting them: the context that owned them is gone.
    void reset();

    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    // Names of the user uniforms and of the attributes read back at the last link.
    std::vector<std::string> getUniformNames() const;
    std::vector<std::string> getVertexAttribNames() const;
    int getUniformLocation(const std::string& name) const;
    int getAttribLocation(const std::string& name) const;
    void bindAttribLocation(const std::string& name, unsigned index) const;

    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    virtual std::string getDescription() const;

    unsigned getProgram() const { return _program; }
    int getBuiltinUniformLocation(int index) const { return _builtInUniforms[index]; }

    void setUniformLocationWith1i(int location, int i1);
    void setUniformLocationWith1f(int location, float f1);
    void setUniformLocationWith2f(int location, float f1, float f2);
    void setUniformLocationWith3f(int location, float f1, float f2, float f3);
    void setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith1fv(int location, const float* floats, unsigned numberOfArrays);
    void setUniformLocationWith2fv(int location, const float* floats, unsigned numberOfArrays);
    void setUniformLocationWith3fv(int location, const float* floats, unsigned numberOfArrays);
    void setUniformLocationWith4fv(int location, const float* floats, unsigned numberOfArrays);
    void setUniformLocationWith2iv(int location, const int* ints, unsigned numberOfArrays);
    void setUniformLocationWith3iv(int location, const int* ints, unsigned numberOfArrays);
    void setUniformLocationWith4iv(int location, const int* ints, unsigned numberOfArrays);
    void setUniformLocationWithMatrix2fv(int location, const float* matrixArray, unsigned numberOfMatrices);
    void setUniformLocationWithMatrix3fv(int location, const float* matrixArray, unsigned numberOfMatrices);
    void setUniformLocationWithMatrix4fv(int location, const float* matrixArray, unsigned numberOfMatrices);

    // Writes the built-in uniforms the program uses, with the Director's model-view top
    // or the given model-view matrix.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);
    void setUniformForModelViewProjectionMatrix();

    // Turns "A;B 2" into "\n#define A\n#define B 2\n".
    static std::string convertDefines(const std::string& compileTimeDefines);

private:
    struct Flags {
        bool usesTime = false;
        bool usesNormal = false;
        bool usesMVP = false;
        bool usesMultiViewMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesMultiViewP = false;
        bool usesRandom = false;
    };
    struct CachedValue {
        unsigned char* bytes = nullptr;
        uint32_t size = 0;
    };

    bool compileShader(unsigned* shader, unsigned type, const char* source, const std::string& headers,
                       const std::string& convertedDefines);
    void parseVertexAttribs();
    void parseUniforms();
    void clearHashUniforms();
    // Whether an upload of these bytes at this location must reach GL; remembers them if so.
    bool updateUniformLocation(int location, const void* data, unsigned bytes);
    Director* director();

    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    unsigned _program = 0;
    unsigned _vertShader = 0;
    unsigned _fragShader = 0;
    int _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<int, CachedValue> _hashForUniforms;
    Director* _director = nullptr;
    Flags _flags;
};

} // namespace gx
