/*
 * Stores the uniform and attribute values that go with one GLProgram and sends them to GL at draw
 * time. init builds a value object per attribute name and per uniform location; the setters look
 * these up by name and only store, so a new value reaches GL with the next apply. apply makes the
 * program current and uploads its built-in uniforms before it sets attribute pointers and user
 * uniforms, because GL uniform calls act on the program in use. Uniforms can also be filled
 * through a node binding, where a global list of resolvers is asked in turn until one answers.
 */
#include "renderer/GLProgramState.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "2d/Node.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

// The list is built on first use, so a resolver that is itself a static object can register during
// start-up. It is complete before that resolver's constructor ends, and is therefore destroyed
// after it.
std::vector<GLProgramState::AutoBindingResolver*>& resolvers() {
    static std::vector<GLProgramState::AutoBindingResolver*> list;
    return list;
}

} // namespace

// ---- ProgramUniformValue

void ProgramUniformValue::apply() {
    // A default-constructed value, or one whose descriptor was set to null, has nowhere to upload
    // to.
    if (!_uniform || !_program)
        return;
    const int location = _uniform->location;
    // The floats are read now, not when the setter ran, so changes made to the caller's array in
    // between are uploaded. The count is in elements of the uniform's type: 3 with GL_FLOAT_VEC2
    // reads 6 floats.
    if (_kind == POINTER) {
        const float* pointer = _value.pointerValue.pointer;
        const auto count = static_cast<unsigned>(_value.pointerValue.count);
        switch (_uniform->type) {
        case GL_FLOAT:
            _program->setUniformLocationWith1fv(location, pointer, count);
            break;
        case GL_FLOAT_VEC2:
            _program->setUniformLocationWith2fv(location, pointer, count);
            break;
        case GL_FLOAT_VEC3:
            _program->setUniformLocationWith3fv(location, pointer, count);
            break;
        case GL_FLOAT_VEC4:
            _program->setUniformLocationWith4fv(location, pointer, count);
            break;
        // Other types, matrices and samplers among them, have no array form here and upload
        // nothing.
        default:
            break;
        }
        return;
    }
    // The uniform's GL type picks the union member, whichever setter ran last, so the setter has
    // to match the type declared in the shader. An int 1 stored for a GL_FLOAT uniform would be
    // read as the float with the same bits, about 1.4e-45, not as 1.0.
    switch (_uniform->type) {
    case GL_INT:
        _program->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _program->setUniformLocationWith1f(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _program->setUniformLocationWith2f(location, _value.floats[0], _value.floats[1]);
        break;
    case GL_FLOAT_VEC3:
        _program->setUniformLocationWith3f(location, _value.floats[0], _value.floats[1], _value.floats[2]);
        break;
    case GL_FLOAT_VEC4:
        _program->setUniformLocationWith4f(location, _value.floats[0], _value.floats[1], _value.floats[2],
                                           _value.floats[3]);
        break;
    case GL_FLOAT_MAT4:
        _program->setUniformLocationWithMatrix4fv(location, _value.matrix, 1);
        break;
    case GL_SAMPLER_2D:
        // A sampler uniform holds a unit number, not a texture name. With unit 4 and texture name
        // 17, the uniform becomes 4 and texture 17 is bound on unit 4.
        _program->setUniformLocationWith1i(location, static_cast<int>(_value.texture.textureUnit));
        GL::bindTexture2DN(_value.texture.textureUnit, _value.texture.textureId);
        break;
    case GL_SAMPLER_CUBE:
        _program->setUniformLocationWith1i(location, static_cast<int>(_value.texture.textureUnit));
        GL::bindTextureN(_value.texture.textureUnit, _value.texture.textureId, GL_TEXTURE_CUBE_MAP);
        break;
    // A uniform of another type, such as GL_BOOL or GL_INT_VEC2, is skipped without a message.
    default:
        break;
    }
}

void ProgramUniformValue::setInt(int value) {
    _value.intValue = value;
    _kind = VALUE;
}

void ProgramUniformValue::setFloat(float value) {
    _value.floatValue = value;
    _kind = VALUE;
}

// The count must not exceed 4, the size of the floats member; the callers here pass 2, 3 or 4.
void ProgramUniformValue::setFloats(const float* values, int count) {
    std::memcpy(_value.floats, values, sizeof(float) * static_cast<size_t>(count));
    _kind = VALUE;
}

void ProgramUniformValue::setMat4(const float* matrix) {
    std::memcpy(_value.matrix, matrix, sizeof(_value.matrix));
    _kind = VALUE;
}

// Only the address is kept. The kind tells apply to read the union as pointer and count instead of
// as a value.
void ProgramUniformValue::setPointer(const float* pointer, int count) {
    _value.pointerValue.pointer = pointer;
    _value.pointerValue.count = count;
    _kind = POINTER;
}

// The union is copied whole, so a POINTER value and its copy refer to the same caller-owned
// floats.
ProgramUniformValue::ProgramUniformValue(const ProgramUniformValue& other)
    : _uniform(other._uniform), _program(other._program), _kind(other._kind),
      _textureObject(other._textureObject), _value(other._value) {
    if (_textureObject)
        _textureObject->retain();
}

ProgramUniformValue& ProgramUniformValue::operator=(const ProgramUniformValue& other) {
    if (this == &other)
        return *this;
    // Retained before the release below, so the count of a texture held by both sides goes up and
    // back down and never dips under its starting value.
    if (other._textureObject)
        other._textureObject->retain();
    if (_textureObject)
        _textureObject->release();
    _uniform = other._uniform;
    _program = other._program;
    _kind = other._kind;
    _textureObject = other._textureObject;
    _value = other._value;
    return *this;
}

ProgramUniformValue::~ProgramUniformValue() {
    if (_textureObject)
        _textureObject->release();
}

void ProgramUniformValue::setTexture(Texture2D* texture, unsigned textureUnit) {
    if (texture == _textureObject)
        return;
    // The new texture is retained first because releasing the old one may destroy objects that
    // hold references of their own.
    if (texture)
        texture->retain();
    if (_textureObject)
        _textureObject->release();
    _textureObject = texture;
    // The GL name is read once, here; apply binds this number and does not ask the texture object
    // again.
    _value.texture.textureId = texture ? texture->getName() : 0;
    _value.texture.textureUnit = textureUnit;
    _kind = VALUE;
}

void ProgramUniformValue::setTexture(unsigned textureId, unsigned textureUnit) {
    // A bare name has no owner in this class: whoever created the GL texture must keep it alive
    // while the value is in use.
    if (_textureObject) {
        _textureObject->release();
        _textureObject = nullptr;
    }
    _value.texture.textureId = textureId;
    _value.texture.textureUnit = textureUnit;
    _kind = VALUE;
}

// ---- ProgramAttribValue

void ProgramAttribValue::apply() const {
    if (!_enabled || !_attribute)
        return;
    // As usual in GL, the pointer is a byte offset if a buffer is bound to GL_ARRAY_BUFFER at this
    // moment, and otherwise an address in client memory that must stay valid until the draw call.
    glVertexAttribPointer(_attribute->index, _size, _type, _normalized ? GL_TRUE : GL_FALSE, _stride,
                          _pointer);
}

void ProgramAttribValue::setPointer(int size, unsigned type, bool normalized, int stride,
                                    const void* pointer) {
    _size = size;
    _type = type;
    _normalized = normalized;
    _stride = stride;
    _pointer = pointer;
    _enabled = true;
}

// ---- GLProgramState

GLProgramState::AutoBindingResolver::AutoBindingResolver() {
    resolvers().push_back(this);
}

// Unregistering keeps the order of the remaining resolvers, which matters because the first one to
// answer wins.
GLProgramState::AutoBindingResolver::~AutoBindingResolver() {
    auto& list = resolvers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

GLProgramState* GLProgramState::create(GLProgram* program) {
    auto* state = new GLProgramState();
    // release gives up the creation reference. The destructor copes with a state whose init
    // failed, since the program pointer is still null then.
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name, Texture2D* texture) {
    // Only these three names have a separate-alpha counterpart. Any other name, a null texture or
    // one without a second alpha texture falls through to the plain lookup.
    if (texture && texture->getAlphaTextureName() != 0) {
        if (name == "ShaderPositionTextureColor")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor");
        if (name == "ShaderPositionTextureColor_noMVP")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor_noMVP");
        if (name == "ShaderUIGrayScale")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureGray_noMVP");
    }
    return getOrCreateWithGLProgramName(name);
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader,
                                                       const std::string& fragmentShader,
                                                       const std::string& compileTimeDefines) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // For example "a.vert", "a.frag" and "LIT" give the key "a.vert+a.frag+LIT", so the same files
    // with other defines become a program of their own.
    const std::string key = vertexShader + "+" + fragmentShader + "+" + compileTimeDefines;
    GLProgram* program = cache->getGLProgram(key);
    if (!program) {
        program = GLProgram::createWithFilenames(vertexShader, fragmentShader, compileTimeDefines);
        if (!program)
            return nullptr;
        // A program that did not link is not kept: a later call (after the files are
        // mended) builds it again instead of getting the broken one back.
        if (program->getProgram() == 0) {
            log("GLProgramState: the shaders \"%s\" and \"%s\" do not link", vertexShader.c_str(),
                fragmentShader.c_str());
            return nullptr;
        }
        cache->addGLProgram(program, key);
    }
    // The program is shared through the cache but the state is new on each call, so two callers
    // with the same shaders don't overwrite each other's values.
    return create(program);
}

// The values hold bare pointers to the program and its descriptors, so they are cleared before the
// reference that keeps the program alive is given up.
GLProgramState::~GLProgramState() {
    _uniforms.clear();
    _attributes.clear();
    if (_glprogram)
        _glprogram->release();
}

// Copying the uniform map retains each held texture once more, and the program gets a reference
// for the copy's destructor to release. The node binding is left out while the automatic bindings
// are copied, so those are resolved for the copy once it is bound to a node itself.
GLProgramState* GLProgramState::clone() const {
    auto* copy = new GLProgramState();
    copy->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    copy->_uniformsByName = _uniformsByName;
    copy->_uniforms = _uniforms;
    copy->_attributes = _attributes;
    copy->_boundTextureUnits = _boundTextureUnits;
    copy->_textureUnitIndex = _textureUnitIndex;
    copy->_vertexAttribsFlags = _vertexAttribsFlags;
    copy->_autoBindings = _autoBindings;
    copy->_glprogram = _glprogram;
    if (_glprogram)
        _glprogram->retain();
    copy->autorelease();
    return copy;
}

// Takes a reference to the program and makes an empty value for each attribute and uniform it
// reports. Values are stored by location, with a second map from name to location for the setters.
bool GLProgramState::init(GLProgram* program) {
    if (!program)
        return false;
    _glprogram = program;
    _glprogram->retain();

    for (const std::string& name : program->getVertexAttribNames())
        _attributes.emplace(name, ProgramAttribValue(program->getVertexAttrib(name)));
    for (const std::string& name : program->getUniformNames()) {
        Uniform* uniform = program->getUniform(name);
        _uniforms[uniform->location] = ProgramUniformValue(uniform, program);
        _uniformsByName[name] = uniform->location;
    }
    return true;
}

void GLProgramState::resetGLProgram() {
    _uniforms.clear();
    _attributes.clear();
    _vertexAttribsFlags = 0;
    if (_glprogram)
        _glprogram->release();
    _glprogram = nullptr;
    _nodeBinding.reset();
    _textureUnitIndex = 1;
}

// A change of program also drops the node binding. The automatic bindings stay recorded, but are
// resolved for the new program only when setNodeBinding is called again. With null the state is
// left without a program, and the apply methods then do nothing.
void GLProgramState::setGLProgram(GLProgram* program) {
    if (program == _glprogram)
        return;
    resetGLProgram();
    init(program);
}

// Does its work only while the dirty flag is set, as it is in a new state, and returns at once
// afterwards. That makes it cheap enough for the setters and apply methods to call it first each
// time.
void GLProgramState::updateUniformsAndAttributes() {
    if (!_uniformAttributeValueDirty || !_glprogram)
        return;
    for (const auto& entry : _uniformsByName) {
        auto found = _uniforms.find(entry.second);
        if (found != _uniforms.end())
            found->second.setUniform(_glprogram->getUniform(entry.first));
    }
    // The mask is rebuilt from the enabled attributes that the program still has: indices 0 and 2
    // give 1 | 4 = 5.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* attribute = _glprogram->getVertexAttrib(entry.first);
        entry.second.setAttribute(attribute);
        if (entry.second.isEnabled() && attribute)
            _vertexAttribsFlags |= 1u << (attribute->index & 31u);
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    if (!_glprogram)
        return;
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

// Pass false only if the needed attribute arrays are already enabled, since then just the pointers
// are set.
void GLProgramState::applyAttributes(bool enableFlags) {
    updateUniformsAndAttributes();
    // With no pointer set, the arrays enabled by an earlier draw are left as they are.
    if (_vertexAttribsFlags == 0)
        return;
    if (enableFlags)
        GL::enableVertexAttribs(_vertexAttribsFlags);
    for (const auto& entry : _attributes)
        entry.second.apply();
}

// Goes through all uniforms, including those no setter has touched; their zeroed value is
// uploaded, so an unset float becomes 0. The program must already be in use, which applyGLProgram
// sees to.
void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms)
        entry.second.apply();
}

