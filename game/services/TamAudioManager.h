#pragma once

#include <string>

#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {
class EventCustom;
class EventDispatcher;
} // namespace gx

// The scripts' voice messages: relays the custom events "onPlayEnd" ({"playOK": true} to
// the play handler) and "onRecordEnd" (data: a std::vector<std::string> of two texts,
// {"recOK", "reason"} to the record handler) and hears "onVolumeChanged" (data: an int)
// without effect; forwards voice requests to KelVoiceManager. Created on first use and
// kept for the whole process. Main thread only.
class TamAudioManager : public gx::Ref {
public:
    // The scripts of each run of the game ask for it: on a new Director's dispatcher (a soft
    // restart builds one) the listeners are added again.
    static TamAudioManager* getInstance();
    // Removes the listeners and frees the manager (tests; the game keeps it).
    static void destroyInstance();
    // The soft restart: the handlers belong to the script state that closes; they are released
    // and the slots emptied. Nothing when the manager was never made.
    static void dropScriptHandlers();
    ~TamAudioManager() override;

    // Each replaces the handler, releasing the previous id in the script engine.
    void registerPlayHandler(int handler);
    void registerRecordHandler(int handler);
    int getPlayHandler() const { return _playHandler; }
    int getRecordHandler() const { return _recordHandler; }

    bool startRecord(const std::string& path);
    void stopRecord();
    bool isRecording();
    bool playVoice(const std::string& path);
    void stopPlay();

private:
    TamAudioManager();
    // Adds the listeners unless this dispatcher has them already. A restart in place keeps its
    // Director and dispatcher: the listeners its reset removed stay removed.
    void listen();
    void onVoiceEvent(gx::EventCustom* event);

    int _recordHandler = 0;
    int _playHandler = 0;
    gx::TrackedRef<gx::EventDispatcher> _listeningOn;
};
