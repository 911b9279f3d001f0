// Every writer of the game and the tools, with each of its file calls made to fail in turn (the
// Nth open, write, sync, close, rename or folder sync, with the reasons a disk gives): the
// writer says why, naming the file; the old file stays whole; no temporary file is left; the
// next write works. This program links tests/support/faulty_file_calls.cpp in place of the
// system's calls.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/player_files.h"
#include "tests/support/folder_seam.h"
#include "game/progress.h"
#include "game/settings.h"
#include "tests/support/faulty_file_calls.h"
#include "tests/support/player_folder.h"
#include "tests/support/temp_dir.h"
#include "data/png_io.h"
#include "world/datafolder.h"
#include "world/safe_file.h"

using namespace bd;
namespace fs = std::filesystem;
namespace faults = bd::test::faults;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One writer: writes generation 1 (the old file) or 2 (the new one), says what generation the
// target holds now (0: neither).
struct Writer {
    const char* what;
    std::string file;  // below the per-user folder
    std::function<int(int generation, std::string& why)> write;
    std::function<int(const fs::path& target)> holds;
};

struct Fault {
    int call;
    int error;  // 0: a short write
    const char* says;
};

const Fault kFaults[] = {
    {faults::Open, EACCES, "permission denied"},     {faults::Open, EROFS, "the disk is read-only"},
    {faults::Open, ENOSPC, "the disk is full"},      {faults::Open, EDQUOT, "quota"},
    {faults::Write, ENOSPC, "the disk is full"},     {faults::Write, EIO, "input/output error"},
    {faults::Write, EDQUOT, "quota"},                {faults::Write, 0, nullptr},
    {faults::Write, -1, "the disk is full"},
    {faults::Sync, EIO, "flushing it to the disk failed"}, {faults::Sync, ENOSPC, "the disk is full"},
    {faults::Close, EIO, "input/output error"},      {faults::Rename, EACCES, "permission denied"},
    {faults::Rename, EROFS, "the disk is read-only"}, {faults::Rename, EIO, "input/output error"},
    {faults::FolderSync, EIO, "flushing its folder to the disk failed"},
};

class FileFaults : public ::testing::Test {
protected:
    test::OwnFolders folders{"faults"};
    const fs::path& player = folders.player;

    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(player));
        faults::reset();
    }
    void TearDown() override { faults::reset(); }

    std::vector<Writer> writers() const {
        std::vector<Writer> w;
        w.push_back({"the progress (with its backup)", "LevelInfo.dat",
                     [](int g, std::string& why) {
                         char line[512] = "";
                         const int ok = saveProgress(g == 1 ? 6 : 8, line, sizeof line);
                         why = line;
                         return ok;
                     },
                     [](const fs::path& p) {
                         const int32_t level = loadProgressFrom(p.string().c_str());
                         return level == 6 ? 1 : level == 8 ? 2 : 0;
                     }});
        w.push_back({"the settings", "settings.txt",
                     [this](int g, std::string& why) {
                         Settings s;
                         defaultSettings(s);
                         s.volume = g;
                         char line[256] = "";
                         const std::string path = (player / "settings.txt").string();
                         const int ok = saveSettingsTo(path.c_str(), s, line, sizeof line);
                         why = path + ": " + line;
                         return ok;
                     },
                     [](const fs::path& p) {
                         Settings s;
                         char notice[160];
                         return loadSettingsFrom(p.string().c_str(), s, notice, sizeof notice) ? s.volume : 0;
                     }});
        for (const char* name : {"resume.txt", "replays/03-best.txt", "replays/03-latest.txt"}) {
            w.push_back({name, name,
                         [name](int g, std::string& why) {
                             return writePlayerFile(name, "generation " + std::to_string(g) + "\n", why);
                         },
                         [](const fs::path& p) {
                             const std::string t = readText(p);
                             return t == "generation 1\n" ? 1 : t == "generation 2\n" ? 2 : 0;
                         }});
        }
        w.push_back({"a file of the tools (levels, pictures' packs, exports)", "export.bin",
                     [this](int g, std::string& why) {
                         const std::string path = (player / "export.bin").string();
                         const std::string bytes(3000 * static_cast<size_t>(g), static_cast<char>('0' + g));
                         WriteFailure failure;
                         const int ok = writeFileSafely(path.c_str(), bytes.data(), bytes.size(), &failure);
                         why = path + ": " + writeFailureText(failure);
                         return ok;
                     },
                     [](const fs::path& p) {
                         const std::string t = readText(p);
                         return t == std::string(3000, '1') ? 1 : t == std::string(6000, '2') ? 2 : 0;
                     }});
        w.push_back({"a picture of the tools", "sheet.png",
                     [this](int g, std::string& why) {
                         png::Image image;
                         image.width = g;
                         image.height = 2;
                         image.rgba.assign(static_cast<size_t>(g) * 2 * 4, 200);
                         return png::writePng((player / "sheet.png").string(), image, why);
                     },
                     [](const fs::path& p) {
                         png::Image image;
                         std::string error;
                         return png::readPng(p.string(), image, error) ? image.width : 0;
                     }});
        return w;
    }

    // Names in the per-user folder (and replays/) that are neither a target nor its backup.
    std::vector<std::string> leftOvers() const {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(player)) {
            const std::string name = e.path().filename().string();
            if (name.find(".new") != std::string::npos) left.push_back(e.path().string());
        }
        return left;
    }
};

