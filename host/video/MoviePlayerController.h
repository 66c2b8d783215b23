#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Image;
class MovieAudioOutput;
class MovieView;
class NotificationCenter;
class View;

enum class MovieSourceType { Unknown = 0, File = 1, Streaming = 2 };
enum class MovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2 };
// Interrupted and the seeking states are never entered here.
enum class MoviePlaybackState { Stopped = 0, Playing = 1, Paused = 2 };

// Posted with the player's identifier as object when its playback state changed, and when
// it finished: at the end of the movie, on an error while playing (with the state it had),
// or when the content could not be opened (the state left stopped).
extern const char* const kMoviePlayerPlaybackStateDidChangeNotification;
extern const char* const kMoviePlayerPlaybackDidFinishNotification;

// The phone's movie player: plays a file or an http(s) stream in its view, with its sound
// on a streaming source of the current OpenAL context. A decode thread reads a few
// pictures ahead; the owner calls advance() once a frame on the main thread, which moves
// the playback clock, shows the picture due and feeds the sound. The clock is the sound's
// position while sound plays, else the frame clock; when the main queue's clock is an
// outside one (a deterministic run) the frame clock leads and advance() waits for the
// pictures it needs, so a frame number shows the same picture on every run.
// Notifications go to the notification centre on the main thread, posted through the
// main-thread poster (the main queue unless the owner sets its own). Main thread only.
class MoviePlayerController {
public:
    // Reads a whole file for a file source; false when it cannot.
    using FileReader = std::function<bool(const std::string& path, std::vector<std::uint8_t>* bytes)>;
    using Poster = std::function<void(std::function<void()>)>;

    MoviePlayerController();
    // A file source at the path.
    explicit MoviePlayerController(const std::string& path);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    // The notifications' object.
    long long identifier() const { return _identifier; }

    // A path for a file source, an http or https URL for a streaming one. Setting it stops
    // what played.
    void setContentURL(const std::string& url);
    const std::string& contentURL() const { return _url; }
    void setMovieSourceType(MovieSourceType type) { _sourceType = type; }
    MovieSourceType movieSourceType() const { return _sourceType; }
    // There is no wireless playback; the choice is kept.
    void setAllowsAirPlay(bool allows) { _allowsAirPlay = allows; }
    bool allowsAirPlay() const { return _allowsAirPlay; }
    // The player draws no controls of its own; the style is kept.
    void setControlStyle(MovieControlStyle style) { _controlStyle = style; }
    MovieControlStyle controlStyle() const { return _controlStyle; }
    void setScalingMode(MovieScalingMode mode);
    MovieScalingMode scalingMode() const { return _scalingMode; }
    // Immediate, animated or not.
    void setFullscreen(bool fullscreen, bool animated);
    bool isFullscreen() const;

    void play();
    void pause();
    void stop();
    MoviePlaybackState playbackState() const { return _state; }
    void setCurrentPlaybackTime(double seconds);
    double currentPlaybackTime() const { return _clock; }

    const std::shared_ptr<View>& view() const { return _view; }
    const std::shared_ptr<View>& backgroundView() const { return _backgroundView; }
    // The picture on show, or null.
    std::shared_ptr<Image> picture() const;

    void setFileReader(FileReader reader) { _reader = std::move(reader); }
    void setMainThreadPoster(Poster poster) { _poster = std::move(poster); }
    void setNotificationCenter(NotificationCenter* center) { _center = center; }

    // Once a frame, with the frame's time step.
    void advance(double dt);

private:
    struct Pipeline;

    void startPipeline();
    void stopPipeline();
    // Handles the result of opening once the decode thread has it; false while pending.
    bool settleOpening();
    void takeFrames(bool wait, bool showFirst);
    void feedSound();
    void finish();
    void setState(MoviePlaybackState state);
    void post(const char* name, std::function<void()> after = nullptr);
    bool deterministic() const;

    long long _identifier;
    std::string _url;
    MovieSourceType _sourceType = MovieSourceType::Unknown;
    MovieScalingMode _scalingMode = MovieScalingMode::AspectFit;
    MovieControlStyle _controlStyle = MovieControlStyle::Embedded;
    bool _allowsAirPlay = true;
    MoviePlaybackState _state = MoviePlaybackState::Stopped;
    double _clock = 0.0;
    double _startAt = 0.0;
    // The end of the sound queued so far, in movie seconds.
    double _soundUntil = 0.0;
    bool _playWhenOpen = false;
    // The decode thread opened the movie.
    bool _opened = false;
    bool _refresh = false;
    std::shared_ptr<View> _view;
    std::shared_ptr<View> _backgroundView;
    MovieView* _movieView = nullptr;
    std::unique_ptr<MovieAudioOutput> _sound;
    std::shared_ptr<Pipeline> _pipeline;
    FileReader _reader;
    Poster _poster;
    NotificationCenter* _center = nullptr;
    // Posted work checks it: the player may be gone when it runs.
    std::shared_ptr<bool> _alive;
};

} // namespace host