// Resolves every recorded binding again for the new node. They come from an unordered map, so a
// resolver must not count on one uniform being handled before another.
void GLProgramState::setNodeBinding(Node* node) {
    _nodeBinding.reset(node);
    for (const auto& binding : _autoBindings)
        applyAutoBinding(binding.first, binding.second);
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    _autoBindings[uniformName] = autoBinding;
    // Without a node the binding is only recorded; setNodeBinding resolves it later.
    if (_nodeBinding.get())
        applyAutoBinding(uniformName, autoBinding);
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    // A copy: a resolver may register or drop resolvers while it runs.
    const std::vector<AutoBindingResolver*> list = resolvers();
    for (AutoBindingResolver* resolver : list) {
        // The first resolver to return true ends the search. If none does, the uniform keeps the
        // value it had.
        if (resolver->resolveAutoBinding(this, _nodeBinding.get(), uniformName, autoBinding))
            break;
    }
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int size, unsigned type, bool normalized,
                                            int stride, const void* pointer) {
    // The refresh comes first because it rebuilds the mask and the descriptors that the lines
    // below rely on.
    updateUniformsAndAttributes();
    auto found = _attributes.find(name);
    if (found == _attributes.end() || !found->second.getAttribute())
        return;
    found->second.setPointer(size, type, normalized, stride, pointer);
    // Adds this attribute's bit to the mask at once, as no refresh may follow: index 3 adds 8.
    _vertexAttribsFlags |= 1u << (found->second.getAttribute()->index & 31u);
}

