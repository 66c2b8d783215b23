/*
 * Runs a skinned model on screen: its source, texture, flow effect, whitening, clips, and the
 * parts hung on its bones. setSource tears down the old model, loads the new one and then puts
 * actions, parts and materials back. When a file is absent but listed by the game, a listener
 * waits for it and repeats the step that needed it. Changes of texture, flow effect or whitening
 * that alter the shader features meet in applyMaterials, which gives each mesh a program state of
 * its own. Callbacks can run code that changes or removes the node, so several methods copy or
 * clear their state before calling out.
 */
#include "game/skin/SkinNode.h"

#include "2d/CalloutHold.h"
#include "3d/MaterialData.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/skin/ClipAnimate3D.h"
#include "game/skin/SkinAttachNode.h"
#include "game/skin/SkinPath.h"
#include "game/skin/SkinPrograms.h"
#include "game/skin/SkinRenderConfig.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "math/Vec4.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/PixelFormat.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cstring>
#include <new>

namespace {

// Rates up to this value count as no whitening: 0.005 keeps the plain program and 0.5 selects the
// whitening one.
constexpr float kWhiteRateThreshold = 0.01f;

// The same test as in SkinModelSprite::hasAlphaTextures; the two must agree, or a material change
// would give another alpha flag than the model load. The texture must not be null.
bool loadsWithAlpha(gx::Texture2D* texture) {
    const gx::PixelFormat format = texture->getPixelFormat();
    return format == gx::PixelFormat::RGBA8888 || format == gx::PixelFormat::RGBA4444 ||
           format == gx::PixelFormat::PVRTC4A || format == gx::PixelFormat::PVRTC2A ||
           texture->getAlphaTexture() != nullptr;
}

} // namespace

const char* const SkinNode::EVENT_SET_SOURCE_SUCCESS = "setSourceSuccess";

// init is not called here; setSource runs it after a model has loaded.
SkinNode* SkinNode::create() {
    auto* node = new (std::nothrow) SkinNode();
    if (!node)
        return nullptr;
    node->autorelease();
    return node;
}

SkinNode::SkinNode() = default;

// The listeners' closures hold a bare pointer to this node, so they are removed before it goes.
// Each part gives back the one reference that attachPart took. removeEventListener also runs the
// removal callback, so the owner of the event callback learns that it is no longer used.
SkinNode::~SkinNode() {
    removeAllAttachNode();
    for (auto& part : _parts)
        part.first->release();
    _parts.clear();
    removeListener(_modelListener);
    removeListener(_textureListener);
    removeListener(_clipListener);
    removeEventListener();
    // The action may be held elsewhere and outlive the node; without this its clip end would call
    // into a dead object.
    if (_clipAction)
        _clipAction->setClipEndCallback(nullptr);
}

void SkinNode::onEnter() {
    PickableModelSprite::onEnter();
    const int rate = SkinRenderConfig::getAnimationFrameRate();
    // A configured rate of 30 gives an interval of about 0.033 seconds; 0 or less gives an
    // interval of 0.
    schedule(GX_SCHEDULE_SELECTOR(SkinNode::updateAnimation),
             rate > 0 ? 1.0f / static_cast<float>(rate) : 0.0f);
}

void SkinNode::onExit() {
    PickableModelSprite::onExit();
    unschedule(GX_SCHEDULE_SELECTOR(SkinNode::updateAnimation));
}

// Clip and flow clock move together, so a paused node, or one without a model, stops both.
void SkinNode::updateAnimation(float dt) {
    if (!_hasModel || _paused)
        return;
    advanceAnimation(dt);
    _flow.addTime(dt);
    _animationUpdated = true;
}

void SkinNode::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) {
    // Sent before the base class visits, so this frame's drawing uses the flow clock's latest
    // value.
    _flow.flushUVUniforms();
    // A clip just started shows its first pose in this frame.
    if (_actionPending)
        advanceAnimation(0.00001f);
    PickableModelSprite::visit(renderer, parentTransform, parentFlags);
    // The flag lasts from an animation step to the end of the next visit.
    _animationUpdated = false;
}

