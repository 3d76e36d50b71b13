#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Writes a video file of the game's pictures and sound through FFmpeg's
// libraries: one addFrame() a pass, the pass's sound through addSound() in
// pieces of any size, then finish(). The picture is scaled by whole pixels
// (nearest) before it is turned into yuv420p, so the pixel art stays sharp;
// the sound is mono. Every call that fails returns false and says in one line
// what failed and why; after that only the destructor is of use.
class VideoEncoder {
public:
    enum class Format { Mp4, WebM };  ///< H.264 yuv420p + AAC in MP4; VP9 yuv420p + Opus in WebM
    struct Stream {
        int width = 400, height = 300;   ///< the picture as the game draws it
        int scale = 2;                   ///< whole-pixel scale, nearest neighbour (1 to 6)
        int framesPerSecondNum = 60;     ///< frame rate as a fraction: 60 * P / 100 frames a second
        int framesPerSecondDen = 1;
        int sampleRate = 44100;          ///< of the mono float samples given to addSound
    };
    /// The name of the first encoder `format` needs that the installed FFmpeg
    /// lacks ("libx264", "aac", "libvpx-vp9", "libopus"), or "" when all are there.
    static std::string missingEncoder(Format format);
    VideoEncoder();
    ~VideoEncoder();  ///< releases everything; an unfinished file is left for the caller to remove
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    /// Creates `path` (the caller passes a temporary name; the container is `format`, not the path's extension).
    bool open(const std::string& path, Format format, const Stream& stream, std::string& error);
    /// The next frame: width*height RGBA pixels, rows top to bottom (as sf::Image gives them).
    bool addFrame(const std::uint8_t* rgba, std::string& error);
    /// The next `count` mono samples in [-1, 1] at stream.sampleRate (any count, any time).
    bool addSound(const float* samples, std::size_t count, std::string& error);
    /// Encodes what is buffered, drains the encoders, writes the trailer and closes the file.
    bool finish(std::string& error);

private:
    struct Parts;                  ///< the FFmpeg side, kept out of this header
    std::unique_ptr<Parts> parts;  ///< set while a file is open
};
