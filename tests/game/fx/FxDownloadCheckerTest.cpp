// The check of an effect's files against the missing-resource double: joined callers, answers
// at once, unlisted files, particle files that name further models, and the soft restart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FxSceneTest.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "game/fx/FxArchetypeCache.h"
#include "io/ResourceManager.h"
#include "support/MissingResourceDouble.h"

using namespace fxtest;
using gx::fx::FxArchetypeCache;

namespace {

// The fixture runs checkExistAndDownload on the shared FxArchetypeCache while
// MissingResourceDouble stands in for the download side. A test installs the double with the paths
// that may be downloaded, asks for a check, compares the requests made, and then hands files over
// with deliver, which lets a waiting check go on. Answers gather in one vector, so a test sees
// both their order and whether one came before the call returned. The cache outlives each test,
// which is why names carry a per-test prefix and running checks are dropped in TearDown.
class FxDownloadCheckerTest : public FxSceneTest {
protected:
    void SetUp() override {
        FxSceneTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the lines below would run on a half-built scene.
        if (HasFatalFailure())
            return;
        testsupport::MissingResourceDouble::reset(folder.path());
        director->getEventDispatcher()->setEnabled(true);
        // Counts up for the whole process: the first test gets "chk1_", the next "chk2_". The
        // cache keeps a true answer, so a name used again by a later test could be answered from
        // an earlier one.
        static int run = 0;
        prefix = "chk" + std::to_string(++run) + "_";
    }
    void TearDown() override {
        // Callbacks of waiting checks hold this fixture or locals of the test body, so they must
        // be gone before either could be called after its end.
        FxArchetypeCache::getInstance()->dropRunningCheckers();
        testsupport::MissingResourceDouble::reset(folder.path());
        FxSceneTest::TearDown();
    }

    // A file outside the search path that deliver copies into place.
    std::string source(const std::string& name, const std::string& text) {
        // The "src_" in front keeps the copy from being found under the name the test wants
        // missing.
        const std::string path = folder / ("src_" + name);
        gx::FileUtils::getInstance()->writeStringToFile(text, path);
        return path;
    }
    // The callback may run before this returns or only at a later deliver. A dropped check never
    // adds to answers.
    void check(const std::string& name) {
        FxArchetypeCache::getInstance()->checkExistAndDownload(
            name, [this](bool present) { answers.push_back(present); });
    }
    // Takes the bare file name; the check asks for it below EffectSystem/Particle/.
    static std::string particleLayer(const std::string& uid, const std::string& file) {
        return layer(parentLayer("particle", uid, "",
                                 material("white.png", 3) +
                                     R"(, "layerSpecialAttribute": {"particleName": ")" + file + R"("})"));
    }
    // A mesh particle file naming the model.
    static std::string meshParticles(const std::string& model) {
        std::string text = gx::FileUtils::getInstance()->getStringFromFile(
            VOSTEL_TEST_DATA "/EffectSystem/Particle/count.json");
        const std::string flat = R"("particleType": "flat")";
        // If count.json did not hold this exact spelling, find would give npos and replace would
        // throw std::out_of_range, so the helper cannot quietly return an unchanged flat particle
        // file.
        text.replace(text.find(flat), flat.size(),
                     R"("particleType": "mesh", "particleMesh": ")" + model + "\"");
        return text;
    }

    std::string prefix;
    std::vector<bool> answers;
    testsupport::MissingResourceDouble missing;
};

TEST_F(FxDownloadCheckerTest, TwoCallersShareOneRequestAndHearTheAnswerInOrder) {
    // Hang layers only: nothing further to wait for once the file is there.
    const std::string name = "EffectSystem/" + prefix + "hang.json";
    missing.install(folder.path(), {name});
    std::vector<int> order;
    // The second call comes while the first check is still waiting, so it must join that check
    // instead of requesting the file again.
    for (int caller : {1, 2})
        FxArchetypeCache::getInstance()->checkExistAndDownload(name, [&order, caller](bool present) {
            EXPECT_TRUE(present);
            order.push_back(caller);
        });
    EXPECT_EQ(missing.requested(), std::vector<std::string>{name});
    EXPECT_TRUE(order.empty());
    missing.deliver(name, source("hang.json", effectFile(5, {layer(parentLayer("hang", "h", ""))})));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(FxArchetypeCache::getInstance()->isCheckRunning(name));
    // Asked after the check has finished: the answer comes within the call, with no new delivery.
    check(name);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "kept";
}

