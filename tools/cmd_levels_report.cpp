// levels-report: the designer's view of the whole level set. One line per level (size, objects,
// the objects it brings first, solution frames and keys, idle share, slack, solver states, the
// needs proof), the figures of the set, and every rule a level breaks; exit 1 when a rule is
// broken that the folder's exceptions file does not allow.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/level_design.h"
#include "tools/tool.h"

namespace {

using namespace bd;
using namespace bd::design;

// Works in stages: read the options, check the levels in parallel, print the table, then gather
// the findings and hold them against the exceptions. The figures and findings of a level sit at
// the same index as the level itself, which ties the stages together.
int runLevelsReport(int argc, char** argv) {
    std::string dir = "data/levels";
    CheckOptions options;
    // A negative value of only means the whole set. The number of jobs is held at 1 or more, since
    // with no worker nothing would be checked.
    int jobs = 4, only = -1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (std::strcmp(a, "--dir") == 0 && more)
            dir = argv[++i];
        else if (std::strcmp(a, "--slack") == 0 && more)
            options.slack = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--max-states") == 0 && more)
            options.maxStates = std::atol(argv[++i]);
        else if (std::strcmp(a, "--jobs") == 0 && more)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(a, "--level") == 0 && more)
            only = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--no-search") == 0)
            options.search = false;
        else
            return tool::fail(
                "levels-report: unexpected argument '%s' (levels-report [--dir DIR] [--slack N] [--max-states N] "
                "[--jobs N] [--level N] [--no-search])",
                a);
    }
    // Text that is not a number reads as 0, so a mistyped --max-states ends here.
    if (options.slack < 0 || options.maxStates <= 0) return tool::fail("levels-report: --slack and --max-states must be positive");
    std::vector<LevelInput> levels;
    std::string error;
    if (!loadLevelSet(dir.c_str(), levels, error)) return tool::fail("%s", error.c_str());
    // The empty set goes to the checks and the one that was read is applied to their findings at
    // the end.
    Exceptions exceptions, none;
    if (!readExceptions(dir + "/exceptions", exceptions, error)) return tool::fail("%s", error.c_str());

    // Every rule measured on every level, so that an exception no longer needed shows.
    std::vector<LevelFigures> figures(levels.size());
    std::vector<std::vector<Finding>> found(levels.size());
    std::atomic<size_t> nextLevel{0};
    auto work = [&] {
        // The atomic increment gives each index to one worker, so a slow level holds up one thread
        // while the others go on. A worker stops when the index it draws is past the last level.
        for (size_t i; (i = nextLevel++) < levels.size();)
            if (only < 0 || levels[i].number == only) figures[i] = checkLevel(levels[i], options, none, found[i]);
    };
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j) pool.emplace_back(work);
    // The figures and findings may be read only after every worker has ended.
    for (std::thread& t : pool) t.join();

    std::printf("%-26s %5s %-12s %-8s %6s %4s %5s %5s %9s  %s\n", "level", "size", "objects", "new", "frames", "keys",
                "idle", "slack", "states", "needs (states to prove)");
    // Takes the full set even when one row is printed, because what a level brings first depends
    // on the other levels.
    const std::vector<std::string> newByLevel = newObjects(levels);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelFigures& f = figures[i];
        const std::string& fresh = newByLevel[i];
        if (only >= 0 && f.number != only) continue;
        char size[16], idle[16], states[24];
        std::snprintf(size, sizeof size, "%dx%d", f.width, f.height);
        // Whole percent, rounded down: 7 idle frames of 30 give 700 / 30 = 23%. Without frames it
        // shows 0% and avoids dividing by zero.
        std::snprintf(idle, sizeof idle, "%d%%", f.frames > 0 ? 100 * f.idle / f.frames : 0);
        // A plain number means that the search found a solution within so many states. With ">" it
        // ended without one after that many, and "-" means that it was not run.
        if (f.searched)
            std::snprintf(states, sizeof states, f.shortest.found ? "%ld" : ">%ld", f.shortest.states);
        else
            std::snprintf(states, sizeof states, "-");
        std::string needs;
        // The mark after the object's letter is "!" when it is not needed, "?" when it seems
        // needed without proof, and nothing when the need is proven. A need unproven after 500
        // states on object b prints as "b?(500)".
        for (const NeedResult& n : f.needs)
            needs += std::string(1, n.object) + (n.needed ? (n.proven ? "" : "?") : "!") + "(" + std::to_string(n.states) + ") ";
        if (f.needs.empty()) needs = "-";
        std::printf("%-26s %5s %-12s %-8s %6d %4d %5s %5s %9s  %s\n", f.name.c_str(), size, f.objects.c_str(),
                    fresh.empty() ? "-" : fresh.c_str(), f.frames, f.keys, idle,
                    !f.slackChecked ? "-" : f.slack.ok ? "ok" : "late", states, needs.c_str());
    }

    std::vector<Finding> all;
    for (const std::vector<Finding>& v : found) all.insert(all.end(), v.begin(), v.end());
    // The rules between levels; with --level, those of that level alone.
    std::vector<Finding> between;
    // The rules between levels get the whole set. With --level the filter below also drops
    // findings on the set as a whole, whose level is negative.
    checkSet(levels, figures, none, between);
    for (const Finding& f : between)
        if (only < 0 || f.level == only) all.push_back(f);

    long frames = 0, idle = 0, states = 0;
    int slackOk = 0, searched = 0;
    for (const LevelFigures& f : figures) {
        frames += f.frames;
        idle += f.idle;
        slackOk += f.slackChecked && f.slack.ok;
        // Levels without a search add neither states nor to the count, so both figures of the
        // printed line speak of the same levels.
        if (f.searched) {
            states += f.shortest.states;
            ++searched;
        }
    }
    // Left out with --level, as the sums would then cover a single measured level.
    if (only < 0) {
        std::printf("\nset: %ld solution frames, %ld idle (%.1f%%); %d of %zu levels forgive every key %d frames late;\n",
                    frames, idle, frames > 0 ? 100.0 * static_cast<double>(idle) / static_cast<double>(frames) : 0.0,
                    slackOk, levels.size(), options.slack);
        std::printf("     %ld states explored by the shortest searches of %d levels\n", states, searched);
    }

    int broken = 0;
    std::printf("\nrules broken:\n");
    for (const Finding& f : all) {
        // An allowed finding is still printed but does not count towards the exit code. The match
        // needs both the level and the rule.
        const bool allowed = exceptions.excepts(f.level, f.rule);
        broken += !allowed;
        // A negative level stands for the set. Any other is used as an index here, so level
        // numbers must equal positions in the list.
        const std::string who = f.level < 0 ? std::string("set") : levels[static_cast<size_t>(f.level)].name;
        std::printf("  %s %s: %s: %s\n", allowed ? "(allowed)" : "BROKEN   ", who.c_str(), f.rule.c_str(), f.why.c_str());
    }
    std::printf("\nexceptions (%s/exceptions):\n", dir.c_str());
    for (const Exceptions::Entry& e : exceptions.entries) {
        if (only >= 0 && e.level != only) continue;
        bool stillNeeded = false;
        // An exception is still needed as long as one finding has its level and rule; otherwise
        // its line is marked for removal.
        for (const Finding& f : all) stillNeeded = stillNeeded || (f.level == e.level && f.rule == e.rule);
        const bool measured = e.level >= 0 || only < 0 || e.level == only;
        std::printf("  %s %s%s%s\n", e.level < 0 ? "set" : levels[static_cast<size_t>(e.level)].name.c_str(),
                    e.rule.c_str(), e.why.empty() ? "" : ("  # " + e.why).c_str(),
                    measured && !stillNeeded ? "   <- now kept: remove it" : "");
    }
    std::printf("\n%d rule(s) broken beyond the exceptions\n", broken);
    return broken > 0 ? 1 : 0;
}

tool::ToolCommand levelsReport{
    "levels-report",
    "levels-report [--dir DIR] [--slack N] [--max-states N] [--jobs N] [--level N] [--no-search]   the designer's checks of the set",
    runLevelsReport};

}  // namespace
