// barrowdeep-tool replay: does a script finish a level?
#include <cstdio>
#include <string>

#include "session/records.h"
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
    if (!parseLevelOption(o, n)) return 2;
    // Any script, or a replay file the game wrote, whose header says what it was made on.
    const std::string path = o.get("--script");
    std::string text;
    ReplayRecord rec;
    if (!readScriptFile(path, text, error) || !parseReplay(text, path == "-" ? "<stdin>" : path, rec, error))
        return fail("%s", error.c_str());
    if (rec.level >= 0 && rec.level != n) return fail("replay: the script is a replay of level %d, not of level %d", rec.level, n);
    auto s = newSession();
    std::string levels = inFolder(dir, "MapData.dat");
    if (!loadLevelFileFrom(s->data.loaded.levels, levels.c_str()))
        return fail("replay: %s is missing or not a level file that the game accepts", levels.c_str());
    if (rec.digest != 0 && rec.digest != levelDigest(s->data.loaded.levels.levels[n]))
        std::printf("note: the replay was made for another version of level %d\n", n);
    // The water steps before the level change how water runs: play it as it was made.
    const int32_t water = rec.water > 0 ? 1 : 0;
    if (water) std::printf("note: the replay was made on odd water steps, and is played so\n");
    const std::vector<ScriptRun>& steps = rec.moves;
    startAtLevel(*s, n, water);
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