bool SkinNode::init() {
    if (!PickableModelSprite::init())
        return false;
    // setSource calls init after each successful load, so a rotation set on the node earlier goes
    // back to zero there.
    setRotation3D(gx::Vec3(0.0f, 0.0f, 0.0f));
    return true;
}

// One attach node serves a bone name: it is made on first use and shared by the parts that follow.
// Null when there is no skeleton, no such bone, or the child is refused.
gx::AttachNode* SkinNode::getAttachNode(const std::string& boneName) {
    const auto found = _attachments.find(boneName);
    if (found != _attachments.end())
        return found->second;
    gx::Bone3D* bone = getSkeleton() ? getSkeleton()->getBoneByName(boneName) : nullptr;
    if (!bone)
        return nullptr;
    gx::SkinAttachNode* attach = gx::SkinAttachNode::create(bone);
    // Recorded only once it is a child: the record does not retain it.
    if (!tryAddChild(attach))
        return nullptr;
    _attachments[boneName] = attach;
    return attach;
}

// The slot is emptied before the dispatcher is called. The listener may already be gone, and the
// director too at shutdown; in both cases emptying the slot is enough.
void SkinNode::removeListener(gx::TrackedRef<gx::EventListenerCustom>& slot) {
    gx::EventListenerCustom* listener = slot.get();
    slot.reset();
    if (listener && gx::Director::exists())
        gx::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// Asks for the file and runs the given step when its arrival is announced. A slot holds one wait,
// so a new one replaces the old. False means that no wait was started and the step will not run.
bool SkinNode::waitForFile(const std::string& file, gx::TrackedRef<gx::EventListenerCustom>& slot,
                           std::function<void()> arrived) {
    removeListener(slot);
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    // Nothing would ever answer for a file the game file list does not hold.
    if (file.empty() || !resources->isFileExistGame(file))
        return false;
    resources->toDownloadRes(file);
    // The download handler may have started a wait in this slot itself (a script setting the
    // source again): that listener goes, or it would call this node after it is gone.
    removeListener(slot);
    slot.reset(gx::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, [file, arrived](gx::EventCustom* event) {
            // The event is shared by all missing files and carries the file's name as text, so
            // other names, or no text, are passed over.
            const char* text = static_cast<const char*>(event->getUserData());
            if (text && file == text) {
                // The closure goes with the listener that the step below removes.
                std::function<void()> step = arrived;
                step();
            }
        }));
    return true;
}

// The first diffuse entry of the first material, or an empty string when there is no record or no
// such entry.
std::string SkinNode::defaultTexturePath() const {
    const gx::MaterialDatas* materials = getMaterialDatas();
    if (!materials || materials->materials.empty())
        return std::string();
    for (const gx::TextureData& texture : materials->materials.front().textures)
        if (texture.usage == gx::TextureData::DIFFUSE)
            return texture.fileName;
    return std::string();
}

// The script may remove this node, or replace the callback, from inside: when it dropped the
// last reference, the node lives to the frame's end for the callers that go on with it.
void SkinNode::reportEvent(const std::string& name, const std::string& argument) {
    if (!_eventCallback)
        return;
    const gx::CalloutHold self(this);
    const EventCallback callback = _eventCallback;
    callback(name, argument);
}