TEST_F(FxDownloadCheckerTest, PresentFilesAnswerBeforeTheCallReturns) {
    missing.install(folder.path(), {});
    check(writeEffect(effectFile(
        5, {layer(parentLayer("geometry", "g", "", material("grid.png", 1) + ", " + plane(10, 10)))})));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(missing.requested().empty());
}

TEST_F(FxDownloadCheckerTest, AnUnlistedMissingFileAnswersFalseAtOnceAndTrueOnceListedAndDelivered) {
    const std::string texture = "EffectSystem/Texture/" + prefix + "late.png";
    const std::string name = writeEffect(effectFile(
        5,
        {layer(parentLayer("geometry", "a", "", material(prefix + "late.png", 1) + ", " + plane(10, 10))),
         layer(parentLayer("geometry", "b", "", material(prefix + "late.png", 1) + ", " + plane(10, 10)))}));
    // With nothing listed, no download can bring the texture, so the check ends at once instead of
    // waiting.
    missing.install(folder.path(), {});
    check(name);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(FxArchetypeCache::getInstance()->isCheckRunning(name));

    testsupport::MissingResourceDouble listed;
    listed.install(folder.path(), {texture});
    check(name);
    // Still one answer, the false from before: had it been kept, a second false would have come at
    // once.
    EXPECT_EQ(answers.size(), 1u) << "waits: a false answer is not kept";
    EXPECT_EQ(listed.requested(), std::vector<std::string>{texture}) << "two layers, one request";
    listed.deliver(texture, folder / "EffectSystem/Texture/white.png");
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(FxDownloadCheckerTest, ADeliveredParticleFileNamingAMissingModelWaitsForTheModel) {
    const std::string first = "EffectSystem/Particle/" + prefix + "p1.json";
    const std::string second = "EffectSystem/Particle/" + prefix + "p2.json";
    const std::string model = "EffectSystem/Model/" + prefix + "rock.c3b";
    const std::string name = writeEffect(
        effectFile(5, {particleLayer("a", prefix + "p1.json"), particleLayer("b", prefix + "p2.json")}));
    missing.install(folder.path(), {first, second, model});
    check(name);
    EXPECT_EQ(missing.requested(), (std::vector<std::string>{first, second}));
    // The particle file names rock.FBX while the request is for rock.c3b, so the check swaps the
    // extension before it looks for the model.
    const std::string particles = source("p.json", meshParticles(prefix + "rock.FBX"));
    missing.deliver(first, particles);
    // Both particle files name the same model; the second must not add another request for it.
    missing.deliver(second, particles);
    EXPECT_TRUE(answers.empty()) << "the model is still missing";
    EXPECT_EQ(missing.requested(), (std::vector<std::string>{first, second, model})) << "the model once";
    // The text is no real model. The answer is still true, as the check needs the file to be
    // present and does not load it.
    missing.deliver(model, source("rock.c3b", "model bytes"));
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(FxDownloadCheckerTest, ARestartDropsRunningChecksAndLaterChecksWork) {
    const std::string name = "EffectSystem/" + prefix + "restart.json";
    missing.install(folder.path(), {name});
    check(name);
    FxArchetypeCache::getInstance()->dropRunningCheckers();
    EXPECT_FALSE(FxArchetypeCache::getInstance()->isCheckRunning(name));
    bool later = false;
    // Uses its own callback rather than check(), so an answer to the dropped caller would show up
    // in answers and one to the new caller only in later.
    FxArchetypeCache::getInstance()->checkExistAndDownload(name, [&later](bool present) { later = present; });
    missing.deliver(name, source("restart.json", effectFile(5, {layer(parentLayer("hang", "h", ""))})));
    EXPECT_TRUE(later);
    EXPECT_TRUE(answers.empty()) << "the dropped caller is not called";
}

TEST_F(FxDownloadCheckerTest, AnEffectMadeFromAMissingListedFileRequestsIt) {
    const std::string name = "EffectSystem/" + prefix + "made.json";
    missing.install(folder.path(), {name});
    // Creation does not fail on a missing file: the node comes back without an archetype, and the
    // check it started is still running.
    gx::fx::FxEffect* effect = gx::fx::FxEffect::create(name);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getArchetype(), nullptr);
    EXPECT_EQ(missing.requested(), std::vector<std::string>{name});
    EXPECT_TRUE(FxArchetypeCache::getInstance()->isCheckRunning(name));
}

// What a download handler that purges the game does to the checks: the running ones are
// dropped and the resource manager goes.
void purgeAtRequest() {
    // This runs inside the request, with the check being dropped still on the call stack, so the
    // check must notice on return that it is gone.
    FxArchetypeCache::getInstance()->dropRunningCheckers();
    gx::ResourceManager::destroyInstance();
}

// A download handler purges the game at the first request of a check: the effect file itself,
// one of two missing textures, one of two missing particle files. The check ends without an
// answer and without touching what the purge freed, and the check asked again works.
TEST_F(FxDownloadCheckerTest, AHandlerThatPurgesTheGameEndsTheCheckUnderway) {
    // One round: purge at the first request, then ask again for the same name. The listed paths
    // must be in the order the check requests them, as the second half compares them one to one.
    const auto purgedAtFirstRequest = [this](const std::string& name,
                                             const std::vector<std::string>& listed) {
        SCOPED_TRACE(name);
        missing.install(folder.path(), listed);
        std::vector<std::string> requested;
        gx::ResourceManager::getInstance()->addDownloadResEventHandler(
            [&requested](const std::string& asked) {
                requested.push_back(asked);
                // Only the first request purges. A check that went on to its second file would be
                // recorded as a second request and fail the count below.
                if (requested.size() == 1)
                    purgeAtRequest();
            });
        // The three rounds share the fixture's answers.
        answers.clear();
        check(name);
        EXPECT_EQ(requested.size(), 1u) << "the purge ended the check at its first request";
        EXPECT_TRUE(answers.empty()) << "a dropped caller is not called";
        EXPECT_FALSE(FxArchetypeCache::getInstance()->isCheckRunning(name));

        // The purge destroyed the resource manager the first double was installed with, so a new
        // double is installed for the second try.
        testsupport::MissingResourceDouble again;
        again.install(folder.path(), listed);
        check(name);
        EXPECT_TRUE(FxArchetypeCache::getInstance()->isCheckRunning(name));
        EXPECT_EQ(again.requested(), listed);
        // Nothing is delivered in this half, so the check would otherwise still be waiting in the
        // next round.
        FxArchetypeCache::getInstance()->dropRunningCheckers();
    };

    const std::string effect = "EffectSystem/" + prefix + "purged.json";
    purgedAtFirstRequest(effect, {effect});

    const std::string geometry = ", " + plane(10, 10);
    // Two different textures, so that a second request is due after the purge; one shared texture
    // would be requested only once and prove nothing.
    purgedAtFirstRequest(
        writeEffect(effectFile(
            5, {layer(parentLayer("geometry", "a", "", material(prefix + "t1.png", 1) + geometry)),
                layer(parentLayer("geometry", "b", "", material(prefix + "t2.png", 1) + geometry))})),
        {"EffectSystem/Texture/" + prefix + "t1.png", "EffectSystem/Texture/" + prefix + "t2.png"});

    purgedAtFirstRequest(
        writeEffect(
            effectFile(5, {particleLayer("a", prefix + "p1.json"), particleLayer("b", prefix + "p2.json")})),
        {"EffectSystem/Particle/" + prefix + "p1.json", "EffectSystem/Particle/" + prefix + "p2.json"});
}

} // namespace
