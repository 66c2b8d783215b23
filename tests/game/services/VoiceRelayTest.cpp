/*
 * Checks that voice events from the engine's dispatcher reach the Lua handlers registered on
 * TamAudioManager, and that its voice requests can be called from Lua. SetUp must enable the
 * dispatcher and renew the manager before the script registers its handlers; TearDown undoes both.
 */
#include "ServicesTestSupport.h"

#include <string>
#include <vector>

#include "event/EventDispatcher.h"
#include "game/services/TamAudioManager.h"
#include "game/services/KelVoiceManager.h"

namespace gametest {
namespace {

class VoiceRelayTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        // The tests dispatch the custom events the shell would.
        gx::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        TamAudioManager::destroyInstance();
        // The record handler is registered twice; an entry "first" would show that the second had
        // not replaced it.
        run("audio = TamAudioManager:getInstance()\n"
            "audio:registerPlayHandler(function(t) calls[#calls + 1] = 'play ' .. tostring(t.playOK) end)\n"
            "audio:registerRecordHandler(function(t) calls[#calls + 1] = 'first' end)\n"
            "audio:registerRecordHandler(function(t) calls[#calls + 1] = 'rec ' .. t.recOK .. ' ' .. "
            "t.reason end)");
    }

    void TearDown() override {
        TamAudioManager::destroyInstance();
        KelVoiceManager::destroyInstance();
        gx::Director::getInstance()->getEventDispatcher()->setEnabled(false);
        ScriptServicesTest::TearDown();
    }

    // The data is an untyped pointer whose real type depends on the event: a vector of two texts
    // for onRecordEnd, an int for onVolumeChanged.
    static void post(const char* name, void* data) {
        gx::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, data);
    }
};

TEST_F(VoiceRelayTest, VoiceEventsReachTheirHandlers) {
    post("onPlayEnd", nullptr);
    std::vector<std::string> result{"1", "too short"};
    post("onRecordEnd", &result);
    int volume = 7;
    post("onVolumeChanged", &volume);
    std::vector<std::string> halfResult{"0"};
    post("onRecordEnd", &halfResult); // not two texts: nobody hears it
    EXPECT_EQ(calls(), "play true|rec 1 too short");

    // Voice requests answer as the voice manager does, with no engine behind it.
    run("calls[#calls + 1] = tostring(audio:startRecord('/tmp/x.amr')) .. ' ' .. "
        "tostring(audio:isRecording())"
        " .. ' ' .. tostring(audio:playVoice('/tmp/x.amr'))\n"
        "audio:stopRecord()\naudio:stopPlay()\n"
        "audio:registerPlayHandler(nil)\n"
        "calls[#calls + 1] = tostring(audio:getPlayHandler())");
    // Registering nil removed the play handler, which then reads as 0, so the event below adds no
    // entry.
    EXPECT_EQ(calls(), "true false true|0");
    post("onPlayEnd", nullptr);
    EXPECT_EQ(calls(), "");
}

} // namespace
} // namespace gametest
