// The hints: from wherever the hero stands the key shown, followed, leads to the exit (through
// the level's known ways where it meets them); a known way that does not finish the level is
// set aside with one notice; a level lost is said to be lost; the finishable light follows the
// moves.
#include <gtest/gtest.h>

#include <bit>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/clock_events.h"
#include "game/game.h"
#include "game/hints.h"
#include "game/text.h"
#include "game/level_set.h"
#include "session/level_start.h"
#include "session/script.h"
#include "session/step.h"
#include "solver/hint.h"
#include "solver/search.h"
#include "tests/support/player_folder.h"
#include "tests/support/shipped_levels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_map.h"
#include "world/datafolder.h"
#include "world/level_pack.h"
#include "world/text_map.h"

using namespace bd;

namespace {

// A room with a box; the exit in the far gap. The known way walks round the box.
const char* kRoom = R"(
    middle:
    #######
    #>.b..#
    #.....#
    #..b..#
    #######
    top:
    .......
    .......
    .......
    .....x.
    .......
)";
const char* kRoomWay = "2D 4R";

std::vector<solver::Move> movesOf(const std::string& script) {
    std::vector<ScriptMove> moves;
    std::string error;
    EXPECT_EQ(parseScript(script, moves, error), 1) << error;
    return {moves.begin(), moves.end()};
}

std::unique_ptr<Game> roomStart() { return std::make_unique<Game>(test::gameFromText(test::dedent(kRoom))); }

// A shipped level at its start, with its solution.
std::unique_ptr<Game> shippedStart(int n, std::vector<solver::Move>& solution) {
    const std::string source = test::shippedLevelSource(n);
    auto g = test::levelStartOf(source);
    if (!g) {
        ADD_FAILURE() << "no level " << n;
        return nullptr;
    }
    std::ifstream in(source.substr(0, source.size() - 4) + ".solution");
    std::stringstream text;
    text << in.rdbuf();
    solution = movesOf(text.str());
    return g;
}

// Asks for a hint and plays what it shows (the waits, then the key) with the game's own frame,
// again and again: the level must be finished, every answer a way on.
void followTheHints(Game& g, solver::KnownWays& known) {
    for (int asked = 0; asked < 400 && !levelFinished(g); ++asked) {
        const solver::Hint h = solver::HintService::answer(g, solver::HintBudget{1, 256ull << 20, 2000000}, nullptr, &known);
        ASSERT_EQ(h.status, solver::HintStatus::Ready) << "hint " << asked;
        const int waits = h.key == 0 ? h.framesLeft : h.waitFrames;
        for (int w = 0; w < waits && !levelFinished(g); ++w) stepFrame(g, 0);
        if (h.key != 0 && !levelFinished(g)) stepFrame(g, h.key);
    }
    EXPECT_TRUE(levelFinished(g));
}

solver::Hint awaitAnswer(const solver::HintService& service) {
    for (int i = 0; i < 2000; ++i) {
        const solver::Hint h = service.current();
        if (h.status != solver::HintStatus::Searching) return h;
        usleep(5000);
    }
    return service.current();
}

}  // namespace

TEST(Hints, FollowedFromADetourTheyLeadToTheExit) {
    {
        auto start = roomStart();
        solver::KnownWays known(*start);
        ASSERT_EQ(known.add(*start, movesOf(kRoomWay)), 1);
        auto g = std::make_unique<Game>(*start);
        for (solver::Move m : movesOf("R R 3. D")) stepFrame(*g, m);  // the first box pushed on
        followTheHints(*g, known);
    }
    // A shipped level, off its solution halfway along: the first of these detours from which
    // a full search still finds the exit (which depends on how the level is drawn).
    std::vector<solver::Move> solution;
    auto start = shippedStart(20, solution);
    ASSERT_TRUE(start);
    solver::KnownWays known(*start);
    ASSERT_EQ(known.add(*start, solution), 1);
    bool followed = false;
    for (const char* detour : {"L L 2. R", "U U 2. D", "R R 2. L", "D D 2. U", "L 2. R", "U 2. D", "R 2. L", "D 2. U"}) {
        auto g = std::make_unique<Game>(*start);
        for (size_t i = 0; i < solution.size() / 2; ++i) stepFrame(*g, solution[i]);
        for (solver::Move m : movesOf(detour)) stepFrame(*g, m);
        solver::SearchOptions options;
        options.maxStates = 2000000;
        if (solver::search(*g, options).outcome != solver::Outcome::Solved) continue;
        SCOPED_TRACE(detour);
        followTheHints(*g, known);
        followed = true;
        break;
    }
    EXPECT_TRUE(followed) << "no detour of the list leaves level 20 finishable";
}

