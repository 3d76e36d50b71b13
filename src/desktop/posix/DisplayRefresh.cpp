/*
 * Finds the refresh rate of the monitor a window is on through XRandR: the window's centre is
 * translated to root coordinates, the CRTC covering that point is looked up, and the rate is
 * computed from that CRTC's mode timings. When no CRTC covers the centre, the primary output's is
 * tried. A result of 0 means the rate is not known, as in a build without XRandR.
 */
#include "DisplayRefresh.h"

#include <SFML/Window/Window.hpp>

#ifdef QUILLMARSH_XRANDR
#include "DisplayConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

double rateOf(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    // A double, since interlacing can leave half a line: with a vTotal of 1125, 74250000 / (2200 *
    // 562.5) gives 60 fields a second.
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.dotClock == 0 || mode.hTotal == 0 || lines <= 0) return 0;
    return static_cast<double>(mode.dotClock) / (mode.hTotal * lines);
}

double rateOfCrtc(Display* display, XRRScreenResources* resources, RRCrtc crtc) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    if (!info) return 0;
    double rate = 0;
    // The CRTC names its mode by id alone; the timings are in the resource list. An id not found
    // there leaves the rate at 0.
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == info->mode) rate = rateOf(resources->modes[i]);
    XRRFreeCrtcInfo(info);
    return rate;
}

// The CRTC showing the point (x, y) of the root window; 0 when none does.
RRCrtc crtcAt(Display* display, XRRScreenResources* resources, int x, int y) {
    RRCrtc found = 0;
    for (int i = 0; i < resources->ncrtc && !found; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info) continue;
        // A CRTC without a mode is switched off. The right and bottom edges are exclusive: with
        // 1920 columns starting at 0, x = 1920 belongs to the neighbour.
        if (info->mode != 0 && x >= info->x && y >= info->y && x < info->x + static_cast<int>(info->width) &&
            y < info->y + static_cast<int>(info->height))
            found = resources->crtcs[i];
        XRRFreeCrtcInfo(info);
    }
    return found;
}

RRCrtc primaryCrtc(Display* display, XRRScreenResources* resources, ::Window root) {
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (!primary) return resources->ncrtc > 0 ? resources->crtcs[0] : 0;
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary);
    if (!output) return 0;
    const RRCrtc crtc = output->crtc;
    XRRFreeOutputInfo(output);
    return crtc;
}

}  // namespace

double DisplayRefresh::of(const sf::Window& window) {
    Display* display = DisplayConnection::get();
    int eventBase = 0, errorBase = 0;
    if (!display || !XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
    const ::Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return 0;
    const sf::Vector2u size = window.getSize();
    int x = 0, y = 0;
    ::Window child = 0;
    RRCrtc crtc = 0;
    // The handle is the window's on the server, whichever connection made it.
    if (XTranslateCoordinates(display, static_cast<::Window>(window.getSystemHandle()), root,
                              static_cast<int>(size.x / 2), static_cast<int>(size.y / 2), &x, &y, &child))
        crtc = crtcAt(display, resources, x, y);
    if (!crtc) crtc = primaryCrtc(display, resources, root);
    const double rate = crtc ? rateOfCrtc(display, resources, crtc) : 0;
    XRRFreeScreenResources(resources);
    return rate;
}
#else
double DisplayRefresh::of(const sf::Window&) { return 0; }
#endif
