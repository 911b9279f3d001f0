/*
 * Runs the command line by looking the first argument up in a linked list of commands. Static
 * ToolCommand objects enter themselves in that list from their constructors, before main starts,
 * so main keeps no table of its own. It answers help and version itself, and a name that is not in
 * the list ends in fail().
 */
#include <cstdarg>
#include <cstdio>
#include <string>
#include <cstring>

#include "world/printable.h"
#include "platform/version.h"
#include "world/safe_file.h"
#include "tools/tool.h"

namespace bd::tool {

using bd::WriteFailure;
using bd::writeFailureText;
using bd::writeFileSafely;

namespace {
// The initializer is a constant, so this is null before the constructors run, and commands in
// other files can register in whatever order those files are initialized.
ToolCommand* commands = nullptr;
}

ToolCommand::ToolCommand(const char* n, const char* u, CommandFn r) : name(n), usage(u), run(r), next(nullptr) {
    // Keep the list sorted by name so the help reads in order.
    ToolCommand** at = &commands;
    while (*at != nullptr && std::strcmp((*at)->name, n) < 0) at = &(*at)->next;
    // `at` points at the link to change, not at a node, so inserting at the head needs no special
    // case.
    next = *at;
    *at = this;
}

int fail(const char* format, ...) {
    // What is said may quote a file or an argument: control characters go out escaped.
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "barrowdeep-tool: %s\n", bd::printable(line).c_str());
    return 2;
}

void sayError(const std::string& line) { std::fprintf(stderr, "%s\n", bd::printable(line).c_str()); }

int writeWholeFile(const char* command, const char* path, const void* data, size_t size) {
    WriteFailure failure;
    if (writeFileSafely(path, data, size, &failure)) return 0;
    return fail("%s: cannot write %s: %s", command, path, writeFailureText(failure).c_str());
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
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        // Help that was asked for goes to stdout with code 0; a missing command is a mistake, so
        // the same text goes to stderr with code 2.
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
