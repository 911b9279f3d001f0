// The desktop wave output, through SDL's audio drivers: "disk" writes what the device plays
// into a file, so the game's mixed samples can be found in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/folder_seam.h"
#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "audio/wave_output.h"
#include "platform/sdl/sdl_wave.h"
#include "tests/support/wav_files.h"
#include "world/datafolder.h"

using namespace bd;
using namespace bd::testing;

namespace {

struct SdlAudio : ::testing::Test {
    void SetUp() override { resetDataFolderForTests(); }
    void TearDown() override {
        shutdownAudio();
        sdlAudioSetMuted(false);
        releaseSoundBank(globalSoundBank);
        resetDataFolderForTests();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

std::vector<int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

template <class Done>
bool waitFor(Done done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST_F(SdlAudio, TheDevicePlaysTheMixedBlocksInOrder) {
    std::string written = freshFolder("sdl-disk") + "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    setDataRootOption(soundDataRoot("sdl-run").c_str());
    ASSERT_EQ(initAudio(), 1);
    playSound(globalMixer, SoundSerrure);  // 6003 samples: three blocks on channel 0

    // The three blocks the sound fills: its halved samples, then zeros to the end of the block.
    std::vector<int16_t> want;
    for (int16_t s : soundSamples(SoundSerrure)) want.push_back(static_cast<int16_t>(s >> 1));
    want.resize(3 * kBlockSamples, 0);
    std::vector<int16_t> got;
    auto found = [&] {
        got = readSamples(written);
        return std::search(got.begin(), got.end(), want.begin(), want.end()) != got.end() &&
               got.size() > 6 * kBlockSamples;
    };
    bool heard = waitFor(found);
    shutdownAudio();
    ASSERT_TRUE(heard);

    auto at = std::search(got.begin(), got.end(), want.begin(), want.end());
    size_t start = static_cast<size_t>(at - got.begin());
    // Silence before, silence after, and no gap inside the three blocks. (Where the sound starts
    // in the file depends on how long SDL wrote silence for the paused device before playback
    // began, so its offset is not a whole number of blocks.)
    EXPECT_GE(start, 2u * kBlockSamples);  // the two blocks queued at open come first
    EXPECT_TRUE(std::all_of(got.begin(), at, [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(std::all_of(at + static_cast<long>(want.size()), got.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SdlAudio, MutedOutputNeedsNoDeviceAndStillMixes) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sdlAudioSetMuted(true);
    setDataRootOption(soundDataRoot("sdl-muted").c_str());
    ASSERT_EQ(initAudio(), 1);
    playSound(globalMixer, SoundBallBox);
    EXPECT_TRUE(waitFor([] { return globalMixer.channels[0].sound.load() == 0; }));
    shutdownAudio();
    EXPECT_EQ(globalWaveOutput.isOpen, 0);
}

TEST_F(SdlAudio, WithoutADeviceItPlaysInSilenceAndSaysSo) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setDataRootOption(soundDataRoot("sdl-none").c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(initAudio(), 1);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sdlAudioSilentFallback());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no audio device"), std::string::npos) << said;
    EXPECT_NE(said.find("without sound"), std::string::npos) << said;
    EXPECT_EQ(globalWaveOutput.isOpen, 1);
    // The sounds still run their course, at the pace they would play.
    playSound(globalMixer, SoundBallBox);
    EXPECT_TRUE(waitFor([] { return globalMixer.channels[0].sound.load() == 0; }));
    shutdownAudio();
    EXPECT_EQ(globalWaveOutput.isOpen, 0);
}

}  // namespace
