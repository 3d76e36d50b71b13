#pragma once

#include "VideoEncoding.h"

#include <cstdint>
#include <optional>
#include <string>

namespace CommandLine {
struct Options;
}

// A replay written as a video file (--export-video): played unpaced from its
// first pass to its last, each pass drawn once into a 400x300 picture and
// mixed offline (SoundMix); the passes of the chosen segment become the
// video's frames and sound, one frame a pass. Passes outside the segment are
// still played, unseen and unheard, so the game and its sound are where they
// would be, and the replay's end proves the video shows the recorded run.
//
// The file is written under a temporary name beside OUT and renamed at the
// end; whatever stops the export first (a replay that does not verify, a
// write error, Ctrl+C, the window closed) leaves neither. The player's volume
// settings do not apply: a shared video sounds as the game does.
namespace VideoExport {

/// The passes of a replay a video holds: from `first` up to, not with, `end`
/// (passes counted from 0).
struct Segment {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};

/// The segment --from and --to choose of `passCount` passes; --to past the
/// end means the end. Empty (first == end) when no pass falls within.
Segment segmentOf(std::int64_t fromMicroseconds, std::optional<std::int64_t> toMicroseconds,
                  std::uint64_t passCount, int speedPercent);
/// The format OUT's extension names (any case); `videos` gives MP4.
VideoEncoding::Format formatOf(const std::string& output);

/// Runs the whole export for `options` of the replay at `replayFile` (best
/// and last already resolved). Says every failure in one line; returns the
/// exit status: 0 written, 1 failed (no file left), 2 an unreadable replay or
/// a segment past its end, 130 stopped with Ctrl+C.
int run(const CommandLine::Options& options, const std::string& replayFile);

}  // namespace VideoExport
