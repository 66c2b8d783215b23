#pragma once

// The effect scene with particle files: a particle file is a set of keys over defaults (a
// single still particle-free panel burst), written under a name of its own, and effects of
// particle layers that play them.

#include <map>
#include <string>

#include "FxSceneTest.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/ParticleLayer.h"

namespace fxtest {

using Keys = std::map<std::string, std::string>;

// Defaults over which a test writes its keys: a flat quad born at the panel's centre, still,
// one burst of one particle living 60 frames.
inline std::string particleFile(const Keys& keys) {
    Keys all = {{"particleType", R"("flat")"},
                {"formation", R"("panel")"},
                {"emitter_width", "0"},
                {"emitter_height", "0"},
                {"emitType", R"("burst")"},
                {"emitCountType", R"("count")"},
                {"birth_count", "1"},
                {"life", "60"},
                {"size", "10"},
                {"emitPlace", R"("centre")"},
                {"motionType", R"("random")"},
                {"speed", "0"},
                {"isUseAnimationColor", "false"},
                {"isUseAnimationAlpha", "false"},
                {"frictionEnabled", "false"},
                {"useForce", "false"},
                {"useLixinForce", "false"},
                {"isUseAutoRoation", "false"},
                {"randomValue", "7"}};
    for (const auto& key : keys)
        all[key.first] = key.second;
    std::string text = "{";
    for (const auto& key : all)
        text += (text.size() > 1 ? ", \"" : "\"") + key.first + "\": " + key.second;
    return text + "}";
}

class FxParticleSceneTest : public FxSceneTest {
protected:
    void SetUp() override {
        FxSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->createDirectory(folder / "EffectSystem/Particle");
    }

    // Writes the particle file and returns its name under the particle folder.
    std::string writeParticle(const std::string& text) {
        static int count = 0;
        const std::string name = "p_" + std::to_string(++count) + ".json";
        gx::FileUtils::getInstance()->writeStringToFile(text, folder / ("EffectSystem/Particle/" + name));
        return name;
    }

    // A particle layer of its own batch key; `fields` adds base attributes and the like.
    std::string particleLayer(const std::string& uid, const Keys& keys, int vboType = 1,
                              const std::string& fields = "", const std::string& texture = "grid.png") {
        return layer(parentLayer(
            "particle", uid, "",
            material(texture, vboType) + R"(, "layerSpecialAttribute": {"particleName": ")" +
                writeParticle(particleFile(keys)) + "\"}" + (fields.empty() ? "" : ", " + fields)));
    }

    static gx::fx::ParticleLayer* particleLayerOf(gx::fx::FxEffect* effect, std::size_t index = 0) {
        return dynamic_cast<gx::fx::ParticleLayer*>(effect->getRoot()->getChildLayers().at(index).get());
    }

    // Visible at frame 0 without handing over any time.
    static void show(gx::fx::FxEffect* effect) { effect->getRoot()->updateFrames(0, -1); }

    // Hands the layer `seconds` of visible time and visits it (untransformed).
    void run(gx::fx::ParticleLayer* layer, float seconds) {
        layer->advance(seconds, 30.0f);
        layer->visit(renderer, gx::Mat4::IDENTITY, 0);
    }
};

} // namespace fxtest
