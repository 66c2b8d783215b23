#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A movie's sound on one streaming source of the OpenAL context current when it is made
// (the engine's), so it follows that context's interruptions and mute like other sounds.
// Without a current context it stays silent and takes nothing. Main thread.
class MovieAudioOutput {
public:
    MovieAudioOutput();
    ~MovieAudioOutput();
    MovieAudioOutput(const MovieAudioOutput&) = delete;
    MovieAudioOutput& operator=(const MovieAudioOutput&) = delete;

    bool isLive() const { return _source != 0; }
    // Buffers the source has room for now.
    int freeBuffers();
    // Queues 16-bit stereo samples at the movie sample rate; false when there is no room.
    bool queue(const std::vector<std::int16_t>& interleaved);
    // Seconds queued and not yet heard.
    double queuedSeconds();
    void play();
    void pause();
    // Stops and drops everything queued.
    void stop();

private:
    void reclaim();

    unsigned _source = 0;
    std::vector<unsigned> _free;
    std::vector<std::size_t> _queuedSamples;
};

} // namespace host
