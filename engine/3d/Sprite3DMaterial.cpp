/*
 * Keeps prototype materials and hands out clones of them, from a fixed table for the built-in
 * programs and from a map for materials read from files. The table is filled as a whole on the
 * first request or by an explicit call, the map one file at a time. Both hold one reference to
 * each prototype until their release function runs. Clones are autoreleased, so a caller that
 * wants to keep one must retain it.
 */
#include "3d/Sprite3DMaterial.h"

#include <unordered_map>

#include "base/Log.h"
#include "io/FileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Technique.h"

namespace gx {

namespace {

using Type = Sprite3DMaterial::MaterialType;

// The slots in build order; a slot holds its material's one reference.
enum Slot {
    SKIN_PLAIN_TEXTURE,
    SKIN_LIT_TEXTURE,
    LIT_TEXTURE,
    PLAIN_TEXTURE,
    PLAIN_COLOR,
    LIT_COLOR,
    LIT_NORMAL_MAP,
    SKIN_LIT_NORMAL_MAP,
    SLOT_COUNT,
};

struct BuiltIn {
    const char* programKey;
    Type type;
};

// Indexed by Slot, so the rows must stay in the enum's order. A skinned row has the same type as
// its unskinned partner: rows 1 and 2 are both LIT_TEXTURE, and only the slot tells them apart.
const BuiltIn s_builtIns[SLOT_COUNT] = {
    {"Shader3DSkinPositionTexture", Type::PLAIN_TEXTURE},
    {"Shader3DSkinPositionNormalTexture", Type::LIT_TEXTURE},
    {"Shader3DPositionNormalTexture", Type::LIT_TEXTURE},
    {"Shader3DPositionTexture", Type::PLAIN_TEXTURE},
    {"Shader3DPosition", Type::PLAIN_COLOR},
    {"Shader3DPositionNormal", Type::LIT_COLOR},
    {"Shader3DPositionBumpedNormalTexture", Type::LIT_NORMAL_MAP},
    {"Shader3DSkinPositionBumpedNormalTexture", Type::LIT_NORMAL_MAP},
};

Sprite3DMaterial* s_slots[SLOT_COUNT] = {};

std::unordered_map<std::string, Sprite3DMaterial*>& fileCache() {
    static std::unordered_map<std::string, Sprite3DMaterial*> cache;
    return cache;
}

} // namespace

void Sprite3DMaterial::createBuiltInMaterial() {
    // Drops the old references first, so a rebuild does not leak them; clones handed out earlier
    // are objects of their own and live on.
    releaseBuiltInMaterial();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        auto* material = new Sprite3DMaterial();
        // A missing program leaves the material without technique and with kind 0.
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(s_builtIns[slot].programKey);
        GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
        if (material->initWithGLProgramState(state))
            material->_type = s_builtIns[slot].type;
        s_slots[slot] = material;
    }
}

Sprite3DMaterial* Sprite3DMaterial::createBuiltInMaterial(MaterialType type, bool skinned) {
    // One slot can stand for the whole table, because the builder puts an object into each slot
    // even when its program is missing. A null here means nothing was built yet, or all was
    // released.
    if (!s_slots[LIT_TEXTURE])
        createBuiltInMaterial();
    int slot = -1;
    switch (type) {
    case Type::PLAIN_TEXTURE:
        slot = skinned ? SKIN_PLAIN_TEXTURE : PLAIN_TEXTURE;
        break;
    case Type::LIT_TEXTURE:
        slot = skinned ? SKIN_LIT_TEXTURE : LIT_TEXTURE;
        break;
    case Type::LIT_NORMAL_MAP:
        slot = skinned ? SKIN_LIT_NORMAL_MAP : LIT_NORMAL_MAP;
        break;
    // The two colour kinds have one slot each, so skinned makes no difference to them.
    case Type::PLAIN_COLOR:
        slot = PLAIN_COLOR;
        break;
    case Type::LIT_COLOR:
        slot = LIT_COLOR;
        break;
    // PER_VERTEX_LIGHT and USER end here, as the table has no row for them.
    default:
        log("Sprite3DMaterial: no built-in material of kind %d", static_cast<int>(type));
        return nullptr;
    }
    if (!s_slots[slot]) {
        log("Sprite3DMaterial: the built-in material of kind %d is not built", static_cast<int>(type));
        return nullptr;
    }
    return s_slots[slot]->clone();
}

Sprite3DMaterial* Sprite3DMaterial::createWithFilename(const std::string& path) {
    // The full path is the key, so different relative paths that resolve to one file share one
    // entry.
    const std::string key = FileUtils::getInstance()->fullPathForFilename(path);
    if (key.empty()) {
        log("Sprite3DMaterial: no material file \"%s\"", path.c_str());
        return nullptr;
    }
    auto& cache = fileCache();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second->clone();
    auto* material = new Sprite3DMaterial();
    // initWithFile logs why it refuses.
    if (!material->initWithFile(key, std::string())) {
        // A refused file is not cached, so the next call for it tries to read it again.
        material->release();
        return nullptr;
    }
    // Must be set before the clone below, which copies the kind.
    material->_type = Type::USER;
    // The map takes over the reference from new; the caller gets a clone, so its changes do not
    // reach the cached material.
    cache.emplace(key, material);
    return material->clone();
}

Sprite3DMaterial* Sprite3DMaterial::createWithGLStateProgram(GLProgramState* programState) {
    auto* material = new Sprite3DMaterial();
    if (!material->initWithGLProgramState(programState)) {
        material->release();
        return nullptr;
    }
    material->_type = Type::USER;
    material->autorelease();
    return material;
}

void Sprite3DMaterial::releaseBuiltInMaterial() {
    // Taken by reference so that the null lands in the table itself; it is what makes the next
    // request rebuild.
    for (Sprite3DMaterial*& material : s_slots) {
        if (material)
            material->release();
        material = nullptr;
    }
}

void Sprite3DMaterial::releaseCachedMaterial() {
    auto& cache = fileCache();
    for (auto& entry : cache)
        entry.second->release();
    cache.clear();
}

Sprite3DMaterial* Sprite3DMaterial::clone() const {
    auto* material = new Sprite3DMaterial();
    cloneInto(material);
    material->_type = _type;
    material->autorelease();
    return material;
}

} // namespace gx