TEST_F(FileFaults, EveryWriterSurvivesEveryFailedCallAndSaysWhy) {
    int injected = 0, survived = 0;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        const fs::path target = player / w.file;
        std::string why;
        faults::reset();
        ASSERT_EQ(w.write(1, why), 1) << why;
        // How many calls of each kind a clean write of the new file makes.
        faults::reset();
        ASSERT_EQ(w.write(2, why), 1) << why;
        int calls[faults::kCallKinds];
        for (int k = 0; k < faults::kCallKinds; ++k) calls[k] = faults::callsMade(k);
        ASSERT_GE(calls[faults::Open], 1);
        ASSERT_GE(calls[faults::Rename], 1);
        for (const Fault& f : kFaults) {
            for (int n = 1; n <= calls[f.call]; ++n) {
                SCOPED_TRACE(std::string(faults::callName(f.call)) + " #" + std::to_string(n) + " fails with " +
                             (f.error > 0 ? std::strerror(f.error) : f.error == 0 ? "a short write" : "no progress"));
                faults::reset();
                ASSERT_EQ(w.write(1, why), 1) << why;
                faults::reset();
                faults::failNth(f.call, n, f.error);
                why.clear();
                const int ok = w.write(2, why);
                if (!faults::faultHappened()) continue;
                ++injected;
                // What must hold after the fault, each said when it does not.
                std::vector<std::string> wrong;
                const int now = w.holds(target);
                // The last call of its kind is the target's own (the progress makes its backup
                // first, whose failure the save goes on without): its failure is the save's.
                const bool mustFail = f.error != 0 && n == calls[f.call];
                if (ok && mustFail) wrong.push_back("said it worked although a call failed");
                if (ok && now != 2) wrong.push_back("said it worked but does not hold the new file");
                if (!ok) {
                    // After the rename only the folder's flush can fail: the new file is there.
                    if (now != (f.call == faults::FolderSync ? 2 : 1)) wrong.push_back("the old file is not whole");
                    if (f.says == nullptr) wrong.push_back("a short write made it fail");
                    else if (why.find(f.says) == std::string::npos) wrong.push_back("does not say why");
                    if (why.find(fs::path(w.file).filename().string()) == std::string::npos)
                        wrong.push_back("does not name the file");
                    if (why.find('\n') != std::string::npos) wrong.push_back("says it in more than one line");
                }
                if (!leftOvers().empty()) wrong.push_back("left a temporary file: " + leftOvers()[0]);
                faults::reset();
                if (w.write(2, why) != 1 || w.holds(target) != 2) wrong.push_back("the next write does not work");
                for (const std::string& x : wrong) ADD_FAILURE() << x << " (" << why << ")";
                if (wrong.empty()) ++survived;
            }
        }
    }
    std::printf("faults injected: %d, survived: %d\n", injected, survived);
    RecordProperty("faults_injected", injected);
    RecordProperty("faults_survived", survived);
    EXPECT_GT(injected, 100);
    EXPECT_EQ(survived, injected);
}

// A save whose backup cannot be written still saves; the backup keeps what it had.
TEST_F(FileFaults, AFailedBackupDoesNotStopTheSave) {
    ASSERT_EQ(saveProgress(3), 1);
    ASSERT_EQ(saveProgress(4), 1);  // the backup holds 3
    faults::reset();
    faults::failNth(faults::Write, 1, ENOSPC);  // the backup's write comes first
    ASSERT_EQ(saveProgress(5), 1);
    EXPECT_TRUE(faults::faultHappened());
    const std::string file = (player / "LevelInfo.dat").string();
    EXPECT_EQ(loadProgressFrom(file.c_str()), 5);
    EXPECT_EQ(loadProgressFrom((file + ".bak").c_str()), 3);
}

}  // namespace
