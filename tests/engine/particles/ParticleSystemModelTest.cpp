// The engine's emission and update against an independent model (tests/support/particles_ref.py)
// fed the same settings and the same C library seed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "particles/ParticleSystem.h"
#include "TestPaths.h"

using gx::ParticleSystem;

namespace {

using Settings = std::map<std::string, std::string>;

// What the model printed. The count stays -1 when the run failed, which keeps a failure apart from
// a valid result of 0 particles.
struct Arrays {
    int count = -1;
    std::map<std::string, std::vector<double>> values;
};

// Runs the script as a child process with each setting as a key=value argument, then parses its
// output by lines: a name followed by numbers. A line "count 3" sets the count, and any other name
// starts an array with one value per particle. If the process can't be started or exits with an
// error, the result keeps its count of -1 and no arrays.
Arrays runModel(const Settings& settings) {
    std::string command = "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/particles_ref.py";
    // The shell sees these words unquoted, so a setting must not contain spaces or characters the
    // shell treats specially. The commas and colons used below pass through unchanged.
    for (const auto& entry : settings)
        command += " " + entry.first + "=" + entry.second;
    Arrays out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char buffer[4096];
    // The output is read to its end before the pipe is closed, so the script can finish writing
    // and its exit status means something.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    if (pclose(pipe) != 0)
        return out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "count") {
            words >> out.count;
            continue;
        }
        // Taking the reference creates the entry even when no number follows. With 0 particles the
        // test still finds each printed name and compares an empty array.
        std::vector<double>& values = out.values[name];
        double v = 0;
        while (words >> v)
            values.push_back(v);
    }
    return out;
}

// Reads one setting as a float, or gives the fallback if the key is missing. A missing key isn't
// passed to the script either, so where it matters the fallback here has to equal the script's own
// default.
float number(const Settings& s, const char* key, float fallback = 0.0f) {
    auto it = s.find(key);
    return it == s.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
}

// Reads a comma-separated setting into exactly n values. Parts that are missing stay 0 and surplus
// ones are ignored: "5,3" read with n = 2 gives 5 and 3, with n = 4 it gives 5, 3, 0, 0.
std::vector<float> numbers(const Settings& s, const char* key, int n) {
    std::vector<float> out(n, 0.0f);
    auto it = s.find(key);
    if (it == s.end())
        return out;
    std::istringstream in(it->second);
    std::string part;
    for (int i = 0; i < n && std::getline(in, part, ','); ++i)
        out[i] = std::strtof(part.c_str(), nullptr);
    return out;
}

gx::Color4F color(const Settings& s, const char* key) {
    const std::vector<float> c = numbers(s, key, 4);
    return gx::Color4F(c[0], c[1], c[2], c[3]);
}

// The engine run: a system off stage, updated by hand, so only emission calls rand().
ParticleSystem* runEngine(const Settings& s) {
    ParticleSystem* system =
        ParticleSystem::createWithTotalParticles(static_cast<int>(number(s, "total", 100)));
    if (!system)
        return nullptr;
    // Only the value 1 picks the radius mode; a missing key reads as 0 and means gravity. The
    // settings of both modes are passed on below whichever is chosen.
    system->setEmitterMode(number(s, "mode") == 1 ? ParticleSystem::Mode::Radius
                                                  : ParticleSystem::Mode::Gravity);
    system->setEmissionRate(number(s, "rate"));
    system->setDuration(number(s, "duration", -1));
    system->setLife(number(s, "life"));
    system->setLifeVar(number(s, "lifeVar"));
    system->setAngle(number(s, "angle"));
    system->setAngleVar(number(s, "angleVar"));
    system->setSpeed(number(s, "speed"));
    system->setSpeedVar(number(s, "speedVar"));
    system->setGravity(gx::Vec2(number(s, "gravityx"), number(s, "gravityy")));
    system->setRadialAccel(number(s, "radial"));
    system->setRadialAccelVar(number(s, "radialVar"));
    system->setTangentialAccel(number(s, "tangential"));
    system->setTangentialAccelVar(number(s, "tangentialVar"));
    system->setRotationIsDir(number(s, "rotationIsDir") != 0);
    system->setStartRadius(number(s, "startRadius"));
    system->setStartRadiusVar(number(s, "startRadiusVar"));
    system->setEndRadius(number(s, "endRadius"));
    system->setEndRadiusVar(number(s, "endRadiusVar"));
    system->setRotatePerSecond(number(s, "rotate"));
    system->setRotatePerSecondVar(number(s, "rotateVar"));
    system->setStartSize(number(s, "startSize"));
    system->setStartSizeVar(number(s, "startSizeVar"));
    system->setEndSize(number(s, "endSize"));
    system->setEndSizeVar(number(s, "endSizeVar"));
    system->setStartSpin(number(s, "startSpin"));
    system->setStartSpinVar(number(s, "startSpinVar"));
    system->setEndSpin(number(s, "endSpin"));
    system->setEndSpinVar(number(s, "endSpinVar"));
    system->setStartColor(color(s, "startColor"));
    system->setStartColorVar(color(s, "startColorVar"));
    system->setEndColor(color(s, "endColor"));
    system->setEndColorVar(color(s, "endColorVar"));
    const std::vector<float> posVar = numbers(s, "posVar", 2);
    const std::vector<float> source = numbers(s, "source", 2);
    system->setPosVar(gx::Vec2(posVar[0], posVar[1]));
    system->setSourcePosition(gx::Vec2(source[0], source[1]));
    system->setPosition(number(s, "positionx"), number(s, "positiony"));
    const int steps = static_cast<int>(number(s, "steps", 1));
    const float dt = number(s, "dt", 1.0f / 60);
    // Steps count from 0, so -1 matches none of them and the total stays as created unless the
    // case asks for a change.
    int lowerStep = -1;
    int lowerTotal = 0;
    auto lower = s.find("lowerTotalAt");
    // The form is step:total, so "40:10" lowers the total to 10 just before the update with index
    // 40.
    if (lower != s.end())
        std::sscanf(lower->second.c_str(), "%d:%d", &lowerStep, &lowerTotal);
    // Seeded after all the set-up and right before the first update, so the first value drawn
    // belongs to the first particle emitted. Any draw in between would shift every later value
    // away from the model's.
    std::srand(static_cast<unsigned>(number(s, "seed", 1)));
    for (int step = 0; step < steps; ++step) {
        // The change comes before the update of the same step, so that update already works with
        // the new total. With 41 steps, index 40 is the last one and its result is what the test
        // sees.
        if (step == lowerStep)
            system->setTotalParticles(lowerTotal);
        system->update(dt);
    }
    return system;
}

