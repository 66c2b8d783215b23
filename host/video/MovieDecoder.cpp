/*
 * Decodes a movie, from bytes in memory or an http(s) stream, into RGBA pictures and 16-bit stereo
 * sound through FFmpeg. Opening sets up the demuxer, then the decoders and the resampler. After
 * that each next() call drains what the decoders hold before it reads another packet, and hands
 * out one picture or one piece of sound. A seek jumps to a key frame at or before the time asked,
 * empties the decoders, and leaves it to the receiving step to drop what lies before that time.
 * State owns every FFmpeg object and is the context of the callbacks.
 */
#include "host/video/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

#include "host/app/Failure.h"

namespace host {

namespace {

constexpr int kIoBufferSize = 32 * 1024;
// Sound rates taken, and the most samples one decoded piece may become (ten seconds): a
// damaged header must not make the resampler write gigabytes.
constexpr int kMinSampleRate = 4000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxPieceSamples = 10 * MovieDecoder::kSampleRate;
// Network sources reach these protocols and no others (a playlist's entries included).
constexpr const char* kNetworkProtocols = "http,https,tcp,tls";

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool sizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= MovieDecoder::kMaxDimension &&
           height <= MovieDecoder::kMaxDimension;
}

} // namespace

// The vector holds left and right values in turn, so 1000 values are 500 samples.
double MovieSamples::seconds() const {
    return static_cast<double>(interleaved.size() / 2) / MovieDecoder::kSampleRate;
}

// FFmpeg keeps raw pointers to this object for its read, seek and interrupt callbacks, so it must
// stay at one address while the format is open.
struct MovieDecoder::State {
    std::vector<std::uint8_t> bytes;
    // Offset of the next read in the bytes, kept between 0 and their size.
    std::int64_t position = 0;
    // Atomic, so that another thread can raise it while this one is blocked in a read. Nothing
    // lowers it again.
    std::atomic<bool> interrupted{false};

    AVFormatContext* format = nullptr;
    // Set only for a movie in memory; a stream's input belongs to the format context.
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // What the resampler takes: a piece of sound in another layout or sample format (a stream
    // whose sound turns from stereo to mono) sets it up again.
    AVChannelLayout resamplerLayout{};
    // -1 matches no sample format, so after a failed setup the next piece of sound tries again.
    int resamplerFormat = -1;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    // The decoders have been told that the input ended; no packet may follow until a seek flushes
    // them.
    bool flushed = false;
    bool videoDone = false;
    // Starts true, and stays so for a movie without sound, so that the end waits for the pictures
    // alone.
    bool audioDone = true;
    // Time of the last seek: earlier pictures and sound are decoded and dropped. -1 drops nothing.
    double skipBefore = -1.0;
    // Base for guessing the time of a picture that carries none.
    double lastFrameTime = -1.0;

    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The format goes before the input it reads through. Closing it leaves a custom input
        // alone, so that one is freed here, and its buffer is taken from the context because
        // FFmpeg may have replaced the one first given.
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Copies at most what is left: with 100 bytes, position 90 and a 32768-byte request it returns
    // 10, and the next call answers end of file. FFmpeg expects that code there, not 0.
    static int readBytes(void* opaque, std::uint8_t* buffer, int size) {
        auto* state = static_cast<State*>(opaque);
        const std::int64_t left = static_cast<std::int64_t>(state->bytes.size()) - state->position;
        if (left <= 0)
            return AVERROR_EOF;
        const int count = static_cast<int>(std::min<std::int64_t>(left, size));
        std::memcpy(buffer, state->bytes.data() + state->position, static_cast<std::size_t>(count));
        state->position += count;
        return count;
    }

    static std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence) {
        auto* state = static_cast<State*>(opaque);
        const auto size = static_cast<std::int64_t>(state->bytes.size());
        // FFmpeg asks for the size through the seek callback; the position must not move.
        if (whence & AVSEEK_SIZE)
            return size;
        std::int64_t target = -1;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = state->position + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // The size itself is a valid target: the next read then reports end of file.
        if (target < 0 || target > size)
            return AVERROR(EINVAL);
        state->position = target;
        return target;
    }

    // A file reads only its own bytes: a demuxer that would open another file is refused.
    static int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
        return AVERROR(EPERM);
    }

    static int interruptCheck(void* opaque) {
        return static_cast<State*>(opaque)->interrupted.load() ? 1 : 0;
    }

    // Must run before the input is opened, since opening can already block and has to be
    // interruptible.
    void prepareFormat() {
        format = avformat_alloc_context();
        format->interrupt_callback.callback = interruptCheck;
        format->interrupt_callback.opaque = this;
    }

    // On failure the context may stay allocated in *context; the caller or the destructor frees
    // it.
    bool openDecoder(int streamIndex, AVCodecContext** context, std::string* reason) {
        AVStream* stream = format->streams[streamIndex];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            return fail(reason, "no decoder for the stream's codec");
        *context = avcodec_alloc_context3(codec);
        if (!*context)
            return fail(reason, "out of memory");
        if (avcodec_parameters_to_context(*context, stream->codecpar) < 0)
            return fail(reason, "bad codec parameters");
        // One thread: the decode thread is the player's, and pictures come out in order.
        (*context)->thread_count = 1;
        (*context)->pkt_timebase = stream->time_base;
        const int result = avcodec_open2(*context, codec, nullptr);
        if (result < 0)
            return fail(reason, "cannot open the decoder: " + errorText(result));
        return true;
    }

    // The second half of both ways to open, run once the format is known. A failure here leaves
    // the format set, so another open on the same decoder is refused.
    bool openStreams(std::string* reason) {
        // Bounded probing: a damaged file must not keep the decode thread reading forever.
        format->probesize = 4 * 1024 * 1024;
        format->max_analyze_duration = 5 * AV_TIME_BASE;
        int result = avformat_find_stream_info(format, nullptr);
        if (result < 0)
            return fail(reason, "cannot read the streams: " + errorText(result));
        videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoStream < 0)
            return fail(reason, "no video stream");
        const AVCodecParameters* parameters = format->streams[videoStream]->codecpar;
        if (!sizeAllowed(parameters->width, parameters->height))
            return fail(reason, "video size " + std::to_string(parameters->width) + " x " +
                                    std::to_string(parameters->height) + " is not between 1 and 4096");
        if (!openDecoder(videoStream, &video, reason))
            return false;
        // Naming the picture stream as related prefers sound from the same program.
        audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0);
        // Sound that cannot be decoded leaves a silent movie, not a failed one.
        if (audioStream >= 0 && !(openDecoder(audioStream, &audio, nullptr) && openResampler())) {
            // A context that did not open must not be flushed or fed later.
            avcodec_free_context(&audio);
            swr_free(&resampler);
            audioStream = -1;
        }
        audioDone = audioStream < 0;
        packet = av_packet_alloc();
        decoded = av_frame_alloc();
        if (!packet || !decoded)
            return fail(reason, "out of memory");
        // Packets of streams nobody decodes are dropped in the demuxer instead of passing through
        // next().
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != videoStream && static_cast<int>(i) != audioStream)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        return true;
    }

    bool openResampler() { return setUpResampler(audio->ch_layout, audio->sample_fmt); }

    // The resampler for sound in the layout and sample format at the stream's rate; a layout
    // that names no channels is taken as mono.
    bool setUpResampler(const AVChannelLayout& layout, int sampleFormat) {
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        resamplerFormat = -1;
        if (layout.nb_channels > 0 && av_channel_layout_check(&layout))
            av_channel_layout_copy(&resamplerLayout, &layout);
        else
            av_channel_layout_default(&resamplerLayout, 1);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const int result =
            swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, &resamplerLayout,
                                static_cast<AVSampleFormat>(sampleFormat), audio->sample_rate, 0, nullptr);
        if (result < 0 || audio->sample_rate < kMinSampleRate || audio->sample_rate > kMaxSampleRate ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            return false;
        }
        resamplerFormat = sampleFormat;
        return true;
    }

    // Seconds from the stream's start: stamp 180000 with start 90000 and a time base of 1/90000
    // gives 1.0. It is -1 without a stamp, and may be negative for one before the start, so
    // callers handle anything below 0.
    double timeOf(const AVFrame* frame, int streamIndex) const {
        const AVStream* stream = format->streams[streamIndex];
        std::int64_t stamp = frame->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            return -1.0;
        // Both stamps come from the file: their difference is taken in floating point.
        double units = static_cast<double>(stamp);
        if (stream->start_time != AV_NOPTS_VALUE)
            units -= static_cast<double>(stream->start_time);
        return units * av_q2d(stream->time_base);
    }

    bool convertPicture(MovieFrame* frame, std::string* reason) {
        // Checked again because a picture inside the stream can differ in size from what the
        // header said, and the buffer below is sized from it.
        if (!sizeAllowed(decoded->width, decoded->height))
            return fail(reason, "decoded picture size is not between 1 and 4096");
        const auto pixelFormat = static_cast<AVPixelFormat>(decoded->format);
        // The scaler is reused while size and pixel format stay the same and rebuilt when they
        // change midway.
        scaler =
            sws_getCachedContext(scaler, decoded->width, decoded->height, pixelFormat, decoded->width,
                                 decoded->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return fail(reason, "cannot convert the picture format");
        frame->pixels.width = decoded->width;
        frame->pixels.height = decoded->height;
        frame->pixels.rgba.assign(static_cast<std::size_t>(decoded->width) * decoded->height * 4, 0);
        std::uint8_t* planes[4] = {frame->pixels.rgba.data(), nullptr, nullptr, nullptr};
        // Rows are packed without padding: a 640 x 360 picture has a stride of 2560 and takes
        // 921600 bytes.
        int strides[4] = {decoded->width * 4, 0, 0, 0};
        sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, planes, strides);
        return true;
    }

    bool convertSound(MovieSamples* samples) {
        // The resampler was set up for the stream's rate: a piece at another rate is skipped.
        if (decoded->sample_rate != audio->sample_rate || decoded->ch_layout.nb_channels <= 0)
            return false;
        // It reads as many planes as the layout it was set up for has channels: a piece in
        // another layout or format sets it up again, or is skipped when that fails.
        if (!resampler || decoded->format != resamplerFormat ||
            av_channel_layout_compare(&decoded->ch_layout, &resamplerLayout) != 0) {
            if (!setUpResampler(decoded->ch_layout, decoded->format))
                return false;
        }
        // An upper bound that includes samples the resampler still holds. The buffer is made that
        // large, two values per sample, then cut to what was really produced.
        const int room = swr_get_out_samples(resampler, decoded->nb_samples);
        if (room <= 0 || room > kMaxPieceSamples)
            return false;
        samples->interleaved.assign(static_cast<std::size_t>(room) * 2, 0);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(samples->interleaved.data())};
        // extended_data reaches the planes of every channel, also for planar sound with more
        // channels than data has room for.
        const int made =
            swr_convert(resampler, out, room, const_cast<const std::uint8_t**>(decoded->extended_data),
                        decoded->nb_samples);
        if (made <= 0)
            return false;
        samples->interleaved.resize(static_cast<std::size_t>(made) * 2);
        return true;
    }

    // Takes what a decoder has ready; answers the step, or nothing (-1) when it needs input.
    int receive(MovieFrame* frame, MovieSamples* samples, std::string* reason) {
        while (video && !videoDone) {
            const int result = avcodec_receive_frame(video, decoded);
            if (result == AVERROR(EAGAIN))
                break;
            if (result == AVERROR_EOF) {
                videoDone = true;
                break;
            }
            if (result < 0) {
                fail(reason, "cannot decode a picture: " + errorText(result));
                return static_cast<int>(Step::Error);
            }
            double time = timeOf(decoded, videoStream);
            // A picture without a usable time follows the last one by a frame's length, 1/25 s if
            // the rate is unknown. At 25 pictures a second, the first gets -1 + 0.04, raised to 0,
            // and the next 0.04.
            if (time < 0) {
                const AVRational rate = format->streams[videoStream]->avg_frame_rate;
                time = lastFrameTime + (rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25);
                time = std::max(time, 0.0);
            }
            // Noted for dropped pictures too, so that guessed times keep advancing up to the seek
            // target.
            lastFrameTime = time;
            // The millisecond of slack keeps a picture that rounding puts just before the target:
            // after a seek to 2.0, one at 1.9995 is shown and one at 1.96 is dropped. The next
            // receive call releases the dropped picture.
            if (time + 1e-3 < skipBefore)
                continue;
            frame->time = time;
            if (!convertPicture(frame, reason))
                return static_cast<int>(Step::Error);
            av_frame_unref(decoded);
            return static_cast<int>(Step::Frame);
        }
        while (audio && !audioDone) {
            const int result = avcodec_receive_frame(audio, decoded);
            if (result == AVERROR(EAGAIN))
                break;
            if (result == AVERROR_EOF) {
                audioDone = true;
                break;
            }
            // A damaged piece of sound is skipped: the pictures carry the movie.
            if (result < 0)
                break;
            const double time = std::max(0.0, timeOf(decoded, audioStream));
            const bool made = convertSound(samples);
            av_frame_unref(decoded);
            // The length is known only after conversion. A piece that reaches past the seek target
            // is kept whole: for 2.0, one from 1.98 to 2.003 stays and one ending at 1.973 goes.
            if (!made || time + samples->seconds() < skipBefore)
                continue;
            samples->time = time;
            return static_cast<int>(Step::Samples);
        }
        return -1;
    }
};

MovieDecoder::MovieDecoder() : _state(new State) {
    // The player says why a movie failed in one line of its own.
    av_log_set_level(AV_LOG_QUIET);
}

MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::isStreamingUrlAllowed(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':')
            break;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return (scheme == "http" || scheme == "https") && url.compare(scheme.size(), 3, "://") == 0;
}

bool MovieDecoder::openBytes(std::vector<std::uint8_t> bytes, std::string* reason) {
    State& s = *_state;
    if (s.format)
        return fail(reason, "already open");
    if (bytes.empty())
        return fail(reason, "the file is empty");
    // The bytes must be in place before the format opens, since probing already reads them through
    // readBytes.
    s.bytes = std::move(bytes);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return fail(reason, "out of memory");
    s.io = avio_alloc_context(buffer, kIoBufferSize, 0, &s, &State::readBytes, nullptr, &State::seekBytes);
    if (!s.io) {
        // The buffer belongs to the input context only once that exists; until then it is freed
        // here.
        av_free(buffer);
        return fail(reason, "out of memory");
    }
    s.prepareFormat();
    s.format->pb = s.io;
    // Tells FFmpeg that the input is ours, so that closing the format does not close it.
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s.format->io_open = &State::refuseOpen;
    // Neither a name nor a format is given, so the kind of movie is found from its bytes.
    const int result = avformat_open_input(&s.format, nullptr, nullptr, nullptr);
    if (result < 0)
        return fail(reason, "not a movie: " + errorText(result));
    return s.openStreams(reason);
}

