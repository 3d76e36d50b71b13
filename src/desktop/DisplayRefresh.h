#pragma once

namespace sf {
class Window;
}

// The refresh rate of the display a window is shown on, as its current mode
// has it: XRandR on Linux (the output under the window's centre, or the
// primary one), the display settings on Windows.
namespace DisplayRefresh {

/// Refreshes a second, or 0 where it cannot be known (no XRandR, a virtual
/// display reporting none).
double of(const sf::Window& window);

}  // namespace DisplayRefresh
