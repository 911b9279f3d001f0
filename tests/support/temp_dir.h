// A temporary folder of a test's own, unique to this run (two runs of the suite at once never
// share one), removed with everything in it when the test is done.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bd::test {

// A new empty folder named after `what` under the system's temporary folder.
inline std::filesystem::path makeTempDir(const std::string& what) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("bd-" + what + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();  // no temporary folder: nothing can run
    return pattern;
}

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& what) : path(makeTempDir(what)) {}
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace bd::test
