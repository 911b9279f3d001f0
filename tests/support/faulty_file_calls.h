// The file calls of world/file_calls.h as a test program links them in place of the system's
// (tests/support/faulty_file_calls.cpp): each passes through to the system, counting, until a
// test asks for the Nth call of one kind to fail with a given errno.
#pragma once

namespace bd::test::faults {

enum Call : int { Open, Write, Sync, Close, Rename, FolderSync, kCallKinds };

inline const char* callName(int call) {
    static const char* const names[kCallKinds] = {"open", "write", "sync", "close", "rename", "folder sync"};
    return call >= 0 && call < kCallKinds ? names[call] : "?";
}

// From now on the nth call (1 the next one) of that kind fails with `error`; error 0 makes a
// write put down only part of its bytes instead (a short write, which is no failure), -1 none
// of them (a write that makes no progress).
void failNth(int call, int n, int error);
// Forgets the fault and sets every count to 0.
void reset();
// Calls of each kind since the last reset, and whether the fault asked for has happened.
int callsMade(int call);
bool faultHappened();

}  // namespace bd::test::faults
