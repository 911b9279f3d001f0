// code: a level source (and its solution) as a share code, and a share code back into files
// (session/share_code.h).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "session/script.h"
#include "session/share_code.h"
#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

// Appended in brackets to errors about the arguments. The dash after --decode means that the code
// is read from standard input.
constexpr const char* kUsage = "code LEVEL.txt [SOLUTION] | code --decode CODE|- --out FILE.txt [--solution-out FILE]";

// Prints the code only once everything has been read, parsed and encoded, so standard output holds
// either the code alone or nothing.
int encode(const char* levelPath, const char* scriptPath) {
    auto map = std::make_unique<bd::TextMap>();
    std::string error;
    if (!bd::readLevelSource(levelPath, *map, error)) {
        bd::tool::sayError(error);
        return 2;
    }
    std::vector<bd::ScriptRun> runs;
    if (scriptPath != nullptr) {
        std::string text;
        if (!bd::readScriptFile(scriptPath, text, error) || !bd::parseScript(text, scriptPath, runs, error))
            return bd::tool::fail("code: %s", error.c_str());
    }
    std::string code;
    // A null pointer means no solution was given. A script that parses to no runs is still passed
    // as a solution, an empty one.
    if (!bd::encodeShareCode(*map, scriptPath != nullptr ? &runs : nullptr, code, error))
        return bd::tool::fail("code: %s: %s", levelPath, error.c_str());
    std::printf("%s\n", code.c_str());
    return 0;
}

// Decodes and checks everything before the first write, so a refused code leaves no files behind.
// If writing the solution fails, the level file already written stays.
int decode(const char* codeArg, const char* outPath, const char* solutionOut) {
    std::string text = codeArg;
    if (text == "-") {
        // A code is one line; a little room for white space around it, and no more.
        text.clear();
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
            text.append(buf, got);
            // Tested after each block is added, so endless input stops within one buffer of the
            // limit. What was read still goes to decodeShareCode.
            if (text.size() > bd::kShareCodeMaxChars + 4096) break;
        }
    }
    auto shared = std::make_unique<bd::SharedLevel>();
    bd::ShareCodeRefusal refusal;
    if (!bd::decodeShareCode(text, *shared, refusal))
        return bd::tool::fail("code: %s", bd::shareCodeRefusalText(refusal).c_str());
    // Asked for but absent: refused here, before the level file is written.
    if (solutionOut != nullptr && !shared->hasSolution)
        return bd::tool::fail("code: the code holds no solution (leave out --solution-out)");
    const std::string source = bd::levelSourceText(shared->map);
    if (int failed = bd::tool::writeWholeFile("code", outPath, source.data(), source.size())) return failed;
    if (solutionOut != nullptr) {
        const std::string script = bd::scriptText(shared->solution);
        if (int failed = bd::tool::writeWholeFile("code", solutionOut, script.data(), script.size())) return failed;
    }
    return 0;
}

// Options and plain arguments may come in any order, and a repeated option keeps its last value.
// Which of them go together is decided only after the loop.
int runCode(int argc, char** argv) {
    const char* decodeArg = nullptr;
    const char* outPath = nullptr;
    const char* solutionOut = nullptr;
    std::vector<const char*> plain;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool valued = std::strcmp(a, "--decode") == 0 || std::strcmp(a, "--out") == 0 ||
                            std::strcmp(a, "--solution-out") == 0;
        // Checked before any branch steps to the next argument, so ++i cannot run past the end.
        // The value is taken as it stands, even if it begins with dashes.
        if (valued && i + 1 >= argc) return bd::tool::fail("code: %s needs a value (%s)", a, kUsage);
        if (std::strcmp(a, "--decode") == 0)
            decodeArg = argv[++i];
        else if (std::strcmp(a, "--out") == 0)
            outPath = argv[++i];
        else if (std::strcmp(a, "--solution-out") == 0)
            solutionOut = argv[++i];
        else if (a[0] == '-' && a[1] == '-')
            return bd::tool::fail("code: unknown option '%s' (%s)", a, kUsage);
        else
            plain.push_back(a);
    }
    if (decodeArg != nullptr) {
        if (!plain.empty()) return bd::tool::fail("code: unexpected argument '%s' (%s)", plain[0], kUsage);
        if (outPath == nullptr) return bd::tool::fail("code: --decode needs --out FILE.txt (%s)", kUsage);
        return decode(decodeArg, outPath, solutionOut);
    }
    // Without --decode the result goes to standard output, so an output path is refused instead of
    // being ignored.
    if (outPath != nullptr || solutionOut != nullptr)
        return bd::tool::fail("code: --out and --solution-out go with --decode (%s)", kUsage);
    if (plain.empty() || plain.size() > 2) return bd::tool::fail("code: needs LEVEL.txt [SOLUTION] (%s)", kUsage);
    return encode(plain[0], plain.size() > 1 ? plain[1] : nullptr);
}

// The text repeats kUsage and adds a summary, so a change to the options has to be made in both
// places.
bd::tool::ToolCommand code{"code", "code LEVEL.txt [SOLUTION] | code --decode CODE|- --out FILE.txt [--solution-out FILE]   a level as a share code and back",
                           runCode};

}  // namespace
