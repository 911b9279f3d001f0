// The barrowdeep-tool command line: one executable, one file per subcommand.
// A subcommand registers itself with a static ToolCommand:
//
//   static int runPack(int argc, char** argv);   // argv[0] is the subcommand's name
//   static bd::tool::ToolCommand pack{"pack", "pack IN OUT   pack a raw byte stream", runPack};
//
// It returns the process exit code; a mistake in the arguments prints one line on stderr
// (see fail()) and returns non-zero.
#pragma once

#include <cstddef>
#include <string>

namespace bd::tool {

using CommandFn = int (*)(int argc, char** argv);

struct ToolCommand {
    const char* name;
    const char* usage;
    CommandFn run;
    ToolCommand* next;
    ToolCommand(const char* name, const char* usage, CommandFn run);
};

// Prints "barrowdeep-tool: <message>" on stderr and returns 2.
int fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints an error line of a reader ("file:3: ...") on stderr, control characters escaped.
void sayError(const std::string& line);

// Writes a whole file through the safe writer (world/safe_file.h), so that a failed build never
// leaves half a file. 0, or fail()'s "<command>: cannot write <file>: <reason>".
int writeWholeFile(const char* command, const char* path, const void* data, size_t size);

}  // namespace bd::tool
