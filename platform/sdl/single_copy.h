// Only one copy of the game runs for a user. The first copy holds a lock file and listens on a
// local socket beside it; a later start finds the lock taken, asks the running copy to come to
// the front, and ends.
#pragma once

namespace bd::shell {

enum class CopyCheck : int {
    First,     // this is the only copy; raise requests go to the callback
    Raised,    // another copy runs and was asked to come to the front
    Unknown,   // the check itself could not be made (no folder for the lock): run anyway
};

// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else /tmp/barrowdeep-<uid>.
// `onRaise` runs on a thread of its own whenever a later start asks to be shown.
CopyCheck claimSingleCopy(void (*onRaise)(void* user), void* user);

// Stops listening and gives the lock back; the next start is a first copy again.
void releaseSingleCopy();

}  // namespace bd::shell
