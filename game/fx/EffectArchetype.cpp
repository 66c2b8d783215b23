/*
 * Turns an effect's JSON into an EffectArchetype: its last frame, an optional shake and its
 * layers. loadFromFile and loadFromText end in readFromJson, which picks a layer class by the type
 * word, lets that class read its own part and then reads the attributes and motions that all kinds
 * share. Key frames are baked into tracks, and one BakeBudget handed through these steps bounds
 * how much a single file can produce. A failure at any step abandons the whole archetype; if
 * FxJson recorded the key at fault, loadFromText logs it.
 */
#include "game/fx/EffectArchetype.h"

#include <rapidjson/document.h>

#include "base/Log.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/FxArchetypeCache.h"
#include "game/fx/FxJson.h"
#include "game/fx/KeyFrameCurve.h"
#include "game/fx/ParticleArchetype.h"
#include "io/FileUtils.h"
#include "io/JsonNesting.h"
#include "io/MissingFile.h"

namespace gx {
namespace fx {

namespace {

bool readShake(EffectArchetype& archetype, const rapidjson::Value& shake, BakeBudget& budget) {
    FxJson json(shake);
    if (!json.boolean("blur", archetype.shakeBlur, true) ||
        !json.boolean("direction", archetype.shakeDirection, true) ||
        !json.integer("type", archetype.shakeType, true) ||
        !json.number("shakeStrength", archetype.shakeStrength) ||
        !json.number("blurStrength", archetype.blurStrength))
        return false;
    const rapidjson::Value* list = json.array("keyFrames", true);
    if (list == nullptr)
        return false;
    if (list->Empty())
        return json.reject("keyFrames");
    std::vector<CurveKey> keys(list->Size());
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
        if (!readCurveKey((*list)[i], keys[i]))
            return false;
    // The cost is charged before the bake, so a track too large for what is left of the budget is
    // refused before it is built.
    if (!budget.take(shakeTrackCost(keys)))
        return json.reject("keyFrames (more frames than a file may bake)");
    archetype.shakeTrack = bakeShakeTrack(keys);
    return true;
}

// Expands the keys into one bit per frame, each state holding until the next key's index; frames
// before the first key are hidden. Keys (index 0, attributes 1), (3, 0) and (5, 1) add three true
// bits at index 3, two false bits at index 5 and a closing true: 1, 1, 1, 0, 0, 1.
bool readVisibility(std::vector<bool>& bits, const rapidjson::Value& frameBlock, BakeBudget& budget) {
    FxJson block(frameBlock);
    const rapidjson::Value* list = block.array("keyFrames", true);
    if (list == nullptr)
        return false;
    bits.clear();
    int32_t frame = 0;
    bool state = false;
    for (const rapidjson::Value& entry : list->GetArray()) {
        FxJson json(entry);
        int32_t index = 0, attributes = 0;
        if (!json.integer("index", index, true) || !json.integer("attributes", attributes, true))
            return false;
        if (index < 0)
            return json.reject("index");
        // An index equal to or below the current frame adds no bits and only replaces the state,
        // so a duplicate or backward key takes effect from the current frame on.
        if (index > frame) {
            // Neither value is negative here, so the difference cannot overflow, and a huge index
            // fails before memory is taken for it.
            if (!budget.take(index - frame))
                return json.reject("index (more frames than a file may bake)");
            bits.insert(bits.end(), static_cast<size_t>(index - frame), state);
            frame = index;
        }
        state = attributes != 0;
    }
    // The last state gets one bit of its own; an empty key list therefore gives a single false.
    if (!budget.take(1))
        return block.reject("keyFrames (more frames than a file may bake)");
    bits.push_back(state);
    return true;
}

// The layer's "layerSpecialAttribute" object; null (recorded) when absent or not an object.
const rapidjson::Value* specialAttributes(const rapidjson::Value& parentLayer) {
    return FxJson(parentLayer).object("layerSpecialAttribute", true);
}

} // namespace

bool LayerArchetype::readBase(const rapidjson::Value& parentLayer, BakeBudget& budget) {
    FxJson json(parentLayer);
    if (!json.string("uid", name, true) || !json.string("hangObjId", hangObjId, true) ||
        !json.string("hangBoneName", hangBoneName) || !json.boolean("hangToTemple", hangToTemple) ||
        !json.boolean("independentScale", independentScale))
        return false;
    // Without the attribute list the layer keeps the position, scale and rotation it was made
    // with, and frameBlock is not read either, so visibility stays empty.
    if (!json.has("baseLayerAttributes"))
        return true;
    const rapidjson::Value* entries = json.array("baseLayerAttributes", true);
    if (entries == nullptr)
        return false;
    position = Vec3(0.0f, 0.0f, 0.0f);
    scale = Vec3(1.0f, 1.0f, 1.0f);
    rotation = Vec3(0.0f, 0.0f, 0.0f);
    for (const rapidjson::Value& entry : entries->GetArray()) {
        FxJson attribute(entry);
        std::string key;
        if (!attribute.string("name", key, true))
            return false;
        if (!attribute.has("value"))
            continue;
        float value = 0.0f;
        if (!attribute.number("value", value, true))
            return false;
        // A scale of 0 is stored as 0.05, which keeps the axis from collapsing to nothing; other
        // values, such as 0.5, pass unchanged.
        const float scaled = value == 0.0f ? 0.05f : value;
        // Z and the three rotations change sign: a Z of 3 gives position.z = -3. With
        // independentScale, read above, the scale names match no branch and scale stays 1; unknown
        // names are passed over in the same way.
        if (key == "X")
            position.x = value;
        else if (key == "Y")
            position.y = value;
        else if (key == "Z")
            position.z = -value;
        else if (key == "ScaleX" && !independentScale)
            scale.x = scaled;
        else if (key == "ScaleY" && !independentScale)
            scale.y = scaled;
        else if (key == "ScaleZ" && !independentScale)
            scale.z = scaled;
        else if (key == "RotationX")
            rotation.x = -value;
        else if (key == "RotationY")
            rotation.y = -value;
        else if (key == "RotationZ")
            rotation.z = -value;
    }
    const rapidjson::Value* frameBlock = json.object("frameBlock", true);
    return frameBlock != nullptr && readVisibility(visibility, *frameBlock, budget);
}

bool ModelLayerArchetype::read(const rapidjson::Value& parentLayer, int loadMode) {
    const rapidjson::Value* special = specialAttributes(parentLayer);
    if (special == nullptr)
        return false;
    FxJson attributes(*special);
    std::string url;
    if (!attributes.string("meshUrl", url, true) || !attributes.boolean("isCirclePlay", isCirclePlay, true) ||
        !attributes.string("actionName", actionName, true) || !material.readFromJson(parentLayer))
        return false;
    // A layer without a mesh is valid: modelPath stays empty, which DownloadChecker::note counts
    // as present.
    if (url.empty())
        return true;
    if (!isSafeRelativeName(url))
        return attributes.reject("meshUrl");
    const std::string file = modelFileName(url);
    modelPath = file.empty() ? std::string() : kEffectModelFolder + file;
    // Only mode 1 demands that the file is there; otherwise the path is kept, and DownloadChecker
    // can read it to see what is missing. The failure is logged here because it records no key for
    // loadFromText to name.
    if (loadMode == 1 && !FileUtils::getInstance()->isFileExist(modelPath)) {
        log("no find %s", file.c_str());
        modelPath.clear();
        return false;
    }
    return true;
}

bool GeometryLayerArchetype::read(const rapidjson::Value& parentLayer) {
    if (!material.readFromJson(parentLayer))
        return false;
    const rapidjson::Value* special = specialAttributes(parentLayer);
    if (special == nullptr)
        return false;
    FxJson attributes(*special);
    std::string kind;
    if (!attributes.string("geometryType", kind, true))
        return false;
    // Each kind reads just the sizes it uses. A word that matches none of the three is no error:
    // geometryType keeps its earlier value and the layer is accepted.
    if (kind == "Cylinder") {
        int32_t count = 0;
        geometryType = GeometryType::Cylinder;
        if (!attributes.number("upRadius", upRadius) || !attributes.number("downRadius", downRadius) ||
            !attributes.number("height", height) || !attributes.integer("edges", count) ||
            !attributes.boolean("isSphereTexture", isSphereTexture, true))
            return false;
        edges = static_cast<float>(count);
    } else if (kind == "Plane") {
        geometryType = GeometryType::Plane;
        if (!attributes.number("width", width) || !attributes.number("length", length) ||
            !attributes.boolean("isTowardsCamera", isTowardsCamera, true) ||
            !attributes.boolean("isRotationAxis", isRotationAxis, true) ||
            !attributes.number("axisX", axis.x) || !attributes.number("axisY", axis.y) ||
            !attributes.number("axisZ", axis.z))
            return false;
    } else if (kind == "CrossPlane") {
        geometryType = GeometryType::CrossPlane;
        if (!attributes.number("width", width) || !attributes.number("height", height))
            return false;
    }
    return true;
}

bool ParticleLayerArchetype::read(const rapidjson::Value& parentLayer, int loadMode) {
    if (!material.readFromJson(parentLayer))
        return false;
    const rapidjson::Value* special = specialAttributes(parentLayer);
    if (special == nullptr)
        return false;
    FxJson attributes(*special);
    std::string name;
    if (!attributes.string("particleName", name, true))
        return false;
    if (!isSafeRelativeName(name))
        return attributes.reject("particleName");
    particlePath = kEffectParticleFolder + name;
    // Mode 0 stops at the path, so an effect can be read while its particle file is not there yet;
    // the material is then left unadjusted.
    if (loadMode == 0)
        return true;
    particle = FxArchetypeCache::getInstance()->getParticleArchetype(particlePath, 1);
    if (particle == nullptr)
        return false;
    // The particle's rotation is added to the layer's own: 30 in the material and 15 in the
    // particle file give 45. The sum goes into this layer's material and leaves the particle
    // archetype from the cache unchanged.
    material.uvRoll = true;
    material.uvRotation += particle->uvRotation;
    return true;
}

bool EffectArchetype::readFromJson(EffectArchetype& archetype, const rapidjson::Value& document,
                                   int loadMode) {
    FxJson root(document);
    if (!document.IsObject())
        return root.reject("(root)");
    if (!root.integer("maxKeyFrame", archetype.maxKeyFrame, true))
        return false;
    // A negative last frame would size every motion below nothing.
    if (archetype.maxKeyFrame < 0)
        return root.reject("maxKeyFrame");
    // One budget for the whole file: the shake and the visibility and motions of every layer draw
    // on it, so many layers of moderate size cannot add up past the limit.
    BakeBudget budget(kMaxBakedValues);
    // A null from object() can mean absent or of the wrong kind, and has() tells these apart: a
    // file without gameAttr is accepted, one whose gameAttr is not an object fails. The shake
    // inside it gets the same test.
    if (const rapidjson::Value* gameAttr = root.object("gameAttr")) {
        if (const rapidjson::Value* shake = FxJson(*gameAttr).object("shake")) {
            if (!readShake(archetype, *shake, budget))
                return false;
        } else if (FxJson(*gameAttr).has("shake")) {
            return false;
        }
    } else if (root.has("gameAttr")) {
        return false;
    }
    const rapidjson::Value* layers = root.array("layers", true);
    if (layers == nullptr)
        return false;
    const std::string model = EffectConstants::lookup("ELayerTypeModel");
    const std::string geometry = EffectConstants::lookup("ELayerTypeGeometry");
    const std::string particle = EffectConstants::lookup("ELayerTypeParticle");
    const std::string hang = EffectConstants::lookup("ELayerTypeHang");
    for (const rapidjson::Value& element : layers->GetArray()) {
        FxJson layer(element);
        const rapidjson::Value* parent = layer.object("parentLayer", true);
        const rapidjson::Value* children = layer.array("childLayers", true);
        if (parent == nullptr || children == nullptr)
            return false;
        std::string word;
        if (!FxJson(*parent).string("type", word, true))
            return false;
        std::unique_ptr<LayerArchetype> made;
        bool read = false;
        if (word == model) {
            auto* kind = new ModelLayerArchetype();
            made.reset(kind);
            kind->type = ELayerTypeModel;
            read = kind->read(*parent, loadMode);
        } else if (word == geometry) {
            auto* kind = new GeometryLayerArchetype();
            made.reset(kind);
            kind->type = ELayerTypeGeometry;
            read = kind->read(*parent);
        } else if (word == particle) {
            auto* kind = new ParticleLayerArchetype();
            made.reset(kind);
            kind->type = ELayerTypeParticle;
            read = kind->read(*parent, loadMode);
        } else if (word == hang) {
            made.reset(new LayerArchetype());
            made->type = ELayerTypeHang;
            read = true;
        } else {
            return FxJson(*parent).reject("type");
        }
        if (!read)
            return false;
        // The move below empties made, so the layer is reached through this pointer afterwards. It
        // stays valid when the vector grows, because growth moves the owning pointers and not the
        // layers.
        LayerArchetype* kept = made.get();
        archetype.layers.push_back(std::move(made));
        if (!kept->readBase(*parent, budget) ||
            !loadMotionArchetypes(kept->motions, *children, archetype.maxKeyFrame, budget))
            return false;
    }
    return true;
}

EffectArchetype* EffectArchetype::loadFromFile(const std::string& path, int loadMode) {
    const std::string text = FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty())
        MissingFile::noteIfAbsent(path, "effect", "FxEffect");
    return loadFromText(text, loadMode);
}

EffectArchetype* EffectArchetype::loadFromText(const std::string& text, int loadMode) {
    rapidjson::Document document;
    if (!parseNestedJson(document, text.c_str(), text.size(), "effect json")) {
        log("Parse effect json failed");
        return nullptr;
    }
    // A document that is just null yields no archetype and no log line.
    if (document.IsNull())
        return nullptr;
    // The failed key is static state that outlives a load. Without this call, a failure that
    // records no key, such as a model file not found, could be logged under a key left by an
    // earlier file.
    FxJson::clearFailedKey();
    auto archetype = std::make_unique<EffectArchetype>();
    if (!readFromJson(*archetype, document, loadMode)) {
        if (!FxJson::failedKey().empty())
            log("Parse effect json failed: %s", FxJson::failedKey().c_str());
        return nullptr;
    }
    // Ownership passes to the caller; on the failing paths above the unique_ptr deletes the
    // half-read archetype.
    return archetype.release();
}

} // namespace fx
} // namespace gx
