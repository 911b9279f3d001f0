// What the desktop games do around the game: the volume from the command line or the settings
// file reaches the samples, a change on the settings screen takes effect and is saved, and the
// command line's picture options are taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "platform/desktop/desktop_game.h"
#include "platform/desktop/desktop_run.h"
#include "session/records.h"
#include "session/script.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "platform/desktop/options.h"
#include "tests/support/player_folder.h"
#include "tests/support/temp_dir.h"
#include "world/datafolder.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The run, the mixer and the sound bank outlive each test, so a test that relies on a volume or a
// setting has to set it first.
class DesktopRunTest : public ::testing::Test {
protected:
    test::OwnFolders folders{"desktop"};
    // Both references point into folders, which must stay declared above them: members are
    // initialised in order of declaration.
    const fs::path& root = folders.root;
    const fs::path& player = folders.player;
    shell::DesktopRun& run = shell::desktopRun();
    // Round brackets make 4096 samples of 4000; braces would make just two samples, 4096 and 4000.
    std::vector<int16_t> samples = std::vector<int16_t>(4096, 4000);

    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(player));
        globalSoundBank.slots[1].sampleCount = static_cast<int32_t>(samples.size());
        // The slot borrows the vector's memory, so TearDown has to clear it before the fixture's
        // members are destroyed.
        globalSoundBank.slots[1].samples = samples.data();
    }
    void TearDown() override {
        globalSoundBank.slots[1].sampleCount = 0;
        globalSoundBank.slots[1].samples = nullptr;
        resetMixer(globalMixer);
        setOutputVolume(256);
    }

    // The first sample a sound of constant amplitude plays at, as the wave output gets it.
    int played() {
        // Sounds left from an earlier call would add to the block; the output volume has to
        // survive this reset, as callers set it beforehand.
        resetMixer(globalMixer);
        playSound(globalMixer, 1);
        std::vector<int16_t> out(kBlockSamples);
        mixGlobalBlock(out.data());
        return out[0];
    }

    void start(std::vector<std::string> args) {
        // Inserted before any pointer is taken, since an insert may move the strings that argv
        // points into.
        args.insert(args.begin(), "barrowdeep");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        shell::Options options;
        char error[200] = "";
        // A failed ASSERT here leaves only start(), not the test that called it, which goes on
        // with the state it had.
        ASSERT_EQ(shell::parseArguments(static_cast<int>(argv.size()), argv.data(), options, error, sizeof error), 1)
            << error;
        shell::prepareGame(options, nullptr);
        shell::applySound();
    }
};

