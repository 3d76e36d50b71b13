#pragma once

#include "Devices.h"
#include "ReplayFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Game;

// Records a session while it plays: wraps the real devices, passes every
// query on to them and writes down, pass by pass, which query was asked, with
// which arguments, and what it answered. Identical consecutive passes are
// kept as one pass and a count, and each distinct pass is stored once.
//
// The frame loop calls beginFrame() (forwarded), polls the window, then
// beginPass(updates) before the pass's update; Game::input.devices points at
// the recorder.
class RecordingDevices : public Devices {
public:
    /// Records the answers of `devices`, which must outlive the recorder;
    /// `seed` is the value the game's generator was seeded with before the
    /// Game was built; `speedPercent` the game speed the session is paced at.
    RecordingDevices(Devices& devices, std::uint32_t seed, std::uint8_t speedPercent = 100);
    /// Records a session taken over from the replay `source` after its pass
    /// `passes`: holds that replay's first `passes` passes (and its seed and
    /// speed) as if it had recorded them itself, the last of them still open,
    /// so that the next beginPass() begins pass `passes` + 1; encode() marks
    /// the file as taken over there from `sourceName` (a file name; any
    /// folder before it is dropped). `passes` beyond the replay's end stops
    /// at its end; 0 is a session of the replay's seed that nobody took over.
    RecordingDevices(Devices& devices, const ReplayData& source, std::uint64_t passes,
                   const std::string& sourceName);

    /// Forwards to the wrapped devices (the real ones take their snapshot).
    void beginFrame() override;
    /// Starts the next pass; `updates` says whether the game updates in it.
    /// Queries asked before the first pass are answered but not recorded.
    void beginPass(bool updates);

    bool isKeyPressed(int key) const override;
    bool isJoystickConnected(unsigned id) const override;
    unsigned getButtonCount(unsigned id) const override;
    bool isButtonPressed(unsigned id, unsigned button) const override;
    bool hasAxis(unsigned id, int axis) const override;
    float getAxisPosition(unsigned id, int axis) const override;

    /// The whole replay file as it stands: the passes so far, the one under
    /// way included, and the digest of `game` now. Call it between passes or
    /// after the current pass's update.
    std::string encode(const Game& game) const;

    /// The passes after the first `fromPass`, the open one included, as runs
    /// of pass kinds, for writing a recording down as it goes. `newKinds` gets
    /// the bytes of the kinds numbered `knownKinds` and above: the ones those
    /// passes bring. Call it after a pass, as encode().
    void passesSince(std::uint64_t fromPass, std::uint32_t knownKinds,
                     std::vector<std::string>& newKinds, std::vector<ReplayRun>& tailRuns) const;

    /// Passes begun so far.
    std::uint64_t passCount() const { return passes; }
    /// The seed given at construction.
    std::uint32_t seed() const { return seedValue; }
    /// The game speed given at construction, in percent.
    std::uint8_t speedPercent() const { return speed; }
    /// Where the session was taken over from another replay; pass 0 when it
    /// was not. A taken-over session counts in no record.
    const ReplayTakeover& takeover() const { return takeoverMark; }

private:
    void note(ReplayQuery::Kind kind, std::uint32_t first, std::uint32_t second,
              std::uint32_t answer) const;
    void closePass();
    std::string encodeWith(const std::vector<std::string>& passKinds,
                           const std::vector<ReplayRun>& passRuns, std::uint64_t digest) const;
    // The index of the open pass's bytes among the stored kinds, or the number
    // of stored kinds if they are new.
    std::uint32_t kindOfOpenPass() const;

    Devices& devices;
    std::uint32_t seedValue;
    std::uint8_t speed;
    std::uint64_t passes = 0;
    ReplayTakeover takeoverMark;

    // The open pass's bytes, written in place: used bytes, then spare room.
    mutable std::vector<unsigned char> open;
    mutable std::size_t used = 0;

    std::vector<std::string> kinds;
    std::unordered_map<std::string, std::uint32_t> kindIndex;
    std::vector<ReplayRun> runs;
};
