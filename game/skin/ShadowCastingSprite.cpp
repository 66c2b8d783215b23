/*
 * Draws a model and collects the items for its flat shadow. visit runs the normal sprite visit,
 * then turns the meshes of the sprite and its sub-models into shadow items, while draw queues the
 * meshes and, if there is one, a model box that writes depth but no colour. Models without bones
 * get the same extra quarter turn about x in both paths, so that shadow and model agree.
 */
#include "game/skin/ShadowCastingSprite.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "3d/Camera.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "game/skin/PlanarShadowRenderer.h"
#include "game/skin/SkinPrograms.h"
#include "game/skin/SkinRenderConfig.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace {

constexpr float kQuarterTurn = -1.5707964f;
// Minus pi / 180: besides converting to radians it reverses the direction, so 90 degrees becomes
// about -1.57.
constexpr float kDegreesToNegativeRadians = -0.017453292f;

gx::Mat4 uprightRotation() {
    gx::Mat4 rotation;
    gx::Mat4::createRotationX(kQuarterTurn, &rotation);
    return rotation;
}

// The 12 triangles of the cube from -0.5 to 0.5 on each axis, facing outwards.
const GLfloat* modelBoxVertices() {
    static GLfloat vertices[36 * 3];
    static bool made = false;
    if (!made) {
        // The bits of a corner number choose its side: 4 for x, 2 for y, 1 for z. Corner 5 is 4 +
        // 1, hence (0.5, -0.5, 0.5).
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        int v = 0;
        for (const auto& face : faces) {
            // Each face is split along the diagonal from its first to its third corner: 6 faces x
            // 2 triangles x 3 corners fill the 36 vertices.
            const int order[6] = {face[0], face[1], face[2], face[0], face[2], face[3]};
            for (int corner : order) {
                vertices[v++] = (corner & 4) ? 0.5f : -0.5f;
                vertices[v++] = (corner & 2) ? 0.5f : -0.5f;
                vertices[v++] = (corner & 1) ? 0.5f : -0.5f;
            }
        }
        made = true;
    }
    return vertices;
}

gx::Mat4 product(const gx::Mat4& a, const gx::Mat4& b) {
    gx::Mat4 out;
    gx::Mat4::multiply(a, b, &out);
    return out;
}

// A skeleton with no bones in it counts as none.
bool hasBones(const gx::Sprite3D* sprite) {
    const gx::Skeleton3D* skeleton = sprite->getSkeleton();
    return skeleton != nullptr && skeleton->getBoneCount() > 0;
}

} // namespace

ShadowCastingSprite* ShadowCastingSprite::create() {
    auto* sprite = new ShadowCastingSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

ShadowCastingSprite::ShadowCastingSprite() = default;

ShadowCastingSprite::~ShadowCastingSprite() = default;

void ShadowCastingSprite::setShadowPlaneNode(gx::Node* node) {
    _shadowPlaneNode.reset(node);
}

void ShadowCastingSprite::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform,
                                std::uint32_t parentFlags) {
    // The base visit comes first because the shadow items are built from the model-view transforms
    // it brings up to date.
    Sprite3D::visit(renderer, parentTransform, parentFlags);
    if (!_castShadow || !SkinRenderConfig::isShadowEnabled())
        return;
    gx::Node* plane = _shadowPlaneNode.get();
    const gx::Mat4 planeWorld = plane != nullptr ? plane->getNodeToWorldTransform() : gx::Mat4::IDENTITY;
    collectShadowItems(this, plane, planeWorld, true, _hasModelBox);
    for (SkinModelSprite* sub : getSubModels())
        collectShadowItems(sub, plane, planeWorld, false, _hasModelBox);
    PlanarShadowRenderer::getInstance()->addToRenderer(renderer);
}

