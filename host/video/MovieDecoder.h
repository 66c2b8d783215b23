#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/surface/Pixels.h"

namespace host {

// One picture of a movie, converted to RGBA, and when it shows (seconds from the start).
struct MovieFrame {
    double time = 0.0;
    Pixels pixels;
};

// Sound of a movie as 16-bit stereo at MovieDecoder::kSampleRate, and when it starts.
struct MovieSamples {
    double time = 0.0;
    std::vector<std::int16_t> interleaved;

    double seconds() const;
};

// Demuxes and decodes one movie, one step at a time, on the thread that calls it: the
// pictures converted to RGBA, the sound resampled to 16-bit stereo at 44.1 kHz. A file is
// read from bytes the caller hands over (the engine reads them through its file layer); a
// network source is an http or https URL and may reach no other protocol, so no playlist
// can make it read local files. A movie without pictures, or with pictures larger than
// kMaxDimension on a side, does not open.
class MovieDecoder {
public:
    static constexpr int kMaxDimension = 4096;
    static constexpr int kSampleRate = 44100;

    enum class Step { Frame, Samples, End, Error };

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    bool openBytes(std::vector<std::uint8_t> bytes, std::string* reason = nullptr);
    bool openUrl(const std::string& url, std::string* reason = nullptr);
    // Only http and https URLs may be opened as network sources.
    static bool isStreamingUrlAllowed(const std::string& url);

    int width() const;
    int height() const;
    bool hasAudio() const;
    // Seconds, 0 when unknown.
    double duration() const;

    // Decodes up to the next picture or piece of sound and answers which it filled; End
    // once everything is out, Error (with the reason) when the movie cannot go on.
    Step next(MovieFrame* frame, MovieSamples* samples, std::string* reason = nullptr);
    // Moves to the time: the next picture is the one showing at it.
    bool seek(double seconds, std::string* reason = nullptr);
    // Any thread: a blocking network read gives up, and so does every later one.
    void interrupt();

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace host
