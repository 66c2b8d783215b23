/*
 * Plays a movie across two threads. The decode thread runs Pipeline::run(), which opens the source
 * and then fills a queue of pictures and one of sound. On the main thread advance() moves the
 * clock, shows the picture due, hands sound to the output and finishes at the end. The two sides
 * meet in Pipeline: its mutex guards the queues and flags, and its condition variable is signalled
 * from both. play() starts a pipeline when there is none, and stopPipeline() has to join the
 * thread before the pipeline may go.
 */
#include "host/video/MoviePlayerController.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "host/app/MainQueue.h"
#include "host/app/NotificationCenter.h"
#include "host/device/SystemLog.h"
#include "host/ui/Image.h"
#include "host/video/MovieAudioOutput.h"
#include "host/video/MovieDecoder.h"
#include "host/video/MovieView.h"

namespace host {

const char* const kMoviePlayerPlaybackStateDidChangeNotification =
    "MoviePlayerPlaybackStateDidChangeNotification";
const char* const kMoviePlayerPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";

namespace {

// Pictures decoded ahead of the clock, and seconds of sound; while no picture is ahead, sound
// is decoded on to the next one, up to a minute (a slideshow, a song with a cover picture).
constexpr std::size_t kFramesAhead = 6;
constexpr double kSoundAhead = 1.0;
constexpr double kSoundAheadOfNoPicture = 60.0;
// How long a deterministic run waits for the decode thread before it goes on without.
constexpr auto kDecodeWait = std::chrono::seconds(10);

std::atomic<long long> nextIdentifier{1};

// An empty file counts as read, with no bytes; false means that it did not open or that reading
// broke off.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// What the main thread and the decode thread share; the thread owns the decoder.
struct MoviePlayerController::Pipeline {
    enum class Opening { Pending, Open, Failed };

    // Guards the fields from quit to error. The decoder stays outside it: the decode thread uses
    // it unlocked, and the main thread calls nothing on it but interrupt(), which any thread may.
    std::mutex mutex;
    std::condition_variable changed;
    bool quit = false;
    // Negative means no seek is wanted. A second request before the thread takes the first
    // overwrites it, so the last one wins.
    double seekTo = -1.0;
    Opening opening = Opening::Pending;
    std::string failure;
    std::deque<MovieFrame> frames;
    std::deque<MovieSamples> sound;
    // The summed length of the pieces in sound; whoever adds, removes or clears pieces must change
    // it under the same lock, or decodesOn() judges wrongly.
    double soundSeconds = 0.0;
    // The decoder has no more to give until a seek; pictures may still be waiting in frames.
    bool ended = false;
    bool broken = false;
    std::string error;

    MovieDecoder decoder;
    std::thread thread;

    // Whether the decode thread goes on (with the mutex held): a deterministic run waits for
    // the next picture only while it does.
    bool decodesOn() const {
        // With 2 pictures and 1.2 s of sound queued the thread rests, as 1.2 is over kSoundAhead;
        // with no picture and the same sound it goes on, up to 60 s.
        if (ended || frames.size() >= kFramesAhead)
            return false;
        return soundSeconds < (frames.empty() ? kSoundAheadOfNoPicture : kSoundAhead);
    }

    void run(const std::string& url, bool streaming, const FileReader& reader, double startAt) {
        std::string reason;
        bool opened = false;
        if (streaming) {
            opened = decoder.openUrl(url, &reason);
        } else {
            std::vector<std::uint8_t> bytes;
            if (url.empty() || !reader(url, &bytes))
                reason = "cannot read the file";
            else
                opened = decoder.openBytes(std::move(bytes), &reason);
        }
        // Seeking before the opening is announced means that the first pictures queued already
        // belong to the start time.
        if (opened && startAt > 0.0)
            decoder.seek(startAt);
        {
            std::lock_guard<std::mutex> lock(mutex);
            opening = opened ? Opening::Open : Opening::Failed;
            failure = reason;
        }
        // Wakes a settleOpening() that waits. After a failure the thread ends here, but it still
        // has to be joined by stopPipeline().
        changed.notify_all();
        if (!opened)
            return;
        for (;;) {
            double target = -1.0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return quit || seekTo >= 0.0 || decodesOn(); });
                if (quit)
                    return;
                // Taken and reset under one lock, so a request made from here on counts as a new
                // one.
                target = seekTo;
                seekTo = -1.0;
            }
            if (target >= 0.0) {
                std::string seekFailure;
                // The seek runs unlocked, so a slow one does not hold up the main thread. If it
                // fails, ended and broken are both set, and advance() logs the error and finishes
                // when playing.
                const bool moved = decoder.seek(target, &seekFailure);
                std::lock_guard<std::mutex> lock(mutex);
                frames.clear();
                sound.clear();
                soundSeconds = 0.0;
                ended = !moved;
                broken = !moved;
                error = seekFailure;
                changed.notify_all();
                continue;
            }
            MovieFrame frame;
            MovieSamples samples;
            std::string stepFailure;
            // Decoding also runs unlocked; only the result is stored under the mutex.
            const MovieDecoder::Step step = decoder.next(&frame, &samples, &stepFailure);
            {
                std::lock_guard<std::mutex> lock(mutex);
                // A seek asked for meanwhile makes this step stale.
                if (seekTo >= 0.0)
                    continue;
                switch (step) {
                case MovieDecoder::Step::Frame:
                    frames.push_back(std::move(frame));
                    break;
                case MovieDecoder::Step::Samples:
                    // The length must be added before the move, which may leave samples empty.
                    soundSeconds += samples.seconds();
                    sound.push_back(std::move(samples));
                    break;
                case MovieDecoder::Step::End:
                    ended = true;
                    break;
                case MovieDecoder::Step::Error:
                    ended = true;
                    broken = true;
                    error = stepFailure;
                    break;
                }
            }
            changed.notify_all();
        }
    }
};

MoviePlayerController::MoviePlayerController()
    : _identifier(nextIdentifier++), _alive(std::make_shared<bool>(true)) {
    auto view = std::make_shared<MovieView>();
    view->setContentMode(ContentMode::ScaleAspectFit);
    // Points at the object that _view owns, as its real type, so it stays valid as long as _view
    // holds that view.
    _movieView = view.get();
    _backgroundView = std::make_shared<View>();
    view->addSubview(_backgroundView);
    _view = view;
    _reader = readWholeFile;
}

MoviePlayerController::MoviePlayerController(const std::string& path) : MoviePlayerController() {
    _url = path;
    _sourceType = MovieSourceType::File;
}

MoviePlayerController::~MoviePlayerController() {
    *_alive = false;
    // The thread works through a plain pointer to the pipeline, and destroying a std::thread that
    // was not joined ends the program.
    stopPipeline();
}

// stop() comes first, so the thread reading the old source is joined before the URL changes. A
// start time set earlier is dropped as well: set the time after the URL.
void MoviePlayerController::setContentURL(const std::string& url) {
    stop();
    _url = url;
    _startAt = 0.0;
}

void MoviePlayerController::setScalingMode(MovieScalingMode mode) {
    _scalingMode = mode;
    _movieView->setContentMode(mode == MovieScalingMode::AspectFit ? ContentMode::ScaleAspectFit
                                                                   : ContentMode::ScaleToFill);
    _movieView->setNeedsDisplay();
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool) {
    _movieView->setFullscreen(fullscreen);
}

bool MoviePlayerController::isFullscreen() const {
    return _movieView->isFullscreen();
}

std::shared_ptr<Image> MoviePlayerController::picture() const {
    return _movieView->picture();
}

bool MoviePlayerController::deterministic() const {
    return MainQueue::main().hasOutsideClock();
}

// The posted work carries the identifier, the centre and the name pointer by value, so it needs
// nothing of the player until it has checked _alive. The check is repeated before after() because
// a listener may destroy the player. The name is not copied and must outlive the delivery, as the
// constants above do.
void MoviePlayerController::post(const char* name, std::function<void()> after) {
    std::weak_ptr<bool> alive = _alive;
    const long long object = _identifier;
    NotificationCenter* center = _center ? _center : &NotificationCenter::defaultCenter();
    auto deliver = [alive, object, center, name, after = std::move(after)] {
        if (alive.expired())
            return;
        center->post(Notification{name, object, {}});
        if (after && !alive.expired())
            after();
    };
    if (_poster)
        _poster(std::move(deliver));
    else
        MainQueue::main().async(std::move(deliver));
}

void MoviePlayerController::setState(MoviePlaybackState state) {
    if (_state == state)
        return;
    // Set before posting, so a listener that asks for the state finds the new one unless it has
    // changed again since.
    _state = state;
    post(kMoviePlayerPlaybackStateDidChangeNotification);
}