bool SkinNode::setSource(const std::string& path) {
    // A path that failed to load does not stop here, because setModelPath clears the stored path
    // on failure. That lets the arrival step below call setSource with the same path and load in
    // earnest.
    if (!path.empty() && path == getModelPath()) {
        const bool loaded = _hasModel;
        if (loaded)
            reportEvent(EVENT_SET_SOURCE_SUCCESS, path);
        return loaded;
    }
    // Parts and attach nodes leave below: their exit handlers may remove this node.
    const gx::CalloutHold self(this);
    // Waits that belong to the old source go first; a late arrival would otherwise bring the old
    // model or texture back.
    removeListener(_modelListener);
    removeListener(_textureListener);
    // Parts leave the tree but stay in _parts, which still holds them, so they can be hung on the
    // new model's bones below.
    for (gx::Node* part : partNodes())
        part->removeFromParent();
    removeAllAttachNode();
    removeSubModels();
    if (_clipAction)
        _clipAction->stopPlaying();
    gx::ResourceManager::getInstance()->getDefaultLoadingImage();

    _hasModel = setModelPath(path) && init();
    _materialName.clear();
    if (_hasModel) {
        const std::string texture = defaultTexturePath();
        if (!texture.empty()) {
            _materialName = texture;
            splitSkinPath(texture, nullptr, &_materialName);
            if (!gx::FileUtils::getInstance()->isFileExist(texture))
                // The list holds the logical name; the model's record may hold a resolved one.
                waitForFile(joinSkinPath(getModelPath(), _materialName), _textureListener, [this] {
                    // The name is moved out and cleared because setMaterial returns at once when
                    // given the current name.
                    std::string name = std::move(_materialName);
                    _materialName.clear();
                    setMaterial(name);
                });
        }
    } else {
        // With no model shown, the mesh file is waited for and the whole of setSource runs again
        // when it comes.
        waitForFile(joinSkinPath(path, SkinRenderConfig::getMeshFileName()), _modelListener,
                    [this, path] { setSource(path); });
    }

    // The new meshes carry no whitening yet. Starting from 0 makes setWhiteRate see the threshold
    // crossed, for example 0 to 0.5, so it rebuilds the programs instead of only sending the
    // uniform.
    if (_whiteRate > kWhiteRateThreshold) {
        const float rate = _whiteRate;
        _whiteRate = 0.0f;
        setWhiteRate(rate);
    }
    if (!_nextAction.empty())
        setActionWithNext(_action, _nextAction, 0.0f, 0.0f);
    else
        setAction(_action, 0.0f);
    _flow.load("", nullptr);
    for (gx::Node* part : partNodes()) {
        // Looked up again, since a callback during the change may have detached the part. One
        // whose bone the new model lacks stays in _parts without a parent.
        const auto found = _parts.find(part);
        if (found != _parts.end())
            attachToBone(part, found->second);
    }
    applyMaterials(_hasAlphaTexture);

    if (!_hasModel)
        return false;
    // Comes last, when the model is complete: the callback may set another source or remove the
    // node.
    reportEvent(EVENT_SET_SOURCE_SUCCESS, path);
    return true;
}

// Shows another texture from the model's folder, or waits for it. The name is recorded before the
// file is there, so asking for the same one again during the wait changes nothing.
void SkinNode::setMaterial(const std::string& name) {
    if (name == _materialName)
        return;
    removeListener(_textureListener);
    _materialName = name;
    if (!_hasModel)
        return;
    // An empty name asks for the model's own texture, whose file name is taken from the material
    // record.
    if (_materialName.empty()) {
        std::string folder;
        std::string file;
        splitSkinPath(defaultTexturePath(), &folder, &file);
        if (!folder.empty())
            _materialName = file;
    }
    const std::string file = joinSkinPath(getModelPath(), _materialName);
    if (!file.empty() && !gx::FileUtils::getInstance()->isFileExist(file)) {
        waitForFile(file, _textureListener, [this] {
            std::string waited = std::move(_materialName);
            // Cleared for the same reason as in setSource: the repeated call must not find its own
            // name already current.
            _materialName.clear();
            setMaterial(waited);
        });
        return;
    }
    gx::Texture2D* texture = gx::Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture)
        return;
    setTexture(texture);
    // Sub-models are sprites with meshes of their own, which the call on this node leaves out.
    for (SkinModelSprite* sub : getSubModels())
        sub->setTexture(texture);
    // The alpha test now follows the new texture: going from one without alpha to RGBA8888 turns
    // it on.
    applyMaterials(loadsWithAlpha(texture));
}

// The name is taken below the model path, so a model has to be shown first; without one the
// request is dropped. Programs are rebuilt once the effect is settled, because its texture and
// mask counts choose shader features.
void SkinNode::setFlowEffect(const std::string& name) {
    if (!_hasModel)
        return;
    const bool alphaTest = _hasAlphaTexture;
    _flow.load(joinSkinPath(getModelPath(), name), [this, alphaTest] { applyMaterials(alphaTest); });
}

