// A temporary folder of a test's own, unique to this run (two runs of the suite at once never
// share one), removed with everything in it when the test is done.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bd::test {

// A new empty folder named after `what` under the system's temporary folder.
inline std::filesystem::path makeTempDir(const std::string& what) {
#ifdef _WIN32
    // The process and a counter make the name unique; create_directory refuses an existing one.
    static unsigned serial = 0;
    for (;;) {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
            ("bd-" + what + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++));
        if (std::filesystem::create_directory(dir)) return dir;
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / ("bd-" + what + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();  // no temporary folder: nothing can run
    return pattern;
#endif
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
