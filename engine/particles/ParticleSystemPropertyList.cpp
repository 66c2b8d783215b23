// The property-list reader of ParticleSystem: a particle editor's keys into the fields,
// and the texture named by, or carried inline in, the list.
#include "particles/ParticleSystem.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/Base64.h"
#include "base/Log.h"
#include "director/Director.h"
#include "io/CompressedDataUtils.h"
#include "io/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// Both decoders below hand back raw buffers that are released with free, not delete[]. Wrapping
// them in this type releases them on every return path.
struct FreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

// A blend factor read as a float is truncated; one that fits no factor reads as 0.
unsigned blendFactorOf(float value) {
    // The test is written as a negated range so that NaN, which fails both comparisons, also gives
    // 0. The range has to be checked before the cast, because converting a float outside the
    // unsigned range is undefined behaviour. For example 1.9 gives 1, and -3 gives 0.
    if (!(value >= 0.0f && value < 4294967296.0f))
        return 0;
    return static_cast<unsigned>(value);
}

// base64, then zlib or gzip, then any image format the engine decodes. Null, with a log
// line, when one of the three fails.
Image* decodeInlineImage(const std::string& text) {
    unsigned char* decoded = nullptr;
    const int decodedLength = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                                static_cast<unsigned int>(text.size()), &decoded);
    // Ownership is taken before the length is looked at, so a buffer that comes with a failed
    // length is still freed. The inflated buffer further down follows the same order.
    MallocBytes decodedBytes(decoded);
    if (decodedLength <= 0 || !decoded) {
        log("ParticleSystem: the inline texture is not base64");
        return nullptr;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = CompressedDataUtils::inflateMemory(decoded, decodedLength, &inflated);
    MallocBytes inflatedBytes(inflated);
    if (inflatedLength <= 0 || !inflated) {
        log("ParticleSystem: the inline texture does not inflate");
        return nullptr;
    }
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(inflated, inflatedLength)) {
        log("ParticleSystem: the inline texture is not an image");
        delete image;
        return nullptr;
    }
    // The caller receives the one reference made by new and has to release it. Both byte buffers
    // are freed on return.
    return image;
}

} // namespace

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is kept because it later forms part of the cache key of an inline texture.
    _plistFile = files->fullPathForFilename(plistFile);
    if (_plistFile.empty())
        MissingFile::note(plistFile, "particle list", "ParticleSystem");
    const MissingFile::AskedBy asker("ParticleSystem");
    ValueMap dictionary = files->getValueMapFromFile(_plistFile);
    // The directory is cut from the name as it was asked for, not from the resolved path, and
    // keeps its slash: "fx/fire.plist" gives "fx/". A name without a slash gives an empty
    // directory, which leaves the texture name unchanged.
    const std::string::size_type slash = plistFile.rfind('/');
    if (slash == std::string::npos)
        return initWithDictionary(dictionary, std::string());
    return initWithDictionary(dictionary, plistFile.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary) {
    return initWithDictionary(dictionary, std::string());
}