void SkinNode::setWhiteRate(float rate) {
    const float old = _whiteRate;
    _whiteRate = rate;
    // Only crossing the threshold changes the program: 0 to 0.5 rebuilds, while 0.5 to 0.8 just
    // sends the new rate to the existing states.
    if ((old > kWhiteRateThreshold) != (rate > kWhiteRateThreshold))
        applyMaterials(_hasAlphaTexture);
    if (rate > kWhiteRateThreshold)
        forEachMesh([rate](gx::Mesh* mesh) {
            if (gx::GLProgramState* state = mesh->getGLProgramState())
                state->setUniformFloat("u_whiteRate", rate);
        });
}

// Does nothing when the bone is missing; the part stays recorded and setSource tries again with
// the next model. The quarter turn about x is set on the attach node, so parts sharing the bone
// share it.
void SkinNode::attachToBone(gx::Node* part, const std::string& boneName) {
    if (gx::AttachNode* attach = getAttachNode(boneName)) {
        attach->setRotation3D(gx::Vec3(90.0f, 0.0f, 0.0f));
        attach->addChild(part);
    }
}

// A retained copy, so the callers' loops survive exit handlers that attach or detach parts.
gx::Vector<gx::Node*> SkinNode::partNodes() const {
    gx::Vector<gx::Node*> parts;
    for (const auto& part : _parts)
        parts.pushBack(part.first);
    return parts;
}

bool SkinNode::attachPart(gx::Node* part, const std::string& boneName) {
    if (!part)
        return false;
    // A part already attached stays on its first bone, whatever name is given now; detach it first
    // to move it.
    if (_parts.count(part) != 0)
        return true;
    // The node retains its parts, so a part that holds this node in turn would keep both alive for
    // good.
    if (gx::holdWouldCloseLoop(this, part)) {
        gx::log("SkinNode::attachPart: the part is the node itself or holds it (one of its parents, say)");
        return false;
    }
    if (!mayHoldPart(part, "SkinNode::attachPart"))
        return false;
    // Recorded and retained even if the bone is missing, so the result does not say that the part
    // is visible.
    _parts.emplace(part, boneName);
    part->retain();
    attachToBone(part, boneName);
    return true;
}

// Names the references held through _parts. A new kind of retained object in this class has to be
// added here too, or loops through it go unnoticed.
void SkinNode::listHolds(std::vector<const gx::Ref*>& holds) const {
    PickableModelSprite::listHolds(holds);
    for (const auto& part : _parts)
        holds.push_back(part.first);
}

void SkinNode::detachPart(gx::Node* part) {
    auto found = _parts.find(part);
    if (found == _parts.end())
        return;
    // Erased before the part leaves its parent, so an exit handler that detaches it again finds
    // nothing. The reference from attachPart is given back last and keeps the part alive until
    // then.
    _parts.erase(found);
    part->removeFromParent();
    part->release();
}

void SkinNode::setEventListener(const EventCallback& callback, const RemoveCallback& removed) {
    // The old pair is taken out first, so its removal callback runs before the new callbacks are
    // stored.
    removeEventListener();
    _eventCallback = callback;
    _removeCallback = removed;
}

void SkinNode::removeEventListener() {
    _eventCallback = nullptr;
    if (_removeCallback) {
        // Moved out and cleared before the call, so it runs once even if it calls back into this
        // method.
        RemoveCallback removed = std::move(_removeCallback);
        _removeCallback = nullptr;
        removed();
    }
}

// The visitor must not remove sub-models, since the list it runs over does not retain them.
void SkinNode::forEachMesh(const std::function<void(gx::Mesh*)>& visitor) const {
    for (gx::Mesh* mesh : getMeshes())
        visitor(mesh);
    for (SkinModelSprite* sub : getSubModels())
        for (gx::Mesh* mesh : sub->getMeshes())
            visitor(mesh);
}

// Rebuilds the program state of each mesh and then, if the flow effect is ready, connects it to
// the new states.
void SkinNode::applyMaterials(bool alphaTest) {
    _hasAlphaTexture = alphaTest;
    forEachMesh([this, alphaTest](gx::Mesh* mesh) { applySkinProgram(mesh, alphaTest); });
    if (!_flow.isReady())
        return;
    // The meshes have just been given new states, so the ones registered before are forgotten.
    _flow.clearProgramStates();
    forEachMesh([this](gx::Mesh* mesh) {
        if (gx::GLProgramState* state = mesh->getGLProgramState())
            _flow.applyTo(state);
    });
    // Sent at once, because the fresh states have no coordinate rows yet and the clock may be
    // standing still.
    _flow.updateUVUniforms();
}

// Collects the mesh's features as bits, fetches the program state for that combination and gives
// the mesh a copy. A skinned mesh with alpha test and a rate of 0.5 sets the skinned, alpha test
// and white bits. Without a state for the bits the mesh keeps what it has.
void SkinNode::applySkinProgram(gx::Mesh* mesh, bool alphaTest) {
    long long bits = 0;
    setSkinFeatureBit(bits, kSkinSkinned, mesh->getSkin() != nullptr);
    setSkinFeatureBit(bits, kSkinAlphaTest, alphaTest);
    setSkinFeatureBit(bits, kSkinWrite, _whiteRate > kWhiteRateThreshold);
    gx::Texture2D* diffuse = mesh->getTextureOfUsage(gx::TextureData::DIFFUSE);
    gx::Texture2D* alphaTexture = diffuse ? diffuse->getAlphaTexture() : nullptr;
    // Set only when a companion alpha texture exists, which is why the uniform below can use the
    // pointer without a test.
    setSkinFeatureBit(bits, kSkinAlphaFromRed, alphaTest && alphaTexture);
    if (_flow.isReady()) {
        const int textures = _flow.getTextureCount();
        const int masks = _flow.getMaskCount();
        setSkinFeatureBit(bits, kSkinFlow, textures > 0);
        setSkinFeatureBit(bits, kSkinFlowMask, masks > 0);
        setSkinFeatureBit(bits, kSkinFlowLight, _flow.isLayerLight(0));
        setSkinFeatureBit(bits, kSkinFlow2, textures > 1);
        setSkinFeatureBit(bits, kSkinFlowMask2, masks > 1);
        setSkinFeatureBit(bits, kSkinFlowLight2, _flow.isLayerLight(1));
    }
    gx::Texture2D* specular = getSpecularTexture();
    // Specular light needs a normal per vertex, so the texture alone is not enough.
    setSkinFeatureBit(bits, kSkinSpecular, specular && hasNormals());

    gx::GLProgramState* shared = getSkinProgramState(bits);
    if (!shared)
        return;
    // Cloned, since the fetched state is shared by feature bits and the uniforms below belong to
    // this mesh alone.
    gx::GLProgramState* state = shared->clone();
    if (bits & kSkinAlphaFromRed)
        state->setUniformTexture("u_alphaTexture", alphaTexture->getName());
    // Rebuilt programs keep the whitening: the rate is set on every new state.
    if (bits & kSkinWrite)
        state->setUniformFloat("u_whiteRate", _whiteRate);
    if (bits & kSkinSpecular) {
        state->setUniformTexture("u_specularTexture", specular);
        static const char* const directions[] = {"u_lightDirPow1", "u_lightDirPow2", "u_lightDirPow3"};
        static const char* const colours[] = {"u_lightColor1", "u_lightColor2", "u_lightColor3"};
        // Light slots count from 1 and the name tables from 0: slot 1 fills u_lightDirPow1 and
        // u_lightColor1. The light's power travels as the fourth component of its direction.
        for (int slot = 1; slot <= 3; ++slot) {
            const gx::Vec3 direction = SkinRenderConfig::getLightDirection(slot);
            state->setUniformVec4(directions[slot - 1], gx::Vec4(direction.x, direction.y, direction.z,
                                                                 SkinRenderConfig::getLightPower(slot)));
            state->setUniformVec3(colours[slot - 1], SkinRenderConfig::getLightColor(slot));
        }
    }
    mesh->setGLProgramState(state);
    if (gx::Material* material = mesh->getMaterial())
        if (gx::RenderState::StateBlock* block = material->getStateBlock())
            block->setDepthWrite(true);
    // The state was just replaced, so the bone palette is marked to be worked out again for it.
    if (mesh->getSkin())
        mesh->getSkin()->setPaletteDirty();
}
