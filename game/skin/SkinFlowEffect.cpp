/*
 * Runs the scrolling texture layers of a skin effect, from the layer file to shader uniforms. A
 * load parses the file or takes it from a cache, waits for listed files that are still to be
 * downloaded, then loads the textures and calls back. Each wait ends by running the load again
 * from the start. Once the effect is ready, applyTo sets colours and textures on a program state
 * and remembers it; addTime then moves the clock, and flushUVUniforms sends the changed UV rows to
 * the remembered states.
 */
#include "game/skin/SkinFlowEffect.h"

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/skin/SkinFlowLayer.h"
#include "game/skin/SkinRenderConfig.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "math/Vec4.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <unordered_map>

namespace {

// Parsed flow files by the name given to load; entries live until process exit.
std::unordered_map<std::string, std::vector<SkinFlowLayer>>& flowLayerCache() {
    // Effects keep pointers to these vectors. An unordered_map leaves its values in place when it
    // grows, so new entries do not disturb them.
    static std::unordered_map<std::string, std::vector<SkinFlowLayer>> cache;
    return cache;
}

int flowTextureUnits = 0;

std::string eventText(gx::EventCustom* event) {
    const char* text = static_cast<const char*>(event->getUserData());
    return text ? std::string(text) : std::string();
}

gx::Texture2D* loadFlowTexture(const std::string& path) {
    gx::Director* director = gx::Director::getInstance();
    // A missing image would otherwise be shown with the loading image meant for another.
    gx::ResourceManager::getInstance()->getDefaultLoadingImage();
    gx::Texture2D* texture = director->getTextureCache()->addImage(path);
    if (!texture || texture->isDefaultTexture())
        return nullptr;
    // Repeat wrapping is what allows computeUVRows to drop whole turns of the scroll.
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
    return texture;
}

// A file that is neither present nor listed is never waited for.
bool requestMissingFile(const std::string& path) {
    if (path.empty() || gx::FileUtils::getInstance()->isFileExist(path))
        return false;
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    if (!resources->isFileExistGame(path))
        return false;
    resources->toDownloadRes(path);
    return true;
}

} // namespace

SkinFlowEffect::SkinFlowEffect() {
    _textures.reserve(2);
    _masks.reserve(2);
    _missing.reserve(4);
}

SkinFlowEffect::~SkinFlowEffect() {
    removeListeners();
}

// Zero or less means the limit comes from Configuration. The value counts when a file is first
// parsed; lists already cached keep the layers they were read with.
void SkinFlowEffect::setTextureUnits(int units) {
    flowTextureUnits = units;
}

void SkinFlowEffect::removeListeners() {
    // The pointers are taken before the fields are cleared, because the dispatcher needs them
    // afterwards to find the listeners.
    gx::EventListenerCustom* file = _fileListener.get();
    gx::EventListenerCustom* texture = _textureListener.get();
    _fileListener.reset();
    _textureListener.reset();
    // Without a Director its dispatcher went with it, listeners and all.
    if ((!file && !texture) || !gx::Director::exists())
        return;
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    if (file)
        dispatcher->removeEventListener(file);
    if (texture)
        dispatcher->removeEventListener(texture);
}

