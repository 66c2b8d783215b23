/*
 * Matches the packed vertex layout of a mesh part to the attributes of a program, so that a draw
 * sets buffers and pointers with one call. create searches a list shared by all bindings for the
 * pair; on a miss, init stores both objects and parseAttributes walks the layout once, keeping
 * pointers and an enable mask. bind replays that result and asks the mesh again only for its
 * buffers.
 */
#include "renderer/VertexAttribBinding.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshIndexData.h"
#include "renderer/MeshVertexData.h"
#include "renderer/VertexBuffer.h"

namespace gx {

namespace {

// Every live binding, not owning: a binding leaves the list when it is destroyed.
std::vector<VertexAttribBinding*> s_bindings;
GLint s_maxVertexAttribs = 0;

// The shader attribute a mesh attribute feeds, by its vertex attribute location.
const char* const kAttributeNames[] = {"a_position",   "a_color",     "a_texCoord", "a_texCoord1",
                                       "a_texCoord2",  "a_texCoord3", "a_normal",   "a_blendWeight",
                                       "a_blendIndex", "a_tangent",   "a_binormal"};

} // namespace

VertexAttribBinding* VertexAttribBinding::create(MeshIndexData* meshIndexData, GLProgramState* programState) {
    if (!meshIndexData || !programState)
        return nullptr;
    for (VertexAttribBinding* binding : s_bindings) {
        if (binding->_meshIndexData.get() == meshIndexData && binding->_programState.get() == programState)
            return binding;
    }
    auto* binding = new VertexAttribBinding();
    if (!binding->init(meshIndexData, programState)) {
        // The binding is not listed yet, so the destructor's erase finds nothing to remove.
        binding->release();
        return nullptr;
    }
    binding->autorelease();
    // The list takes no reference: a binding nobody retains drops out when its autorelease is
    // carried out, and a later create builds the pair anew.
    s_bindings.push_back(binding);
    return binding;
}

VertexAttribBinding::~VertexAttribBinding() {
    // Without this, create would compare its pair against a destroyed binding.
    s_bindings.erase(std::remove(s_bindings.begin(), s_bindings.end(), this), s_bindings.end());
}

bool VertexAttribBinding::init(MeshIndexData* meshIndexData, GLProgramState* programState) {
    // Zero means not known yet, so a query that yields nothing is repeated by the next init; a
    // positive answer serves all later bindings.
    if (s_maxVertexAttribs == 0)
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &s_maxVertexAttribs);
    if (s_maxVertexAttribs <= 0)
        return false;
    _meshIndexData.reset(meshIndexData);
    _programState.reset(programState);
    parseAttributes();
    return true;
}

void VertexAttribBinding::parseAttributes() {
    _attributes.clear();
    _vertexAttribsFlags = 0;
    GLProgram* program = _programState->getGLProgram();
    if (!program)
        return;
    for (const std::string& name : program->getVertexAttribNames())
        _attributes[name] = ProgramAttribValue(program->getVertexAttrib(name));

    const MeshVertexData* vertexData = _meshIndexData->getMeshVertexData();
    const VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    if (!vertexData || !vertexBuffer)
        return;
    std::uintptr_t offset = 0;
    const int count = static_cast<int>(sizeof(kAttributeNames) / sizeof(kAttributeNames[0]));
    for (size_t i = 0; i < vertexData->getMeshVertexAttribCount(); ++i) {
        const MeshVertexAttrib& attrib = vertexData->getMeshVertexAttrib(i);
        if (attrib.vertexAttrib >= 0 && attrib.vertexAttrib < count) {
            // A name the program lacks is passed over, but its bytes still count.
            auto found = _attributes.find(kAttributeNames[attrib.vertexAttrib]);
            if (found != _attributes.end() && found->second.getAttribute()) {
                found->second.setPointer(attrib.size, attrib.type, false, vertexBuffer->getSizePerVertex(),
                                         reinterpret_cast<const void*>(offset));
                // The bit is the program's own index for the attribute, not its place in the mesh:
                // index 3 sets 8.
                _vertexAttribsFlags |= 1u << found->second.getAttribute()->index;
            }
        }
        // Attributes lie back to back in list order: after 12 bytes of position and 4 of colour,
        // the next starts at 16.
        offset += static_cast<std::uintptr_t>(attrib.attribSizeBytes);
    }
}

void VertexAttribBinding::bind() {
    const VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    const IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    // Comes before apply because GL reads the stored pointers as byte offsets into the array
    // buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer ? vertexBuffer->getVBO() : 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->getVBO() : 0);
    GL::enableVertexAttribs(_vertexAttribsFlags);
    for (const auto& attribute : _attributes)
        attribute.second.apply();
}

void VertexAttribBinding::unbind() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace gx
