#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {

class GLProgram;
class Mat4;
class Node;
class Texture2D;
struct Uniform;
struct Vec2;
struct Vec3;
struct Vec4;
struct VertexAttrib;

// The value a program state wants in one user uniform: a copy, or a pointer to floats
// that must outlive the upload.
class ProgramUniformValue {
public:
    enum Kind { VALUE = 0, POINTER = 1 };

    ProgramUniformValue() = default;
    ProgramUniformValue(Uniform* uniform, GLProgram* program) : _uniform(uniform), _program(program) {}
    // A held texture object gains a reference with each copy and loses one with each value.
    ProgramUniformValue(const ProgramUniformValue& other);
    ProgramUniformValue& operator=(const ProgramUniformValue& other);
    ~ProgramUniformValue();

    // Uploads through the program's value cache, by kind and by the uniform's GL type.
    void apply();

    void setInt(int value);
    void setFloat(float value);
    void setFloats(const float* values, int count);
    void setMat4(const float* matrix);
    void setPointer(const float* pointer, int count);
    // A GL name alone: no texture object is held afterwards.
    void setTexture(unsigned textureId, unsigned textureUnit);
    // Takes a reference to a different texture object; the same object changes nothing.
    void setTexture(Texture2D* texture, unsigned textureUnit);

    void setUniform(Uniform* uniform) { _uniform = uniform; }
    Uniform* getUniform() const { return _uniform; }

private:
    Uniform* _uniform = nullptr;
    GLProgram* _program = nullptr;
    int _kind = VALUE;
    Texture2D* _textureObject = nullptr;
    // The matrix comes first so that zeroing the union zeroes every member.
    union {
        float matrix[16];
        int intValue;
        float floatValue;
        float floats[4];
        struct {
            unsigned textureId;
            unsigned textureUnit;
        } texture;
        struct {
            const float* pointer;
            int count;
        } pointerValue;
    } _value = {};
};

// The pointer a program state gives one vertex attribute.
class ProgramAttribValue {
public:
    ProgramAttribValue() = default;
    explicit ProgramAttribValue(VertexAttrib* attribute) : _attribute(attribute) {}

    // glVertexAttribPointer, only once a pointer was set.
    void apply() const;
    void setPointer(int size, unsigned type, bool normalized, int stride, const void* pointer);

    void setAttribute(VertexAttrib* attribute) { _attribute = attribute; }
    VertexAttrib* getAttribute() const { return _attribute; }
    bool isEnabled() const { return _enabled; }

private:
    VertexAttrib* _attribute = nullptr;
    bool _enabled = false;
    int _size = 0;
    unsigned _type = 0;
    bool _normalized = false;
    int _stride = 0;
    const void* _pointer = nullptr;
};

// A program plus the uniform and attribute values one drawable wants in it. States are
// private (create, clone) or shared by everything drawing with a program unchanged
// (getOrCreateWithGLProgram, through GLProgramStateCache). Main thread only.
class GLProgramState : public Ref {
public:
    // Resolves a named automatic binding of a uniform for the bound node; answers whether
    // it did. Registered while it lives, asked in registration order.
    class AutoBindingResolver {
    public:
        AutoBindingResolver();
        virtual ~AutoBindingResolver();
        virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniformName,
                                        const std::string& autoBinding) = 0;

        AutoBindingResolver(const AutoBindingResolver&) = delete;
        AutoBindingResolver& operator=(const AutoBindingResolver&) = delete;
    };

    // A new private state, autoreleased; null without a program.
    static GLProgramState* create(GLProgram* program);
    // The shared state of the program; the cache owns it (not autoreleased).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of the program registered under name; null when none is.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // As above, with the separate-alpha programs in place of the colour, colour without
    // MVP and grey programs when the texture carries its alpha in a second texture.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name, Texture2D* texture);
    // A private state of the program built from two shader files, registered in the program
    // cache under "vertex+fragment+defines" so that later calls reuse it.
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader,
                                                  const std::string& fragmentShader,
                                                  const std::string& compileTimeDefines);

    ~GLProgramState() override;

    // A private copy, autoreleased, bound to no node.
    GLProgramState* clone() const;

    // A different program drops every value; sampler names keep their texture units.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _glprogram; }

    // Program, built-in uniforms, then attributes and uniforms.
    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    // With enableFlags, enables exactly this state's attributes first; nothing at all when
    // the state has no enabled attribute.
    void applyAttributes(bool enableFlags = true);
    void applyUniforms();

    void setNodeBinding(Node* node);
    // Null once the bound node is gone.
    Node* getNodeBinding() const { return _nodeBinding.peek(); }
    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    size_t getVertexAttribCount() const { return _attributes.size(); }
    size_t getUniformCount() const { return _uniforms.size(); }

    // Names the program does not have are ignored.
    void setVertexAttribPointer(const std::string& name, int size, unsigned type, bool normalized, int stride,
                                const void* pointer);

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // The floats are not copied: they must outlive every apply.
    void setUniformFloatv(const std::string& name, int count, const float* pointer);
    void setUniformVec2v(const std::string& name, int count, const Vec2* pointer);
    void setUniformVec3v(const std::string& name, int count, const Vec3* pointer);
    void setUniformVec4v(const std::string& name, int count, const Vec4* pointer);
    // A GL texture name on the unit this sampler name already has, else on the next free unit.
    void setUniformTexture(const std::string& name, unsigned textureId);
    // The same, holding a reference to the texture; setting the held object again keeps its unit.
    void setUniformTexture(const std::string& name, Texture2D* texture);

private:
    GLProgramState() = default;
    friend class GLProgramStateCache;

    bool init(GLProgram* program);
    void resetGLProgram();
    // Points the values at the program's descriptors again after a change.
    void updateUniformsAndAttributes();
    ProgramUniformValue* getUniformValue(const std::string& name);
    int textureUnitFor(const std::string& name);

    GLProgramState(const GLProgramState&) = delete;
    GLProgramState& operator=(const GLProgramState&) = delete;

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, int> _uniformsByName;
    std::unordered_map<int, ProgramUniformValue> _uniforms;
    std::unordered_map<std::string, ProgramAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    // Units 0 to 3 belong to GX_Texture0 to GX_Texture3.
    int _textureUnitIndex = 4;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    // Not retained: a node holds its program state, not the other way round.
    TrackedRef<Node> _nodeBinding;
    std::unordered_map<std::string, std::string> _autoBindings;
};

} // namespace gx
