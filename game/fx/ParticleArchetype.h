#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace gx {
namespace fx {

struct RandomTable;

enum class EmitType : int32_t { Burst = 0, UntilStop = 1, Continuous = 2 };
enum class ParticleKind : int32_t { FlatQuad = 0, CrossedQuads = 1, Mesh = 2 };
enum class EmitterShape : int32_t { Panel = 0, Round = 1, Sphere = 2, Cube = 3, Cylinder = 4 };
enum class EmitPlace : int32_t { Centre = 0, Vertices = 1, Edges = 2, Surface = 3, Volume = 4 };
enum class MotionType : int32_t {
    RandomDirection = 0,
    RandomHorizontal = 1,
    FixedDirection = 2,
    ToDestination = 3,
    Inward = 4,
    Outward = 5
};
enum class RotationAxisType : int32_t { Random = 0, Keep = 1, Fixed = 2 };
namespace FaceDirection {
constexpr int32_t Billboard = 7;
constexpr int32_t AlongVelocity = 8;
} // namespace FaceDirection

// A parsed particle file, shared read-only by every particle layer that plays it.
struct ParticleArchetype {
    // The most particles one emission cycle makes, and the largest pool a file may ask for.
    static constexpr float kMaxEmitCount = 100.0f;
    static constexpr int32_t kMaxPoolSize = 4096;

    std::string meshPath;
    float emitterStop = 0.0f;
    float emitCount = 0.0f;
    int32_t poolSize = 0;
    float emitDuration = 0.0f;
    int32_t emitType = 0;
    int32_t particleKind = 0;
    int32_t faceDirection = 0;
    bool playModeCircle = false;
    bool useTimeGrowth = false;
    float emitterWidth = 0.0f, emitterHeight = 0.0f, emitterLength = 0.0f, emitterRadius = 0.0f,
          emitterTopRadius = 0.0f, emitterBottomRadius = 0.0f;
    int32_t emitterShape = 0;
    int32_t emitPlace = 0;
    Vec3 directionOrDestination;
    float directionVariation = 0.0f;
    int32_t motionType = 0;
    bool useColourAnimation = false, useAlphaAnimation = false;
    std::vector<std::map<float, Vec4>> colourMixers;
    std::vector<std::map<float, float>> alphaMixers;
    float speed = 0.0f, speedVariation = 0.0f;
    float life = 0.0f, lifeVariation = 0.0f;
    float size = 0.0f, sizeVariation = 0.0f;
    Vec3 shapeScale;
    float uvRotation = 0.0f;
    bool useAutoRotation = false;
    Vec3 rotationAxis;
    float rotationAxisVariation = 0.0f;
    float rotationAngle = 0.0f, rotationAngleVariation = 0.0f, offsetAngle = 0.0f,
          offsetAngleVariation = 0.0f;
    int32_t rotationAxisType = 0;
    float uvFrameRange = 0.0f, uvFrameTime = 0.0f;
    uint16_t uvColumns = 0, uvRows = 0;
    Vec2 uvStart, uvEnd;
    bool useUvStep = false;
    bool useUvOffsetAnimation = false;
    bool useGrowthFade = false;
    bool growthFadeSmooth = false;
    bool growthThenFade = false;
    float growTime = 0.0f, fadeTime = 0.0f;
    bool useFriction = false, useForce = false, useLixinForce = false, forceCycled = false;
    Vec3 frictionTime;
    Vec3 forceDirection;
    float forceStrength = 0.0f;
    float lixinForceSize = 0.0f, forceOffset = 0.0f, forceCycle = 0.0f, forceAmplitude = 0.0f;
    bool useHarmonicVibration = false;
    Vec3 vibrationDirection;
    float vibrationCycle = 0.0f, vibrationAmplitude = 0.0f, vibrationOffset = 0.0f,
          vibrationOffsetVariation = 0.0f;
    bool useIndividualPos = false;
    bool tailEnabled = false;
    int32_t tailMaxDistance = 0;

    // By purpose: birth position 0, 100, 200; directions 1, 101, 201; speed 301; life 2;
    // size 3; mixer choice and first sheet frame 12; spin 5; spin axis 6, 16, 26.
    RandomTable* randomPosition[3] = {};
    RandomTable* randomDirection[3] = {};
    RandomTable* randomSpeed = nullptr;
    RandomTable* randomLife = nullptr;
    RandomTable* randomSize = nullptr;
    RandomTable* randomMixer = nullptr;
    RandomTable* randomSpin = nullptr;
    RandomTable* randomAxis[3] = {};

    // False when the file is unusable: a required key missing, a key of another type, a
    // value outside its bounds, a mesh name leaving the model folder or (full load) a mesh
    // file that does not exist.
    bool readFromJson(const rapidjson::Value& root, bool fullLoad);
};

// Null for an unreadable or unusable file ("Parse particle json failed").
ParticleArchetype* loadParticleArchetype(const std::string& path, bool fullLoad);
// The same from the file's text.
ParticleArchetype* loadParticleArchetypeFromText(const std::string& text, bool fullLoad);

// The non-empty pieces of a text split at semicolons.
std::vector<std::string> splitMixerList(const std::string& text);
// An optional sign and decimal digits; stops, leaving `out` unchanged, at any other
// character or on overflow.
bool parseDecimal(const std::string& text, int64_t& out);

} // namespace fx
} // namespace gx
