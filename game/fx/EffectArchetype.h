#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "game/fx/EffectMaterial.h"
#include "game/fx/Motion.h"
#include "math/Vec3.h"

namespace gx {
namespace fx {

class BakeBudget;
struct ParticleArchetype;

enum ELayerType : int32_t {
    ELayerTypeHang = 0,
    ELayerTypeGeometry = 1,
    ELayerTypeModel = 2,
    ELayerTypeParticle = 3
};
enum class GeometryType : int32_t { Cylinder = 0, Plane = 1, CrossPlane = 2 };

// What every layer of an effect file holds; a hang layer is this alone.
struct LayerArchetype {
    virtual ~LayerArchetype() = default;

    ELayerType type = ELayerTypeHang;
    std::string name;
    std::string hangObjId;
    std::string hangBoneName;
    bool hangToTemple = false;
    bool independentScale = false;
    Vec3 position;
    Vec3 scale;
    Vec3 rotation;
    // One bit per frame from frame 0; frames past the end take the last bit.
    std::vector<bool> visibility;
    std::vector<MotionArchetype> motions;

    // Visibility bits are taken from the budget.
    bool readBase(const rapidjson::Value& parentLayer, BakeBudget& budget);
};

struct ModelLayerArchetype : LayerArchetype {
    EffectMaterial material;
    std::string modelPath;
    std::string actionName;
    bool isCirclePlay = false;

    bool read(const rapidjson::Value& parentLayer, int loadMode);
};

struct GeometryLayerArchetype : LayerArchetype {
    EffectMaterial material;
    GeometryType geometryType = GeometryType::Cylinder;
    float width = 0.0f, height = 0.0f, length = 0.0f, upRadius = 0.0f, downRadius = 0.0f;
    float edges = 0.0f;
    Vec3 axis;
    bool isTowardsCamera = false, isRotationAxis = false, isSphereTexture = false;

    bool read(const rapidjson::Value& parentLayer);
};

struct ParticleLayerArchetype : LayerArchetype {
    EffectMaterial material;
    const ParticleArchetype* particle = nullptr;
    std::string particlePath;

    bool read(const rapidjson::Value& parentLayer, int loadMode);
};

// An effect file as read: shared, read-only, by every effect node that plays it.
struct EffectArchetype {
    // The most per-frame values (motion values, visibility bits, shake entries) one file
    // may bake: some minutes of effect with hundreds of motions, while a hostile file's
    // far frame numbers cannot make the loader allocate without bound.
    static constexpr int64_t kMaxBakedValues = int64_t(1) << 24;

    std::vector<std::unique_ptr<LayerArchetype>> layers;
    std::map<int32_t, float> shakeTrack;
    float shakeStrength = 0.0f;
    float blurStrength = 0.0f;
    int32_t shakeType = 0;
    int32_t maxKeyFrame = 0;
    bool shakeDirection = false;
    bool shakeBlur = false;

    // Null for an unreadable or unusable file, with its log line.
    static EffectArchetype* loadFromFile(const std::string& path, int loadMode);
    // The same from the file's text.
    static EffectArchetype* loadFromText(const std::string& text, int loadMode);
    static bool readFromJson(EffectArchetype& archetype, const rapidjson::Value& document, int loadMode);
};

} // namespace fx
} // namespace gx
