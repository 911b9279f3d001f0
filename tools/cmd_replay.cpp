// barrowdeep-tool replay: does a script finish a level?
#include <cstdio>
#include <string>

#include "tools/game_run.h"

namespace bd::tool {

namespace {

struct Finish {
    int32_t level;
    int64_t frame;  // the frame in which the hero reached the exit; 0 while he has not
};

void watchForExit(const Game& g, Finish& f) {
    // The hero on the exit asks for the next level; the script itself has no level keys.
    if (f.frame == 0 && g.phase == Playing && g.progress.level == f.level && g.progress.advanceRequest)
        f.frame = g.loop.frameCount;
}

int runReplay(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, {"--data", "--level", "--script"}, o, error)) return fail("replay: %s", error.c_str());
    const char* dir = o.get("--data");
    if (dir == nullptr) return fail("replay: --data DIR is missing");
    if (o.get("--script") == nullptr) return fail("replay: --script PATH is missing");
    int32_t n = 0;
    std::vector<ScriptRun> steps;
    if (!parseLevelOption(o, n) || !loadScriptOption(o, steps)) return 2;
    auto s = newSession();
    std::string levels = inFolder(dir, "MapData.dat");
    if (!loadLevelFileFrom(s->data.levels, levels.c_str()))
        return fail("replay: %s is missing or not a level file that the game accepts", levels.c_str());
    startAtLevel(*s, n);
    struct Watch {
        Finish finish;
        Session* session;
    } watch{{n, 0}, s.get()};
    s->data.afterFrameUser = &watch;
    s->data.afterFrame = [](const Game& g, const GameData&, void* user) {
        auto* w = static_cast<Watch*>(user);
        watchForExit(g, w->finish);
        if (w->finish.frame != 0) w->session->stop = 1;
    };
    const Finish& finish = watch.finish;
    int64_t frames = playScript(*s, steps);
    if (finish.frame != 0) {
        std::printf("level %d finished in %lld frames\n", n, static_cast<long long>(finish.frame));
        return 0;
    }
    std::printf("level %d not finished after %lld frames: the hero ended at cell (%d, %d)\n", n,
                static_cast<long long>(frames), s->game.hero.heroCellX, s->game.hero.heroCellY);
    return 1;
}

ToolCommand replay{"replay", "replay --data DIR --level N --script PATH|-   does the script finish the level?", runReplay};

}  // namespace

}  // namespace bd::tool
