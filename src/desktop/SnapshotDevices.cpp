/*
 * Answers a frame's key queries from one bit map of the keyboard fetched from the X server.
 * beginFrame() fills keySnapshot through readKeyboard() and keeps its result in hasSnapshot;
 * isKeyPressed() then reads the array, or passes the query on to Devices when that result was
 * false. The symbol table, the key codes and the snapshot share one index, the key number, so
 * their orders must agree.
 */
#include "SnapshotDevices.h"

#include "DisplayConnection.h"

#ifdef QUILLMARSH_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace {

#ifdef QUILLMARSH_X11
// The X key symbol the window library asks about for each sf::Keyboard::Key,
// in key code order.
constexpr KeySym keySymbols[SnapshotDevices::keyCount] = {
    XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j, XK_k, XK_l, XK_m,
    XK_n, XK_o, XK_p, XK_q, XK_r, XK_s, XK_t, XK_u, XK_v, XK_w, XK_x, XK_y, XK_z,
    XK_0, XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9,
    XK_Escape,
    XK_Control_L, XK_Shift_L, XK_Alt_L, XK_Super_L,
    XK_Control_R, XK_Shift_R, XK_Alt_R, XK_Super_R,
    XK_Menu, XK_bracketleft, XK_bracketright, XK_semicolon, XK_comma, XK_period,
    XK_apostrophe, XK_slash, XK_backslash, XK_grave, XK_equal, XK_minus, XK_space,
    XK_Return, XK_BackSpace, XK_Tab, XK_Prior, XK_Next, XK_End, XK_Home, XK_Insert,
    XK_Delete, XK_KP_Add, XK_KP_Subtract, XK_KP_Multiply, XK_KP_Divide,
    XK_Left, XK_Right, XK_Up, XK_Down,
    XK_KP_Insert, XK_KP_End, XK_KP_Down, XK_KP_Page_Down, XK_KP_Left, XK_KP_Begin,
    XK_KP_Right, XK_KP_Home, XK_KP_Up, XK_KP_Page_Up,
    XK_F1, XK_F2, XK_F3, XK_F4, XK_F5, XK_F6, XK_F7, XK_F8, XK_F9, XK_F10,
    XK_F11, XK_F12, XK_F13, XK_F14, XK_F15,
    XK_Pause,
};

// The key codes of the symbols, looked up once on the game's own connection.
struct KeyCodes {
    Display* display = DisplayConnection::get();
    KeyCode codes[SnapshotDevices::keyCount] = {};

    KeyCodes() {
        if (!display) return;
        for (int key = 0; key < SnapshotDevices::keyCount; ++key)
            codes[key] = XKeysymToKeycode(display, keySymbols[key]);
    }
};

// Reads the whole keyboard in one request. False where there is no display.
bool readKeyboard(std::array<bool, SnapshotDevices::keyCount>& down) {
    // Built on the first call and kept, so the key codes, or the lack of a display, found then
    // hold for the rest of the process.
    static KeyCodes keys;
    if (!keys.display) return false;
    char keymap[32];
    XQueryKeymap(keys.display, keymap);
    for (int key = 0; key < SnapshotDevices::keyCount; ++key) {
        const KeyCode code = keys.codes[key];
        // The keymap has one bit for each of 256 key codes, lowest bit first: code 38 is bit 6 of
        // byte 4. Code 0 means that no key gives the symbol, so it reads as up.
        down[key] = code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
    }
    return true;
}
#else
// Without X11 hasSnapshot stays false, and isKeyPressed() asks Devices each time.
bool readKeyboard(std::array<bool, SnapshotDevices::keyCount>&) { return false; }
#endif

}  // namespace

void SnapshotDevices::beginFrame() { hasSnapshot = readKeyboard(keySnapshot); }

bool SnapshotDevices::isKeyPressed(int key) const {
    // Checked before either source is asked, so a number outside the table reads as up and never
    // indexes the array.
    if (key < 0 || key >= keyCount) return false;
    if (hasSnapshot) return keySnapshot[key];
    return Devices::isKeyPressed(key);
}

SnapshotDevices& SnapshotDevices::instance() {
    static SnapshotDevices real;
    return real;
}
