/*
 * Writes a video file, H.264 with AAC in MP4 or VP9 with Opus in WebM, from RGBA pictures and mono
 * float sound, using FFmpeg. Pictures are enlarged by whole pixels, converted to yuv420p and
 * encoded; sound is resampled, queued until a whole codec frame is there, then encoded. Both paths
 * end in one function that stamps the packets and hands them to the muxer. The order is open, then
 * pictures and sound, then finish, which drains the encoders and writes the trailer. After a
 * failed call on an open video, further additions and finish are refused.
 */
#include "VideoEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

struct Encoders {
    const char* picture;
    const char* sound;
};

Encoders encodersOf(VideoEncoder::Format format) {
    if (format == VideoEncoder::Format::Mp4) return {"libx264", "aac"};
    return {"libvpx-vp9", "libopus"};
}

// av_strerror fills in a generic text for a code it does not know, so the message is never left
// without a reason.
std::string reasonOf(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Both overloads return false whatever the error, so that a caller can set the message and leave
// in one statement.
bool fail(std::string& error, const std::string& what, int code) {
    error = what + ": " + reasonOf(code);
    return false;
}

bool fail(std::string& error, const std::string& what) {
    error = what;
    return false;
}

// Flat pixel art compresses well even at the fastest settings, and an export
// must run several times faster than the game plays on two cores.
void pictureOptions(VideoEncoder::Format format, AVDictionary** options) {
    if (format == VideoEncoder::Format::Mp4) {
        av_dict_set(options, "preset", "ultrafast", 0);
        av_dict_set(options, "tune", "animation", 0);
        av_dict_set(options, "crf", "20", 0);
        av_dict_set(options, "threads", "0", 0);
    } else {
        // With the bit rate at 0, crf alone sets the quality. tile-columns is a power of two, so 2
        // asks for up to 4 columns, and a lag of 0 turns off look-ahead.
        av_dict_set(options, "deadline", "realtime", 0);
        av_dict_set(options, "cpu-used", "8", 0);
        av_dict_set(options, "row-mt", "1", 0);
        av_dict_set(options, "crf", "32", 0);
        av_dict_set(options, "tile-columns", "2", 0);
        av_dict_set(options, "lag-in-frames", "0", 0);
        av_dict_set(options, "threads", "2", 0);
    }
}

// An option the encoder did not take is a setting silently lost: say so.
bool allTaken(AVDictionary* options, const std::string& what, std::string& error) {
    // FFmpeg removes the options it recognises from the dictionary when it opens a codec or writes
    // a header, so an entry still there was not used. The first one left is named.
    if (const AVDictionaryEntry* left = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX))
        return fail(error, what + ": the option " + left->key + " is unknown");
    return true;
}

}  // namespace

// The FFmpeg objects of one video. Every pointer starts null, so the destructor can clean up after
// an opening that stopped at any step. The two streams belong to the container and are not freed
// separately.
struct VideoEncoder::Parts {
    Stream stream;
    AVFormatContext* container = nullptr;
    AVCodecContext* picture = nullptr;
    AVStream* pictureStream = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* toYuv = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* waiting = nullptr;  ///< sound resampled, not yet a whole codec frame
    AVFrame* yuv = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::uint8_t> scaled;     ///< the RGBA picture at the video's size
    std::vector<std::uint8_t> resampled;  ///< one call's sound at the encoder's rate
    // Also the time of the next picture, since the picture encoder's time base is one frame.
    std::int64_t frames = 0;
    std::int64_t samples = 0;    ///< sent to the sound encoder, at its rate
    std::int64_t soundLead = 0;  ///< added to the sound's times as written, at that rate
    bool broken = false;         ///< a call failed: the file is unfinished for good

