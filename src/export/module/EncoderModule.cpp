// The door of quillmarsh-export.so: the one function the game looks up in it
// when a video is to be written.

#include "VideoEncoder.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) VideoEncoding* quillmarsh_make_video_encoder() {
    return new VideoEncoder;
}

static_assert(std::is_same_v<decltype(&quillmarsh_make_video_encoder), VideoEncoding::MakeEncoder>);
