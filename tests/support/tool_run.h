// barrowdeep-tool as a test runs it: one command line through the shell, its exit status, its
// standard output, and its standard error by way of a file in the test's own folder.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bd::test {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// `args` after the tool's path, as the shell reads them; `dir` takes the file of its stderr.
inline ToolRun runTool(const std::filesystem::path& dir, const std::string& args) {
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string cmd = std::string(BD_BINARY_DIR) + "/barrowdeep-tool " + args + " 2>" + err.string();
    ToolRun r{};
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return ToolRun{-1, "", "popen failed"};
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(err, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

}  // namespace bd::test