// Goes from name to location to value, and returns null if either lookup misses. The pointer
// remains valid while the map grows but not once it is cleared, so the setters use it right away
// and don't keep it.
ProgramUniformValue* GLProgramState::getUniformValue(const std::string& name) {
    updateUniformsAndAttributes();
    auto named = _uniformsByName.find(name);
    if (named == _uniformsByName.end())
        return nullptr;
    auto found = _uniforms.find(named->second);
    return found == _uniforms.end() ? nullptr : &found->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setFloat(value);
}

// The components are copied into a plain array, so the caller's vector may go away after the call.
void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    const float floats[2] = {value.x, value.y};
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setFloats(floats, 2);
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    const float floats[3] = {value.x, value.y, value.z};
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setFloats(floats, 3);
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    const float floats[4] = {value.x, value.y, value.z, value.w};
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setFloats(floats, 4);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setMat4(value.m);
}

void GLProgramState::setUniformFloatv(const std::string& name, int count, const float* pointer) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setPointer(pointer, count);
}

// Hands the vectors on as a flat run of floats, which needs Vec2 to be exactly two adjacent
// floats. The count stays in vectors, as apply expects; the Vec3 and Vec4 versions work alike.
void GLProgramState::setUniformVec2v(const std::string& name, int count, const Vec2* pointer) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setPointer(&pointer->x, count);
}

