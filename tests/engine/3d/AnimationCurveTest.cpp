// Key-frame curves against float32 references (animation_curve_references.py) and the
// key search over random ascending keys.

#include "3d/AnimationCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "base/RefPtr.h"

using gx::AnimationCurve;
using gx::CurveEvaluation;

namespace {

// One reference sample. The size, 3 or 4, picks the curve and says how many of the expected values
// count; the tolerance applies to each of them. Declared ahead of the include below, whose table
// is made of these.
struct CurveCase {
    int size;
    unsigned int type;
    float time;
    float expected[4];
    float tolerance;
};

#include "AnimationCurveReferences.inc"

// The values hold N floats for each key, count being the number of keys. The curve comes with a
// reference that adopt takes over, so no pool has to be emptied.
template <int N> gx::RefPtr<AnimationCurve<N>> curve(const float* times, const float* values, int count) {
    return gx::RefPtr<AnimationCurve<N>>::adopt(AnimationCurve<N>::createUnpooled(times, values, count));
}

} // namespace

TEST(AnimationCurveTest, SamplesMatchTheReferences) {
    auto move = curve<3>(kMoveTimes, kMoveValues, 4);
    auto turn = curve<4>(kTurnTimes, kTurnValues, 3);
    for (const CurveCase& c : kCurveCases) {
        // A filler that shows which floats evaluate has written.
        float out[4] = {999, 999, 999, 999};
        const auto type = static_cast<CurveEvaluation>(c.type);
        if (c.size == 3)
            move->evaluate(c.time, out, type);
        else
            turn->evaluate(c.time, out, type);
        for (int i = 0; i < c.size; ++i)
            EXPECT_NEAR(out[i], c.expected[i], c.tolerance)
                << "size " << c.size << " type " << c.type << " time " << c.time << " component " << i;
        // Writing a fourth float would run past the end of a caller's three-float buffer.
        if (c.size == 3) {
            EXPECT_EQ(out[3], 999.0f) << "a three-float curve writes three floats";
        }
    }
}

// The times lie before, on and after the single key, and type 7 is outside the 0 to 2 used
// elsewhere. All must give the key's value unchanged.
TEST(AnimationCurveTest, OneKeyAnswersForEveryTimeAndType) {
    const float time = 0.5f;
    const float value[4] = {1, 2, 3, 4};
    auto single = curve<4>(&time, value, 1);
    for (unsigned int type : {0u, 1u, 2u, 7u})
        for (float at : {-1.0f, 0.0f, 0.5f, 0.7f, 9.0f}) {
            float out[4] = {};
            single->evaluate(at, out, static_cast<CurveEvaluation>(type));
            EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(value, value + 4))
                << "type " << type << " time " << at;
        }
    // One key makes no interval, so there is no index to give even on the key's own time.
    EXPECT_EQ(single->findKeyIndex(0.5f), -1);
}

TEST(AnimationCurveTest, LinearRotationIsAPlainBlend) {
    const float times[2] = {0, 1};
    const float values[8] = {0, 0, 0, 1, 0, 0, 1, 0};
    float out[4] = {};
    // Half of (0, 0, 0, 1) and half of (0, 0, 1, 0) give (0, 0, 0.5, 0.5), which is not of unit
    // length. A spherical blend would give about 0.707 in both places.
    curve<4>(times, values, 2)->evaluate(0.5f, out, CurveEvaluation::LINEAR);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, 0.5f, 0.5f}));
}

TEST(AnimationCurveTest, PooledCreationCopiesTheKeys) {
    float times[2] = {0, 1};
    float values[6] = {0, 0, 0, 2, 4, 6};
    AnimationCurve<3>* made = AnimationCurve<3>::create(times, values, 2);
    gx::RefPtr<AnimationCurve<3>> kept(made);
    // The caller's arrays change after creation. A curve that still read them would be a tenth of
    // the way to 100 at time 0.5 and give 10 for the first float, not 1.
    times[1] = 5;
    values[3] = 100;
    float out[3] = {};
    made->evaluate(0.5f, out, CurveEvaluation::LINEAR);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));
}

