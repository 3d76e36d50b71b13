#pragma once

#include "Devices.h"

#include <array>

// The real keyboard and gamepads as the game plays them: every key query of a
// pass is answered from one snapshot of the whole keyboard, taken by
// beginFrame(), one round trip to the window system a frame instead of one
// for each of the 101 keys. Until the first snapshot, and where no snapshot
// can be taken, each query asks the keyboard itself; gamepads are always
// asked as they are queried.
class SnapshotDevices : public Devices {
public:
    /// Takes the frame's keyboard snapshot.
    void beginFrame() override;
    /// Is key `key` down in the frame's snapshot?
    bool isKeyPressed(int key) const override;

    /// The one instance the program plays with.
    static SnapshotDevices& instance();

private:
    std::array<bool, keyCount> keySnapshot{};
    bool hasSnapshot = false;
};