// Asking for the name already held returns at once, without the callback. Otherwise the callback
// runs before load returns if nothing has to be downloaded, or from a later event if something
// does. It also runs when the file cannot be found or parsed, so callers should check isReady.
void SkinFlowEffect::load(const std::string& wanted, const Callback& callback) {
    if (wanted == _name)
        return;
    // A copy, because wanted may refer to a string that changes or goes away when the name is
    // assigned and the listeners are removed.
    const std::string name = wanted;
    _name = name;
    removeListeners();
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // A download handler may load another effect here meanwhile: this load then leaves the
    // effect to that one, whose listeners it must not replace.
    const auto superseded = [this, &name] { return _name != name; };
    if (requestMissingFile(name)) {
        if (superseded())
            return;
        _fileListener.reset(dispatcher->addCustomEventListener(
            gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, [this, name, callback](gx::EventCustom* event) {
                onFileArrived(eventText(event), name, callback);
            }));
        // The previous layers and textures stay in place during this wait, but isReady is false
        // while the listener is set.
        return;
    }

    std::vector<SkinFlowLayer>* layers = nullptr;
    if (!name.empty()) {
        auto& cache = flowLayerCache();
        auto cached = cache.find(name);
        if (cached != cache.end()) {
            layers = &cached->second;
        } else {
            gx::FileUtils* files = gx::FileUtils::getInstance();
            const std::string fullPath = files->fullPathForFilename(name);
            std::vector<SkinFlowLayer> read;
            const int units = flowTextureUnits > 0 ? flowTextureUnits
                                                   : gx::Configuration::getInstance()->getMaxTextureUnits();
            if (!fullPath.empty() && SkinFlowLayer::readList(files->getStringFromFile(fullPath), name,
                                                             SkinRenderConfig::getFlowResourcePath(),
                                                             SkinFlowLayer::layerLimit(units), read))
                layers = &cache.emplace(name, std::move(read)).first->second;
        }
    }
    // Null is passed on too: a name without readable layers clears what the effect showed before.
    takeLayers(layers);

    if (_layers) {
        for (SkinFlowLayer& layer : *_layers) {
            // The flag sits in the cached layer, so once one effect has loaded a file's textures,
            // others using that file skip the download check.
            if (layer.ready)
                continue;
            for (const std::string* path : {&layer.texturePath, &layer.maskPath}) {
                if (!requestMissingFile(*path))
                    continue;
                // The newer load has set up its own state by now, so nothing more may be written
                // to _missing here.
                if (superseded())
                    return;
                _missing.push_back(*path);
            }
        }
        if (!_missing.empty()) {
            _textureListener.reset(dispatcher->addCustomEventListener(
                gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, [this, callback](gx::EventCustom* event) {
                    onLayerFileArrived(eventText(event), callback);
                }));
            return;
        }
        loadTextures();
    }
    if (callback)
        callback();
}

// Resets all that was derived from the old layers, so texture indices never refer to a different
// list. Marking it dirty makes the next flush compute the rows again.
void SkinFlowEffect::takeLayers(std::vector<SkinFlowLayer>* layers) {
    _layers = layers;
    _clock = 0.0f;
    _dirty = true;
    _textures.clear();
    _textureLayers.clear();
    _masks.clear();
    _missing.clear();
}

void SkinFlowEffect::loadTextures() {
    for (SkinFlowLayer& layer : *_layers)
        layer.ready = true;
    gx::FileUtils* files = gx::FileUtils::getInstance();
    // Stops at the first layer without a texture path. Because layers can be dropped,
    // _textureLayers records where each texture came from: if layer 0 fails and layer 1 loads,
    // texture 0 maps to layer 1.
    for (size_t i = 0; i < _layers->size(); ++i) {
        const SkinFlowLayer& layer = (*_layers)[i];
        if (layer.texturePath.empty())
            break;
        // A layer whose texture is absent and not listed is dropped; the others still show.
        if (!files->isFileExist(layer.texturePath))
            continue;
        gx::Texture2D* texture = loadFlowTexture(layer.texturePath);
        if (!texture)
            continue;
        _textures.emplace_back(texture);
        _textureLayers.push_back(static_cast<int>(i));
        if (!layer.maskPath.empty() && files->isFileExist(layer.maskPath)) {
            if (gx::Texture2D* mask = loadFlowTexture(layer.maskPath))
                _masks.emplace_back(mask);
        }
    }
}

void SkinFlowEffect::onFileArrived(const std::string& arrived, const std::string& name,
                                   const Callback& callback) {
    // The event is sent for other downloads as well, so anything but the awaited file is ignored.
    if (arrived != name)
        return;
    // Copies first: the reload removes the listener that holds the originals.
    std::string again = std::move(_name);
    // With the name left in place, load would take this for a repeated request and return at once.
    _name.clear();
    Callback then = callback;
    load(again, then);
}

void SkinFlowEffect::onLayerFileArrived(const std::string& arrived, const Callback& callback) {
    for (size_t i = 0; i < _missing.size(); ++i) {
        if (_missing[i] == arrived) {
            // Order does not matter in this list, so the last entry fills the gap. The reload
            // waits until the list is empty.
            _missing[i] = _missing.back();
            _missing.pop_back();
            break;
        }
    }
    if (!_missing.empty())
        return;
    std::string again = std::move(_name);
    _name.clear();
    Callback then = callback;
    load(again, then);
}

float SkinFlowEffect::addTime(float dt) {
    _clock += dt;
    _dirty = true;
    return _clock;
}

// Several addTime calls between two flushes cost one uniform update. The flag is cleared even if
// the effect is not ready; the next addTime or takeLayers sets it again.
void SkinFlowEffect::flushUVUniforms() {
    if (!_dirty)
        return;
    _dirty = false;
    updateUVUniforms();
}

bool SkinFlowEffect::isReady() const {
    return _layers && !_fileListener.peek() && !_textureListener.peek();
}

// The index counts loaded textures, not layers of the file, and goes through _textureLayers like
// the other lookups.
bool SkinFlowEffect::isLayerLight(int index) const {
    if (index < 0 || index >= getTextureCount())
        return false;
    return (*_layers)[_textureLayers[index]].light;
}

// Does nothing before the textures are loaded, so call it once the effect is ready. Colours and
// textures are set here once, while the UV rows follow on flushes. Each call adds an entry that
// stays until clearProgramStates.
void SkinFlowEffect::applyTo(gx::GLProgramState* state) {
    if (_textures.empty() || !state)
        return;
    _programStates.emplace_back(state);
    const gx::Color4F& first = (*_layers)[_textureLayers[0]].colour;
    state->setUniformVec4("u_flowColor", gx::Vec4(first.r, first.g, first.b, first.a));
    state->setUniformTexture("u_flow", _textures[0].get());
    if (_textures.size() > 1) {
        const gx::Color4F& second = (*_layers)[_textureLayers[1]].colour;
        state->setUniformVec4("u_flowColor2", gx::Vec4(second.r, second.g, second.b, second.a));
        state->setUniformTexture("u_flow2", _textures[1].get());
    }
    if (!_masks.empty())
        state->setUniformTexture("u_flowMask", _masks[0].get());
    if (_masks.size() > 1)
        state->setUniformTexture("u_flowMask2", _masks[1].get());
}

void SkinFlowEffect::clearProgramStates() {
    _programStates.clear();
}

void SkinFlowEffect::updateUVUniforms() {
    if (!isReady() || _textures.empty())
        return;
    gx::Vec3 uRow;
    gx::Vec3 vRow;
    computeUVRows(0, uRow, vRow);
    for (auto& state : _programStates) {
        state->setUniformVec3("u_flowURotOffset", uRow);
        state->setUniformVec3("u_flowVRotOffset", vRow);
    }
    // The second set of uniforms is written only when a second texture was loaded, matching
    // applyTo.
    if (_textures.size() < 2)
        return;
    computeUVRows(1, uRow, vRow);
    for (auto& state : _programStates) {
        state->setUniformVec3("u_flowURotOffset2", uRow);
        state->setUniformVec3("u_flowVRotOffset2", vRow);
    }
}

// Each row is meant for a dot product with (u, v, 1), its third element being the shift. An index
// out of range gives the identity mapping.
void SkinFlowEffect::computeUVRows(int index, gx::Vec3& uRow, gx::Vec3& vRow) const {
    if (index < 0 || index >= getTextureCount()) {
        uRow = gx::Vec3(1.0f, 0.0f, 0.0f);
        vRow = gx::Vec3(0.0f, 1.0f, 0.0f);
        return;
    }
    const SkinFlowLayer& layer = (*_layers)[_textureLayers[index]];
    const gx::Size& pixels = _textures[index]->getContentSizeInPixels();
    // Keeps the sign and drops whole turns, so the shift stays small however long the clock runs:
    // 1.17 becomes 0.17 and -1.25 becomes -0.25.
    auto frac = [](float x) { return x - std::trunc(x); };
    // uSpeed scrolls v and vSpeed scrolls u, 15 texture pixels a second per unit.
    const float su = pixels.width > 0 ? frac(_clock * layer.vSpeed * 15.0f / pixels.width) : 0.0f;
    const float sv = pixels.height > 0 ? frac(_clock * layer.uSpeed * 15.0f / pixels.height) : 0.0f;
    // uvRotate is in degrees; the factor is pi / 180.
    const float a = layer.uvRotate * 0.017453292f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float sx = layer.uvScaleX;
    const float sy = layer.uvScaleY;
    // The 0.5 terms turn the image about its centre before scale, offset and scroll apply. At 90
    // degrees with scale 1 and no shift, the rows are (0, -1, 1) and (1, 0, 0): u becomes 1 - v, v
    // becomes u, and (0.5, 0.5) stays put.
    uRow = gx::Vec3(sx * c, -sx * s, layer.uvOffsetX + sx * (0.5f - 0.5f * c + 0.5f * s) + su);
    vRow = gx::Vec3(sy * s, sy * c, layer.uvOffsetY + sy * (0.5f - 0.5f * s - 0.5f * c) + sv);
}