// operator[] inserts a default Value for a missing key, so the caller's map can grow while it is
// read. Keys whose absence matters are looked up with find or count instead. A false return can
// leave fields half filled, so a system that failed here is to be discarded, as createQuad does.
bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname) {
    const int maxParticles = dictionary["maxParticles"].asInt();
    // The limit is tested before anything is sized from the list. Only the upper end is checked
    // here; the lower end is left to initWithTotalParticles.
    if (maxParticles > MAX_PROPERTY_LIST_PARTICLES) {
        log("ParticleSystem: maxParticles %d is more than %d", maxParticles, MAX_PROPERTY_LIST_PARTICLES);
        return false;
    }
    if (!initWithTotalParticles(maxParticles))
        return false;

    _configName = dictionary["configName"].asString();
    // A non-empty configName changes how four keys are read. blendFuncSource goes through a float,
    // while maxRadius, minRadius and rotatePerSecond go through an int and lose their fraction: a
    // maxRadius of 120.5 becomes 120 with a configName and stays 120.5 without one.
    const bool integerKeys = !_configName.empty();
    _angle = dictionary["angle"].asFloat();
    _angleVar = dictionary["angleVariance"].asFloat();
    _duration = dictionary["duration"].asFloat();
    if (integerKeys)
        _blendFunc.src = blendFactorOf(dictionary["blendFuncSource"].asFloat());
    else
        _blendFunc.src = static_cast<unsigned>(dictionary["blendFuncSource"].asInt());
    _blendFunc.dst = static_cast<unsigned>(dictionary["blendFuncDestination"].asInt());

    // Colour channels are stored as read, without scaling. ParticleSystemQuad multiplies them by
    // 255 when it writes vertices, so 1.0 is a full channel.
    _startColor.r = dictionary["startColorRed"].asFloat();
    _startColor.g = dictionary["startColorGreen"].asFloat();
    _startColor.b = dictionary["startColorBlue"].asFloat();
    _startColor.a = dictionary["startColorAlpha"].asFloat();
    _startColorVar.r = dictionary["startColorVarianceRed"].asFloat();
    _startColorVar.g = dictionary["startColorVarianceGreen"].asFloat();
    _startColorVar.b = dictionary["startColorVarianceBlue"].asFloat();
    _startColorVar.a = dictionary["startColorVarianceAlpha"].asFloat();
    _endColor.r = dictionary["finishColorRed"].asFloat();
    _endColor.g = dictionary["finishColorGreen"].asFloat();
    _endColor.b = dictionary["finishColorBlue"].asFloat();
    _endColor.a = dictionary["finishColorAlpha"].asFloat();
    _endColorVar.r = dictionary["finishColorVarianceRed"].asFloat();
    _endColorVar.g = dictionary["finishColorVarianceGreen"].asFloat();
    _endColorVar.b = dictionary["finishColorVarianceBlue"].asFloat();
    _endColorVar.a = dictionary["finishColorVarianceAlpha"].asFloat();

    _startSize = dictionary["startParticleSize"].asFloat();
    _startSizeVar = dictionary["startParticleSizeVariance"].asFloat();
    _endSize = dictionary["finishParticleSize"].asFloat();
    _endSizeVar = dictionary["finishParticleSizeVariance"].asFloat();

    // In compatible mode the list moves the node itself, replacing whatever position it had.
    // Otherwise the node stays put and only the emission point changes.
    const float x = dictionary["sourcePositionx"].asFloat();
    const float y = dictionary["sourcePositiony"].asFloat();
    if (_sourcePositionCompatible)
        setPosition(x, y);
    else
        _sourcePosition = Vec2(x, y);
    _posVar.x = dictionary["sourcePositionVariancex"].asFloat();
    _posVar.y = dictionary["sourcePositionVariancey"].asFloat();

    _startSpin = dictionary["rotationStart"].asFloat();
    _startSpinVar = dictionary["rotationStartVariance"].asFloat();
    _endSpin = dictionary["rotationEnd"].asFloat();
    _endSpinVar = dictionary["rotationEndVariance"].asFloat();

    // Only the keys of the chosen mode are read, and the other mode's fields keep their earlier
    // values.
    const int emitterType = dictionary["emitterType"].asInt();
    if (emitterType == static_cast<int>(Mode::Gravity)) {
        _emitterMode = Mode::Gravity;
        _modeA.gravity.x = dictionary["gravityx"].asFloat();
        _modeA.gravity.y = dictionary["gravityy"].asFloat();
        _modeA.speed = dictionary["speed"].asFloat();
        _modeA.speedVar = dictionary["speedVariance"].asFloat();
        _modeA.radialAccel = dictionary["radialAcceleration"].asFloat();
        _modeA.radialAccelVar = dictionary["radialAccelVariance"].asFloat();
        _modeA.tangentialAccel = dictionary["tangentialAcceleration"].asFloat();
        _modeA.tangentialAccelVar = dictionary["tangentialAccelVariance"].asFloat();
        _modeA.rotationIsDir = dictionary["rotationIsDir"].asBool();
    } else if (emitterType == static_cast<int>(Mode::Radius)) {
        _emitterMode = Mode::Radius;
        // The larger radius is the start and the smaller one the end, so particles of a usual list
        // travel inwards. Nothing here enforces that order.
        if (integerKeys) {
            _modeB.startRadius = static_cast<float>(dictionary["maxRadius"].asInt());
        } else {
            _modeB.startRadius = dictionary["maxRadius"].asFloat();
        }
        _modeB.startRadiusVar = dictionary["maxRadiusVariance"].asFloat();
        if (integerKeys)
            _modeB.endRadius = static_cast<float>(dictionary["minRadius"].asInt());
        else
            _modeB.endRadius = dictionary["minRadius"].asFloat();
        const auto minRadiusVariance = dictionary.find("minRadiusVariance");
        _modeB.endRadiusVar =
            minRadiusVariance != dictionary.end() ? minRadiusVariance->second.asFloat() : 0.0f;
        if (integerKeys)
            _modeB.rotatePerSecond = static_cast<float>(dictionary["rotatePerSecond"].asInt());
        else
            _modeB.rotatePerSecond = dictionary["rotatePerSecond"].asFloat();
        _modeB.rotatePerSecondVar = dictionary["rotatePerSecondVariance"].asFloat();
    } else {
        log("ParticleSystem: emitterType %d is neither gravity (0) nor radius (1)", emitterType);
        return false;
    }

    _life = dictionary["particleLifespan"].asFloat();
    _lifeVar = dictionary["particleLifespanVariance"].asFloat();
    // This rate replaces particles as fast as they expire at the mean lifespan: 200 particles
    // living 4 seconds need 50 new ones a second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // A batched system draws with the texture of its batch, so the list's texture and its
    // yCoordFlipped are not read.
    if (_batchNode)
        return true;
    // Cleared before the texture is read, not after, so that a value put there while the texture
    // is set is kept.
    _opacityModifyRGB = false;
    if (!readPropertyListTexture(dictionary, dirname))
        return false;
    const auto flipped = dictionary.find("yCoordFlipped");
    _yCoordFlipped = flipped != dictionary.end() ? flipped->second.asInt() : 1;
    return true;
}

