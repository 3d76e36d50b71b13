#include "Shutdown.h"

#include <windows.h>

#include <atomic>
#include <utility>

namespace {

// The status a console event asks for, 0 while none has come.
std::atomic<int> asked{0};
std::function<void()> keeper;

// Runs on a thread of its own. Ctrl+C and Ctrl+Break only raise the flag. For
// a closed console, a logoff or a shutdown, Windows ends the process once this
// returns, so it gives the frame loop the time to end the session first
// (Windows allows five seconds for the closed console).
BOOL WINAPI noteConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    asked = interrupt ? 130 : 256;
    if (!interrupt) ::Sleep(4000);
    return TRUE;
}

}  // namespace

namespace Shutdown {

void watchSignals() { ::SetConsoleCtrlHandler(noteConsoleEvent, TRUE); }

bool requested() { return asked != 0; }

int exitStatus(int otherwise) {
    const int status = asked;
    if (status == 130) return 130;
    return status != 0 ? 0 : otherwise;
}

// No X display to lose: the window library speaks to Windows itself.
void onLostDisplay(std::function<void()> keep) { keeper = std::move(keep); }

}  // namespace Shutdown
