// evolve: the level evolver for designers (tools/level_evolve.h). From a seed map it proposes
// the best-scoring proven variants and writes each as a level source with its solution.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "session/script.h"
#include "tools/level_evolve.h"
#include "tools/level_measures.h"
#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

using namespace bd;
using namespace bd::design;

constexpr const char* kEvolveHelp =
    "usage: barrowdeep-tool evolve SEED.txt --out DIR [OPTIONS]\n"
    "Tries edits of the seed map (walls put up or taken down, objects moved, copied or taken away,\n"
    "the hero moved; all within its size) and keeps the candidates that score best on the design\n"
    "measures: actions, traps and dead ends near the start, less the longest wait beyond 15 frames.\n"
    "Every candidate kept is proven: fully explored, solvable on both water parities, and each\n"
    "object it must need proven needed. Writes DIR/candidate-K.txt and .solution, best first.\n"
    "\n"
    "  --needs CHARS      the objects every candidate must need (default: the seed's needs: line)\n"
    "  --seed N           the random seed (default 1); the same seed gives the same candidates\n"
    "  --rounds N         candidates to try (default 300)\n"
    "  --max-seconds N    stop after N seconds (default 60; 0: no limit); a run cut short says so\n"
    "  --max-states N     the budget of each exploration and needs proof (default 300000)\n"
    "  --max-memory MB    the memory of one exploration, per thread (default 256)\n"
    "  --keep N           candidates kept and written (default 5)\n"
    "  --edits N          at most N edits per candidate (default 3)\n"
    "  --jobs N           threads measuring candidates, 1 to 16 (default 4; the same answer on any)\n"
    "\n"
    "Exit status: 0 with at least one candidate written; 1 none was proven; 2 bad input.\n";

// Returns 1 and sets out on success; on 0 out is left alone. The empty string is refused first, so
// text without digits is caught by *end: for "abc" it is still 'a'. Where long has 32 bits, a
// number too large for it comes back as 2147483647, which is above the highest bound used below
// (2000000000) and so is refused too.
int parseNumber(const char* text, long low, long high, long& out) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 12) return 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < low || v > high) return 0;
    out = v;
    return 1;
}