// Translates an array name printed by the model into the engine's array. An unknown name makes
// at() throw, which fails the test. The pointer refers to the particle data passed in, so it must
// not outlive the system that holds that data.
const float* arrayOf(const gx::ParticleData& p, const std::string& name) {
    const std::map<std::string, const float*> arrays = {
        {"posx", p.posx},
        {"posy", p.posy},
        {"startPosX", p.startPosX},
        {"startPosY", p.startPosY},
        {"colorR", p.colorR},
        {"colorG", p.colorG},
        {"colorB", p.colorB},
        {"colorA", p.colorA},
        {"deltaColorR", p.deltaColorR},
        {"deltaColorG", p.deltaColorG},
        {"deltaColorB", p.deltaColorB},
        {"deltaColorA", p.deltaColorA},
        {"size", p.size},
        {"deltaSize", p.deltaSize},
        {"rotation", p.rotation},
        {"deltaRotation", p.deltaRotation},
        {"timeToLive", p.timeToLive},
        {"dirX", p.dirX},
        {"dirY", p.dirY},
        {"radialAccel", p.radialAccel},
        {"tangentialAccel", p.tangentialAccel},
        {"angle", p.angle},
        {"angularSpeed", p.angularSpeed},
        {"radius", p.radius},
        {"deltaRadius", p.deltaRadius},
    };
    return arrays.at(name);
}

struct ModelCase {
    const char* name;
    Settings settings;
    // A fixed number also catches the engine and the model being wrong in the same way.
    int expectedCount; // -1: any, as long as the two agree
};

// Values are kept as text because the same strings go to the script's command line and to the
// parsers above. The 90 steps make 1.5 s, in which a rate of 30 emits about 45 particles, below
// the total of 60. Lives range from 0.9 to 1.7 s, so early particles can die during the run while
// later ones are still moving.
const Settings kGravity = {
    {"seed", "7"},
    {"steps", "90"},
    {"dt", "0.0166667"},
    {"mode", "0"},
    {"total", "60"},
    {"rate", "30"},
    {"life", "1.3"},
    {"lifeVar", "0.4"},
    {"angle", "90"},
    {"angleVar", "30"},
    {"speed", "100"},
    {"speedVar", "20"},
    {"gravityx", "3"},
    {"gravityy", "-40"},
    {"radial", "10"},
    {"radialVar", "5"},
    {"tangential", "-8"},
    {"tangentialVar", "4"},
    {"startSize", "10"},
    {"startSizeVar", "3"},
    {"endSize", "4"},
    {"endSizeVar", "1"},
    {"startSpin", "0"},
    {"startSpinVar", "90"},
    {"endSpin", "180"},
    {"endSpinVar", "30"},
    {"startColor", "1,0.5,0.25,1"},
    {"startColorVar", "0.2,0.6,0.1,0"},
    {"endColor", "0,0.2,1,0"},
    {"endColorVar", "0.1,0.1,0.1,0.3"},
    {"posVar", "5,3"},
    {"source", "2,1"},
    {"rotationIsDir", "1"},
    {"positionx", "100"},
    {"positiony", "50"},
};