bool MovieDecoder::openUrl(const std::string& url, std::string* reason) {
    State& s = *_state;
    if (s.format)
        return fail(reason, "already open");
    if (!isStreamingUrlAllowed(url))
        return fail(reason, "only http and https URLs play as streams");
    s.prepareFormat();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kNetworkProtocols, 0);
    // In microseconds: a network read or write that stalls for 15 seconds fails.
    av_dict_set(&options, "rw_timeout", "15000000", 0);
    const int result = avformat_open_input(&s.format, url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, which stays ours to free.
    av_dict_free(&options);
    if (result < 0)
        return fail(reason, "cannot open the stream: " + errorText(result));
    return s.openStreams(reason);
}

int MovieDecoder::width() const {
    return _state->video ? _state->video->width : 0;
}

int MovieDecoder::height() const {
    return _state->video ? _state->video->height : 0;
}

// Also false when the movie has sound that could not be opened, as openStreams then resets the
// index.
bool MovieDecoder::hasAudio() const {
    return _state->audioStream >= 0;
}

// FFmpeg counts in microseconds, so 12500000 is 12.5 s. An unknown length, as a live stream may
// have, gives 0.
double MovieDecoder::duration() const {
    const AVFormatContext* format = _state->format;
    if (!format || format->duration == AV_NOPTS_VALUE || format->duration <= 0)
        return 0.0;
    return static_cast<double>(format->duration) / AV_TIME_BASE;
}

