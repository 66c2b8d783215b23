// One frame of 200 3D animation actions, each playing a 60-bone animation on its own
// model, against a plain loop doing the same key searches and interpolations into flat
// arrays; the ratio of the two is printed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "3d/Animation3D.h"
#include "3d/Animation3DData.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/Sprite3D.h"
#include "actions/Animate3D.h"
#include "base/RefPtr.h"
#include "math/Quaternion.h"

namespace {

constexpr int kModels = 200;
constexpr int kBones = 60;
constexpr int kKeys = 30;
constexpr float kDt = 0.016f;

std::string boneName(int i) {
    return "bone" + std::to_string(i);
}

// Builds the one set of keys that both benchmarks read, so they interpolate the same values. Each
// value depends on bone plus key, so neighbouring keys differ: bone 2, key 3 gives f = 5, a
// translation of (5, -5, 2.5) and a scale of (1, 1.05, 1).
gx::Animation3DData animationData() {
    gx::Animation3DData data;
    // At kDt a step, playback needs 62,500 steps to cross this length. One step moves the
    // normalised time by 0.000016, while two keys lie 1/29 apart, so about 2,155 steps in a row
    // fall between the same two keys.
    data.totalTime = 1000.0f;
    for (int b = 0; b < kBones; ++b)
        for (int k = 0; k < kKeys; ++k) {
            // Dividing by kKeys - 1 puts the first key at exactly 0 and the last at exactly 1.
            const float t = static_cast<float>(k) / (kKeys - 1);
            const float f = static_cast<float>(b + k);
            data.translationKeys[boneName(b)].push_back({t, gx::Vec3(f, -f, 0.5f * f)});
            data.rotationKeys[boneName(b)].push_back({t, gx::Quaternion(gx::Vec3(1, 2, 3), 0.1f * f)});
            data.scaleKeys[boneName(b)].push_back({t, gx::Vec3(1, 1 + 0.01f * f, 1)});
        }
    return data;
}

void BM_Animate3DUpdate(benchmark::State& state) {
    const gx::Animation3DData data = animationData();
    auto animation = gx::RefPtr<gx::Animation3D>::adopt(new gx::Animation3D());
    animation->init(data);
    std::vector<gx::RefPtr<gx::Sprite3D>> models;
    std::vector<gx::RefPtr<gx::Animate3D>> actions;
    for (int m = 0; m < kModels; ++m) {
        gx::NodeDatas nodes;
        for (int b = 0; b < kBones; ++b) {
            nodes.skeleton.push_back(std::make_unique<gx::NodeData>());
            // The ids must equal the names the keys were stored under, since the name is all that
            // ties a bone to its keys.
            nodes.skeleton.back()->id = boneName(b);
        }
        gx::RefPtr<gx::Sprite3D> model(gx::Sprite3D::create());
        model->initFrom(nodes, gx::MeshDatas(), gx::MaterialDatas());
        auto action = gx::RefPtr<gx::Animate3D>::adopt(new gx::Animate3D());
        action->init(animation.get());
        action->setQuality(gx::Animate3D::HIGH);
        action->startWithTarget(model.get());
        action->step(kDt); // the first step only shows the start
        models.push_back(model);
        actions.push_back(action);
    }
    for (auto _ : state)
        for (auto& action : actions)
            action->step(kDt);
    // One item is one model's update, here and in the plain loop, so the two item rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kModels);
    for (auto& action : actions)
        action->stop();
}
BENCHMARK(BM_Animate3DUpdate);

// The same samples from flat key arrays into flat output arrays.
void BM_PlainLoopSamples(benchmark::State& state) {
    std::vector<float> times(kKeys);
    for (int k = 0; k < kKeys; ++k)
        times[k] = static_cast<float>(k) / (kKeys - 1);
    // The named keys are unpacked before timing starts, so the loop below pays for no string
    // lookups. Key i of bone b begins at entry b * 30 + i: bone 2, key 3 is entry 63, at float 189
    // for moves and scales and float 252 for turns.
    const gx::Animation3DData data = animationData();
    std::vector<float> moves, turns, scales;
    for (int b = 0; b < kBones; ++b)
        for (int k = 0; k < kKeys; ++k) {
            const auto& t = data.translationKeys.at(boneName(b))[k].key;
            const auto& r = data.rotationKeys.at(boneName(b))[k].key;
            const auto& s = data.scaleKeys.at(boneName(b))[k].key;
            moves.insert(moves.end(), {t.x, t.y, t.z});
            turns.insert(turns.end(), {r.x, r.y, r.z, r.w});
            scales.insert(scales.end(), {s.x, s.y, s.z});
        }
    // Ten floats per bone: translation in 0 to 2, rotation in 3 to 6, scale in 7 to 9.
    std::vector<float> out(static_cast<size_t>(kModels) * kBones * 10);
    std::vector<float> elapsed(kModels, kDt);
    // Binary search for the interval that holds t. high starts at kKeys - 2 because times[mid + 1]
    // is read too. For t = 0.1 the probes are 14, 6 and 2, and 2 is returned since 2/29 <= 0.1 <=
    // 3/29.
    auto search = [&](float t) {
        int low = 0, high = kKeys - 2;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (times[mid] <= t && t <= times[mid + 1])
                return mid;
            if (times[mid] > t)
                high = mid - 1;
            else
                low = mid + 1;
        }
        return 0;
    };
    for (auto _ : state) {
        float* o = out.data();
        for (int m = 0; m < kModels; ++m) {
            elapsed[m] += kDt;
            const float t = elapsed[m] / 1000.0f;
            for (int b = 0; b < kBones; ++b, o += 10) {
                // t is the same for the whole model, yet the search runs again for each bone, so
                // its cost is counted 60 times per model.
                const int i = search(t);
                const float u = (t - times[i]) / (times[i + 1] - times[i]);
                const float* mv = &moves[(b * kKeys + i) * 3];
                const float* sc = &scales[(b * kKeys + i) * 3];
                for (int c = 0; c < 3; ++c) {
                    o[c] = mv[c] + u * (mv[c + 3] - mv[c]);
                    o[7 + c] = sc[c] + u * (sc[c + 3] - sc[c]);
                }
                const float* q = &turns[(b * kKeys + i) * 4];
                gx::Quaternion r;
                gx::Quaternion::slerp(gx::Quaternion(q[0], q[1], q[2], q[3]),
                                      gx::Quaternion(q[4], q[5], q[6], q[7]), u, &r);
                o[3] = r.x;
                o[4] = r.y;
                o[5] = r.z;
                o[6] = r.w;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_PlainLoopSamples);

} // namespace

int main(int argc, char** argv) {
    // The first two strings must match the registered benchmark names exactly. A name that finds
    // no time makes the ratio negative, and the line is then left out without a message.
    return bench::runWithRatios(argc, argv,
                                {{"BM_Animate3DUpdate", "BM_PlainLoopSamples",
                                  "Animate3D updates / plain loop", "target at most 2x"}});
}
