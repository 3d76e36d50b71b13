#pragma once

#include "VideoEncoding.h"

#include <memory>
#include <string>

// The video encoder's module, quillmarsh-export.so, opened on first use from
// the folder of the game's own binary (never from a search path, so that no
// other file stands in for it) and kept open. Only a video export opens it:
// the game's binary links none of FFmpeg's libraries.
namespace EncoderModule {

/// Where the module is looked for: beside the running binary.
std::string path();
/// A new encoder from the module, or null with `error` saying in one line
/// why the module could not be loaded.
std::unique_ptr<VideoEncoding> make(std::string& error);

}  // namespace EncoderModule