// Takes the base by value, so the shared table stays as it is. A key in the changes replaces the
// base's value or is added if the base lacks it.
Settings with(Settings base, const Settings& changes) {
    for (const auto& entry : changes)
        base[entry.first] = entry.second;
    return base;
}

// Built from kGravity, which must stay above it: globals in one source file are initialised from
// top to bottom, and the copy would otherwise be made from an empty map.
const Settings kRadius = with(kGravity, {{"mode", "1"},
                                         {"startRadius", "80"},
                                         {"startRadiusVar", "10"},
                                         {"endRadius", "10"},
                                         {"endRadiusVar", "5"},
                                         {"rotate", "90"},
                                         {"rotateVar", "30"}});

class ParticleModelTest : public ::testing::TestWithParam<ModelCase> {};

// The two lists share position, colour, size, rotation and remaining time. This one adds direction
// and the two accelerations, the other adds angle and radius, so each case compares only what its
// mode works with.
const char* const kGravityArrays[] = {
    "posx",   "posy",        "startPosX",      "startPosY",     "colorR",      "colorG",
    "colorB", "colorA",      "deltaColorR",    "deltaColorG",   "deltaColorB", "deltaColorA",
    "size",   "deltaSize",   "rotation",       "deltaRotation", "timeToLive",  "dirX",
    "dirY",   "radialAccel", "tangentialAccel"};
const char* const kRadiusArrays[] = {
    "posx",     "posy",          "startPosX",   "startPosY",   "colorR",       "colorG", "colorB",
    "colorA",   "deltaColorR",   "deltaColorG", "deltaColorB", "deltaColorA",  "size",   "deltaSize",
    "rotation", "deltaRotation", "timeToLive",  "angle",       "angularSpeed", "radius", "deltaRadius"};

} // namespace

// Compares element i of each engine array with element i of the model's, so the order of the
// particles counts as well as their values, also after some have died and others taken their
// place. The counts must match first, because the loops index both sides by the model's count.
TEST_P(ParticleModelTest, TheEngineMatchesTheModel) {
    const ModelCase& c = GetParam();
    const Arrays model = runModel(c.settings);
    ASSERT_GE(model.count, 0) << "the model did not run";
    ParticleSystem* system = runEngine(c.settings);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->getParticleCount(), model.count);
    if (c.expectedCount >= 0) {
        EXPECT_EQ(model.count, c.expectedCount);
    }
    const bool radius = c.settings.at("mode") == "1";
    const gx::ParticleData& data = system->getParticleData();
    int checked = 0;
    for (const char* name :
         radius ? std::vector<const char*>(std::begin(kRadiusArrays), std::end(kRadiusArrays))
                : std::vector<const char*>(std::begin(kGravityArrays), std::end(kGravityArrays))) {
        const std::vector<double>& expected = model.values.at(name);
        ASSERT_EQ(static_cast<int>(expected.size()), model.count) << name;
        const float* actual = arrayOf(data, name);
        for (int i = 0; i < model.count; ++i) {
            // The margin is relative for large values and fixed for small ones, since a purely
            // relative one would shrink to nothing near 0. An expected 250 may differ by 0.25, an
            // expected 0.02 by 0.001.
            const double tolerance = 1e-3 * std::max(1.0, std::fabs(expected[i]));
            ASSERT_NEAR(actual[i], expected[i], tolerance) << name << "[" << i << "]";
            ++checked;
        }
    }
    // Shows that the loops did compare something. The case without emission has no particles, so
    // there it has nothing to ask for.
    if (model.count > 0) {
        EXPECT_GT(checked, 0);
    }
    // The system was not added to any parent, so the pool is emptied here to let it go. This comes
    // last because the data reference above points into it.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

// Each case changes only a few settings of a base table, so a failure points to what differs. In
// totalLowered, 40 steps at 60 a second give about 40 particles, and lives of at least 2.6 s keep
// them all alive until the total drops to 10. That makes the final count of 10 the result of the
// cut and not of particles dying.
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleModelTest,
    ::testing::Values(
        ModelCase{"gravity", kGravity, -1},
        // No draw for the end size: every later property takes the draw before.
        ModelCase{"gravityKeepsItsSize", with(kGravity, {{"endSize", "-1"}}), -1},
        ModelCase{"radius", kRadius, -1},
        ModelCase{"radiusKeepsItsRadius", with(kRadius, {{"endRadius", "-1"}}), -1},
        ModelCase{"noEmissionRate", with(kGravity, {{"rate", "0"}}), 0},
        // 0.1 s of emission at 100 a second, then the first ones live out their time.
        ModelCase{"shortDuration",
                  with(kGravity, {{"rate", "100"}, {"duration", "0.1"}, {"life", "3"}, {"steps", "40"}}), -1},
        // Total lowered below the living: the next update cuts down to it.
        ModelCase{"totalLowered",
                  with(kGravity, {{"rate", "60"}, {"life", "3"}, {"steps", "41"}, {"lowerTotalAt", "40:10"}}),
                  10}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });
