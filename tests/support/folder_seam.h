// The tests' seam into the folder search and the progress save: what they remember for the run,
// forgotten between tests, and the faults a save can be made to meet.
#pragma once

#include <cstdint>

namespace bd {

// Forget the cached folders, the command-line option and the problems, and the quit request.
void resetDataFolderForTests();
// The one installed data folder (ending in '/'; nullptr for none) in place of the real ones,
// until the next reset.
void setInstalledDataFolderForTests(const char* folder);

// After this many bytes of the new file the next saves stop as if the program had died (no
// rename); a negative value writes whole files again.
void setProgressWriteLimitForTests(int32_t bytes);
// The next saves fail at their write with this errno (0: they write again).
void setProgressWriteErrorForTests(int error);

}  // namespace bd
