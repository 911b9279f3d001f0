// Where the Windows game looks for its data and keeps the player's files, run under wine: the
// registry value's checks, the real registry, the folder beside the program, the fallback to
// the user's application data, and folders named in other scripts than the system's.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/folder_seam.h"
#include "game/progress.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"
#include "world/datafolder.h"
#include "world/file_io.h"
#include "world/level.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

// Expected names go through the game's own converter, so both sides of a comparison are UTF-8. The
// check does not stop the test, because a function that returns a value cannot use ASSERT.
std::string utf8(const fs::path& p) {
    char buf[kPathMax];
    EXPECT_TRUE(win32::toUtf8(p.wstring().c_str(), buf, sizeof buf));
    return buf;
}

// A folder of the test's own (UTF-16 path), removed at the end.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::wstring& name) {
        // The process id in the name keeps two test programs running at once out of each other's
        // folder; what an earlier process with the same id left behind is removed first.
        path = fs::temp_directory_path() / (name + L"-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload taking an error code does not throw on a failed removal: an exception
        // leaving a destructor would end the whole test program.
        fs::remove_all(path, ec);
    }
};

std::string appDataFolder() {
    wchar_t w[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, w), S_OK);
    // The separator is added by hand because the folders it is compared with end in one.
    return utf8(fs::path(w) / L"Barrowdeep") + "\\";
}

}  // namespace

