#include "DisplayRefresh.h"

#include <SFML/Window/Window.hpp>

#include <windows.h>

// Windows gives whole hertz, and the NTSC rates (59.94, 119.88 Hz) one below
// the rate they are 1000/1001 of: read back as the display runs.
double DisplayRefresh::of(const sf::Window& window) {
    HMONITOR monitor = MonitorFromWindow(window.getSystemHandle(), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEXW info;
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return 0;
    DEVMODEW mode;
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    // 0 and 1 stand for the hardware's default rate.
    const DWORD hertz = mode.dmDisplayFrequency;
    if (hertz <= 1) return 0;
    if ((hertz + 1) % 30 == 0) return (hertz + 1) * 1000.0 / 1001.0;
    return static_cast<double>(hertz);
}
