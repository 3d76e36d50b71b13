/*
 * Opens one X display connection on the first call and returns that same pointer from then on;
 * built without QUILLMARSH_X11, it returns null.
 */
#include "DisplayConnection.h"

#ifdef QUILLMARSH_X11
#include <X11/Xlib.h>

namespace {

struct Connection {
    Display* display = XOpenDisplay(nullptr);

    Connection() = default;
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
    // A copy would close the same display twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

}  // namespace

_XDisplay* DisplayConnection::get() {
    // A failed open is kept as well: later calls return null without trying again.
    static Connection connection;
    return connection.display;
}
#else
_XDisplay* DisplayConnection::get() { return nullptr; }
#endif