TEST(RegistryValue, OnlyAProperStringNamesTheFolder) {
    struct Case {
        const char* what;
        uint32_t type;
        std::wstring data;   // as stored, terminators included
        int32_t bytes;       // -1: the data's own size
        const char* folder;  // nullptr: ignored
    };
    // A wstring built from a literal stops before the literal's NUL, so the terminator is
    // appended: 8 characters and the NUL make 9, or 18 bytes.
    const std::wstring terminated = std::wstring(L"C:\\Games") + L'\0';
    // The refused rows each reach a different check or edge of registryFolderValue. For example,
    // 17 bytes is one short of the 18 and so odd; 200 letters and a NUL are 402 bytes, over the
    // limit of 256; "C:\", NUL, "x", NUL is 6 characters, but wcslen finds 3 where 5 are needed.
    // With 0 bytes the value counts as empty before its data is looked at.
    const Case cases[] = {
        {"a folder", REG_SZ, terminated, -1, "C:\\Games"},
        {"a trailing separator", REG_SZ, std::wstring(L"D:\\Spiele\\") + L'\0', -1, "D:\\Spiele"},
        {"not in the system's script", REG_SZ, std::wstring(L"C:\\\u00c4rger\\\u6d1e") + L'\0', -1,
         "C:\\\xc3\x84rger\\\xe6\xb4\x9e"},
        {"a number", REG_DWORD, terminated, -1, nullptr},
        {"an expandable string", REG_EXPAND_SZ, terminated, -1, nullptr},
        {"empty", REG_SZ, std::wstring(1, L'\0'), -1, nullptr},
        {"no bytes at all", REG_SZ, std::wstring(1, L'\0'), 0, nullptr},
        {"without its terminator", REG_SZ, L"C:\\Games", -1, nullptr},
        {"a NUL inside", REG_SZ, std::wstring(L"C:\\") + L'\0' + L"x" + L'\0', -1, nullptr},
        {"half a character", REG_SZ, terminated, 17, nullptr},
        {"longer than the game reads", REG_SZ, std::wstring(200, L'a') + L'\0', -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t bytes = c.bytes >= 0 ? static_cast<uint32_t>(c.bytes) : static_cast<uint32_t>(c.data.size() * sizeof(wchar_t));
        // Filled beforehand, so that the "" expected after a refusal shows that the function
        // cleared the buffer itself.
        char out[kPathMax] = "unchanged";
        const char* why = nullptr;
        int ok = win32::registryFolderValue(c.type, bytes, c.data.c_str(), out, sizeof out, &why);
        if (c.folder != nullptr) {
            EXPECT_EQ(ok, 1) << why;
            EXPECT_STREQ(out, c.folder);
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_STREQ(out, "");
            EXPECT_NE(why, nullptr);
        }
    }
}

// The tests share the machine's real registry key, so it is deleted both before and after each
// one: a value left by one test would otherwise answer ahead of the later places that another test
// is about.
class WindowsFolders : public ::testing::Test {
protected:
    void SetUp() override {
        resetDataFolderForTests();
        SetEnvironmentVariableW(L"BARROWDEEP_ROOT", nullptr);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Barrowdeep");
    }
    void TearDown() override {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Barrowdeep");
        resetDataFolderForTests();
    }
    // Writes the key's default value, the one the game reads. Type and size are passed on as
    // given, so that a test can store malformed values too. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    static void setRegistry(DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Barrowdeep", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(WindowsFolders, TheRegistryNamesTheFolderThatHoldsTheDataFolder) {
    const wchar_t value[] = L"Z:\\Storage Card";
    // The array's size counts its terminator: 16 characters, 32 bytes, as a proper REG_SZ needs.
    setRegistry(REG_SZ, value, sizeof value);
    char buf[kPathMax];
    ASSERT_EQ(dataFilePath(buf, "GrDataC.dat"), 1);
    EXPECT_STREQ(buf, "Z:\\Storage Card\\Barrowdeep\\GrDataC.dat");
    // The command line still comes first.
    resetDataFolderForTests();
    // The registry value is still set here, so the answer shows which of the two wins.
    setDataRootOption("C:\\elsewhere");
    getDataFolder(buf);
    EXPECT_STREQ(buf, "C:\\elsewhere\\Barrowdeep\\");
}

TEST_F(WindowsFolders, ABadRegistryValueIsPassedOverForTheNextPlace) {
    // The test program's folder has no "Barrowdeep" beside it: the user's application data.
    const DWORD number = 7;
    setRegistry(REG_DWORD, &number, sizeof number);
    char buf[kPathMax];
    getDataFolder(buf);
    EXPECT_EQ(std::string(buf), appDataFolder());
    resetDataFolderForTests();
    // Listing the characters one by one leaves the terminator out. The 8 bytes pass the checks of
    // type, length and evenness, and are refused because the last character is 'x'.
    const wchar_t unterminated[] = {L'C', L':', L'\\', L'x'};
    setRegistry(REG_SZ, unterminated, sizeof unterminated);
    getDataFolder(buf);
    EXPECT_EQ(std::string(buf), appDataFolder());
}

TEST_F(WindowsFolders, AFolderBesideTheProgramComesBeforeTheUsersData) {
    wchar_t exe[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    fs::path beside = fs::path(exe).parent_path() / L"Barrowdeep";
    // False when the folder was there already; only a folder made here is removed again below. The
    // check in between is an EXPECT, so that a wrong answer does not skip that removal.
    bool made = fs::create_directory(beside);
    char buf[kPathMax];
    getDataFolder(buf);
    EXPECT_EQ(std::string(buf), utf8(beside) + "\\");
    if (made) fs::remove(beside);
}

TEST_F(WindowsFolders, PlayerFilesGoToTheUsersDataWhenTheDataFolderCannotBeWritten) {
    TempFolder t(L"bd-userfolder");
    fs::create_directories(t.path / L"Barrowdeep");
    setDataRootOption(utf8(t.path).c_str());
    char buf[kPathMax];
    getUserFolder(buf);
    EXPECT_EQ(std::string(buf), utf8(t.path / L"Barrowdeep") + "\\");

    // A data folder that cannot take a file (here: one that is not there at all).
    resetDataFolderForTests();
    // Creating a file does not create the folders above it, so the write probe fails here and the
    // search moves on to the application data.
    setDataRootOption(utf8(t.path / L"no such folder").c_str());
    ASSERT_EQ(userFilePath(buf, "LevelInfo.dat"), 1);
    EXPECT_EQ(std::string(buf), appDataFolder() + "LevelInfo.dat");
    // The fallback has to make its folder when it is missing, or the path just returned could not
    // be written to.
    EXPECT_TRUE(isFolder(appDataFolder().c_str()));
}

TEST_F(WindowsFolders, FoldersNamedInAnyScriptHoldTheGameAndItsProgress) {
    // The letters are written as escapes, so the name does not depend on the encoding the compiler
    // assumes for the source. It mixes two scripts, which a single system code page may not cover.
    TempFolder t(L"bd-\u00c4rger-\u6d1e\u7a9f");
    const fs::path data = t.path / L"Barrowdeep";
    fs::create_directories(data);
    // A data file opened by its UTF-8 path, and progress saved twice: the second save replaces
    // the first file (Windows' rename would refuse to).
    std::ofstream(data / L"MapData.dat", std::ios::binary).write(std::string(4, '\0').c_str(), 4);
    setDataRootOption(utf8(t.path).c_str());
    char path[kPathMax];
    ASSERT_EQ(dataFilePath(path, "MapData.dat"), 1);
    std::FILE* f = openFile(path, "rb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
    // Two different numbers, so that reading 9 back proves the second save took effect and not
    // merely that the first survived.
    saveProgress(3);
    saveProgress(9);
    EXPECT_EQ(loadProgress(), 9);
    EXPECT_TRUE(fs::exists(data / L"LevelInfo.dat"));
    EXPECT_FALSE(fs::exists(data / L"LevelInfo.dat.new"));
}

TEST_F(WindowsFolders, APathTooLongForTheGameIsRefusedNotCut) {
    char buf[kPathMax];
    // The root alone fits: 3 + (kPathMax - 8) is kPathMax - 5 characters. Adding "\Barrowdeep\",
    // 12 more, brings it to kPathMax + 7, so the whole folder is refused and the answer is empty.
    std::string nearly = "C:\\" + std::string(kPathMax - 8, 'b');
    setDataRootOption(nearly.c_str());
    getDataFolder(buf);
    EXPECT_STREQ(buf, "");
    // Nor does a file call shorten a path it cannot take.
    std::string huge = "C:\\" + std::string(5000, 'c');
    EXPECT_EQ(openFile(huge.c_str(), "rb"), nullptr);
    // The byte 0xff occurs nowhere in valid UTF-8, so this path has no UTF-16 form to open. The
    // cast is needed where char is signed, since a braced list refuses a constant that does not
    // fit.
    const char notText[] = {'C', ':', '\\', static_cast<char>(0xff), 0};
    EXPECT_EQ(openFile(notText, "rb"), nullptr);
}