TEST(Hints, AKnownWayThatDoesNotFinishIsSetAsideWithOneNotice) {
    auto start = roomStart();
    solver::KnownWays known(*start);
    EXPECT_EQ(known.add(*start, movesOf("2D 3R")), 0);  // one short of the exit
    EXPECT_EQ(known.size(), 0u);

    solver::HintService service(solver::HintBudget{1, 64ull << 20, 100000});
    service.setLevel({*start}, {{"Solution00.txt", movesOf("2D 3R")}, {"replays/00-best.txt", movesOf(kRoomWay)}});
    service.request(*start);
    const solver::Hint h = awaitAnswer(service);
    EXPECT_EQ(h.status, solver::HintStatus::Ready);
    EXPECT_EQ(h.key, 4);  // down, as the good way goes
    const std::string notice = service.takeNotice();
    EXPECT_NE(notice.find("Solution00.txt does not finish"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("best"), std::string::npos) << notice;
    EXPECT_EQ(service.takeNotice(), "");
    service.request(*start);
    awaitAnswer(service);
    EXPECT_EQ(service.takeNotice(), "");
}

TEST(Hints, ALostLevelIsSaidToBeLostAndTheLightTurnsRed) {
    // Down the gap to the exit; the box pushed into the gap's mouth bars it for good.
    const char* gap = R"(
        middle:
        #######
        #>....#
        #.b...#
        #.#####
        #.....#
        #######
        top:
        .......
        .......
        .......
        .......
        .....x.
        .......
    )";
    auto g = std::make_unique<Game>(test::gameFromText(test::dedent(gap)));
    auto hints = std::make_unique<GameHints>();
    hints->lightOn = 1;
    for (solver::HintService* s : {&hints->asked, &hints->light}) s->setLevel({*g}, {{"Solution00.txt", movesOf("3D 4R")}});
    auto back = std::make_unique<BackBuffer>();
    // The light's colour and its shape (which of its 8 x 8 pixels are lit): it tells by both.
    struct Light {
        uint16_t colour = 0;
        uint64_t shape = 0;
    };
    auto light = [&] {
        awaitAnswer(hints->light);
        std::memset(back.get(), 0, sizeof *back);
        drawHints(*g, *hints, *back);
        Light l;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (const uint16_t c = back->pixels[(3 + y) * kScreenW + kScreenW - 11 + x]; c != 0) {
                    l.colour = c;
                    l.shape |= uint64_t{1} << (y * 8 + x);
                }
        return l;
    };
    hintsAfterMove(*hints, *g);
    const Light can = light();
    EXPECT_EQ(can.colour, 0x07E0);  // green: it can be finished
    for (solver::Move m : movesOf("2R D")) stepFrame(*g, m);
    hintsAfterMove(*hints, *g);
    EXPECT_EQ(light().shape, can.shape);  // off the way, nothing lost yet
    stepFrame(*g, 2);  // the box into the gap's mouth
    hintsAfterMove(*hints, *g);
    const Light lost = light();
    EXPECT_EQ(lost.colour, 0xF800);  // red
    EXPECT_NE(lost.shape, can.shape) << "to a player who cannot tell red from green the mark still differs";
    EXPECT_GE(std::popcount(lost.shape), 12);
    EXPECT_GE(std::popcount(can.shape), 12);
    ASSERT_EQ(requestHint(*g, hints.get()), 1);
    const solver::Hint h = awaitAnswer(hints->asked);
    EXPECT_EQ(h.status, solver::HintStatus::Stuck);
    EXPECT_NE(hintNotice(h).find("can no longer be finished"), std::string::npos);
    // With the touch menu open the notice goes left of its buttons (x 96 on), all of it.
    enableTextLog(1);
    clearTextLog();
    drawHints(*g, *hints, *back, 0, 1);
    std::string told;
    for (int32_t i = 0; i < textLogCount(); ++i) {
        const DrawnText& t = textLogEntry(i);
        EXPECT_LE(t.x + textWidth(kFontBold, t.text), 96) << t.text;
        told += std::string(t.text) + " ";
    }
    enableTextLog(0);
    EXPECT_NE(told.find("can no longer be finished: undo, or restart"), std::string::npos) << told;
    hints->lightOn = 0;  // off: no light drawn
    std::memset(back.get(), 0, sizeof *back);
    drawHints(*g, *hints, *back);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(back->pixels[(3 + y) * kScreenW + kScreenW - 11 + x], 0);
}

