/*
 * Draws a ring band whose vertices hold only texture coordinates, an angle and a height scale, so
 * one static buffer serves cylinders of different radii and heights, and the shape itself travels
 * in the u_udhc uniform. Drawing takes three steps: draw() stores the transform and queues a
 * callback, submit() sets the colour and adds a render command when the batch renderer gets to it,
 * and render() issues the GL calls when that command runs. update() keeps the texture and mask
 * axes in step with the layer's motion state. Without a program state, update() and draw() do
 * nothing.
 */
#include "game/fx/GeometryCylinder.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/Log.h"
#include "director/Director.h"
#include "game/fx/BatchBufferCallbacks.h"
#include "game/fx/BatchRenderer.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EffectPrograms.h"
#include "game/fx/FxEffect.h"
#include "game/fx/GeometryLayer.h"
#include "math/Vec4.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VisitingCamera.h"

namespace gx {
namespace fx {

namespace {

// Ring vertex buffers by key, kept (retained) for the rest of the process.
std::map<int, VertexBuffer*>& ringCache() {
    // Allocated and never deleted, so no destructor touches the buffers while the process exits.
    static auto* cache = new std::map<int, VertexBuffer*>();
    return *cache;
}

// Two vertices (upper, lower) per step i = 0 .. segments, each (u, v, angle, height scale).
VertexBuffer* makeRing(int segments, bool sphere) {
    const int count = 2 * segments + 2;
    // 16 bytes are the four floats of one vertex; the attribute set up in init() has the same
    // stride.
    VertexBuffer* buffer = VertexBuffer::create(16, count);
    if (buffer == nullptr)
        return nullptr;
    std::vector<float> data;
    data.reserve(static_cast<std::size_t>(count) * 4);
    const float step = -2.0f * 3.1415927f / static_cast<float>(segments);
    for (int i = 0; i <= segments; ++i) {
        const float angle = step * static_cast<float>(i);
        const float c = std::cos(angle), s = std::sin(angle);
        if (sphere) {
            // Radial mapping: the upper rim on a circle of radius 0.5 about the texture's
            // centre, the lower rim next to the centre.
            data.insert(data.end(), {c * 0.5f + 0.5f, s * 0.5f + 0.5f, angle, 1.0f});
            // At angle 0 the upper vertex samples (1.0, 0.5) and the lower one (0.51, 0.5), so the
            // texture runs outwards from its centre.
            data.insert(data.end(), {c * 0.01f + 0.5f, s * 0.01f + 0.5f, angle, 0.0f});
        } else {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            data.insert(data.end(), {u, 1.0f, angle, 1.0f});
            data.insert(data.end(), {u, 0.0f, angle, 0.0f});
        }
    }
    buffer->updateVertices(data.data(), count, 0);
    // This reference belongs to the cache; the cylinders keep plain pointers and release nothing.
    buffer->retain();
    return buffer;
}

} // namespace

VertexBuffer* GeometryCylinder::ringBuffer(int key) {
    const auto found = ringCache().find(key);
    return found == ringCache().end() ? nullptr : found->second;
}

GeometryCylinder::GeometryCylinder() = default;

GeometryCylinder::~GeometryCylinder() = default;

// Fails when there are no edges, no effect, no ring or no callback buffer. A missing program is
// not a failure: the shape is kept and stays undrawn.
bool GeometryCylinder::init() {
    const GeometryLayerArchetype& archetype = getArchetype();
    const EffectMaterial& material = archetype.material;
    FxEffect* effect = _owner->getEffect();
    // 250 edges become 100 segments, while 0 or fewer are refused below, which also keeps
    // makeRing() from dividing by zero.
    _segments = std::min(static_cast<int>(archetype.edges), kMaxSegments);
    if (_segments < 1) {
        log("effect cylinder %s has %d edges; it is not drawn", archetype.name.c_str(), _segments);
        return false;
    }
    if (effect == nullptr)
        return false;
    // Plain rings use keys 1 to 100 and sphere mapped ones 1001 to 1100, so the two cannot meet.
    // Raising kMaxSegments to 1000 or more would break that.
    const int key = archetype.isSphereTexture ? _segments + 1000 : _segments;
    _ring = ringBuffer(key);
    if (_ring == nullptr) {
        _ring = makeRing(_segments, archetype.isSphereTexture);
        if (_ring == nullptr)
            return false;
        ringCache()[key] = _ring;
    }
    _callbacks = effect->getBatchRenderer()->getBuffer<BatchBufferCallbacks>(material.vboType);
    if (_callbacks == nullptr)
        return false;
    _callbacks->reserve(1);
    // The command calls back into this object, so the cylinder must stay alive and in place until
    // the renderer has run it.
    _command.func = [this] { render(Renderer::current()); };

    TextureCache* textures = Director::getInstance()->getTextureCache();
    if (!material.texturePath.empty() && textures != nullptr)
        _texture.reset(textures->addImage(material.texturePath));

    std::uint64_t bits = kFxCylinder;
    setEffectFeatureBit(bits, kFxAlphaFromRed, _texture && _texture->getAlphaTextureName() != 0);
    setEffectFeatureBit(bits, kFxUVRepeat, material.uvRepeat);
    setEffectFeatureBit(bits, kFxColorKill, material.colorKill);
    setEffectFeatureBit(bits, kFxMask, material.maskEnabled);
    setEffectFeatureBit(bits, kFxHorizonKill, material.horizonKill);
    if (GLProgramState* shared = getEffectProgramState(bits)) {
        // A copy, because colour, radii and axes differ between cylinders that share a program.
        _programState.reset(shared->clone());
        // The null pointer is an offset of 0 into whichever buffer is bound when the state is
        // applied, so render() has to bind the ring first.
        _programState->setVertexAttribPointer("a_uvah", 4, GL_FLOAT, false, 16, nullptr);
        _main.setUpMain(material, nullptr);
        setMainUniforms();
        // The fourth value starts at 1 and is replaced by the motion state's circumference at the
        // first shape change.
        _programState->setUniformVec4("u_udhc",
                                      Vec4(archetype.upRadius, archetype.downRadius, archetype.height, 1.0f));
        // A masked band samples its mask from the start, not only once a mask motion runs.
        if (material.maskEnabled) {
            if (!material.maskTexturePath.empty() && textures != nullptr)
                _programState->setUniformTexture("u_textureMask",
                                                 textures->addImage(material.maskTexturePath));
            // Set up from the material alone, like the main axes; update() adds the motions later.
            _mask.setUpMask(material, nullptr);
            setMaskUniforms();
        }
    }

    RenderState::StateBlock::restore(RenderState::StateBlock::BLEND_FUNC |
                                     RenderState::StateBlock::DEPTH_TEST);
    _stateBlock.reset(RenderState::StateBlock::create());
    _stateBlock->setBlend(true);
    _stateBlock->setBlendFunc(BlendFunc{material.srcFactor, material.dstFactor});
    _stateBlock->setDepthTest(material.depthTest);
    _stateBlock->setDepthWrite(material.depthWrite);
    _stateBlock->setCullFaceSide(GL_BACK);
    _stateBlock->setCullFace(!material.doubleFace);
    return true;
}

void GeometryCylinder::setMainUniforms() {
    _programState->setUniformVec2("u_uAxis", _main.axisU);
    _programState->setUniformVec2("u_vAxis", _main.axisV);
    _programState->setUniformVec2("u_uvOffset", _main.origin);
}

void GeometryCylinder::setMaskUniforms() {
    _programState->setUniformVec2("u_uAxisMask", _mask.axisU);
    _programState->setUniformVec2("u_vAxisMask", _mask.axisV);
    _programState->setUniformVec2("u_uvOffsetMask", _mask.origin);
}

// A changed texture motion rebuilds the axes before scrolling advances them, so the new setting
// already moves by this step and the uniforms are written once for both.
void GeometryCylinder::update(float dt) {
    if (!_programState)
        return;
    const EffectMaterial& material = getArchetype().material;
    MotionState& state = _owner->getMotionState();
    bool changed = false;
    if (state.textureChanged) {
        state.textureChanged = false;
        _main.setUpMain(material, &state);
        changed = true;
    }
    if (_main.scrolling) {
        _main.advance(dt);
        changed = true;
    }
    if (changed)
        setMainUniforms();
    // With the mask off the flag stays raised, and the mask uniforms, which the program then has
    // no use for, are not touched.
    if (state.maskChanged && material.maskEnabled) {
        state.maskChanged = false;
        _mask.setUpMask(material, &state);
        setMaskUniforms();
    }
}

void GeometryCylinder::draw(Renderer* renderer, const Mat4& transform, std::uint32_t /*flags*/) {
    if (!_programState || _callbacks == nullptr)
        return;
    // Kept as a member because submit() and render() both need it after this call has returned; a
    // second draw() before they run would replace it.
    _transform = transform;
    MotionState& state = _owner->getMotionState();
    // Handled here and not in update(), so a shape change waits until the layer is next drawn. An
    // upper radius of 2 with an offset of 0.5 is sent as 2.5; the height has no offset.
    if (state.shapeChanged) {
        state.shapeChanged = false;
        const GeometryLayerArchetype& archetype = getArchetype();
        _programState->setUniformVec4("u_udhc", Vec4(archetype.upRadius + state.upRadiusOffset,
                                                     archetype.downRadius + state.downRadiusOffset,
                                                     archetype.height, state.circumference));
    }
    _callbacks->addCallback([this, renderer](const Vec4& color, const Mat4& effectTransform) {
        submit(renderer, color, effectTransform);
    });
}

void GeometryCylinder::submit(Renderer* renderer, const Vec4& color, const Mat4& effectTransform) {
    const EffectMaterial& material = getArchetype().material;
    // Clamped at zero, so a material alpha of 0.3 with an offset of -0.5 gives 0 and nothing is
    // submitted.
    const float alpha = std::max(material.alpha + _owner->getMotionState().alphaOffset, 0.0f);
    if (alpha < 0.01f)
        return;
    // The colour is multiplied by alpha here already: bright 1.5 and alpha 0.5 tint it by 0.75,
    // while the fourth component takes alpha without the brightness.
    const float tint = material.bright * alpha;
    _programState->setUniformVec4("u_color", Vec4(color.x * material.colorOffset.x * tint,
                                                  color.y * material.colorOffset.y * tint,
                                                  color.z * material.colorOffset.z * tint, color.w * alpha));
    if (material.horizonKill) {
        // Inverse effect matrix times the band's transform, which expresses the band's vertices in
        // the effect's own space.
        Mat4 horizon = effectTransform.getInversed();
        horizon.multiply(_transform);
        _programState->setUniformMat4("u_horizonMatrix", horizon);
    }
    _command.init(0.0f);
    // Under this camera flag the band goes in as a 3D command and is depth tested whatever the
    // material says.
    if (VisitingCamera::cameraFlag() == 2) {
        _stateBlock->setDepthTest(true);
        _command.set3D(true);
    } else {
        _command.set3D(false);
    }
    _command.setTransparent(true);
    renderer->addCommand(&_command);
}

void GeometryCylinder::render(Renderer* renderer) {
    // Before apply(), which sets the attribute pointer relative to the bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, _ring->getVBO());
    _programState->apply(_transform);
    if (_texture) {
        GL::bindTexture2DN(0, _texture->getName());
        // A separate alpha texture goes to unit 1; init() chose the program that reads it by the
        // same test.
        if (const unsigned alpha = _texture->getAlphaTextureName())
            GL::bindTexture2DN(1, alpha);
    }
    _stateBlock->bind();
    // The band is seen from both sides whatever the material says.
    glDisable(GL_CULL_FACE);
    // Culling was switched off directly in GL, so the recorded default state is told as well;
    // otherwise a later bind could take culling for still on and skip a change it needs.
    if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault())
        recorded->setCullFace(false);
    const GLsizei count = 2 * _segments + 2;
    // As a strip, the 10 vertices of four segments make 8 triangles, two for each segment.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
    const int flag = VisitingCamera::cameraFlag();
    // Depth testing is switched off again under other camera flags, in GL and in the recorded
    // state together, so that what follows starts from a known state.
    if (flag != -1 && flag != 2) {
        glDisable(GL_DEPTH_TEST);
        if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault())
            recorded->setDepthTest(false);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace fx
} // namespace gx
