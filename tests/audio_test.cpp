/*
 * Checks the sound path stage by stage: WAV bytes into a slot, slots into a bank, playSound
 * requests into three mixer channels, and mixed blocks out through a headless device that records
 * what it played. The file and mixer tests mostly use banks and mixers of their own. The output
 * tests work on globalMixer, globalSoundBank and globalWaveOutput, which outlive a test, so they
 * reset them before or after use. Expected samples are worked out here from the source sounds:
 * channel 0 is halved, the others are added at full amplitude, and sums are held to 16 bits.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/folder_seam.h"
#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "audio/wave_output.h"
#include "platform/headless/wave.h"
#include "tests/support/wav_files.h"
#include "world/datafolder.h"
#include "world/state.h"

using namespace bd;
using namespace bd::testing;

namespace {

using Block = std::array<int16_t, kBlockSamples>;

// A bank whose sounds live in the test's own vectors.
struct TestBank {
    SoundBank bank = makeSoundBank();
    std::vector<int16_t> sounds[kSoundSlots];
    void set(int id, std::vector<int16_t> samples) {
        // The pointer is taken after the move, from the vector that stays. The slot only borrows
        // that storage: such a bank must not go to releaseSoundBank, and a copied TestBank would
        // still point into the first one's vectors.
        sounds[id] = std::move(samples);
        bank.slots[id].samples = sounds[id].data();
        bank.slots[id].sampleCount = static_cast<int32_t>(sounds[id].size());
    }
};

// Values climb from start and begin again every 3000 samples: ramp(5000, -1500) runs from -1500 to
// 1499, then again from -1500. As 3000 is not the block length of 2048, a block that is repeated
// or skipped gives different samples.
std::vector<int16_t> ramp(int32_t count, int16_t start = 1) {
    std::vector<int16_t> s(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(start + i % 3000);
    return s;
}

Block mix(Mixer& mixer, const SoundBank& bank) {
    Block out;
    out.fill(12345);  // the mixer must write every sample
    mixBlock(mixer, bank, out.data());
    return out;
}

int32_t channelSound(const Mixer& mixer, int c) { return mixer.channels[c].sound.load(); }

// ---- sound files ---------------------------------------------------------------------------

struct WavCase {
    const char* what;
    std::vector<uint8_t> bytes;
    // What loadWavFile must return: 1 when the slot was filled, 0 when the file was refused.
    int loads;
    std::vector<int16_t> expected;  // the samples the slot must hold when it loads
};

// Overwrites only the length field at offset 40, so the length claimed and the bytes that follow
// can disagree. The vector comes in by value and the caller's bytes stay as they were.
std::vector<uint8_t> withLength(std::vector<uint8_t> b, int32_t length) {
    putInt32(b, 40, length);
    return b;
}

std::vector<uint8_t> longFormatChunk() {
    // An 18-byte format chunk moves "data" to offset 38.
    std::vector<uint8_t> b = wavBytes({1, 2});
    putInt32(b, 16, 18);
    // Offsets 36 to 39 now hold 0, 0, 'd', 'a', so a loader that expects the tag at 36 has to
    // refuse the file, although its chunks are well formed.
    b.insert(b.begin() + 36, {0, 0});
    return b;
}

std::vector<uint8_t> stereo8bit() {
    // The header says stereo 8-bit; the bytes still play as mono 16-bit samples.
    std::vector<uint8_t> b = wavBytes({0x0201, 0x0403});
    // Offset 22 is the channel count and 34 the bits per sample. The four data bytes are all
    // different, so swapped or separately widened bytes would show in the two expected samples.
    b[22] = 2;
    b[34] = 8;
    return b;
}

TEST(SoundFile, AcceptsOrRefusesAsTheHeaderSays) {
    std::vector<uint8_t> truncatedTag = wavBytes({1});
    // The tag fills offsets 36 to 39, so a file of 38 bytes ends after "da". The one of 42 bytes
    // below has the whole tag but only two of the four length bytes.
    truncatedTag.resize(38);
    std::vector<uint8_t> noLength = wavBytes({1});
    noLength.resize(42);
    std::vector<uint8_t> wrongTag = wavBytes({1});
    wrongTag[36] = 'L';  // "LIST": another chunk where the samples should be
    wrongTag[37] = 'I';
    wrongTag[38] = 'S';
    wrongTag[39] = 'T';
    std::vector<uint8_t> datX = wavBytes({1});
    // Differs from "data" in the last byte alone, so comparing fewer than four characters would
    // let it through.
    datX[39] = 'X';
    std::vector<uint8_t> capitalTag = wavBytes({1});
    capitalTag[36] = 'D';
    // The length claims 6 bytes, three samples, while 3 bytes remain after the cut. The expected
    // result is two samples: 7 whole, and 8 from its low byte with the missing high byte taken as
    // zero.
    std::vector<uint8_t> oddBytesPresent = withLength(wavBytes({7, 8}), 6);
    oddBytesPresent.pop_back();  // the last sample lost its high byte

    const WavCase cases[] = {
        {"one sample", wavBytes({-5}), 1, {-5}},
        {"several samples", wavBytes({1, -2, 32767, -32768}), 1, {1, -2, 32767, -32768}},
        {"odd length", withLength(wavBytes({1, 2}), 3), 0, {}},
        {"zero length", withLength(wavBytes({}), 0), 0, {}},
        {"negative length", withLength(wavBytes({1, 2}), -2), 0, {}},
        {"wrong tag", wrongTag, 0, {}},
        {"18-byte format chunk", longFormatChunk(), 0, {}},
        {"empty file", {}, 0, {}},
        {"cut inside the tag", truncatedTag, 0, {}},
        {"cut inside the length", noLength, 0, {}},
        {"shorter than its length", withLength(wavBytes({7, 8}), 8), 1, {7, 8}},
        {"short by one byte", oddBytesPresent, 1, {7, 8}},
        {"claims samples it does not hold", withLength(wavBytes({}), 0x7ffffffe), 0, {}},
        {"tag datX", datX, 0, {}},
        {"tag Data", capitalTag, 0, {}},
        {"stereo 8-bit", stereo8bit(), 1, {0x0201, 0x0403}},
    };
    std::string folder = freshFolder("sound-file-cases");
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder + "case.wav";
        writeFile(path, c.bytes);
        // The slot starts empty, so a refused load has to leave it so: samples null and the count
        // 0.
        SoundSlot slot{0, nullptr, "case"};
        ASSERT_EQ(loadWavFile(slot, path.c_str()), c.loads);
        // Holds for refusals too: a null pointer with a count of 0 makes an empty range, which is
        // what those cases expect.
        std::vector<int16_t> got(slot.samples, slot.samples + slot.sampleCount);
        if (!c.loads) {
            EXPECT_EQ(slot.samples, nullptr);
        }
        EXPECT_EQ(got, c.expected);
        // releaseSoundBank takes a whole bank, so the slot is copied into an otherwise empty one.
        // The copy shares the sample pointer, and slot must not be used after the release.
        SoundBank one{};
        one.slots[0] = slot;
        releaseSoundBank(one);
    }
}

TEST(SoundFile, MissingFileIsRefused) {
    SoundSlot slot{0, nullptr, "NOSUCH"};
    // The path is made from the folder and the slot's name, as the "huge" slot and huge.wav below
    // show; a fresh folder has no such file.
    EXPECT_EQ(loadWavFrom(slot, freshFolder("missing").c_str()), 0);
    EXPECT_EQ(slot.sampleCount, 0);
}

TEST(SoundFile, TheLengthFieldIsBoundedByTheFileAndAFewSeconds) {
    // A 2 GB claim over two samples: two samples, not a day of silence on a mixer channel.
    std::string folder = freshFolder("huge");
    // 0x7ffffffe is even and positive, so the length is not refused as odd or negative. It claims
    // 1,073,741,823 samples, and the count has to come from the four bytes really there.
    writeFile(folder + "huge.wav", withLength(wavBytes({9, -9}), 0x7ffffffe));
    SoundSlot slot{0, nullptr, "huge"};
    ASSERT_EQ(loadWavFrom(slot, folder.c_str()), 1);
    EXPECT_EQ(slot.sampleCount, 2);
    EXPECT_EQ(slot.samples[1], -9);
    // A true file longer than the bound plays its first seconds.
    std::vector<int16_t> tooLong(static_cast<size_t>(kMaxSoundSamples) + 500, 3);
    writeFile(folder + "long.wav", wavBytes(tooLong));
    SoundSlot longSlot{0, nullptr, "long"};
    ASSERT_EQ(loadWavFrom(longSlot, folder.c_str()), 1);
    EXPECT_EQ(longSlot.sampleCount, kMaxSoundSamples);
    EXPECT_EQ(longSlot.samples[kMaxSoundSamples - 1], 3);
    SoundBank two{};
    two.slots[0] = slot;
    two.slots[1] = longSlot;
    releaseSoundBank(two);
}

TEST(SoundBankLoad, LoadsAllFourteenByNameFromTheDataFolder) {
    resetDataFolderForTests();
    setDataRootOption(soundDataRoot("bank-all").c_str());
    SoundBank bank = makeSoundBank();
    ASSERT_EQ(loadSoundBank(bank), 1);
    // Id 0 stands for no sound, so its slot stays empty and the loops over the bank start at 1.
    EXPECT_EQ(bank.slots[0].samples, nullptr);
    for (int id = 1; id < kSoundSlots; ++id) {
        SCOPED_TRACE(bank.slots[id].name);
        ASSERT_EQ(bank.slots[id].sampleCount, soundLength(id));
        // Checking the last sample as well as the count catches data read from a shifted offset.
        EXPECT_EQ(bank.slots[id].samples[soundLength(id) - 1], soundSample(id, soundLength(id) - 1));
    }
    // The loop above compares by id only; these three pin ids to the file names they are loaded
    // from.
    EXPECT_STREQ(bank.slots[SoundExplose].name, "EXPLOSE");
    EXPECT_STREQ(bank.slots[SoundGrilleC].name, "GRILLEC");
    EXPECT_STREQ(bank.slots[SoundSword].name, "SWORD");
    releaseSoundBank(bank);
    resetDataFolderForTests();
}

TEST(SoundBankLoad, FirstFailureStopsTheLoad) {
    struct Case {
        int missing;
    };
    for (Case c : {Case{SoundSword}, Case{SoundInFire}, Case{SoundExplose}}) {
        SCOPED_TRACE(c.missing);
        // Asked for anew in each round: a file left over from the round before would supply the
        // very sound that has to be missing.
        std::string folder = freshFolder("bank-missing");
        writeSoundFiles(folder, {c.missing});
        SoundBank bank = makeSoundBank();
        // Loading goes up through the ids and stops at the first failure: slots below the missing
        // one are filled, the rest stay at 0. The bank is then partly loaded and still has to be
        // released.
        EXPECT_EQ(loadSoundBankFrom(bank, folder.c_str()), 0);
        for (int id = 1; id < kSoundSlots; ++id)
            EXPECT_EQ(bank.slots[id].sampleCount, id < c.missing ? soundLength(id) : 0) << id;
        releaseSoundBank(bank);
    }
}

// ---- mixer ---------------------------------------------------------------------------------

TEST(Mixer, SilenceWhenNothingPlays) {
    TestBank t;
    Mixer mixer;
    resetMixer(mixer);
    Block out = mix(mixer, t.bank);
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

TEST(Mixer, ChannelZeroHalvesAndEndsInItsLastShortBlock) {
    TestBank t;
    // Starting below zero puts negative samples through the halving as well as positive ones.
    std::vector<int16_t> sound = ramp(5000, -1500);
    t.set(SoundBallBox, sound);
    Mixer mixer;
    resetMixer(mixer);
    playSound(mixer, SoundBallBox);
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        Block out = mix(mixer, t.bank);
        for (int i = 0; i < kBlockSamples; ++i) {
            size_t at = static_cast<size_t>(b * kBlockSamples + i);
            int16_t want = at < sound.size() ? static_cast<int16_t>(sound[at] >> 1) : int16_t{0};
            ASSERT_EQ(out[static_cast<size_t>(i)], want) << i;
        }
        EXPECT_EQ(channelSound(mixer, 0), b < 2 ? SoundBallBox : 0);
    }
    // 5000 = 2 * 2048 + 904: the third block holds 904 halved samples and 1144 zeros.
    EXPECT_EQ(mixer.channels[0].position, 4096);
}

TEST(Mixer, ChannelOneAddsFullAmplitudeAndIsFreedInTheEmptyBlock) {
    TestBank t;
    // 4096 is exactly two blocks. The second block uses up the sound but is not short, so the
    // channel is let go only in the third, where nothing is left to add.
    std::vector<int16_t> sound = ramp(4096, 7);
    t.set(SoundTelep, sound);
    t.set(SoundSwitch, ramp(10000, 100));
    Mixer mixer;
    resetMixer(mixer);
    playSound(mixer, SoundSwitch);  // channel 0
    playSound(mixer, SoundTelep);   // channel 1
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        Block out = mix(mixer, t.bank);
        for (int i = 0; i < kBlockSamples; ++i) {
            size_t at = static_cast<size_t>(b * kBlockSamples + i);
            // The sum needs no clamp here: at most 3099 >> 1 = 1549 from channel 0 and 3006 from
            // channel 1.
            int want = t.sounds[SoundSwitch][at] >> 1;
            if (at < sound.size()) want += sound[at];
            ASSERT_EQ(out[static_cast<size_t>(i)], want) << i;
        }
        EXPECT_EQ(channelSound(mixer, 1), b < 2 ? SoundTelep : 0);
    }
    EXPECT_EQ(channelSound(mixer, 0), SoundSwitch);
}

TEST(Mixer, HalvingRoundsTowardsMinusInfinity) {
    struct Case {
        int16_t in, out;
    };
    // The halving is an arithmetic shift, not a division: -3 gives -2 where -3 / 2 would give -1,
    // and -1 stays -1 instead of becoming 0.
    const Case cases[] = {{-3, -2}, {-1, -1}, {3, 1}, {1, 0}, {32767, 16383}, {-32768, -16384}};
    TestBank t;
    std::vector<int16_t> sound;
    for (Case c : cases) sound.push_back(c.in);
    t.set(SoundWater, sound);
    Mixer mixer;
    resetMixer(mixer);
    playSound(mixer, SoundWater);
    Block out = mix(mixer, t.bank);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].out) << cases[i].in;
}

TEST(Mixer, SumsAreHeldAtTheSampleRange) {
    struct Case {
        int16_t ch0, ch1, ch2, out;
    };
    // Each row is one sample position across three sounds, so a single block checks them all. In
    // the fifth row 15000 + 30000 is held at 32767 and then loses 30000, giving 2767; clamping
    // only the final sum would give 15000.
    const Case cases[] = {
        {0, 20000, 20000, 32767},        // would wrap to a full-scale negative click
        {0, -20000, -20000, -32768},
        {30000, 10000, 10000, 32767},    // the halved channel 0 counts too
        {-32768, -1, 0, -16385},         // inside the range: unchanged
        {30000, 30000, -30000, 2767},    // each addition is held, in channel order
        {0, 32767, 1, 32767},
        {0, 20000, -5000, 15000},
    };
    TestBank t;
    std::vector<int16_t> s0, s1, s2;
    for (Case c : cases) {
        s0.push_back(c.ch0);
        s1.push_back(c.ch1);
        s2.push_back(c.ch2);
    }
    t.set(1, s0);
    t.set(2, s1);
    t.set(3, s2);
    Mixer mixer;
    resetMixer(mixer);
    // Channels are taken in the order of the requests, which puts s0 on the halved channel 0.
    playSound(mixer, 1);
    playSound(mixer, 2);
    playSound(mixer, 3);
    Block out = mix(mixer, t.bank);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].out) << i;
}

TEST(Mixer, FourRequestsThreeChannels) {
    TestBank t;
    for (int id = 1; id <= 4; ++id) t.set(id, std::vector<int16_t>(3000, static_cast<int16_t>(id)));
    Mixer mixer;
    resetMixer(mixer);
    for (int id = 1; id <= 4; ++id) playSound(mixer, id);
    EXPECT_EQ(channelSound(mixer, 0), 1);
    EXPECT_EQ(channelSound(mixer, 1), 2);
    EXPECT_EQ(channelSound(mixer, 2), 3);
    Block out = mix(mixer, t.bank);
    EXPECT_EQ(out[0], 0 + 2 + 3);  // the fourth was dropped; 1 >> 1 is 0
    // Nothing is interrupted; once the sounds end a new request finds channel 0 again.
    playSound(mixer, 4);
    EXPECT_EQ(channelSound(mixer, 0), 1);
    // 3000 = 2048 + 952: this second block is short for all three sounds, so it frees their
    // channels together.
    mix(mixer, t.bank);
    playSound(mixer, 4);
    EXPECT_EQ(channelSound(mixer, 0), 4);
    EXPECT_EQ(mixer.channels[0].position, 0);
}

TEST(Mixer, SameSoundTwicePlaysHalfAndFull) {
    TestBank t;
    t.set(SoundExplose, std::vector<int16_t>(100, 1000));
    Mixer mixer;
    resetMixer(mixer);
    // The same id may hold two channels at once, each with its own position: 1000 >> 1 on channel
    // 0 plus 1000 on channel 1 makes 1500.
    playSound(mixer, SoundExplose);
    playSound(mixer, SoundExplose);
    Block out = mix(mixer, t.bank);
    EXPECT_EQ(out[0], 1500);
    EXPECT_EQ(out[99], 1500);
    EXPECT_EQ(out[100], 0);
}

TEST(Mixer, IgnoresIdsOutsideTheBankAndPlaysEmptySlotsAsNothing) {
    TestBank t;
    Mixer mixer;
    resetMixer(mixer);
    // Valid ids are 1 to 14, so 0 and 15 are the nearest misses on either side.
    for (int32_t id : {0, -1, 15, 1000}) playSound(mixer, id);
    EXPECT_EQ(channelSound(mixer, 0), 0);
    // A valid id whose slot has no samples must give zeros and leave its channel free after one
    // block, not hold it for good.
    playSound(mixer, SoundSword);  // never loaded here
    Block out = mix(mixer, t.bank);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(channelSound(mixer, 0), 0);
}

TEST(Mixer, FrameRequestsAreHandedOverInOrder) {
    resetMixer(globalMixer);
    SoundRequests requests{};
    // The 0 in the middle is passed over without using up a channel, so SoundDoorEnd lands on
    // channel 2 and SoundGrille, the fourth real request, is dropped.
    for (int32_t id : {int32_t{SoundBallBox}, int32_t{SoundWater}, 0, int32_t{SoundDoorEnd}, int32_t{SoundGrille}}) requests.ids[requests.count++] = id;
    playRequestedSounds(requests);
    EXPECT_EQ(channelSound(globalMixer, 0), SoundBallBox);
    EXPECT_EQ(channelSound(globalMixer, 1), SoundWater);
    EXPECT_EQ(channelSound(globalMixer, 2), SoundDoorEnd);
    resetMixer(globalMixer);
    requests.count = 1000;  // a damaged count reads no further than the list
    playRequestedSounds(requests);
    EXPECT_EQ(channelSound(globalMixer, 2), SoundDoorEnd);
    resetMixer(globalMixer);
}

// ---- wave output ---------------------------------------------------------------------------

struct AudioRun : ::testing::Test {
    void SetUp() override {
        resetDataFolderForTests();
        // The headless device outlives each test, and one of them switches it off, so it is made
        // available again here.
        headlessWaveSetAvailable(true);
        headlessWaveClearPlayed();
    }
    void TearDown() override {
        // The output is stopped before the bank is released, because mixing reads the bank's
        // samples.
        shutdownAudio();
        releaseSoundBank(globalSoundBank);
        resetDataFolderForTests();
    }
    std::vector<int16_t> played() {
        // Room for 64 blocks, then cut down to the number of samples the device reports.
        std::vector<int16_t> s(static_cast<size_t>(64 * kBlockSamples));
        s.resize(static_cast<size_t>(headlessWavePlayed(s.data(), static_cast<int32_t>(s.size()))));
        return s;
    }
};

TEST_F(AudioRun, BlocksRotateAndASoundIsHeardAfterTheQueuedOnes) {
    setDataRootOption(soundDataRoot("run").c_str());
    ASSERT_EQ(initAudio(), 1);
    EXPECT_EQ(headlessWaveIsPlaying(), 1);
    EXPECT_EQ(headlessWaveQueued(), 2);
    EXPECT_EQ(globalWaveOutput.nextBlock, 0);

    playSound(globalMixer, SoundBallBox);  // 4003 samples: two blocks
    ASSERT_EQ(headlessWavePlayBlocks(5), 5);
    EXPECT_EQ(headlessWaveQueued(), 2);  // every finished block is queued again
    // Five blocks were refilled and queued one after the other; with two blocks in rotation, 5 mod
    // 2 leaves the next one at 1.
    EXPECT_EQ(globalWaveOutput.nextBlock, 1);

    std::vector<int16_t> want(2 * kBlockSamples, 0);  // the two blocks queued at open
    for (int16_t s : soundSamples(SoundBallBox)) want.push_back(static_cast<int16_t>(s >> 1));
    // Five blocks played: two silent, two with the sound and its padding, one silent again. The
    // two blocks queued since then are not in the recording.
    want.resize(5 * kBlockSamples, 0);
    EXPECT_EQ(played(), want);
    EXPECT_EQ(channelSound(globalMixer, 0), 0);
}

TEST_F(AudioRun, ShutdownStopsMixingAndQueueingAndTwiceDoesNothing) {
    setDataRootOption(soundDataRoot("shutdown").c_str());
    ASSERT_EQ(initAudio(), 1);
    playSound(globalMixer, SoundTelep);
    headlessWavePlayBlocks(2);  // the sound is now in a queued block
    // Position and write count are noted before the shutdown; a block mixed or queued while
    // closing would change one of them.
    int32_t position = globalMixer.channels[0].position;
    ASSERT_GT(position, 0);
    int32_t writes = headlessWaveWrites();

    shutdownAudio();  // the two returned blocks' notices must not mix or queue
    EXPECT_EQ(globalMixer.channels[0].position, position);
    EXPECT_EQ(headlessWaveWrites(), writes);
    EXPECT_EQ(headlessWaveIsOpen(), 0);
    EXPECT_EQ(globalWaveOutput.isOpen, 0);
    EXPECT_EQ(globalWaveOutput.fill.load(), nullptr);
    // Has to be harmless, as TearDown calls shutdownAudio again after a test that has already done
    // so.
    shutdownAudio();
    EXPECT_EQ(headlessWavePlayBlocks(4), 0);
    EXPECT_EQ(globalMixer.channels[0].position, position);
}

TEST_F(AudioRun, DoesNotStartWithoutSoundsOrDevice) {
    setDataRootOption(soundDataRoot("no-sword", {SoundSword}).c_str());
    EXPECT_EQ(initAudio(), 0);
    EXPECT_EQ(headlessWaveIsOpen(), 0);
    // The sounds are loaded before the device is opened, so a missing sound is not reported as a
    // device failure. The second half expects 1 for that.
    EXPECT_EQ(audioDeviceFailed(), 0);
    // The failed load left the sounds before the missing one in the global bank; they are released
    // before initAudio fills it again.
    releaseSoundBank(globalSoundBank);

    resetDataFolderForTests();
    setDataRootOption(soundDataRoot("no-device").c_str());
    headlessWaveSetAvailable(false);
    EXPECT_EQ(initAudio(), 0);
    EXPECT_EQ(audioDeviceFailed(), 1);
    EXPECT_EQ(globalWaveOutput.isOpen, 0);
    shutdownAudio();  // nothing was opened: nothing to close
}

// The two threads of play: the main thread starts sounds while the output's thread mixes.
// Every sound lasts a whole number of blocks and is constant, so each played block is too,
// whatever the interleaving; the thread sanitizer build runs this to check the hand-over.
TEST(AudioConcurrency, SoundsStartWhileTheOutputMixes) {
    for (int id = 1; id < kSoundSlots; ++id) {
        // One to three blocks long, by id: id 3 lasts one block, id 1 two, id 2 three. Channels
        // therefore fall free at different times while requests keep coming.
        globalSoundBank.slots[id].sampleCount = kBlockSamples * (1 + id % 3);
        globalSoundBank.slots[id].samples =
            new int16_t[static_cast<size_t>(globalSoundBank.slots[id].sampleCount)];
        std::fill_n(globalSoundBank.slots[id].samples, globalSoundBank.slots[id].sampleCount,
                    static_cast<int16_t>(2 * id));
    }
    headlessWaveSetAvailable(true);
    resetMixer(globalMixer);
    // Opened directly and not through initAudio, which would load the bank from files in place of
    // the sounds made above.
    ASSERT_EQ(openWaveOut(globalWaveOutput, mixGlobalBlock), 1);

    headlessWaveClearPlayed();
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread output([&] {
        while (!done.load())
            if (headlessWavePlayBlocks(1)) blocks.fetch_add(1);
    });
    // Requests go on until 300 blocks have been mixed, cycling through ids 1 to 14; those that
    // find all three channels busy are dropped.
    for (int i = 0; blocks.load() < 300; ++i) playSound(globalMixer, 1 + i % 14);
    done.store(true);
    // The order matters: the output thread is joined before the device it drives is closed, and
    // the device is closed before the samples are deleted.
    output.join();
    closeWaveOut(globalWaveOutput);

    std::vector<int16_t> s(static_cast<size_t>(64 * kBlockSamples));
    s.resize(static_cast<size_t>(headlessWavePlayed(s.data(), static_cast<int32_t>(s.size()))));
    // Compares each sample with the first of its block, for the recorded blocks, at most 64. A
    // sound that came in or stopped partway through a block would break the match.
    for (size_t b = 0; b + kBlockSamples <= s.size(); b += kBlockSamples)
        for (size_t i = 1; i < kBlockSamples; ++i) ASSERT_EQ(s[b + i], s[b]) << b / kBlockSamples;
    for (int id = 1; id < kSoundSlots; ++id) {
        delete[] globalSoundBank.slots[id].samples;
        // The slot is emptied but keeps its name, which a later load needs to find the file.
        globalSoundBank.slots[id] = SoundSlot{0, nullptr, globalSoundBank.slots[id].name};
    }
}

}  // namespace
