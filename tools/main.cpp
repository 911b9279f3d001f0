/*
 * Keeps the list of subcommands and hands the command line to the one that was named. Each static
 * ToolCommand links itself into a shared list before main runs; main then answers help and version
 * requests itself or walks the list for a matching name. The helpers for error lines and
 * whole-file output serve the subcommands.
 */
#include <cstdarg>
#include <cstdio>
#include <string>
#include <cstring>

#include "platform/version.h"
#include "tools/tool.h"

namespace bd::tool {

namespace {
// Set at compile time, so it is already null when constructors in other files start adding to it,
// whatever order they run in.
ToolCommand* commands = nullptr;
}

ToolCommand::ToolCommand(const char* n, const char* u, CommandFn r) : name(n), usage(u), run(r), next(nullptr) {
    // Keep the list sorted by name so the help reads in order.
    ToolCommand** at = &commands;
    while (*at != nullptr && std::strcmp((*at)->name, n) < 0) at = &(*at)->next;
    next = *at;
    *at = this;
}

// The return value 2 lets a caller report and exit in one statement, as main does for an unknown
// command.
int fail(const char* format, ...) {
    std::fputs("barrowdeep-tool: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return 2;
}

int writeWholeFile(const char* command, const char* path, const void* data, size_t size) {
    const std::string temp = std::string(path) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return fail("%s: cannot write %s", command, temp.c_str());
    const size_t written = std::fwrite(data, 1, size, f);
    const int closed = std::fclose(f);
    // fclose is checked because buffered data may fail to reach the disk only then. The rename
    // comes last, so until it succeeds the old target is untouched.
    if (written != size || closed != 0 || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        return fail("%s: cannot write %s", command, path);
    }
    return 0;
}

namespace {
void usage(FILE* out) {
    std::fputs("usage: barrowdeep-tool COMMAND [ARGS...]\n       barrowdeep-tool --version\n\ncommands:\n", out);
    for (ToolCommand* c = commands; c != nullptr; c = c->next) std::fprintf(out, "  %s\n", c->usage);
}
}  // namespace

}  // namespace bd::tool

int main(int argc, char** argv) {
    using namespace bd::tool;
    // Asked-for help goes to stdout with exit code 0; a bare call is a mistake, so the same text
    // goes to stderr with code 2.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("barrowdeep-tool %s\n", bd::programVersion());
        return 0;
    }
    for (ToolCommand* c = commands; c != nullptr; c = c->next)
        if (std::strcmp(c->name, argv[1]) == 0) return c->run(argc - 1, argv + 1);
    return fail("unknown command '%s' (barrowdeep-tool --help lists them)", argv[1]);
}
