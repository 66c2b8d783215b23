/*
 * Holds the settings, state and drawing hooks of a particle emitter. Most settings are templates:
 * addParticles reads them at birth and adds a random share of the matching Var value, so a change
 * affects later births. Gravity, the emitter mode and the y flip are read in each step and act on
 * living particles at once. One of the init methods must succeed before the object can hold
 * particles, since the arrays have no room until then. Subclasses draw by overriding
 * updateParticleQuads and postStep, which update calls at the end of a step.
 */
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/PlayableProtocol.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "base/Types.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "particles/ParticleData.h"
#include "renderer/BlendFunc.h"
#include "renderer/TextureProtocol.h"

namespace gx {

class ParticleBatchNode;
class Texture2D;

// A node that emits, moves and ages point particles; subclasses draw them. Configured by
// its accessors or from a property list (a particle editor's ".plist"), which may carry the
// texture inline. Emission draws from a seed taken from the C library's rand() once per
// addParticles, so srand() makes a run repeatable.
//
// ParticleSystem.cpp holds emission, the update and the accessors;
// ParticleSystemPropertyList.cpp the property-list reader.
class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
public:
    // Gravity moves a particle by a velocity and accelerations taken from _modeA; Radius places it
    // on a circle of changing radius taken from _modeB.
    enum class Mode { Gravity = 0, Radius = 1 };
    // Decides what is stored as a particle's start position at birth: the world position of the
    // node's origin for Free, the node's _position for Relative, and zero for Grouped.
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    // Duration of a system that emits forever; also the end size and end radius that mean
    // "keep the start value".
    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    // A total above this is refused with a log line, from a file's "maxParticles", a create
    // or setTotalParticles: that many particles cannot be meant (each takes about 200 bytes).
    static constexpr int MAX_TOTAL_PARTICLES = static_cast<int>(SizeCaps::kParticles);
    static constexpr int MAX_PROPERTY_LIST_PARTICLES = MAX_TOTAL_PARTICLES;

    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem*
    createWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);
    // The systems on stage, each retained while listed.
    static Vector<ParticleSystem*>& getAllParticleSystems();

    ParticleSystem();
    ~ParticleSystem() override;

    std::string getDescription() const override;

    // Emission, movement and ageing (ParticleSystem.cpp)
    void addParticles(int count);
    void stopSystem();
    void resetSystem();
    bool isFull() const;

    GX_SCRIPT_SAFE("writes the quads of the particles it has, within its arrays")
    virtual void updateParticleQuads() {}
    // Runs after updateParticleQuads, and only for a visible system without a batch node.
    virtual void postStep() {}
    // Calls update with 0, which still removes dead particles and rewrites the quads, and can emit
    // from time left in the counter.
    GX_SCRIPT_SAFE("one step of the system with no time passing") virtual void updateWithNoTime();
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    // When true, update unschedules the node and removes it from its parent once the last living
    // particle has died.
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { _modeA.gravity = gravity; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speed) { _modeA.speedVar = speed; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    // Acts at right angles to the line from the origin to the particle; a positive value pushes
    // anticlockwise while the y flip is 1.
    virtual void setTangentialAccel(float t) { _modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    // A positive value pushes away from the origin of the particle coordinates, not from the
    // source position; a negative one pulls inward.
    virtual void setRadialAccel(float t) { _modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    // When true, a newborn's rotation follows its direction of flight and the start spin does not
    // set it.
    virtual void setRotationIsDir(bool t) { _modeA.rotationIsDir = t; }
    // Radius mode.
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float startRadius) { _modeB.startRadius = startRadius; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float startRadiusVar) { _modeB.startRadiusVar = startRadiusVar; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    // A value of -1 keeps the start radius for the whole life, and endRadiusVar then has no
    // effect.
    virtual void setEndRadius(float endRadius) { _modeB.endRadius = endRadius; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float endRadiusVar) { _modeB.endRadiusVar = endRadiusVar; }
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    // Degrees per second, converted to radians at birth. The particle sits opposite its angle:
    // angle 0 and radius 10 put it at (-10, 0).
    virtual void setRotatePerSecond(float degrees) { _modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    GX_SCRIPT_REFUSED("the batch node's own wiring; use batchNode:addChild(system)")
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    virtual int getTotalParticles() const { return _totalParticles; }
    // Not above the particles allocated at init (a quad system grows them).
    virtual void setTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int totalParticles);

    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Starts over: the particles still alive are marked dead and the duration runs again from 0.
    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithTotalParticles(GX_AT_MOST(gx::SizeCaps::kParticles) int numberOfParticles);
    virtual bool isPaused() const { return _paused; }
    // Stops births alone. Living particles keep moving, the duration keeps running, and the
    // emission time is spent as if particles had been born, so resuming causes no burst.
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }
    GX_SCRIPT_SAFE("takes the blend function for the system's texture again") virtual void updateBlendFunc();

    // Plain accessors.
    float getDuration() const { return _duration; }
    // Seconds of emission. A value other than DURATION_INFINITY stops the system in the first
    // update where the elapsed time exceeds it.
    void setDuration(float duration) { _duration = duration; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    // Half the extent of the birth area on each axis: a source x of 100 with a variance of 20
    // gives births from 80 up to, but not including, 120.
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    // A life of 3 with a variance of 0.25 gives lives from 2.75 to 3.25 s. Results below 0 are
    // raised to 0.
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    // Degrees, anticlockwise from the positive x axis while the y flip is 1, so in gravity mode 90
    // sends particles straight up.
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    // Best set before the first birth: addParticles fills the arrays of the current mode alone,
    // while update reads those of the mode in force at the time.
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float startSize) { _startSize = startSize; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    // A value of -1 keeps the start size, and endSizeVar then has no effect. Other results below 0
    // are raised to 0.
    void setEndSize(float endSize) { _endSize = endSize; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    // The channels vary independently, since each has its own random draw, and the sums are
    // clamped to 0 to 1.
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float pinVar) { _startSpinVar = pinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float endSpin) { _endSpin = endSpin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float endSpinVar) { _endSpinVar = endSpinVar; }
    float getEmissionRate() const { return _emissionRate; }
    // Particles per second. At 0 the whole emission step is skipped, the duration clock included,
    // so a finite duration does not run out.
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    int getAtlasIndex() const { return _atlasIndex; }
    GX_SCRIPT_REFUSED("the batch node's own wiring; use batchNode:addChild(system)")
    void setAtlasIndex(int index) { _atlasIndex = index; }
    int getParticleCount() const { return _particleCount; }
    const std::string& getResourceFile() const { return _plistFile; }
    bool isSourcePositionCompatible() const { return _sourcePositionCompatible; }
    void setSourcePositionCompatible(bool sourcePositionCompatible) {
        _sourcePositionCompatible = sourcePositionCompatible;
    }
    // The living particles' arrays, elements 0 .. getParticleCount() - 1.
    const ParticleData& getParticleData() const { return _particleData; }
    // The factor applied to vertical movement in gravity mode and to the y position in radius
    // mode.
    int getYCoordFlipped() const { return _yCoordFlipped; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;
    // updateBlendFunc overwrites this flag whenever it runs with a texture set, so a value set by
    // hand lasts until the texture or blend function next changes.
    void setOpacityModifyRGB(bool opacityModifyRGB) override { _opacityModifyRGB = opacityModifyRGB; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // Property lists (ParticleSystemPropertyList.cpp)
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithFile(const std::string& plistFile);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithDictionary(ValueMap& dictionary);
    // dirname: the folder of the property list, with its trailing "/", or empty.
    bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

protected:
    // Resolves the texture named by, or carried in, a property list.
    bool readPropertyListTexture(ValueMap& dictionary, const std::string& dirname);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    // Seconds spent emitting, compared with _duration. It stands still while the system is
    // stopped.
    float _elapsed = 0.0f;

    // Read while the mode is Gravity. Apart from gravity itself, the values are sampled at birth;
    // each Var is the largest deviation either way.
    struct GravityMode {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } _modeA;

    // Read while the mode is Radius, and sampled at birth. Angles here are in degrees, whereas the
    // particle arrays hold radians.
    struct RadiusMode {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } _modeB;

    ParticleData _particleData;
    std::string _configName;
    // Seconds collected but not yet turned into births; the fraction of a particle left after one
    // update carries over to the next.
    float _emitCounter = 0.0f;
    ParticleBatchNode* _batchNode = nullptr; // not retained
    int _atlasIndex = 0;
    // The capacity of the arrays, set by a successful init. addParticles clamps to this and not to
    // _totalParticles, so it must match what _particleData really holds.
    int _allocatedParticles = 0;
    bool _isActive = true;
    // The number of array elements in use. It includes particles that died since the last update
    // until compaction removes them.
    int _particleCount = 0;
    // The default of 0 is a finite duration: emission stops in the first update that advances the
    // time.
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::Gravity;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    // The wanted maximum of living particles, which update enforces while emitting.
    // setTotalParticles may lower it without shrinking the arrays.
    int _totalParticles = 0;
    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // True when opacity must scale the colour channels too, which updateBlendFunc sets for
    // premultiplied blending with a premultiplied texture.
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::Free;
    bool _paused = false;
    bool _sourcePositionCompatible = true;

    // Scales the total particles of every system; nothing changes it.
    static float s_particleCountFactor;
};

} // namespace gx
