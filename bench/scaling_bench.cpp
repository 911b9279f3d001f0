// The level solver on every level and several thread counts, level by level one right after the
// other (so that the figures compared met the same load), each search whole: wall and CPU time
// (the whole process's: cores kept busy), states, and whether every thread count gave the same
// script. Optionally with one busy loop per core beside it (other processes, started here and
// stopped at the end), as on a player's machine that is doing something else too.
//
//   build/default/scaling_bench [--threads 1,2,4,8,14] [--levels 0-50] [--reps 3] [--busy N]
//                               [--rows]
//
// --busy N starts N busy loops (0: none; "cores": one per core). Each figure is the median of the
// repetitions. --rows prints one line per level and thread count (for scripts comparing two
// builds); else a table per level and the totals.
// (It has a main of its own: the searches are whole, not a rate.)
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "solver/search.h"
#include "solver/workers.h"
#include "tests/support/shipped_levels.h"

using namespace bd;

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<int> parseList(const char* s) {
    std::vector<int> out;
    std::string text(s);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        const size_t dash = part.find('-');
        if (dash != std::string::npos) {
            for (int i = std::atoi(part.substr(0, dash).c_str()); i <= std::atoi(part.substr(dash + 1).c_str()); ++i) out.push_back(i);
        } else if (!part.empty()) {
            out.push_back(std::atoi(part.c_str()));
        }
        at = end + 1;
    }
    return out;
}

struct Figure {
    double wall = 0, cpu = 0;
    uint64_t states = 0;
    int frames = 0;
    bool exhaustive = false;
    std::vector<solver::Move> moves;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<pid_t> startBusyLoops(int n) {
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile uint64_t spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

void stopBusyLoops(const std::vector<pid_t>& pids) {
    for (pid_t p : pids) kill(p, SIGKILL);
    for (pid_t p : pids) waitpid(p, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> threads = {1, 2, 4, 8, 14};
    std::vector<int> levels = parseList("0-50");
    int reps = 3, busy = 0;
    bool rows = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--threads") threads = parseList(v), ++i;
        else if (a == "--levels") levels = parseList(v), ++i;
        else if (a == "--reps") reps = std::max(1, std::atoi(v)), ++i;
        else if (a == "--busy") busy = std::strcmp(v, "cores") == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : std::atoi(v), ++i;
        else if (a == "--rows") rows = true;
        else {
            std::fprintf(stderr, "usage: scaling_bench [--threads LIST] [--levels LIST] [--reps N] [--busy N|cores] [--rows]\n");
            return 2;
        }
    }
    // Before any thread is started here: the busy loops are processes of their own.
    const std::vector<pid_t> loops = startBusyLoops(busy);
    std::vector<double> totalWall(threads.size()), totalCpu(threads.size());
    int slower = 0, differ = 0;
    double worstRatio = 0;
    int worstLevel = -1;
    if (!rows) {
        std::printf("| level | states |");
        for (int t : threads) std::printf(" %d thr wall / cpu (ms) |", t);
        std::printf("\n|---|---|");
        for (size_t k = 0; k < threads.size(); ++k) std::printf("---|");
        std::printf("\n");
    }
    for (int level : levels) {
        const std::string source = test::shippedLevelSource(level);
        const auto start = source.empty() ? nullptr : test::levelStartOf(source);
        if (!start) continue;
        std::vector<Figure> figures(threads.size());
        std::vector<std::vector<double>> walls(threads.size()), cpus(threads.size());
        for (int r = 0; r < reps; ++r)
            for (size_t k = 0; k < threads.size(); ++k) {
                solver::SearchOptions o;
                o.threads = threads[k];
                o.maxSeconds = 120;
                const double c0 = processCpuSeconds();
                const auto w0 = std::chrono::steady_clock::now();
                const solver::SearchResult res = solver::search(*start, o);
                walls[k].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
                cpus[k].push_back(processCpuSeconds() - c0);
                figures[k].states = res.states;
                figures[k].frames = res.framesSearched;
                figures[k].exhaustive = solver::exhaustive(res.outcome);
                figures[k].moves = res.moves;
            }
        for (size_t k = 0; k < threads.size(); ++k) {
            figures[k].wall = median(walls[k]);
            figures[k].cpu = median(cpus[k]);
            totalWall[k] += figures[k].wall;
            totalCpu[k] += figures[k].cpu;
            if (figures[k].moves != figures[0].moves || figures[k].states != figures[0].states) ++differ;
            const double ratio = figures[k].wall / figures[0].wall;
            if (threads[k] > threads[0] && ratio > worstRatio) {
                worstRatio = ratio;
                worstLevel = level;
            }
            if (threads[k] > threads[0] && ratio > 1.2) ++slower;
        }
        if (rows) {
            for (size_t k = 0; k < threads.size(); ++k) {
                uint64_t h = 1469598103934665603ull;
                for (solver::Move m : figures[k].moves) h = (h ^ static_cast<uint8_t>(m)) * 1099511628211ull;
                std::printf("%02d %d %.6f %.6f %llu %d %d %016llx\n", level, threads[k], figures[k].wall, figures[k].cpu,
                            static_cast<unsigned long long>(figures[k].states), figures[k].frames, figures[k].exhaustive ? 1 : 0,
                            static_cast<unsigned long long>(h));
            }
        } else {
            std::printf("| %02d | %llu |", level, static_cast<unsigned long long>(figures[0].states));
            for (size_t k = 0; k < threads.size(); ++k) std::printf(" %.1f / %.1f |", figures[k].wall * 1e3, figures[k].cpu * 1e3);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    stopBusyLoops(loops);
    if (!rows) {
        std::printf("| total | |");
        for (size_t k = 0; k < threads.size(); ++k) std::printf(" %.2f s / %.2f s |", totalWall[k], totalCpu[k]);
        std::printf("\n\ntotal against %d thread(s):", threads[0]);
        for (size_t k = 0; k < threads.size(); ++k) std::printf(" %d: %.2fx", threads[k], totalWall[k] / totalWall[0]);
        std::printf("\nworst level against %d thread(s): %.2fx (level %02d); over 1.2x: %d; answers that differ: %d\n",
                    threads[0], worstRatio, worstLevel, slower, differ);
        std::printf("a woken worker came after %.0f us (the mean measured here)\n", solver::Workers(2).wakeSeconds() * 1e6);
    }
    return differ == 0 ? 0 : 1;
}
