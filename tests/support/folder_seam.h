// The tests' seam into the folder search: what it remembers for the run, forgotten between
// tests (the faults a save can meet are the file calls' seam, tests/support/faulty_file_calls.h).
#pragma once

#include <cstdint>

namespace bd {

// Forget the cached folders, the command-line option and the problems, and the quit request.
void resetDataFolderForTests();
// The one installed data folder (ending in '/'; nullptr for none) in place of the real ones,
// until the next reset.
void setInstalledDataFolderForTests(const char* folder);

}  // namespace bd