// Options are read and range-checked first, then the seed map is loaded, the folder made and the
// search run. The files are written after the search has returned, best candidate first.
int runEvolve(int argc, char** argv) {
    const char* seedPath = nullptr;
    const char* outDir = nullptr;
    EvolveOptions o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        long n = 0;
        // Help ends the run as soon as it is reached, so arguments after it are not looked at, but
        // a bad argument before it has already failed.
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(kEvolveHelp, stdout);
            return 0;
        } else if (std::strcmp(a, "--out") == 0 && more) {
            outDir = argv[++i];
        } else if (std::strcmp(a, "--needs") == 0 && more) {
            // Clearing first makes the option replace the needs gathered so far, so a later
            // --needs wins over an earlier one. Blanks between the characters are dropped: "k d"
            // gives "kd" if both are in the legend.
            o.needs.clear();
            for (const char* c = argv[++i]; *c != '\0'; ++c)
                if (*c != ' ') {
                    if (legendCode(*c) < 0) return tool::fail("evolve: --needs: '%c' is no legend character", *c);
                    o.needs += *c;
                }
        } else if (std::strcmp(a, "--seed") == 0 && more) {
            if (!parseNumber(argv[++i], 0, 2000000000L, n)) return tool::fail("evolve: --seed takes a number");
            o.seed = static_cast<uint64_t>(n);
        } else if (std::strcmp(a, "--rounds") == 0 && more) {
            if (!parseNumber(argv[++i], 0, 100000000L, n)) return tool::fail("evolve: --rounds takes a number");
            o.rounds = static_cast<int>(n);
        } else if (std::strcmp(a, "--max-seconds") == 0 && more) {
            if (!parseNumber(argv[++i], 0, 1000000L, n)) return tool::fail("evolve: --max-seconds takes a number of seconds");
            o.maxSeconds = static_cast<double>(n);
        } else if (std::strcmp(a, "--max-states") == 0 && more) {
            if (!parseNumber(argv[++i], 1, 200000000L, n)) return tool::fail("evolve: --max-states takes a number of at least 1");
            o.maxStates = n;
        } else if (std::strcmp(a, "--max-memory") == 0 && more) {
            if (!parseNumber(argv[++i], 1, 1L << 20, n)) return tool::fail("evolve: --max-memory takes megabytes");
            // The cast comes before the shift because the result can pass 32 bits: the highest
            // value allowed, 1048576 megabytes, is 2^40 bytes. The default named in the help, 256,
            // would be 268435456 bytes.
            o.memoryLimit = static_cast<uint64_t>(n) << 20;
        } else if (std::strcmp(a, "--keep") == 0 && more) {
            if (!parseNumber(argv[++i], 1, 100, n)) return tool::fail("evolve: --keep takes 1 to 100");
            o.keep = static_cast<int>(n);
        } else if (std::strcmp(a, "--edits") == 0 && more) {
            if (!parseNumber(argv[++i], 1, 20, n)) return tool::fail("evolve: --edits takes 1 to 20");
            o.maxEdits = static_cast<int>(n);
        } else if (std::strcmp(a, "--jobs") == 0 && more) {
            if (!parseNumber(argv[++i], 1, 16, n)) return tool::fail("evolve: --jobs takes 1 to 16");
            o.jobs = static_cast<int>(n);
        } else if (a[0] != '-' && seedPath == nullptr) {
            // The first argument without a dash is the seed map. A second one fails the test on
            // seedPath and falls through to the error below.
            seedPath = a;
        } else {
            // An option that is the last argument and lacks its value ends here as well: more is
            // false, so its own branch is passed over, and its dash keeps it from being taken for
            // the seed map.
            return tool::fail("evolve: unexpected argument '%s' (evolve --help lists the options)", a);
        }
    }
    if (seedPath == nullptr || outDir == nullptr) return tool::fail("evolve: needs SEED.txt and --out DIR (evolve --help)");
    auto seedMap = std::make_unique<TextMap>();
    std::string error;
    if (!readLevelSource(seedPath, *seedMap, error)) return tool::fail("%s", error.c_str());
    std::error_code ec;
    // A folder that is already there is no error for create_directories, and the error code form
    // reports failure without throwing. Doing this before the search means that a bad --out fails
    // at once and not after the whole time budget.
    std::filesystem::create_directories(outDir, ec);
    if (ec) return tool::fail("evolve: cannot make the folder %s", outDir);

    const EvolveResult r = evolve(*seedMap, o);
    std::printf("evolve: %d candidates tried: %d proven and scored (%d of them not needing %s), %d repeats or not proven%s\n",
                r.tried, r.proven, r.needsFailed, o.needs.empty() ? "the needs" : o.needs.c_str(), r.rejected, r.stoppedByTime ? "; stopped by the time budget (another run may differ)" : "");
    // An unkept seed map is not fatal: its problem is told and the candidates found are still
    // listed and written.
    if (!r.seedProblem.empty()) std::printf("the seed map itself was not kept: %s\n", r.seedProblem.c_str());
    std::printf("%-13s %6s %4s %5s %5s %6s %4s %4s %8s %5s  %s\n", "candidate", "score", "acts", "trap", "dead", "frames",
                "keys", "wait", "states", "round", "edits");
    // The place in r.best gives the file name, counted from one, so index 0 becomes candidate-1.
    for (size_t k = 0; k < r.best.size(); ++k) {
        const Candidate& c = r.best[k];
        const std::string name = "candidate-" + std::to_string(k + 1);
        char trap[16], dead[16];
        std::snprintf(trap, sizeof trap, "%d/%d", c.traps, c.firstActions);
        // The cast cuts off the fraction, so the half added before it rounds to the nearest
        // percent: a share of 0.126 gives 12.6, then 13.1, and prints as 13%.
        std::snprintf(dead, sizeof dead, "%d%%", static_cast<int>(100 * c.nearDeadShare + 0.5));
        // Round 0 stands for the seed map itself, which has no edits to list.
        std::printf("%-13s %6.2f %4d %5s %5s %6d %4d %4d %8ld %5d  %s\n", name.c_str(), c.score, c.actions, trap, dead,
                    c.frames, c.keys, c.longestWait, c.states, c.round, c.round == 0 ? "(the seed)" : c.edits.c_str());
        const std::string base = std::string(outDir) + "/" + name;
        const std::string text = levelSourceText(*c.map);
        char head[256];
        // The line ends with a newline so that the script text joined to it below starts on a line
        // of its own. The random seed is put in it so that the run can be repeated.
        std::snprintf(head, sizeof head, "# %s of evolve --seed %llu: score %.2f, %d actions, %d of %d first actions traps\n",
                      name.c_str(), static_cast<unsigned long long>(o.seed), c.score, c.actions, c.traps, c.firstActions);
        const std::string solution = head + scriptText(c.solution);
        // A failed write ends the run with 2. Files of the better candidates, written in earlier
        // turns of the loop, stay in the folder.
        if (tool::writeWholeFile("evolve", (base + ".txt").c_str(), text.data(), text.size()) != 0) return 2;
        if (tool::writeWholeFile("evolve", (base + ".solution").c_str(), solution.data(), solution.size()) != 0) return 2;
    }
    // An empty result has passed through the loop without writing a file. It returns 1, which sets
    // a search without success apart from a failed write.
    if (r.best.empty()) {
        std::printf("no candidate was proven within the budgets\n");
        return 1;
    }
    // With a single candidate both names in this line are candidate-1.
    std::printf("written to %s/candidate-1.txt ... candidate-%zu.txt (with .solution)\n", outDir, r.best.size());
    return 0;
}

tool::ToolCommand evolveCommand{"evolve", "evolve SEED.txt --out DIR [--seed N] [--rounds N] [--max-seconds N] ...   propose proven variants of a level (--help)",
                                runEvolve};

}  // namespace