void MoviePlayerController::startPipeline() {
    _pipeline = std::make_shared<Pipeline>();
    if (!_sound)
        _sound = std::make_unique<MovieAudioOutput>();
    Pipeline* pipeline = _pipeline.get();
    const bool streaming = _sourceType == MovieSourceType::Streaming;
    // The thread gets its own copies of the URL, the reader and the start time, so later setters
    // do not touch a running decode. The plain pipeline pointer holds because stopPipeline() joins
    // before it resets.
    pipeline->thread = std::thread([pipeline, url = _url, streaming, reader = _reader, startAt = _startAt] {
        pipeline->run(url, streaming, reader, startAt);
    });
    _opened = false;
    _clock = _startAt;
    // A start time serves one start; the next begins at 0 unless another is set.
    _startAt = 0.0;
}

void MoviePlayerController::stopPipeline() {
    if (!_pipeline)
        return;
    {
        // The order matters: quit is set under the mutex so a thread about to wait cannot miss it,
        // interrupt() breaks a blocking network read, the signal wakes a sleeping thread, and only
        // then can the join return.
        std::lock_guard<std::mutex> lock(_pipeline->mutex);
        _pipeline->quit = true;
    }
    _pipeline->decoder.interrupt();
    _pipeline->changed.notify_all();
    if (_pipeline->thread.joinable())
        _pipeline->thread.join();
    _pipeline.reset();
    if (_sound)
        _sound->stop();
}

// Also answers true when opening failed, and by then the pipeline is gone, so a caller must test
// _pipeline again before using it.
bool MoviePlayerController::settleOpening() {
    Pipeline::Opening opening;
    std::string failure;
    {
        std::unique_lock<std::mutex> lock(_pipeline->mutex);
        // A deterministic run waits here, up to kDecodeWait; otherwise this only looks and the
        // next advance() tries again.
        if (deterministic())
            _pipeline->changed.wait_for(lock, kDecodeWait,
                                        [this] { return _pipeline->opening != Pipeline::Opening::Pending; });
        opening = _pipeline->opening;
        failure = _pipeline->failure;
    }
    if (opening == Pipeline::Opening::Pending)
        return false;
    if (opening == Pipeline::Opening::Failed) {
        SystemLog::write(("movie: cannot play " + _url + ": " + failure).c_str());
        stopPipeline();
        _playWhenOpen = false;
        _clock = 0.0;
        post(kMoviePlayerPlaybackDidFinishNotification);
        return true;
    }
    _opened = true;
    if (_playWhenOpen) {
        _playWhenOpen = false;
        setState(MoviePlaybackState::Playing);
        // Makes the first advance() show a picture without moving the clock past the start.
        _refresh = true;
    }
    return true;
}

// Resumes a paused movie at once. From rest it starts the decode thread and leaves the state alone
// until the opening settles, here or in a later advance(). Without a URL, or while playing, it
// does nothing.
void MoviePlayerController::play() {
    if (_url.empty() || _state == MoviePlaybackState::Playing)
        return;
    if (!_pipeline)
        startPipeline();
    if (!_opened) {
        // Playing starts once the movie is open (a pause meanwhile took the wish back).
        _playWhenOpen = true;
        settleOpening();
        return;
    }
    setState(MoviePlaybackState::Playing);
    if (_sound)
        _sound->play();
}

void MoviePlayerController::pause() {
    _playWhenOpen = false;
    if (_state != MoviePlaybackState::Playing)
        return;
    setState(MoviePlaybackState::Paused);
    if (_sound)
        _sound->pause();
}

// Clears the picture as well, unlike finish(), which leaves the last one on show.
void MoviePlayerController::stop() {
    _playWhenOpen = false;
    stopPipeline();
    _clock = 0.0;
    _movieView->setPicture(nullptr);
    setState(MoviePlaybackState::Stopped);
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    // Negative times become 0, and so does NaN, since it fails the comparison.
    seconds = seconds > 0.0 ? seconds : 0.0;
    _clock = seconds;
    if (!_pipeline) {
        // Nothing is decoding, so the time is kept for the next startPipeline().
        _startAt = seconds;
        return;
    }
    {
        // The queues are emptied here rather than left to the decode thread, so no advance() in
        // between shows an old picture. Clearing ended lets a movie that was decoded to its end go
        // back instead of finishing.
        std::lock_guard<std::mutex> lock(_pipeline->mutex);
        _pipeline->seekTo = seconds;
        _pipeline->frames.clear();
        _pipeline->sound.clear();
        _pipeline->soundSeconds = 0.0;
        _pipeline->ended = false;
        _pipeline->broken = false;
    }
    _pipeline->changed.notify_all();
    if (_sound)
        _sound->stop();
    _refresh = true;
}