TEST(Hints, TheGameHandsOnTheLevelsSolutionFileAndSaysOnceWhenItDoesNotFinish) {
    const std::filesystem::path dir = test::makeTempDir("hints");
    std::filesystem::create_directories(dir / "Barrowdeep");
    std::ofstream(dir / "Barrowdeep" / solutionFileName(0)) << "2D 3R  # one short\n";
    test::usePlayerFolderIn(dir);  // no best replay of the player's
    setDataRootOption(dir.string().c_str());
    auto data = std::make_unique<GameData>();
    data->loaded.levels = test::tableFromText(test::dedent(kRoom));
    headless::reset();
    const std::vector<std::string>& notices = headless::linesTold();  // the platform writes them where the player sees them
    auto g = roomStart();
    auto hints = std::make_unique<GameHints>();
    hintsForPlay(*hints, *g, *data);
    ASSERT_EQ(requestHint(*g, hints.get()), 1);
    EXPECT_EQ(awaitAnswer(hints->asked).status, solver::HintStatus::Ready);  // found without it
    for (int pass = 0; pass < 20; ++pass) hintsForPlay(*hints, *g, *data);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Solution00.txt does not finish"), std::string::npos) << notices[0];
    // Frames go by without the key: the answer, which said "now", is asked again from here, and
    // the arrow stays meanwhile.
    const uint32_t first = hints->asked.current().question;
    for (int f = 0; f < 3; ++f) {
        stepFrame(*g, 0);
        g->loop.frameCount += 1;
    }
    hintsForPlay(*hints, *g, *data);
    EXPECT_NE(hints->asked.current().status, solver::HintStatus::Searching);
    for (int i = 0; i < 400 && hints->asked.current().question == first; ++i) usleep(5000);
    const solver::Hint again = hints->asked.current();
    EXPECT_EQ(again.status, solver::HintStatus::Ready);
    EXPECT_GT(again.question, first);
    setDataRootOption(nullptr);
    std::filesystem::remove_all(dir);
}

// A set of the player's own: the solution beside the level's source is the known way, never the
// main set's file of that number.
TEST(Hints, AnOwnSetHandsOnTheSolutionBesideItsSource) {
    const std::filesystem::path dir = test::makeTempDir("hints-set");
    std::filesystem::create_directories(dir / "Barrowdeep");
    std::filesystem::create_directories(dir / "set");
    std::ofstream(dir / "Barrowdeep" / solutionFileName(0)) << kRoomWay << "\n";  // the main set's: it finishes
    std::ofstream(dir / "set" / "a.txt") << "title: Room\nnote: N\n" << test::dedent(kRoom);
    std::ofstream(dir / "set" / "a.solution") << "2D 3R  # one short\n";
    test::usePlayerFolderIn(dir);
    setDataRootOption(dir.string().c_str());
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet((dir / "set").string().c_str(), set, error)) << error;
    ASSERT_EQ(set.levels.size(), 1u);
    ASSERT_TRUE(set.levels[0].loaded) << set.levels[0].reason;
    auto data = std::make_unique<GameData>();
    data->loaded.ownSet = &set;
    data->loaded.levelCount = levelSetTable(set, data->loaded.levels);
    headless::reset();
    const std::vector<std::string>& notices = headless::linesTold();
    auto g = roomStart();
    auto hints = std::make_unique<GameHints>();
    hintsForPlay(*hints, *g, *data);
    ASSERT_EQ(requestHint(*g, hints.get()), 1);
    EXPECT_EQ(awaitAnswer(hints->asked).status, solver::HintStatus::Ready);
    for (int pass = 0; pass < 20; ++pass) hintsForPlay(*hints, *g, *data);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("a.solution does not finish"), std::string::npos) << notices[0];
    setDataRootOption(nullptr);
    std::filesystem::remove_all(dir);
}