// The named file is tried first and the inline image second. Ending up with no texture at all
// still counts as success; false is returned only when inline data is present but cannot be
// decoded or turned into a texture.
bool ParticleSystem::readPropertyListTexture(ValueMap& dictionary, const std::string& dirname) {
    std::string name = dictionary["textureFileName"].asString();
    const std::string::size_type slash = name.rfind('/');
    if (slash != std::string::npos) {
        // A path that does not lead exactly to the list's directory is replaced by it, keeping the
        // bare file name. With dirname "fx/", both "old/fire.png" and "fx/sub/fire.png" become
        // "fx/fire.png", while "fx/fire.png" is unchanged.
        if (!dirname.empty() && name.compare(0, slash + 1, dirname) != 0)
            name = dirname + name.substr(slash + 1);
    } else if (!dirname.empty() && !name.empty()) {
        name = dirname + name;
    }

    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!name.empty()) {
        // A missing texture file is no error here: the list may carry the image itself.
        FileUtils* files = FileUtils::getInstance();
        // The flag belongs to the shared FileUtils, so the previous value is saved and put back
        // right after the load. A return added between the two calls would leave it off for
        // everyone.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        // The optional lets the object exist conditionally yet live to the end of this block,
        // covering the addImage call. It is created only when the list has an inline image to fall
        // back on.
        std::optional<MissingFile::Quiet> quiet;
        if (dictionary.count("textureImageData") != 0)
            quiet.emplace();
        Texture2D* texture = cache ? cache->addImage(name) : nullptr;
        files->setPopupNotify(notify);
        // The cache answers a missing file with its placeholder: that is no texture here.
        if (texture && !texture->isDefaultTexture()) {
            setTexture(texture);
            return true;
        }
    }

    const auto inlineData = dictionary.find("textureImageData");
    if (inlineData == dictionary.end())
        return true;
    const std::string text = inlineData->second.asString();
    if (text.empty())
        return true;
    Image* image = decodeInlineImage(text);
    if (!image)
        return false;
    // Joining the list's path to the name keeps inline images of different lists apart in the
    // cache, even when both use the same texture name.
    Texture2D* texture = cache ? cache->addImage(image, _plistFile + name) : nullptr;
    // The reference is dropped before the null test, so the failure path has nothing left to free.
    image->release();
    if (!texture) {
        log("ParticleSystem: the inline texture could not be made");
        return false;
    }
    setTexture(texture);
    return true;
}

} // namespace gx
