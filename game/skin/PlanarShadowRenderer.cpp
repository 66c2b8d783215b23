/*
 * Draws flat shadows in three stencil passes: a full-screen quad clears one stencil bit, the
 * shadow meshes set it, and a second quad blends the shadow colour where it is set. addItem packs
 * a mesh and its matrices into an item and hands it to the current shadow layer, while render
 * takes a finished list of items. Both quads come from drawColorQuad and the meshes from
 * drawItems; the stencil and blend settings made by render just before each call decide what that
 * call does.
 */
#include "game/skin/PlanarShadowRenderer.h"

#include <GLES2/gl2.h>

#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "director/Director.h"
#include "game/skin/SkinPrograms.h"
#include "game/skin/SkinRenderConfig.h"
#include "game/skin/SkinShadowLayer.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MeshVertexAttrib.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"

namespace {

// drawItems matches these two slots against a mesh's attributes to find the skinning inputs.
constexpr int kBlendWeightAttrib = 7;
constexpr int kBlendIndexAttrib = 8;

// Changes the GL depth mask and the engine's recorded default together. Were only GL changed, the
// record would no longer match the context.
void setDefaultDepthWrite(bool on) {
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    if (gx::RenderState::StateBlock* recorded = gx::RenderState::StateBlock::getDefault())
        recorded->setDepthWrite(on);
}

} // namespace

PlanarShadowRenderer* PlanarShadowRenderer::getInstance() {
    static PlanarShadowRenderer* instance = new PlanarShadowRenderer(); // never destroyed
    return instance;
}

PlanarShadowRenderer::PlanarShadowRenderer() {
    init(-1.0f);
    _items.reserve(200);
    func = [this] {
        if (!_items.empty())
            render(_items);
        _items.clear();
        _queued = false;
    };
}

void PlanarShadowRenderer::addItem(gx::Mesh* mesh, const gx::Mat4& preTransform, const gx::Mat4& modelMatrix,
                                   const gx::Vec2& shear, bool alphaTest, bool clip) {
    if (_shadowLayer == nullptr)
        return;
    ShadowItem item;
    item.preTransform = preTransform;
    item.modelMatrix = modelMatrix;
    item.mesh = mesh;
    item.shear = shear;
    item.alphaTest = alphaTest;
    item.clip = clip;
    _shadowLayer->addItem(item);
}

void PlanarShadowRenderer::addToRenderer(gx::Renderer* renderer) {
    if (_queued || renderer == nullptr)
        return;
    _queued = true;
    renderer->addCommand(this);
}

void PlanarShadowRenderer::render(const std::vector<ShadowItem>& items) {
    // The stencil settings are read from GL rather than assumed, because the caller may be in the
    // middle of its own stencil work.
    const GLboolean stencilWasOn = glIsEnabled(GL_STENCIL_TEST);
    GLint writeMask = 0;
    GLint function = 0;
    GLint reference = 0;
    GLint valueMask = 0;
    GLint fail = 0;
    GLint depthFail = 0;
    GLint pass = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &function);
    glGetIntegerv(GL_STENCIL_REF, &reference);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass);

    glEnable(GL_STENCIL_TEST);
    // Only the lowest bit may be written, so the other bits keep their values through all passes.
    // A stencil value of 7 becomes 6 in the clear pass and 7 again where a shadow marks it; a 6
    // with no shadow over it stays 6.
    glStencilMask(1);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    setDefaultDepthWrite(false);

    // Clear bit 1 everywhere: every fragment fails and zeroes it.
    glStencilFunc(GL_NEVER, 1, 1);
    // With GL_NEVER the first operation is the only one that runs, and no fragment reaches the
    // colour buffer.
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    gx::GL::blendFunc(GL_ONE, GL_ZERO);
    drawColorQuad();

    // Mark: every shadow fragment fails and sets it; no colour is written.
    glStencilFunc(GL_NEVER, 1, 1);
    // GL_REPLACE stores the reference value 1. Marking a pixel twice leaves the same bit, which is
    // what makes overlapping shadows count once.
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    drawItems(items);

    // The depth mask goes back before the fill, so the last quad is drawn with the caller's
    // setting.
    setDefaultDepthWrite(depthWrite == GL_TRUE);

    // Fill the marked pixels once.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // One blend per pixel keeps the darkness even. With black at alpha 0.5, two overlapping
    // shadows leave half of the background; blending each mesh by itself would leave a quarter.
    gx::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawColorQuad();

    // The caller's function, operations and mask return only after the fill, which still depends
    // on the test for the marked bit.
    glStencilFunc(static_cast<GLenum>(function), reference, static_cast<GLuint>(valueMask));
    glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(pass));
    glStencilMask(static_cast<GLuint>(writeMask));
    if (!stencilWasOn)
        glDisable(GL_STENCIL_TEST);
}