void GLProgramState::setUniformVec3v(const std::string& name, int count, const Vec3* pointer) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setPointer(&pointer->x, count);
}

void GLProgramState::setUniformVec4v(const std::string& name, int count, const Vec4* pointer) {
    if (ProgramUniformValue* v = getUniformValue(name))
        v->setPointer(&pointer->x, count);
}

// A name keeps the unit it was first given, so replacing its texture takes no further unit. In a
// newly created state the first sampler name gets unit 4 and the second 5, and asking for the
// first again returns 4. Returns -1 when the units have run out.
int GLProgramState::textureUnitFor(const std::string& name) {
    auto bound = _boundTextureUnits.find(name);
    if (bound != _boundTextureUnits.end())
        return bound->second;
    // The GL state cache keeps bindings for this many units and no more.
    if (_textureUnitIndex >= GL::MAX_TEXTURE_UNITS) {
        log("GLProgramState: no texture unit left for the uniform \"%s\" (%d in use)", name.c_str(),
            GL::MAX_TEXTURE_UNITS);
        return -1;
    }
    const int unit = _textureUnitIndex++;
    _boundTextureUnits[name] = unit;
    return unit;
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    ProgramUniformValue* v = getUniformValue(name);
    if (!v)
        return;
    // Asked for only after the uniform was found, so a name the lookup rejects uses up no unit. On
    // -1 the uniform keeps its previous texture.
    const int unit = textureUnitFor(name);
    if (unit >= 0)
        v->setTexture(texture, static_cast<unsigned>(unit));
}

void GLProgramState::setUniformTexture(const std::string& name, unsigned textureId) {
    ProgramUniformValue* v = getUniformValue(name);
    if (!v)
        return;
    const int unit = textureUnitFor(name);
    if (unit >= 0)
        v->setTexture(textureId, static_cast<unsigned>(unit));
}

} // namespace gx
