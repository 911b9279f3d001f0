// The live reload's look at a folder: inotify where there is one and the half-second look at
// the names, sizes and times elsewhere, both saying once that a file was written, moved in or
// taken away, and nothing when nothing changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/desktop/folder_watch.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using bd::shell::FolderWatch;
using bd::shell::kFolderLookMs;

namespace {

// What the watch says by the clock `now` (for the polling), after the file system has had a
// moment: inotify's events come at once, the times a file carries may be coarse.
int lookAfterAMoment(FolderWatch& w, uint32_t& now) {
    for (int i = 0; i < 50; ++i) {
        now += kFolderLookMs;
        if (w.changed(now)) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

TEST(FolderWatch, SaysOnceThatAFileWasWrittenMovedInOrTakenAwayAndNothingElse) {
    for (bool polling : {false, true}) {
        SCOPED_TRACE(polling ? "polling" : "inotify");
        bd::test::TempDir dir("folder-watch");
        std::ofstream(dir.path / "a.txt") << "first";
        FolderWatch w;
        ASSERT_EQ(w.open(dir.path.string(), polling), 1);
#if defined(__linux__)
        EXPECT_EQ(w.polling(), polling);
#endif
        uint32_t now = 1000;
        EXPECT_EQ(w.changed(now += kFolderLookMs), 0) << "nothing changed yet";
        struct Change {
            const char* what;
            void (*act)(const fs::path&);
        } changes[] = {
            {"a file written", [](const fs::path& d) { std::ofstream(d / "a.txt") << "second, longer"; }},
            {"a file moved in", [](const fs::path& d) {
                 std::ofstream(d / ".b.tmp") << "b";
                 fs::rename(d / ".b.tmp", d / "b.txt");
             }},
            {"a file taken away", [](const fs::path& d) { fs::remove(d / "a.txt"); }},
        };
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            c.act(dir.path);
            EXPECT_EQ(lookAfterAMoment(w, now), 1);
            EXPECT_EQ(w.changed(now += kFolderLookMs), 0) << "said once";
        }
        FolderWatch closed;
        EXPECT_EQ(closed.changed(now), 0) << "a watch never opened says nothing";
    }
}

}  // namespace
