#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a video export asks of its encoder. The encoder that speaks to
// FFmpeg (VideoEncoder) lives in a module of its own, quillmarsh-export.so,
// which the game loads only when it writes a video: playing, watching and
// verifying load none of FFmpeg's libraries. The module makes its encoders
// with the one function it exports, kMakeEncoder.
class VideoEncoding {
public:
    enum class Format { Mp4, WebM };  ///< H.264 yuv420p + AAC in MP4; VP9 yuv420p + Opus in WebM
    struct Stream {
        int width = 400, height = 300;   ///< the picture as the game draws it
        int scale = 2;                   ///< whole-pixel scale, nearest neighbour (1 to 6)
        int framesPerSecondNum = 60;     ///< frame rate as a fraction: 60 * P / 100 frames a second
        int framesPerSecondDen = 1;
        int sampleRate = 44100;          ///< of the mono float samples given to addSound
    };

    virtual ~VideoEncoding() = default;
    /// The name of the first encoder `format` needs that the installed FFmpeg
    /// lacks ("libx264", "aac", "libvpx-vp9", "libopus"), or "" when all are there.
    virtual std::string missing(Format format) const = 0;
    /// Creates `path` (the caller passes a temporary name; the container is `format`, not the path's extension).
    virtual bool open(const std::string& path, Format format, const Stream& stream, std::string& error) = 0;
    /// The next frame: width*height RGBA pixels, rows top to bottom (as sf::Image gives them).
    virtual bool addFrame(const std::uint8_t* rgba, std::string& error) = 0;
    /// The next `count` mono samples in [-1, 1] at stream.sampleRate (any count, any time).
    virtual bool addSound(const float* samples, std::size_t count, std::string& error) = 0;
    /// Encodes what is buffered, drains the encoders, writes the trailer and closes the file.
    virtual bool finish(std::string& error) = 0;

    /// The module's function that makes an encoder (owned by the caller).
    using MakeEncoder = VideoEncoding* (*)();
    static constexpr const char* kMakeEncoder = "quillmarsh_make_video_encoder";
};
