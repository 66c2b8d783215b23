#pragma once

#include <string>
#include <vector>

// The voice recorder and player. No voice engine is attached: recording answers true and
// never runs, playing does nothing. Main thread only.
class KelVoiceManager {
public:
    static KelVoiceManager* getInstance();
    static void destroyInstance();
    ~KelVoiceManager();

    bool startRecord(const std::string& path);
    void stopRecord() {}
    bool isRecording() const { return false; }
    void playVoice(const std::string& /*path*/) {}
    void stopPlay() {}

    // The player's queue stopped ("playbackQueueStopped").
    void onPlayCompleted() {}
    // A recognition result (the first text would be read) and an engine error: nothing listens.
    void onResult(const std::vector<std::string>& /*results*/, bool /*isLast*/) {}
    void onError(const std::string& /*error*/) {}

private:
    KelVoiceManager();

    unsigned long long _observer = 0;
};