    ~Parts();
    bool open(const std::string& path, Format format, std::string& error);
    bool openPicture(const char* name, Format format, std::string& error);
    bool openSound(const char* name, std::string& error);
    bool openCodec(AVCodecContext* codec, const AVCodec* encoder, AVStream* to, AVDictionary* options,
                   const std::string& what, std::string& error);
    bool addFrame(const std::uint8_t* rgba, std::string& error);
    bool addSound(const float* samples, int count, std::string& error);
    bool finish(std::string& error);
    const std::uint8_t* scaleUp(const std::uint8_t* rgba);
    bool keep(int count, std::string& error);
    bool encodeWaitingSound(std::string& error);
    bool encode(AVCodecContext* codec, AVStream* to, const AVFrame* frame, const char* what,
                std::string& error);
};

// Releases everything but writes no trailer: a video dropped before finish() stays on disk
// incomplete.
VideoEncoder::Parts::~Parts() {
    av_packet_free(&packet);
    av_frame_free(&soundFrame);
    av_frame_free(&yuv);
    if (waiting) av_audio_fifo_free(waiting);
    swr_free(&resampler);
    sws_freeContext(toYuv);
    avcodec_free_context(&sound);
    avcodec_free_context(&picture);
    if (container) {
        // Freeing the container does not close its file, so that comes first. After a successful
        // finish() pb is already null and this does nothing.
        avio_closep(&container->pb);
        avformat_free_context(container);
    }
}