TEST(AnimationCurveTest, KeySearchFindsTheHoldingIntervalOrNone) {
    // A fixed seed, so a failing round comes up again on the next run.
    std::mt19937 random(84);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 50; ++round) {
        // From 1 to 40 keys, so the single key that has no interval turns up too.
        const int count = 1 + static_cast<int>(random() % 40);
        std::vector<float> times(count);
        for (float& t : times)
            t = unit(random);
        std::sort(times.begin(), times.end());
        // The search looks at times only, so zeros will do.
        const std::vector<float> values(count * 3, 0.0f);
        auto keys = curve<3>(times.data(), values.data(), count);
        for (int probe = 0; probe < 40; ++probe) {
            // Ranges from -0.1 to 1.1, so some probes fall before the first key or after the last.
            const float time = unit(random) * 1.2f - 0.1f;
            const int index = keys->findKeyIndex(time);
            if (count < 2 || time < times.front() || time > times.back()) {
                EXPECT_EQ(index, -1) << "time " << time;
                continue;
            }
            ASSERT_GE(index, 0) << "time " << time;
            // At most count - 2, which keeps index + 1 inside the keys below.
            ASSERT_LT(index, count - 1);
            EXPECT_LE(times[index], time);
            EXPECT_LE(time, times[index + 1]);
        }
        // Exactly on each key.
        for (int i = 0; count > 1 && i < count; ++i) {
            const int index = keys->findKeyIndex(times[i]);
            ASSERT_GE(index, 0);
            // An inner key ends one interval and starts the next, and either answer is accepted.
            EXPECT_TRUE(times[index] <= times[i] && times[i] <= times[index + 1]);
        }
    }
}

// A hint from an earlier call, stale or nonsense, never changes a sample: times walked
// forwards and back, on keys and between them, over keys that repeat a time.
TEST(AnimationCurveTest, AHintGivesTheSameSampleAsTheSearch) {
    std::mt19937 random(85);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        // At least two keys, so there is an interval to point at and the index count / 2 - 1 below
        // is not negative.
        const int count = 2 + static_cast<int>(random() % 12);
        std::vector<float> times(count);
        for (float& t : times)
            t = unit(random);
        // Copied before sorting, which puts the two equal times side by side.
        times[count / 2] = times[count / 2 - 1]; // one zero-width interval
        std::sort(times.begin(), times.end());
        std::vector<float> values(count * 4);
        for (float& v : values)
            v = unit(random) * 2.0f - 1.0f;
        auto keys = curve<4>(times.data(), values.data(), count);
        // Every key time exactly, then 30 random times that can fall outside the keys.
        std::vector<float> probes(times);
        for (int i = 0; i < 30; ++i)
            probes.push_back(unit(random) * 1.2f - 0.1f);
        std::vector<float> walk(probes);
        std::sort(walk.begin(), walk.end());
        walk.insert(walk.end(), walk.rbegin(), walk.rend());
        walk.insert(walk.end(), probes.begin(), probes.end());
        for (unsigned int type : {0u, 1u, 2u}) {
            int hint = 0;
            for (float time : walk) {
                // The hint carried along the walk, then ones out of range and a random one.
                int stale[3] = {-5, count + 3, static_cast<int>(random() % count)};
                // The first hint is handed back in at every step, so it carries whatever the call
                // before left in it; the stale ones are made anew for each time.
                for (int* used : {&hint, &stale[0], &stale[1], &stale[2]}) {
                    float searched[4] = {7, 7, 7, 7};
                    float hinted[4] = {7, 7, 7, 7};
                    // The call without a hint is the reference for the one below.
                    keys->evaluate(time, searched, static_cast<CurveEvaluation>(type));
                    keys->evaluate(time, hinted, static_cast<CurveEvaluation>(type), used);
                    // Compares the bytes, so even a difference in the last bit of a float counts.
                    EXPECT_EQ(0, std::memcmp(searched, hinted, sizeof searched))
                        << "type " << type << " time " << time;
                }
            }
        }
    }
}
