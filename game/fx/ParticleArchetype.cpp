/*
 * Turns the JSON text of a particle description into a ParticleArchetype, the settings that the
 * affectors bind to. loadParticleArchetype fetches the text, loadParticleArchetypeFromText parses
 * it, and readFromJson fills the fields key by key through Reader, stopping at the first key it
 * cannot accept. Later steps rest on earlier ones: the emission settings and life give poolSize,
 * and poolSize sizes the random tables made at the end. The key that failed is kept by FxJson,
 * outside the archetype, so it is cleared before a read and logged after it.
 */
#include "game/fx/ParticleArchetype.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "base/Utils.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/FxJson.h"
#include "game/fx/RandomTable.h"
#include "io/FileUtils.h"
#include "io/JsonNesting.h"
#include "io/MissingFile.h"

namespace gx {
namespace fx {

namespace {

constexpr float kPerSecond = 30.0f;

struct Word {
    const char* name;
    int32_t value;
};

// The value of the first name whose constants word equals `word`; `fallback` when none.
int32_t pick(const std::string& word, std::initializer_list<Word> table, int32_t fallback) {
    for (const Word& entry : table)
        if (EffectConstants::lookup(entry.name) == word)
            return entry.value;
    return fallback;
}

bool equalsWord(const std::string& word, const char* name) {
    return EffectConstants::lookup(name) == word;
}

Vec3 normalised(Vec3 v) {
    v.normalize();
    return v;
}

// Reads a particle file's keys: optional ones only when present and not null.
class Reader {
public:
    explicit Reader(const rapidjson::Value& root) : _json(root) {}

    // An absent optional word clears `out`, so a caller that reuses one string for many keys does
    // not see the text of the key before.
    bool word(const char* key, std::string& out, bool required) {
        if (!required && !_json.given(key)) {
            out.clear();
            return true;
        }
        return _json.string(key, out, true);
    }
    bool boolean(const char* key, bool& out, bool required, bool fallback = false) {
        if (!required && !_json.given(key)) {
            out = fallback;
            return true;
        }
        return _json.boolean(key, out, true);
    }
    // Number keys read 0 when absent, whether required or not.
    bool number(const char* key, float& out, float fallback = 0.0f) {
        if (!_json.given(key)) {
            out = fallback;
            return true;
        }
        return _json.number(key, out, true);
    }
    bool integer(const char* key, int32_t& out, bool required) {
        if (!required && !_json.given(key)) {
            out = 0;
            return true;
        }
        return _json.integer(key, out, true);
    }
    bool unsignedInteger(const char* key, uint32_t& out) { return _json.unsignedInteger(key, out, true); }
    bool reject(const char* key) { return _json.reject(key); }

private:
    FxJson _json;
};

// A mixer list: values joined by semicolons, each decoded into (position, value); a piece
// that does not parse counts as 0. The smallest position's value also starts the gradient.
template <class Value, class Decode>
bool readMixer(Reader& reader, const char* key, std::map<float, Value>& out, Decode decode) {
    std::string text;
    if (!reader.word(key, text, true))
        return false;
    for (const std::string& piece : splitMixerList(text)) {
        int64_t parsed = 0;
        // parseDecimal writes only on success, so a piece that fails keeps the 0 set above and
        // lands on position 0.
        parseDecimal(piece, parsed);
        // Keeps the low 32 bits, so a packed value written as a signed number still decodes:
        // -16777216 becomes 0xFF000000, which as a colour is black at position 1.
        const uint32_t v = static_cast<uint32_t>(parsed);
        // Pieces that share a position overwrite each other and the last one in the text wins.
        out[static_cast<float>((v >> decode.positionShift) & 255) / 255.0f] = decode(v);
    }
    // Gives gradientAt a key at or before an age of 0. An empty list stays empty and still counts
    // as read.
    if (!out.empty() && out.begin()->first != 0.0f)
        out[0.0f] = out.begin()->second;
    return true;
}

float channel(uint32_t v, int shift) {
    return static_cast<float>((v >> shift) & 255) / 255.0f;
}

// Colour values: position in the top byte, then red, green, blue.
struct ColourValue {
    int positionShift = 24;
    Vec4 operator()(uint32_t v) const { return Vec4(channel(v, 16), channel(v, 8), channel(v, 0), 1.0f); }
};

// Alpha values: position, then alpha, in the low two bytes.
struct AlphaValue {
    int positionShift = 8;
    float operator()(uint32_t v) const { return channel(v, 0); }
};

} // namespace

std::vector<std::string> splitMixerList(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // `<=` lets the loop look once more after a trailing semicolon and find an empty piece; with
    // no semicolon left, start moves past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty pieces are dropped, so "5;;7;" gives "5" and "7", and an empty text gives no
        // pieces.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Accepts an optional sign followed by digits and nothing else, so a blank anywhere makes it fail.
// `out` is written only when the whole text is a number, which readMixer relies on for its 0.
bool parseDecimal(const std::string& text, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        // Tested before the multiplication, because signed overflow is undefined. The magnitude is
        // built as a positive number, so the lowest int64_t value is refused as well.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = negative ? -value : value;
    return true;
}

// Returns false at the first key that fails and leaves the fields read so far filled in, so a
// failed archetype is to be thrown away. `word` and `value` are scratch variables that many keys
// share; each use has to come before the next read.
bool ParticleArchetype::readFromJson(const rapidjson::Value& root, bool fullLoad) {
    Reader r(root);
    if (!root.IsObject())
        return r.reject("(root)");
    std::string word;

    if (!r.word("playMode", word, false))
        return false;
    playModeCircle = equalsWord(word, "PLAYMODE_CIRCLE");
    if (!r.word("particleType", word, false))
        return false;
    // The numbers in the key words are not the stored ones: particleType0 is stored as 1 and
    // particleType3 as 0. An unknown word also gives 0.
    particleKind = pick(word, {{"particleType0", 1}, {"particleType2", 2}, {"particleType3", 0}}, 0);
    if (particleKind == static_cast<int32_t>(ParticleKind::Mesh)) {
        FxJson json(root);
        std::string mesh;
        if (json.has("particleMesh") && root["particleMesh"].IsString())
            mesh.assign(root["particleMesh"].GetString(), root["particleMesh"].GetStringLength());
        // The name is checked as it stands in the file, before the extension is swapped and the
        // folder is put in front.
        if (!isSafeRelativeName(mesh))
            return r.reject("particleMesh");
        // Only the last extension is replaced: "a.b.fbx" becomes "a.b.c3b", while a name without a
        // dot stays as it is.
        if (!mesh.empty() && mesh.find('.') != std::string::npos)
            mesh = mesh.substr(0, mesh.rfind('.')) + ".c3b";
        meshPath = kEffectModelFolder + mesh;
        // Without fullLoad the path is kept unchecked. A missing model fails the load without
        // rejecting a key, which is why the model name is logged here.
        if (fullLoad && !FileUtils::getInstance()->isFileExist(meshPath)) {
            log("no find %s", mesh.c_str());
            meshPath.clear();
            return false;
        }
    }
    // The order of the operands matters: tailMaxDistance is read only once tailEnabled has been
    // read as true.
    if (!r.boolean("useTimeGrowth", useTimeGrowth, false) ||
        !r.boolean("useIndividualPos", useIndividualPos, false) ||
        !r.boolean("tailEnabled", tailEnabled, false) ||
        (tailEnabled && !r.integer("tailMaxDistance", tailMaxDistance, true)))
        return false;
    if (!r.word("particleFaceDirection", word, false))
        return false;
    faceDirection = pick(word,
                         {{"particleFaceDirection1", FaceDirection::Billboard},
                          {"particleFaceDirection2", FaceDirection::AlongVelocity},
                          {"particleFaceDirection3", 1},
                          {"particleFaceDirection4", 2},
                          {"particleFaceDirection5", 3},
                          {"particleFaceDirection6", 4},
                          {"particleFaceDirection7", 5},
                          {"particleFaceDirection8", 6}},
                         0);
    // The three shape scales fall back to 1, so a file without them keeps the particle's
    // proportions; the other numbers fall back to 0.
    if (!r.number("size", size) || !r.number("size_variation", sizeVariation) ||
        !r.number("particleShapeLength", shapeScale.z, 1.0f) ||
        !r.number("particleShapeWidth", shapeScale.x, 1.0f) ||
        !r.number("particleShapeHeight", shapeScale.y, 1.0f) || !r.number("life", life) ||
        !r.number("life_variation", lifeVariation))
        return false;
    // An absent life has been read as 0 and ends here too, and the negated test also catches NaN.
    // The pool size below divides by life, so it has to be above 0.
    if (!(life > 0.0f))
        return r.reject("life");

    if (!r.word("formation", word, true))
        return false;
    emitterShape = pick(word,
                        {{"emitterShapeChoose0", 2},
                         {"emitterShapeChoose1", 1},
                         {"emitterShapeChoose3", 4},
                         {"emitterShapeChoose4", 3},
                         {"emitterShapeChoose5", 0}},
                        -1);
    // Each shape reads only the sizes it needs; the fields of the other shapes keep their
    // defaults.
    switch (emitterShape) {
    case 2:
    case 1:
        if (!r.number("emitter_rad", emitterRadius))
            return false;
        break;
    case 4:
        if (!r.number("emitter_height", emitterHeight) || !r.number("emitterShapeTopR", emitterTopRadius) ||
            !r.number("emitterShapeBottomR", emitterBottomRadius))
            return false;
        break;
    case 3:
        if (!r.number("emitter_width", emitterWidth) || !r.number("emitter_height", emitterHeight) ||
            !r.number("emitter_length", emitterLength))
            return false;
        break;
    case 0:
        if (!r.number("emitter_width", emitterWidth) || !r.number("emitter_height", emitterHeight))
            return false;
        emitterLength = 0.0f;
        break;
    // An unknown formation word becomes shape 0, but without reading the width and height that the
    // word for shape 0 would read.
    default:
        emitterShape = 0;
        break;
    }

    if (!r.word("emitType", word, true))
        return false;
    emitType = pick(word, {{"emitTime0", 0}, {"emitTime1", 1}, {"emitTime2", 2}}, 0);
    if (!r.word("emitCountType", word, true))
        return false;
    const bool countMode = equalsWord(word, "emmitCount");
    if (!r.number("emitter_stop", emitterStop))
        return false;
    if (countMode) {
        uint32_t count = 0;
        if (!r.unsignedInteger("birth_count", count))
            return false;
        // The cap is applied while the count is still a float, before it enters the pool size.
        emitCount = std::min(static_cast<float>(count), kMaxEmitCount);
        // Type 0 emits within one frame, type 1 over emitterStop frames and type 2 over one life.
        emitDuration = emitType == 0   ? kFrameSeconds
                       : emitType == 1 ? emitterStop * kFrameSeconds
                                       : life * kFrameSeconds;
    } else {
        float rate = 0.0f;
        if (!r.number("birth_rate", rate))
            return false;
        if (emitType == 0) {
            emitCount = rate;
            emitDuration = kFrameSeconds;
        } else if (emitType == 1) {
            emitDuration = emitterStop * kFrameSeconds;
            // The count is what can be alive at once, the rate times the shorter of the two spans:
            // rate 3 with life 20 and stop 50 gives 60. When life is the longer one, useTimeGrowth
            // is switched on whatever the file said.
            emitCount = life < emitterStop ? life * rate : emitterStop * rate;
            if (life > emitterStop)
                useTimeGrowth = true;
        } else {
            // Emission goes on for a whole life, so life 30 at rate 2 keeps 60 particles alive.
            emitCount = life * rate;
            emitDuration = life * kFrameSeconds;
        }
        emitCount = std::min(emitCount, kMaxEmitCount);
    }
    // A negative variation gives fewer slots than one emission fills: the layer then drops
    // the emits that find no free slot, and reads of the shorter tables wrap.
    const float pool = std::ceil(emitCount * (life + lifeVariation) / life);
    // Tested as a float, because converting an infinite, NaN or too large value to int32_t is
    // undefined. A negative result passes and becomes a pool of 0.
    if (!std::isfinite(pool) || pool > static_cast<float>(kMaxPoolSize))
        return r.reject("life_variation");
    poolSize = pool > 0.0f ? static_cast<int32_t>(pool) : 0;

    if (!r.word("emitPlace", word, true))
        return false;
    emitPlace = pick(word,
                     {{"emitterPosType0", 3},
                      {"emitterPosType1", 0},
                      {"emitterPosType2", 2},
                      {"emitterPosType3", 1},
                      {"emitterPosType4", 4}},
                     0);
    if (!r.word("motionType", word, true))
        return false;
    motionType = pick(word,
                      {{"axixType0", 0},
                       {"axixType1", 1},
                       {"axixType2", 2},
                       {"axixType3", 4},
                       {"axixType4", 5},
                       {"axixType5", 3}},
                      0);
    // Motion types 2 and 3 share directionOrDestination, as a direction and as a point; the type
    // decides how its numbers are to be read.
    if (motionType == 2 && (!r.number("direction_vector_x", directionOrDestination.x) ||
                            !r.number("direction_vector_y", directionOrDestination.y) ||
                            !r.number("direction_vector_z", directionOrDestination.z) ||
                            !r.number("directionVariation", directionVariation)))
        return false;
    if (motionType == 3 && (!r.number("destination_x", directionOrDestination.x) ||
                            !r.number("destination_y", directionOrDestination.y) ||
                            !r.number("destination_z", directionOrDestination.z)))
        return false;

    float value = 0.0f;
    if (!r.number("speed", value) || !r.number("speed_variation", speedVariation))
        return false;
    // Speed 2 becomes 60. A negative or NaN product fails the comparison and becomes 0.
    speed = value * kPerSecond > 0.0f ? value * kPerSecond : 0.0f;

    if (!r.boolean("isUseAnimationColor", useColourAnimation, true) ||
        !r.boolean("isUseAnimationAlpha", useAlphaAnimation, true))
        return false;
    if (useColourAnimation) {
        if (!r.word("useColorType", word, true))
            return false;
        const int mixers = equalsWord(word, "useColorType0") ? 1 : 2;
        // Sized before it is filled, since readMixer writes straight into the elements. With one
        // gradient, PAColor's clamp sends each particle to it.
        colourMixers.resize(static_cast<size_t>(mixers));
        if (!readMixer(r, "useColorMixer", colourMixers[0], ColourValue()) ||
            (mixers == 2 && !readMixer(r, "useColorMixer2", colourMixers[1], ColourValue())))
            return false;
    }
    if (useAlphaAnimation) {
        if (!r.word("useAlphaType", word, true))
            return false;
        const int mixers = equalsWord(word, "useColorType0") ? 1 : 2;
        alphaMixers.resize(static_cast<size_t>(mixers));
        if (!readMixer(r, "useAlphaMixer", alphaMixers[0], AlphaValue()) ||
            (mixers == 2 && !readMixer(r, "useAlphaMixer2", alphaMixers[1], AlphaValue())))
            return false;
    }

    if (!r.boolean("frictionEnabled", useFriction, true) || !r.boolean("useForce", useForce, true) ||
        !r.boolean("useLixinForce", useLixinForce, true))
        return false;
    // The time to a standstill is 1000 / size frames, in seconds: size 50 gives 20 frames, size
    // 100 gives 10. PAForce takes the velocity on that axis down to 0 over this time.
    if (useFriction) {
        const char* keys[] = {"rictionSizeX", "rictionSizeY", "rictionSizeZ"};
        float* components[] = {&frictionTime.x, &frictionTime.y, &frictionTime.z};
        for (int i = 0; i < 3; ++i) {
            if (!r.number(keys[i], value))
                return false;
            // A size of 0 means no friction on that axis.
            *components[i] = value == 0.0f ? 0.0f : (1000.0f / value) * kFrameSeconds;
        }
    }
    if (useForce) {
        Vec3 force;
        if (!r.number("forceX", force.x) || !r.number("forceY", force.y) || !r.number("forceZ", force.z) ||
            !r.number("forceSize", value))
            return false;
        // Only the direction of the three components counts; the strength comes from forceSize
        // alone, so size 10 gives 10 * 30 * 0.3 = 90.
        forceDirection = normalised(force);
        forceStrength = value * kPerSecond * 0.3f;
        if (!r.word("useForceCycle", word, false))
            return false;
        // PAForce leaves a cycled force out, so this flag decides whether the constant push is
        // applied.
        forceCycled = equalsWord(word, "forceCycle2");
        if (forceCycled) {
            if (!r.number("forceOffset", forceOffset) || !r.number("forceAmplitude", forceAmplitude) ||
                !r.number("forceCycle", value))
                return false;
            // Dividing the period by 2 pi means that a time divided by forceCycle is a phase in
            // radians, and one full period comes to 2 pi.
            forceCycle = value / 6.2831855f;
        }
    }
    if (useLixinForce) {
        if (!r.number("lixinForceSize", value))
            return false;
        lixinForceSize = value * kPerSecond;
    }
    if (!r.number("UVRoation", value))
        return false;
    uvRotation = value * 0.017453292f;

    if (!r.boolean("isUseAutoRoation", useAutoRotation, true))
        return false;
    if (useAutoRotation) {
        if (!r.word("roationType", word, true))
            return false;
        rotationAxisType = pick(word, {{"roationType1", 2}, {"roationType2", 0}, {"roationType3", 1}}, 0);
        // These angles stay in degrees and the variations are fractions; PARotation::bind turns
        // them into radians.
        if (!r.number("roationAngle", rotationAngle) ||
            !r.number("roationAngleVar", rotationAngleVariation) || !r.number("offsetAngle", offsetAngle) ||
            !r.number("offsetAngleVar", offsetAngleVariation))
            return false;
        // Only type 2 reads an axis from the file.
        if (rotationAxisType == 2) {
            Vec3 axis;
            if (!r.number("roationX", axis.x) || !r.number("roationY", axis.y) ||
                !r.number("roationZ", axis.z) || !r.number("roationVar", rotationAxisVariation))
                return false;
            rotationAxis = normalised(axis);
        }
    }

    if (!r.boolean("sizeTimeEnabled", useGrowthFade, false))
        return false;
    if (useGrowthFade) {
        int32_t grow = 0, fade = 0;
        if (!r.integer("addSizeTime", grow, true) || !r.integer("subSizeTime", fade, true) ||
            !r.boolean("useGFSmooth", growthFadeSmooth, false) || !r.word("fadeType", word, true))
            return false;
        // The file counts whole frames; the stored times are in seconds, as PAGrowthFade compares
        // them with the elapsed seconds of a particle.
        growTime = static_cast<float>(grow) * kFrameSeconds;
        fadeTime = static_cast<float>(fade) * kFrameSeconds;
        growthThenFade = equalsWord(word, "GROWTHTOFADE");
    }

    if (!r.boolean("uvStepAnim", useUvStep, false) || !r.boolean("uvOffsetAnim", useUvOffsetAnimation, false))
        return false;
    if (useUvStep) {
        float columns = 0.0f, rows = 0.0f;
        if (!r.number("uvOffset", uvFrameRange) || !r.number("uvSpeed", value) ||
            !r.number("uNum", columns) || !r.number("vNum", rows))
            return false;
        uvFrameTime = value * kFrameSeconds;
        // uvSpeed is the number of frames each sheet picture stays, and PAUVStep divides by the
        // time made from it, so 0, a negative number and NaN are refused.
        if (!(value > 0.0f))
            return r.reject("uvSpeed");
        // Checked before they are converted: a NaN or a count past an int converts to none.
        if (!(columns >= 1.0f && columns < 65536.0f))
            return r.reject("uNum");
        if (!(rows >= 1.0f && rows < 65536.0f))
            return r.reject("vNum");
        // The fraction is cut off, so 4.7 columns count as 4; the range test above makes the
        // result at least 1.
        uvColumns = static_cast<uint16_t>(columns);
        uvRows = static_cast<uint16_t>(rows);
    }
    if (useUvOffsetAnimation) {
        std::string start, end;
        if (!r.word("uvStart", start, true) || !r.word("uvEnd", end, true))
            return false;
        // Splits at the first blank: "0.5 1" gives x from "0.5" and y from "1".
        auto pair = [](const std::string& text) {
            const size_t blank = text.find(' ');
            const std::string first = text.substr(0, blank);
            const std::string second = blank == std::string::npos ? std::string() : text.substr(blank + 1);
            return Vec2(static_cast<float>(utils::atof(first.c_str())),
                        static_cast<float>(utils::atof(second.c_str())));
        };
        uvStart = pair(start);
        uvEnd = pair(end);
    }

    if (!r.boolean("useSimpleHarmonicVibration", useHarmonicVibration, false))
        return false;
    if (useHarmonicVibration) {
        Vec3 direction;
        // Only x and y are read for the direction; z keeps what Vec3 starts with.
        if (!r.number("shvX", direction.x) || !r.number("shvY", direction.y) ||
            !r.number("shvCycle", value) || !r.number("shvAmplitude", vibrationAmplitude) ||
            !r.number("shvOffset", vibrationOffset) ||
            !r.number("shvOffset_variation", vibrationOffsetVariation))
            return false;
        vibrationDirection = normalised(direction);
        // Changes the period from frames to seconds and divides it by 2 pi, so elapsed seconds
        // over vibrationCycle are a phase in radians.
        vibrationCycle = value / 6.2831855f * kFrameSeconds;
        vibrationOffset *= kFrameSeconds;
        vibrationOffsetVariation *= kFrameSeconds;
    }

    int32_t seed = 0;
    if (!r.integer("randomValue", seed, false))
        return false;
    // Each table asks with a number of its own: positions 0, 100 and 200, directions 1, 101 and
    // 201, axes 6, 16 and 26. Reusing a number would ask for the same table twice and tie two
    // properties together.
    const int32_t offsets[] = {0, 100, 200};
    for (int i = 0; i < 3; ++i) {
        randomPosition[i] = getRandomTable(seed, offsets[i], poolSize);
        randomDirection[i] = getRandomTable(seed, offsets[i] + 1, poolSize);
        randomAxis[i] = getRandomTable(seed, 6 + 10 * i, poolSize);
    }
    randomSpeed = getRandomTable(seed, 301, poolSize);
    randomLife = getRandomTable(seed, 2, poolSize);
    randomSize = getRandomTable(seed, 3, poolSize);
    // Read by both PAColor and PAUVStep, so a particle's gradients and its first sheet frame come
    // from the same table value.
    randomMixer = getRandomTable(seed, 12, poolSize);
    randomSpin = getRandomTable(seed, 5, poolSize);
    return true;
}

ParticleArchetype* loadParticleArchetype(const std::string& path, bool fullLoad) {
    const std::string text = FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty())
        MissingFile::noteIfAbsent(path, "effect particles", "FxEffect");
    // An empty text is passed on as well, so the parser decides the result for a missing file.
    return loadParticleArchetypeFromText(text, fullLoad);
}

// The caller owns the returned archetype; null means that the text did not parse, was a JSON null
// or had a key that was refused.
ParticleArchetype* loadParticleArchetypeFromText(const std::string& text, bool fullLoad) {
    rapidjson::Document document;
    if (!parseNestedJson(document, text.c_str(), text.size(), "particle json")) {
        log("Parse particle json failed");
        return nullptr;
    }
    if (document.IsNull())
        return nullptr;
    // Cleared first, so that a key found after a failure belongs to this load and not to an
    // earlier one.
    FxJson::clearFailedKey();
    auto* archetype = new ParticleArchetype();
    if (!archetype->readFromJson(document, fullLoad)) {
        // The key can be empty after a failure, as with a missing mesh file, which has logged its
        // own line.
        if (!FxJson::failedKey().empty())
            log("Parse particle json failed: %s", FxJson::failedKey().c_str());
        delete archetype;
        return nullptr;
    }
    return archetype;
}

} // namespace fx
} // namespace gx