TEST_F(DesktopRunTest, TheVolumeOfTheCommandLineOrTheFileReachesTheSamples) {
    setOutputVolume(256);
    const int full = played();
    // With a silent reference every expected value below would be 0, and a mixer that plays
    // nothing would pass.
    ASSERT_NE(full, 0);
    struct Case {
        std::vector<std::string> args;
        const char* file;  // settings.txt, or nullptr for none
        int volume;        // 0..10
    };
    // The command line wins over the file (7 against 4), and mute counts as 0 whatever the volume
    // beside it says.
    const Case cases[] = {
        {{}, nullptr, 10},
        {{}, "volume 4\n", 4},
        {{"--volume", "7"}, "volume 4\n", 7},
        {{"--volume", "0"}, nullptr, 0},
        {{}, "volume 6\nmute on\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        fs::remove(player / "settings.txt");
        // The unnamed stream closes at the end of the statement, so the text is on file before
        // start() reads it.
        if (c.file != nullptr) std::ofstream(player / "settings.txt") << c.file;
        start(c.args);
        // The inner division rounds down first. With a kVolumeMax of 10, volume 4 scales by 1024 /
        // 10 = 102, so a full sample of 4000 gives 1593, not 1600.
        EXPECT_EQ(played(), full * (c.volume * 256 / kVolumeMax) / 256);
    }
}

TEST_F(DesktopRunTest, AChangeOnTheSettingsScreenTakesEffectAndIsSaved) {
    start({});
    run.settingsRun.live.volume = 3;
    shell::settingsChanged(nullptr);
    // Full output is needed for the reference sample; applySound then has to bring the 3 back from
    // the live settings.
    setOutputVolume(256);
    const int full = played();
    shell::applySound();
    EXPECT_EQ(played(), full * (3 * 256 / kVolumeMax) / 256);
    EXPECT_NE(readText(player / "settings.txt").find("volume 3\n"), std::string::npos);
    // A value the command line gave for this run only is not saved until the player changes it.
    start({"--volume", "9"});
    // Only mute is changed, so the save that follows runs while the volume in effect is 9 and the
    // file must still keep 3.
    run.settingsRun.live.mute = 1;
    shell::settingsChanged(nullptr);
    EXPECT_NE(readText(player / "settings.txt").find("volume 3\nmute on\n"), std::string::npos);
}

TEST_F(DesktopRunTest, ThePictureOptionsAndTheRootAreTaken) {
    shell::Options o;
    char error[200] = "";
    std::vector<std::string> args = {"barrowdeep", "--scale", "5", "--fit", "--fullscreen"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ASSERT_EQ(shell::parseArguments(static_cast<int>(argv.size()), argv.data(), o, error, sizeof error), 1) << error;
    EXPECT_EQ(o.scale, 5);
    EXPECT_EQ(o.scaling, ScaleFit);
    EXPECT_EQ(o.fullscreen, 1);
    // An exact match: --scale was given too, but adds no bit of its own to the mask.
    EXPECT_EQ(o.overridden, FieldScaling | FieldFullscreen);
    shell::prepareGame(o, nullptr);
    EXPECT_EQ(run.settingsRun.live.scaling, ScaleFit) << "in effect for this run";

    // The longest --root the game takes is taken; one character more is refused.
    const size_t longest = static_cast<size_t>(kPathMax - kFileNameRoom) - sizeof "/Barrowdeep/";
    for (size_t length : {longest, longest + 1}) {
        // The slash and length - 1 letters make exactly length characters. The limit above also
        // leaves room for a terminating zero, which sizeof counts: 13 for the 12 characters of the
        // folder name.
        std::string dir = "/" + std::string(length - 1, 'r');
        std::vector<std::string> a = {"barrowdeep", "--root", dir};
        std::vector<char*> v;
        for (std::string& s : a) v.push_back(s.data());
        shell::Options r;
        EXPECT_EQ(shell::parseArguments(3, v.data(), r, error, sizeof error), length == longest ? 1 : 0) << length;
    }
}

// --watch LEVEL REPLAY plays the replay on the water step it names.
TEST_F(DesktopRunTest, WatchFromTheCommandLineTakesTheReplaysWaterStep) {
    GameData& data = run.data;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_EQ(packLevelFolder((std::string(BD_SOURCE_DIR) + "/data/levels").c_str(), bytes, error), 1) << error;
    ASSERT_EQ(loadLevelBytes(data.loaded.levels, bytes.data(), bytes.size()), 1);
    for (int32_t water : {0, 1}) {
        SCOPED_TRACE(water);
        std::vector<ScriptMove> moves;
        ASSERT_EQ(parseScript("5L D 2L 7R 2D 10L", "test", moves, error), 1);
        const fs::path replay = root / "replay.txt";
        // The replay carries the digest of level 10 as just loaded, so it has to be written after
        // loadLevelBytes.
        std::ofstream(replay) << replayText(10, "", levelDigest(data.loaded.levels.levels[10]), water, moves);
        openGame(run.game, 12);
        run.game.water.stepCounter = water == 0 ? 1 : 2;  // the other parity before the watch
        shell::Options o;
        // Kept in a named string because the options hold a bare pointer into it, which must stay
        // valid through the watch call.
        const std::string path = replay.string();
        o.watchLevel = "10";
        o.watchScript = path.c_str();
        char why[200] = "";
        ASSERT_EQ(shell::watchFromCommandLine(o, why, sizeof why), 1) << why;
        EXPECT_EQ(data.history.startWater, water);
    }
}

}  // namespace