// Adds one item per mesh of the given sprite. All its items share the matrices and shear worked
// out here; main marks the sprite itself as opposed to a sub-model.
void ShadowCastingSprite::collectShadowItems(SkinModelSprite* sprite, gx::Node* plane,
                                             const gx::Mat4& planeWorld, bool main, bool clip) {
    const gx::Mat4& view = sprite->getModelViewTransform();
    // Only the main sprite is stood upright here; a sub-model keeps its own transform even without
    // bones.
    const bool rigid = main && !hasBones(sprite);
    gx::Mat4 placed = view;
    if (rigid)
        placed = product(view, uprightRotation());
    gx::Mat4 preTransform;
    gx::Mat4 modelMatrix;
    if (plane != nullptr) {
        modelMatrix = planeWorld;
        // The two matrices undo each other: the plane's inverse takes the placed vertices into
        // plane space, and modelMatrix takes them back. Without shear or clipping the shadow would
        // lie exactly on the model.
        preTransform = product(planeWorld.getInversed(), placed);
    } else {
        modelMatrix = placed;
    }
    gx::Vec2 shear;
    const float length = SkinRenderConfig::getShadowLength();
    // A length of zero or less leaves the shear at its default.
    if (length > 0.0f) {
        float angle = SkinRenderConfig::getShadowAngle();
        if (plane != nullptr)
            angle += plane->getRotation();
        const float radians = angle * kDegreesToNegativeRadians;
        // With length 0.5, angle 30 and no plane, radians is about -0.524 and the shear about
        // (-0.25, 0.43).
        shear = gx::Vec2(length * std::sin(radians), length * std::cos(radians));
    }
    // Sub-models cast the full outline of their meshes, whatever their textures.
    const bool alphaTest = main && sprite->hasAlphaTexture();
    const gx::Vector<gx::Mesh*>& meshes = sprite->getMeshes();
    // Meshes are added last to first. The signed index lets the loop end at -1, which is also
    // where it starts for an empty list.
    for (ssize_t i = meshes.size() - 1; i >= 0; --i)
        PlanarShadowRenderer::getInstance()->addItem(meshes.at(i), preTransform, modelMatrix, shear,
                                                     alphaTest, clip);
}

void ShadowCastingSprite::draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) {
    gx::Camera* camera = gx::Camera::getVisitingCamera();
    // Without a visiting camera nothing is culled. Culling stops only the draw: visit still
    // collects the shadow of a model outside the view.
    if (camera != nullptr && !camera->isVisibleInFrustum(getAABB()))
        return;
    const gx::Color3B& c = getDisplayedColor();
    const gx::Vec4 color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f);
    const gx::Mat4 placed = hasBones(this) ? transform : product(transform, uprightRotation());
    // The palettes are rebuilt when a bone was posed since, by whatever posed it, not here: a
    // draw of an unchanged pose, or a second camera's, reuses them.
    for (gx::Mesh* mesh : _meshes)
        mesh->draw(renderer, _globalZOrder, placed, flags, _lightMask, color, _forceDepthWrite);
    // After the meshes: drawn before them, the box's depth would hide the model it encloses.
    queueModelBox(renderer);
}

void ShadowCastingSprite::queueModelBox(gx::Renderer* renderer) {
    if (!_hasModelBox)
        return;
    // The command is a member because the renderer gets a pointer to it and runs func later, after
    // this method has returned.
    _modelBoxCommand.init(0.0f);
    _modelBoxCommand.setTransparent(false);
    _modelBoxCommand.set3D(true);
    _modelBoxCommand.func = [this] { drawModelBox(); };
    renderer->addCommand(&_modelBoxCommand);
}

// Writes the box into the depth buffer and leaves the colour as it is, so whatever is drawn later
// behind the box with a depth test is hidden. The model box matrix places the unit cube in model
// space before the model-view transform.
void ShadowCastingSprite::drawModelBox() {
    gx::GLProgramState* state = getClipProgramState();
    if (state == nullptr)
        return;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    // The opaque pass turns blending off; without it the blend function would not keep the
    // colour and the box would be painted white.
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glEnable(GL_BLEND);
    // GL writes no depth while the depth test is off, even with the mask set, so both are switched
    // on.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    state->apply(product(_modelViewTransform, _modelBoxMatrix));
    // Zero times the source plus one times the destination is the colour already there.
    gx::GL::blendFunc(GL_ZERO, GL_ONE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                          modelBoxVertices());
    glDrawArrays(GL_TRIANGLES, 0, 36);
    if (gx::Renderer* renderer = gx::Renderer::current()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(36);
    }
    // The blend switch, depth test and depth mask go back to the values read at the start.
    if (!blend)
        glDisable(GL_BLEND);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(depthWrite);
}
