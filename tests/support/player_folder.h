// The player's own files in tests that keep a data folder ROOT/Barrowdeep/ of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/folder_seam.h"
#include "tests/support/temp_dir.h"
#include "world/datafolder.h"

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

// A data folder ROOT/Barrowdeep/ and a per-user folder of a test's own (made), which the game's
// lookups use until it goes; then both are removed and the lookups forgotten.
struct OwnFolders {
    std::filesystem::path root;    // holds Barrowdeep/
    std::filesystem::path player;  // the per-user folder
    explicit OwnFolders(const std::string& what) : root(makeTempDir(what)), player(playerFolderIn(root)) {
        std::filesystem::create_directories(root / "Barrowdeep");
        resetDataFolderForTests();
        setDataRootOption(root.string().c_str());
        usePlayerFolderIn(root);
        char folder[kPathMax];
        getUserFolder(folder);
    }
    ~OwnFolders() {
        resetDataFolderForTests();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

}  // namespace bd::test