void MoviePlayerController::takeFrames(bool wait, bool showFirst) {
    MovieFrame shown;
    bool haveShown = false;
    {
        std::unique_lock<std::mutex> lock(_pipeline->mutex);
        Pipeline& p = *_pipeline;
        if (wait) {
            // The picture after the clock tells that the one before it is the one due; a decoder
            // that has stopped ahead brings none until the frame takes what it decoded.
            p.changed.wait_for(lock, kDecodeWait, [this, &p] {
                return p.ended || (p.seekTo < 0.0 &&
                                   ((!p.frames.empty() && p.frames.back().time > _clock) || !p.decodesOn()));
            });
        }
        // Takes every picture due and shows the last. With the clock at 0.10 and pictures at 0.04,
        // 0.08 and 0.12, the first is skipped, 0.08 is shown and 0.12 stays. The 1e-6 absorbs
        // rounding from summed time steps; showFirst takes the front picture even if it lies after
        // the clock.
        while (!p.frames.empty() && (p.frames.front().time <= _clock + 1e-6 || (showFirst && !haveShown))) {
            shown = std::move(p.frames.front());
            p.frames.pop_front();
            haveShown = true;
        }
    }
    // The room just made may let decodesOn() turn true again.
    _pipeline->changed.notify_all();
    if (haveShown)
        _movieView->setPicture(Image::fromPixels(shown.pixels));
}

// Moves decoded sound to the output until that takes no more; a refused piece stays at the front
// for the next call. Without a live output the pieces are thrown away, so that soundSeconds falls
// and the decoder can go on.
void MoviePlayerController::feedSound() {
    const bool live = _sound && _sound->isLive();
    {
        std::lock_guard<std::mutex> lock(_pipeline->mutex);
        Pipeline& p = *_pipeline;
        while (!p.sound.empty()) {
            MovieSamples& samples = p.sound.front();
            // Sound the clock has passed, or sound nobody hears, makes room for the decoder.
            const bool stale = samples.time + samples.seconds() < _clock;
            if (live && !stale) {
                if (!_sound->queue(samples.interleaved))
                    break;
                _soundUntil = samples.time + samples.seconds();
            }
            p.soundSeconds -= samples.seconds();
            p.sound.pop_front();
        }
    }
    _pipeline->changed.notify_all();
    if (live)
        _sound->play();
}

void MoviePlayerController::finish() {
    stopPipeline();
    _clock = 0.0;
    // The finish is heard with the state playback had; then the player rests stopped.
    std::weak_ptr<bool> alive = _alive;
    post(kMoviePlayerPlaybackDidFinishNotification, [this, alive] {
        // Written directly, so no state change is posted. If a new pipeline has been started by
        // then, its state is left alone.
        if (!alive.expired() && !_pipeline)
            _state = MoviePlaybackState::Stopped;
    });
}

void MoviePlayerController::advance(double dt) {
    if (!_pipeline)
        return;
    if (!_opened && !settleOpening())
        return;
    // A movie that failed to open is gone.
    if (!_pipeline)
        return;
    const bool wait = deterministic();
    if (_state != MoviePlaybackState::Playing) {
        // A seek while paused shows the picture at the new time.
        if (_refresh)
            takeFrames(wait, true);
        _refresh = false;
        return;
    }
    // After opening or a seek the clock stands still for one step, so the picture at exactly that
    // time is shown.
    if (!_refresh)
        _clock += dt;
    takeFrames(wait, _refresh);
    _refresh = false;
    feedSound();
    // While sound plays, what is heard is the clock.
    if (!wait && _sound && _sound->isLive()) {
        // With sound queued up to 12.0 s and 0.4 s of it not yet played, 11.6 s is being heard.
        // With nothing queued the frame clock carries on.
        const double queued = _sound->queuedSeconds();
        if (queued > 0.0)
            _clock = _soundUntil - queued;
    }
    bool ended = false;
    bool broken = false;
    std::string error;
    {
        std::lock_guard<std::mutex> lock(_pipeline->mutex);
        // The end counts only once the queued pictures are taken; an error finishes at once, even
        // with pictures left.
        ended = _pipeline->ended && _pipeline->frames.empty();
        broken = _pipeline->broken;
        error = _pipeline->error;
    }
    if (broken)
        SystemLog::write(("movie: playback of " + _url + " ended: " + error).c_str());
    if (ended || broken)
        finish();
}

} // namespace host
