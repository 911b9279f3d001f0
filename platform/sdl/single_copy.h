// Only one copy of the game runs for a user. The first copy holds a lock file and listens on a
// local socket beside it; a later start finds the lock taken, asks the running copy to come to
// the front, and ends.
#pragma once

namespace bd::shell {

enum class CopyCheck : int {
    First,     // this is the only copy; raise requests go to the callback
    Raised,    // another copy runs and came to the front
    NoAnswer,  // another copy holds the lock but did not answer (it may be frozen)
    Unknown,   // the check itself could not be made (no folder for the lock): run anyway
};

// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else /tmp/barrowdeep-<uid>.
// `onRaise` runs on a thread of its own whenever a later start asks to be shown; the running copy
// answers each request, and a later start that gets no answer within two seconds says NoAnswer.
// A connection that sends nothing is given up after half a second, so it can hold neither the
// listener nor the end of the game.
CopyCheck claimSingleCopy(void (*onRaise)(void* user), void* user);

// After Unknown: why, in one line ("/tmp/barrowdeep-1000 belongs to another user").
const char* singleCopyProblem();

// Stops listening (a connection being read is shut down too) and gives the lock back; the next
// start is a first copy again.
void releaseSingleCopy();

}  // namespace bd::shell
