// The faults a save of the progress file can be made to meet (game/progress.cpp): only the save
// itself and the tests' seam (tests/support/folder_seam.h), which sets and clears them, look in
// here.
#pragma once

#include <cstdint>

namespace bd::write_faults {

// After this many bytes of the new file a save stops as if the program had died (no rename); a
// negative value writes whole files.
extern int32_t writeLimit;
// A save fails at its write with this errno (0: it writes).
extern int writeError;

}  // namespace bd::write_faults