// The encoders are opened before the file is created, so settings they refuse leave no file
// behind. The header comes last because it describes both streams.
bool VideoEncoder::Parts::open(const std::string& path, Format format, std::string& error) {
    const Stream& s = stream;
    if (s.width <= 0 || s.height <= 0 || s.scale < 1 || s.scale > 6)
        return fail(error, "could not make the video: the picture size or scale is out of range");
    // yuv420p keeps one colour sample for each 2 by 2 block of pixels. A width of 161 at scale 3
    // gives 483 and is refused; at scale 2 it gives 322 and passes.
    if ((s.width * s.scale) % 2 != 0 || (s.height * s.scale) % 2 != 0)
        return fail(error, "could not make the video: its width and height must be even");
    if (s.framesPerSecondNum <= 0 || s.framesPerSecondDen <= 0 || s.sampleRate <= 0)
        return fail(error, "could not make the video: the frame rate or sample rate is out of range");
    const Encoders names = encodersOf(format);
    const std::string missing = missingEncoder(format);
    if (!missing.empty())
        return fail(error, "could not make the video: this FFmpeg has no encoder " + missing);

    // The one line given back says what failed; FFmpeg's own chatter (the
    // encoders' statistics) would only bury it.
    av_log_set_level(AV_LOG_ERROR);
    // The container is chosen by the format asked for, not by the path's extension.
    const char* muxer = format == Format::Mp4 ? "mp4" : "webm";
    int result = avformat_alloc_output_context2(&container, nullptr, muxer, path.c_str());
    if (result < 0) return fail(error, "could not make the video", result);
    if (!openPicture(names.picture, format, error) || !openSound(names.sound, error)) return false;
    packet = av_packet_alloc();
    if (!packet) return fail(error, "could not make the video", AVERROR(ENOMEM));

    result = avio_open(&container->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return fail(error, "could not create " + path, result);
    AVDictionary* options = nullptr;
    // The index at the front, so that a browser can play the file while it downloads.
    if (format == Format::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    // A WebM reader takes Opus's lead-in (the codec delay) off the times of the
    // sound: they are written with it, not below zero, nor with every stream
    // shifted, which would show the pictures that much after their sound.
    if (format == Format::WebM) {
        container->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
        // Known only once openSound() has opened the encoder. With a padding of 312 samples, a
        // first packet timed at -312 is written at 0.
        soundLead = sound->initial_padding;
    }
    result = avformat_write_header(container, &options);
    // Read before the dictionary is freed. If writing the header failed as well, that error
    // replaces this one.
    const bool taken = allTaken(options, "could not start the video", error);
    av_dict_free(&options);
    if (result < 0) return fail(error, "could not write the video", result);
    return taken;
}

// open() has already checked that the encoder exists, so codec is not null here. This runs before
// openSound(), which makes the pictures stream 0 and the sound stream 1.
bool VideoEncoder::Parts::openPicture(const char* name, Format format, std::string& error) {
    const std::string what = std::string("could not start the picture encoder ") + name;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    pictureStream = avformat_new_stream(container, nullptr);
    picture = avcodec_alloc_context3(codec);
    yuv = av_frame_alloc();
    if (!pictureStream || !picture || !yuv) return fail(error, what, AVERROR(ENOMEM));

    picture->width = stream.width * stream.scale;
    picture->height = stream.height * stream.scale;
    picture->pix_fmt = AV_PIX_FMT_YUV420P;
    // The inverse of the frame rate, so times count whole frames: 60000/1001 pictures a second
    // give a tick of 1001/60000 s and no rounding.
    picture->time_base = AVRational{stream.framesPerSecondDen, stream.framesPerSecondNum};
    picture->framerate = AVRational{stream.framesPerSecondNum, stream.framesPerSecondDen};
    // A key frame at least every two seconds, so seeking stays quick: 60/1 gives 120, 60000/1001
    // gives 119. The minimum of 1 covers rates below one picture in two seconds.
    picture->gop_size = std::max(1, 2 * stream.framesPerSecondNum / stream.framesPerSecondDen);
    picture->bit_rate = 0;  // quality by crf alone
    // BT.601 at limited range, as players assume for a picture this size;
    // the game's colours are sRGB, which have BT.709's primaries.
    picture->color_range = AVCOL_RANGE_MPEG;
    picture->colorspace = AVCOL_SPC_SMPTE170M;
    picture->color_primaries = AVCOL_PRI_BT709;
    picture->color_trc = AVCOL_TRC_IEC61966_2_1;

    AVDictionary* options = nullptr;
    pictureOptions(format, &options);
    if (!openCodec(picture, codec, pictureStream, options, what, error)) return false;

    // The format and size must be set before av_frame_get_buffer, which works out the planes from
    // them. This one frame is reused for every picture.
    yuv->format = picture->pix_fmt;
    yuv->width = picture->width;
    yuv->height = picture->height;
    int result = av_frame_get_buffer(yuv, 0);
    if (result < 0) return fail(error, what, result);
    // Same size: the scaling by whole pixels is done before, by scaleUp().
    toYuv = sws_getContext(picture->width, picture->height, AV_PIX_FMT_RGBA, picture->width,
                           picture->height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!toYuv) return fail(error, what + ": no conversion from RGBA to yuv420p");
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // The source is full range (1) and the result limited (0), so black becomes luma 16 and white
    // 235. Brightness stays 0, and 1 << 16 is a contrast and saturation of 1.0 in fixed point.
    if (sws_setColorspaceDetails(toYuv, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16) < 0)
        return fail(error, what + ": no conversion to BT.601 at limited range");
    // At scale 1 the caller's picture is converted directly and this buffer stays empty. Widening
    // to size_t first keeps the product out of int.
    if (stream.scale > 1) scaled.resize(std::size_t(picture->width) * picture->height * 4);
    return true;
}

bool VideoEncoder::Parts::openSound(const char* name, std::string& error) {
    const std::string what = std::string("could not start the sound encoder ") + name;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    soundStream = avformat_new_stream(container, nullptr);
    sound = avcodec_alloc_context3(codec);
    soundFrame = av_frame_alloc();
    if (!soundStream || !sound || !soundFrame) return fail(error, what, AVERROR(ENOMEM));

    // Float samples, planar or not: with one channel both are the same bytes.
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    // The encoder's list ends with AV_SAMPLE_FMT_NONE. Should it offer both float formats, the
    // later one is taken.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) format = *f;
    if (format == AV_SAMPLE_FMT_NONE) return fail(error, what + ": it takes no float samples");
    const bool opus = codec->id == AV_CODEC_ID_OPUS;
    sound->sample_fmt = format;
    // Opus has no 44100 Hz mode, so its sound goes in at 48000. The game's own rate may differ
    // from either; the resampler set up below bridges them.
    sound->sample_rate = opus ? 48000 : 44100;
    sound->bit_rate = opus ? 96000 : 128000;
    // One tick is one sample, so the running sample count serves directly as the time of a sound
    // frame.
    sound->time_base = AVRational{1, sound->sample_rate};
    av_channel_layout_default(&sound->ch_layout, 1);
    AVDictionary* options = nullptr;
    // FFmpeg's default AAC search costs five times as much, for sound that is
    // only square waves and noise.
    if (!opus) av_dict_set(&options, "aac_coder", "fast", 0);
    if (!openCodec(sound, codec, soundStream, options, what, error)) return false;

    AVChannelLayout mono{};
    av_channel_layout_default(&mono, 1);
    // Set up after the codec is open, from the settings it runs with. The input is one channel of
    // packed floats at the stream's sample rate.
    int result = swr_alloc_set_opts2(&resampler, &sound->ch_layout, format, sound->sample_rate, &mono,
                                     AV_SAMPLE_FMT_FLT, stream.sampleRate, 0, nullptr);
    if (result >= 0) result = swr_init(resampler);
    if (result < 0) return fail(error, what + " (resampling)", result);

    // A frame size of 0 means the encoder takes any length, and 1024 is then used. Otherwise each
    // frame has to hold exactly this many samples.
    const int frameSize = sound->frame_size > 0 ? sound->frame_size : 1024;
    // The size is only a start: the queue grows when more is written than fits.
    waiting = av_audio_fifo_alloc(format, 1, frameSize);
    if (!waiting) return fail(error, what, AVERROR(ENOMEM));
    soundFrame->format = format;
    soundFrame->sample_rate = sound->sample_rate;
    soundFrame->nb_samples = frameSize;
    result = av_channel_layout_copy(&soundFrame->ch_layout, &sound->ch_layout);
    if (result >= 0) result = av_frame_get_buffer(soundFrame, 0);
    if (result < 0) return fail(error, what, result);
    return true;
}

// Opens `codec`, set up but for its options, with `encoder`, and gives its
// stream the codec's parameters and time base. Frees `options`; `what` begins
// every error line.
bool VideoEncoder::Parts::openCodec(AVCodecContext* codec, const AVCodec* encoder, AVStream* to,
                                    AVDictionary* options, const std::string& what, std::string& error) {
    // Such containers store the codec's header once, ahead of the packets. The flag has to be set
    // before the codec is opened, or the header would not be put where the muxer looks for it.
    if (container->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The call replaces the dictionary with one of the options it did not use, so it is checked
    // next and freed on every path.
    int result = avcodec_open2(codec, encoder, &options);
    const bool taken = allTaken(options, what, error);
    av_dict_free(&options);
    if (result < 0) return fail(error, what, result);
    if (!taken) return false;
    // Copied after opening, because the encoder fills in its header data only then.
    result = avcodec_parameters_from_context(to->codecpar, codec);
    if (result < 0) return fail(error, what, result);
    // A proposal: avformat_write_header may choose another time base for the stream, which is why
    // encode() rescales each packet.
    to->time_base = codec->time_base;
    return true;
}

// Repeats each pixel, then each row, scale times: at scale 2 the row A B becomes A A B B, written
// twice. The result is the caller's own buffer at scale 1, else one that the next call overwrites.
const std::uint8_t* VideoEncoder::Parts::scaleUp(const std::uint8_t* rgba) {
    const int scale = stream.scale;
    if (scale == 1) return rgba;
    const std::size_t rowBytes = std::size_t(stream.width) * scale * 4;
    std::uint8_t* out = scaled.data();
    for (int y = 0; y < stream.height; ++y) {
        const std::uint8_t* in = rgba + std::size_t(y) * stream.width * 4;
        std::uint8_t* row = out;
        for (int x = 0; x < stream.width; ++x, in += 4)
            for (int copy = 0; copy < scale; ++copy, out += 4) std::memcpy(out, in, 4);
        // The first copy of the row is already written, so the count starts at 1. The source row
        // is complete and does not overlap the target.
        for (int copy = 1; copy < scale; ++copy, out += rowBytes) std::memcpy(out, row, rowBytes);
    }
    return scaled.data();
}

bool VideoEncoder::Parts::addFrame(const std::uint8_t* rgba, std::string& error) {
    const std::uint8_t* planes[1] = {scaleUp(rgba)};
    const int strides[1] = {picture->width * 4};
    // The encoder may still hold a reference to the last picture's buffer. In that case the frame
    // gets a buffer of its own, so that drawing the new picture does not alter the old one.
    int result = av_frame_make_writable(yuv);
    if (result < 0) return fail(error, "could not encode the picture", result);
    result = sws_scale(toYuv, planes, strides, 0, picture->height, yuv->data, yuv->linesize);
    if (result != picture->height) return fail(error, "could not convert the picture to yuv420p");
    yuv->pts = frames++;
    return encode(picture, pictureStream, yuv, "could not encode the picture", error);
}

// Null samples with a count of 0 make the resampler give up what it still holds, as finish()
// needs. Otherwise it may keep a few samples back, so made can differ from call to call.
bool VideoEncoder::Parts::addSound(const float* samples, int count, std::string& error) {
    // An upper bound that includes samples held back from earlier calls. The buffer only grows
    // here, so repeated calls rarely allocate.
    const int room = swr_get_out_samples(resampler, count);
    if (room < 0) return fail(error, "could not resample the sound", room);
    resampled.resize(std::max<std::size_t>(resampled.size(), std::size_t(room) * sizeof(float)));
    std::uint8_t* out[1] = {resampled.data()};
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
    const int made = swr_convert(resampler, out, room, samples ? in : nullptr, count);
    if (made < 0) return fail(error, "could not resample the sound", made);
    return keep(made, error) && encodeWaitingSound(error);
}

// Queues the first count samples of resampled, which the caller has just filled with sound or with
// silence.
bool VideoEncoder::Parts::keep(int count, std::string& error) {
    void* data[1] = {resampled.data()};
    const int kept = av_audio_fifo_write(waiting, data, count);
    if (kept < count) return fail(error, "could not keep the sound", kept < 0 ? kept : AVERROR(ENOMEM));
    return true;
}

bool VideoEncoder::Parts::encodeWaitingSound(std::string& error) {
    // Less than one codec frame stays queued for the next call: with frames of 1024, 2500 waiting
    // samples give two frames and leave 452.
    while (av_audio_fifo_size(waiting) >= soundFrame->nb_samples) {
        int result = av_frame_make_writable(soundFrame);
        if (result < 0) return fail(error, "could not encode the sound", result);
        void** data = reinterpret_cast<void**>(soundFrame->data);
        result = av_audio_fifo_read(waiting, data, soundFrame->nb_samples);
        if (result < soundFrame->nb_samples)
            return fail(error, "could not encode the sound", result < 0 ? result : AVERROR_BUG);
        // The time of the frame's first sample, so with frames of 1024 the times run 0, 1024,
        // 2048.
        soundFrame->pts = samples;
        samples += soundFrame->nb_samples;
        if (!encode(sound, soundStream, soundFrame, "could not encode the sound", error)) return false;
    }
    return true;
}

// Sends one frame and writes every packet that is ready, which may be none or several. A null
// frame tells the encoder that no more will come and drains it.
bool VideoEncoder::Parts::encode(AVCodecContext* codec, AVStream* to, const AVFrame* frame,
                                 const char* what, std::string& error) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return fail(error, what, result);
    for (;;) {
        result = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants another frame first, EOF that it is drained. Neither is a
        // failure.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return fail(error, what, result);
        // A picture lasts one frame; without it, the last one would get no time on screen.
        if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
        if (to == soundStream) {
            // Still in the codec's ticks, one per sample, so the lead is added before the times
            // are rescaled.
            packet->pts += soundLead;
            packet->dts += soundLead;
        }
        // For example, picture 3 at 1/60 s a tick becomes 50 in a stream that counts milliseconds.
        av_packet_rescale_ts(packet, codec->time_base, to->time_base);
        packet->stream_index = to->index;
        // The muxer holds packets back until it can write both streams in order of time. It takes
        // over the packet's data, leaving the packet empty for the next round.
        result = av_interleaved_write_frame(container, packet);
        av_packet_unref(packet);
        // The muxer may only have buffered the bytes: a failed write shows in pb.
        if (result >= 0 && container->pb->error < 0) result = container->pb->error;
        if (result < 0) return fail(error, "could not write the video", result);
    }
}

bool VideoEncoder::Parts::finish(std::string& error) {
    // The resampler's last samples, then silence up to a whole codec frame, so
    // the sound ends within one codec frame of the pictures.
    if (!addSound(nullptr, 0, error)) return false;
    const int part = av_audio_fifo_size(waiting) % soundFrame->nb_samples;
    if (part > 0) {
        // With 452 of 1024 samples left over, 572 samples of silence complete the frame. Zero
        // bytes are 0.0 as floats.
        const int silence = soundFrame->nb_samples - part;
        resampled.assign(std::size_t(silence) * sizeof(float), 0);
        if (!keep(silence, error) || !encodeWaitingSound(error)) return false;
    }
    // Both encoders have to be drained before the trailer, or the packets they still hold would be
    // missing from the file.
    if (!encode(sound, soundStream, nullptr, "could not encode the sound", error) ||
        !encode(picture, pictureStream, nullptr, "could not encode the picture", error))
        return false;
    int result = av_write_trailer(container);
    if (result >= 0 && container->pb->error < 0) result = container->pb->error;
    if (result < 0) return fail(error, "could not write the video", result);
    // Closing writes out the last buffered bytes, so it can fail too, for instance on a full disk.
    // It also sets pb to null, so the destructor does not close the file again.
    result = avio_closep(&container->pb);
    if (result < 0) return fail(error, "could not write the video", result);
    return true;
}

// Gives the name of the first encoder this FFmpeg was built without, the picture's before the
// sound's, or an empty string when both are there.
std::string VideoEncoder::missingEncoder(Format format) {
    const Encoders names = encodersOf(format);
    for (const char* name : {names.picture, names.sound})
        if (!avcodec_find_encoder_by_name(name)) return name;
    return "";
}

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::open(const std::string& path, Format format, const Stream& stream,
                        std::string& error) {
    if (parts) return fail(error, "could not make the video: another one is being written");
    // Built aside and moved into parts only once everything is open, so a failed opening is
    // cleaned up at the end of this function and another can be tried.
    auto opened = std::make_unique<Parts>();
    opened->stream = stream;
    if (!opened->open(path, format, error)) return false;
    parts = std::move(opened);
    return true;
}

bool VideoEncoder::addFrame(const std::uint8_t* rgba, std::string& error) {
    if (!parts || parts->broken) return fail(error, "could not encode the picture: no video is open");
    // A failure marks the video as broken, and later calls stop at the check above instead of
    // using encoders in an unknown state.
    parts->broken = !parts->addFrame(rgba, error);
    return !parts->broken;
}

bool VideoEncoder::addSound(const float* samples, std::size_t count, std::string& error) {
    if (!parts || parts->broken) return fail(error, "could not encode the sound: no video is open");
    // The resampler counts in int: long sounds go through in pieces.
    const std::size_t piece = 1 << 16;
    // 150000 samples go through as 65536, 65536 and 18928. A failure ends the loop, and a count of
    // 0 succeeds without doing anything.
    for (std::size_t done = 0; done < count && !parts->broken; done += piece)
        parts->broken = !parts->addSound(samples + done, int(std::min(piece, count - done)), error);
    return !parts->broken;
}

bool VideoEncoder::finish(std::string& error) {
    if (!parts || parts->broken) return fail(error, "could not finish the video: no video is open");
    if (!parts->finish(error)) {
        parts->broken = true;
        return false;
    }
    // Frees the encoders and lets open() start another video with this object.
    parts.reset();
    return true;
}