// Loops until a decoder yields something, the movie ends or an error stops it. Several packets may
// go in before the first picture comes out.
MovieDecoder::Step MovieDecoder::next(MovieFrame* frame, MovieSamples* samples, std::string* reason) {
    State& s = *_state;
    if (!s.video) {
        fail(reason, "not open");
        return Step::Error;
    }
    for (;;) {
        const int ready = s.receive(frame, samples, reason);
        if (ready >= 0)
            return static_cast<Step>(ready);
        if (s.videoDone && s.audioDone)
            return Step::End;
        if (s.flushed) {
            // Both decoders were told the input ended and neither has more.
            s.videoDone = true;
            s.audioDone = true;
            return Step::End;
        }
        const int read = av_read_frame(s.format, s.packet);
        // A read error at the end of the input counts as the end too, so a file cut short still
        // plays what it holds.
        if (read == AVERROR_EOF || (read < 0 && avio_feof(s.format->pb))) {
            s.flushed = true;
            // A null packet starts draining: the decoder gives out the pictures it held back, then
            // reports its end to receive().
            avcodec_send_packet(s.video, nullptr);
            if (s.audio)
                avcodec_send_packet(s.audio, nullptr);
            continue;
        }
        if (read < 0) {
            fail(reason, "cannot read the movie: " + errorText(read));
            return Step::Error;
        }
        int sent = 0;
        if (s.packet->stream_index == s.videoStream) {
            sent = avcodec_send_packet(s.video, s.packet);
        } else if (s.packet->stream_index == s.audioStream) {
            // A damaged piece of sound is skipped.
            avcodec_send_packet(s.audio, s.packet);
        }
        // The packet is reused, so its data is released after each round, also when no decoder
        // wanted it.
        av_packet_unref(s.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            fail(reason, "cannot decode a picture: " + errorText(sent));
            return Step::Error;
        }
    }
}

bool MovieDecoder::seek(double seconds, std::string* reason) {
    State& s = *_state;
    if (!s.video)
        return fail(reason, "not open");
    // Written this way round so that NaN becomes 0 as well as negative times.
    if (!(seconds > 0.0))
        seconds = 0.0;
    const AVStream* stream = s.format->streams[s.videoStream];
    // In the stream's units, in floating point first: a time past any stream's length (a
    // script's huge or infinite time) seeks to its end instead of wrapping an integer.
    constexpr double kFarthest = 4.0e18;
    // For 2.5 s at a time base of 1/90000 and a start of 90000, this gives 225000 and the target
    // is 315000. The cap lies below the largest 64-bit integer, so the cast is defined even for
    // infinity.
    const double units = std::min(seconds / av_q2d(stream->time_base), kFarthest);
    std::int64_t target = units >= 0.0 ? static_cast<std::int64_t>(units) : 0;
    if (stream->start_time != AV_NOPTS_VALUE && __builtin_add_overflow(target, stream->start_time, &target))
        target = stream->start_time < 0 ? 0 : std::numeric_limits<std::int64_t>::max();
    // Decoding can only begin at a key frame, so the jump goes backward and skipBefore hides the
    // pictures in between.
    const int result = av_seek_frame(s.format, s.videoStream, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0)
        return fail(reason, "cannot seek: " + errorText(result));
    // Drops pictures from the old place and ends draining, so that a movie that ran to its end
    // takes packets again.
    avcodec_flush_buffers(s.video);
    if (s.audio)
        avcodec_flush_buffers(s.audio);
    if (s.resampler) {
        // Closing and starting again discards the old sound still held inside but keeps the
        // settings.
        swr_close(s.resampler);
        swr_init(s.resampler);
    }
    s.flushed = false;
    s.videoDone = false;
    s.audioDone = s.audioStream < 0;
    s.skipBefore = seconds;
    s.lastFrameTime = -1.0;
    return true;
}

// Only raises the flag; FFmpeg polls it through interruptCheck and gives up a blocking call.
void MovieDecoder::interrupt() {
    _state->interrupted = true;
}

} // namespace host
