#pragma once

#include "VideoEncoding.h"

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
class VideoEncoder : public VideoEncoding {
public:
    /// The name of the first encoder `format` needs that the installed FFmpeg
    /// lacks ("libx264", "aac", "libvpx-vp9", "libopus"), or "" when all are there.
    static std::string missingEncoder(Format format);
    VideoEncoder();
    ~VideoEncoder() override;  ///< releases everything; an unfinished file is left for the caller to remove
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    std::string missing(Format format) const override { return missingEncoder(format); }
    bool open(const std::string& path, Format format, const Stream& stream, std::string& error) override;
    bool addFrame(const std::uint8_t* rgba, std::string& error) override;
    bool addSound(const float* samples, std::size_t count, std::string& error) override;
    bool finish(std::string& error) override;

private:
    struct Parts;                  ///< the FFmpeg side, kept out of this header
    std::unique_ptr<Parts> parts;  ///< set while a file is open
};
