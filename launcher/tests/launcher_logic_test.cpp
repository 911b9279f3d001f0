// The setup launcher's rules, run against a desktop of our own making: a registry with or without the
// manager's App Paths entry, a current folder, and a record of what was started.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher_system.h"
#include "setup_launcher.h"

namespace {

struct FakeDesktop {
  bool keyExists = true;
  bool valueExists = true;
  bool valueIsString = true;
  std::string value;  // the bytes stored, a terminating zero included when wanted
  std::string folder;
  bool folderFails = false;

  std::string openedSubkey;
  int keysOpen = 0;
  std::vector<std::string> started;
  int showMode = -1;
};

FakeDesktop desktop;

// A stored string as the registry keeps it, with its terminating zero.
std::string stored(const std::string& text) { return text + std::string(1, '\0'); }

}  // namespace

namespace setuplaunch {

int openMachineKey(const char* subkey, RegistryKey* key) {
  desktop.openedSubkey = subkey;
  if (!desktop.keyExists) return 0;
  ++desktop.keysOpen;
  key->handle = &desktop;
  return 1;
}

int readDefaultValue(RegistryKey key, char* buffer, uint32_t capacity, uint32_t* size, int* isString) {
  EXPECT_EQ(key.handle, &desktop);
  if (!desktop.valueExists || desktop.value.size() > capacity) return 0;
  // Whatever lies beyond the value is not zero, so a reader that runs past it is caught.
  std::memset(buffer, 'X', capacity);
  std::memcpy(buffer, desktop.value.data(), desktop.value.size());
  *size = static_cast<uint32_t>(desktop.value.size());
  *isString = desktop.valueIsString;
  return 1;
}

void closeMachineKey(RegistryKey key) {
  EXPECT_EQ(key.handle, &desktop);
  --desktop.keysOpen;
}

uint32_t readCurrentFolder(char* buffer, uint32_t capacity) {
  if (desktop.folderFails) return 0;
  const auto length = static_cast<uint32_t>(desktop.folder.size());
  if (length + 1 > capacity) return length + 1;
  std::memcpy(buffer, desktop.folder.c_str(), length + 1);
  return length;
}

void startProgram(const char* commandLine, int showMode) {
  desktop.started.emplace_back(commandLine);
  desktop.showMode = showMode;
}

}  // namespace setuplaunch

namespace {

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override { desktop = FakeDesktop{}; }

  // Runs the launcher; it must exit with 0 and leave no key open, whatever happened.
  void run() {
    EXPECT_EQ(setuplaunch::runLauncher(), 0);
    EXPECT_EQ(desktop.keysOpen, 0);
  }
};

struct StartCase {
  const char* what;
  const char* managerPath;
  const char* folder;
  const char* commandLine;
};

TEST_F(Launcher, StartsTheManagerWithTheQuotedSetupFileOfTheCurrentFolder) {
  const StartCase cases[] = {
      {"path with spaces, stored without quotes", R"(C:\Program Files\Windows CE Services\CEAppMgr.exe)",
       R"(C:\Games\Barrow Deep)",
       R"("C:\Program Files\Windows CE Services\CEAppMgr.exe" "C:\Games\Barrow Deep\setup.ini")"},
      {"path without spaces is quoted too", R"(C:\CE\CEAppMgr.exe)", R"(D:\Install)",
       R"("C:\CE\CEAppMgr.exe" "D:\Install\setup.ini")"},
      {"path stored with quotes is passed as stored", R"("C:\Program Files\CE\CEAppMgr.exe")",
       R"(C:\Games)", R"("C:\Program Files\CE\CEAppMgr.exe" "C:\Games\setup.ini")"},
      {"a leading quote alone decides, the rest is kept", R"("C:\CE\CEAppMgr.exe" /quiet)", R"(C:\Games)",
       R"("C:\CE\CEAppMgr.exe" /quiet "C:\Games\setup.ini")"},
      {"drive root keeps its own backslash", R"(C:\CE\CEAppMgr.exe)", R"(C:\)",
       R"("C:\CE\CEAppMgr.exe" "C:\\setup.ini")"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    desktop.value = stored(c.managerPath);
    desktop.folder = c.folder;
    run();
    EXPECT_EQ(desktop.openedSubkey, R"(software\Microsoft\Windows\CurrentVersion\App Paths\CEAppMgr.exe)");
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0], c.commandLine);
    EXPECT_EQ(desktop.showMode, 5);
  }
}

TEST_F(Launcher, StartsNothingWhenTheManagerOrTheFolderCannotBeUsed) {
  struct Case {
    const char* what;
    void (*arrange)();
  };
  const Case cases[] = {
      {"App Paths key missing", [] { desktop.keyExists = false; }},
      {"default value missing", [] { desktop.valueExists = false; }},
      {"value is not a string", [] { desktop.valueIsString = false; }},
      {"value is not terminated", [] { desktop.value = R"(C:\CE\CEAppMgr.exe)"; }},
      {"value is an empty string", [] { desktop.value = stored(""); }},
      {"value is empty data", [] { desktop.value.clear(); }},
      {"value larger than the command line", [] { desktop.value = stored(std::string(1100, 'a')); }},
      {"current folder unreadable", [] { desktop.folderFails = true; }},
      {"current folder longer than its buffer", [] { desktop.folder = "C:\\" + std::string(600, 'f'); }},
      {"command line would not fit",
       [] { desktop.value = stored("C:\\" + std::string(900, 'm')); desktop.folder = "C:\\" + std::string(200, 'f'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    desktop.value = stored(R"(C:\CE\CEAppMgr.exe)");
    desktop.folder = R"(C:\Games)";
    c.arrange();
    run();
    EXPECT_TRUE(desktop.started.empty());
  }
}

// The command line holds 1023 characters and its terminating zero; the current folder 511 and its zero.
TEST_F(Launcher, FillsItsBuffersToTheLastByteButNotBeyond) {
  struct Case {
    size_t pathLength;
    size_t folderLength;
    bool started;
  };
  // Quotes around the path, a space and a quote, then the folder and the 11 characters \setup.ini".
  const Case cases[] = {
      {1023 - 4 - 11 - 8, 8, true},
      {1024 - 4 - 11 - 8, 8, false},
      {100, 511, true},
      {100, 512, false},
      {1023 - 4 - 11 - 511, 511, true},
      {1023, 8, false},  // the path alone fills the buffer: no room for the quotes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << c.pathLength << ", folder " << c.folderLength);
    SetUp();
    const std::string path = "C:\\" + std::string(c.pathLength - 3, 'm');
    const std::string folder = "C:\\" + std::string(c.folderLength - 3, 'f');
    desktop.value = stored(path);
    desktop.folder = folder;
    run();
    if (!c.started) {
      EXPECT_TRUE(desktop.started.empty());
      continue;
    }
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0], "\"" + path + "\" \"" + folder + "\\setup.ini\"");
  }
}

}  // namespace
