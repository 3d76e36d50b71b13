#include "Shutdown.h"

#include "Console.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#ifdef QUILLMARSH_X11
#include <X11/Xlib.h>
#endif

namespace {

volatile std::sig_atomic_t caught = 0;
std::function<void()> keeper;

extern "C" void noteSignal(int number) { caught = number; }

#ifdef QUILLMARSH_X11
// Not a signal context: Xlib calls it on the main thread, where the keeper may
// write files. It must not return, or Xlib exits without them.
extern "C" int lostDisplay(Display*) {
    Console::error("the connection to the display was lost");
    if (keeper) keeper();
    std::fflush(stdout);
    // The window library's own clean-up would speak to the lost display.
    ::_exit(Shutdown::kLostDisplayStatus);
}
#endif

}  // namespace

namespace Shutdown {

void watchSignals() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait the frame loop is in ends early, so the flag is read soon.
    for (int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}

bool requested() { return caught != 0; }

int exitStatus(int otherwise) {
    if (caught == SIGINT) return 130;
    return caught != 0 ? 0 : otherwise;
}

void onLostDisplay(std::function<void()> keep) {
    keeper = std::move(keep);
#ifdef QUILLMARSH_X11
    XSetIOErrorHandler(lostDisplay);
#endif
}

}  // namespace Shutdown