// Covers the whole viewport with the shadow colour. Both matrix stacks are set to identity before
// setUniformsForBuiltins reads them, so the corners from -1 to 1 are already clip coordinates. The
// pops stand outside the program check, so the stacks stay balanced when there is no program.
void PlanarShadowRenderer::drawColorQuad() {
    gx::Director* director = gx::Director::getInstance();
    director->pushMatrix(gx::Director::MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(gx::Director::MatrixStackType::MODELVIEW);
    director->pushMatrix(gx::Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(gx::Director::MatrixStackType::PROJECTION);

    if (gx::GLProgramState* state =
            gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor")) {
        const gx::Color4F color = SkinRenderConfig::getShadowColor();
        gx::GLProgram* program = state->getGLProgram();
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), color.r, color.g, color.b,
                                          color.a);
        static const GLfloat corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
        // With no buffer bound, GL takes the pointer below as a memory address; with one bound it
        // would be read as an offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (gx::Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    }

    director->popMatrix(gx::Director::MatrixStackType::PROJECTION);
    director->popMatrix(gx::Director::MatrixStackType::MODELVIEW);
}

// Draws each mesh with a shadow program chosen by skinning, alpha test, separate alpha texture and
// clipping. The blend and stencil state is left as the caller set it. An item without a program is
// skipped and the rest still draw.
void PlanarShadowRenderer::drawItems(const std::vector<ShadowItem>& items) {
    gx::Renderer* renderer = gx::Director::getInstance()->getRenderer();
    for (const ShadowItem& item : items) {
        gx::Mesh* mesh = item.mesh;
        glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->getIndexBuffer());
        gx::MeshSkin* skin = mesh->getSkin();
        const int skinned = skin != nullptr ? 1 : 0;
        gx::Texture2D* texture = mesh->getTexture();
        gx::GLProgramState* state = nullptr;
        if (texture != nullptr && item.alphaTest) {
            // A texture without a separate alpha texture is bound itself, and the third argument
            // tells the program which case it has.
            gx::Texture2D* alpha = texture->getAlphaTexture();
            state = getShadowProgramState(skinned, 1, alpha != nullptr ? 1 : 0, item.clip ? 1 : 0);
            if (state != nullptr)
                state->setUniformTexture("u_aplhaTexture", alpha != nullptr ? alpha : texture);
        } else {
            state = getShadowProgramState(skinned, 0, 0, item.clip ? 1 : 0);
        }
        if (state == nullptr)
            continue;
        if (skin != nullptr) {
            ssize_t rows = skin->getMatrixPaletteSize();
            // The programs declare 60 bones; the mesh draws with the same first rows.
            if (rows > gx::Mesh::kMaxPaletteBones * 3)
                rows = gx::Mesh::kMaxPaletteBones * 3;
            state->setUniformVec4v("u_matrixPalette", static_cast<int>(rows), skin->getMatrixPalette());
        }
        const int stride = mesh->getVertexSizeInBytes();
        // The offset is the sum of the sizes of the attributes before it in the vertex. With a
        // 12-byte position and a 12-byte normal, texture coordinates start at 24.
        size_t offset = 0;
        for (size_t i = 0; i < mesh->getMeshVertexAttribCount(); ++i) {
            const gx::MeshVertexAttrib& attribute = mesh->getMeshVertexAttribute(i);
            const char* name = nullptr;
            if (attribute.vertexAttrib == gx::GLProgram::VERTEX_ATTRIB_POSITION)
                name = gx::GLProgram::ATTRIBUTE_NAME_POSITION;
            else if (attribute.vertexAttrib == gx::GLProgram::VERTEX_ATTRIB_TEX_COORD && item.alphaTest)
                name = gx::GLProgram::ATTRIBUTE_NAME_TEX_COORD;
            else if (skinned && attribute.vertexAttrib == kBlendWeightAttrib)
                name = gx::GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT;
            else if (skinned && attribute.vertexAttrib == kBlendIndexAttrib)
                name = gx::GLProgram::ATTRIBUTE_NAME_BLEND_INDEX;
            if (name != nullptr)
                state->setVertexAttribPointer(name, attribute.size, attribute.type, false, stride,
                                              reinterpret_cast<void*>(offset));
            // Attributes the program does not use are added too; leaving one out would shift all
            // those after it.
            offset += static_cast<size_t>(attribute.attribSizeBytes);
        }
        state->setUniformVec2("u_shadowYScale", item.shear);
        state->setUniformMat4("u_matrixShadowPre", item.preTransform);
        // The uniforms and vertex pointers set above are only recorded in the state; apply sends
        // them to GL, so it comes after them and before the draw.
        state->apply(item.modelMatrix);
        // The null pointer means offset 0 in the bound index buffer, whose indices are 16 bits
        // wide.
        glDrawElements(mesh->getPrimitiveType(), static_cast<GLsizei>(mesh->getIndexCount()),
                       GL_UNSIGNED_SHORT, nullptr);
        if (renderer != nullptr) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(mesh->getIndexCount());
        }
    }
    // Unbinding matters for later draws from client memory, such as the quad that follows in
    // render.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
