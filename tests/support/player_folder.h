// The player's own files in tests that keep a data folder ROOT/Barrowdeep/ of their own.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace bd::test {

// Points the game's per-user folder into ROOT: on Linux through XDG_DATA_HOME (ROOT/home); on
// Windows the player's files stay in the data folder, which the test can write.
inline void usePlayerFolderIn(const std::filesystem::path& root) {
#ifdef _WIN32
    (void)root;
#else
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
#endif
}

// Where the player's files of such a test lie.
inline std::filesystem::path playerFolderIn(const std::filesystem::path& root) {
#ifdef _WIN32
    return root / "Barrowdeep";
#else
    return root / "home" / "barrowdeep";
#endif
}

}  // namespace bd::test
