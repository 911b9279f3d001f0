// The Windows places of the data folder, in this order after --root and $BARROWDEEP_ROOT: the
// folder named by the registry (what an installer sets), the program's own folder when a
// "Barrowdeep" folder lies beside barrowdeep.exe (an unpacked zip), and the user's application
// data. Progress goes to the data folder when it can be written, else to the user's
// application data (a program installed under Program Files cannot write its own folder).
#include "platform/win32/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/win32/text.h"

namespace bd::win32 {

int registryFolderValue(uint32_t type, uint32_t bytes, const wchar_t* data, char* out, size_t room,
                        const char** why) {
    auto refuse = [&](const char* reason) {
        if (why != nullptr) *why = reason;
        if (room > 0) out[0] = '\0';
        return 0;
    };
    if (type != REG_SZ) return refuse("it is not a string");
    if (bytes > kRegistryValueBytes) return refuse("it is too long");
    if (bytes % 2 != 0) return refuse("it is not a whole number of characters");
    const uint32_t n = bytes / 2;
    if (n <= 1 || data[0] == L'\0') return refuse("it is empty");
    if (data[n - 1] != L'\0') return refuse("it is not NUL-terminated");
    if (std::wcslen(data) != n - 1) return refuse("it holds a NUL before its end");
    if (!toUtf8(data, out, room)) return refuse("it is not valid text or too long for the game");
    // "C:\Games\" and "C:\Games" name the same folder; the game adds the separator itself.
    size_t len = std::strlen(out);
    while (len > 0 && (out[len - 1] == '\\' || out[len - 1] == '/')) out[--len] = '\0';
    return 1;
}

namespace {

constexpr wchar_t kRegistryKey[] = L"Software\\Barrowdeep";

bool fromRegistry(char* out, size_t room) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    wchar_t value[kRegistryValueBytes / 2 + 1] = {};
    DWORD type = 0, bytes = kRegistryValueBytes;
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND) return false;  // the key without a default value
    const char* why = "it cannot be read";
    if (rc == ERROR_MORE_DATA) why = "it is too long";
    if (rc == ERROR_SUCCESS && registryFolderValue(type, bytes, value, out, room, &why)) return true;
    std::fprintf(stderr, "barrowdeep: the registry value HKEY_LOCAL_MACHINE\\Software\\Barrowdeep is ignored: %s\n", why);
    return false;
}

// $BARROWDEEP_ROOT, read in UTF-16 (the narrow environment is in the system's code page).
bool fromEnvironment(char* out, size_t room) {
    const wchar_t* v = _wgetenv(L"BARROWDEEP_ROOT");
    if (v == nullptr || v[0] == L'\0') return false;
    if (toUtf8(v, out, room)) return true;
    std::fprintf(stderr, "barrowdeep: BARROWDEEP_ROOT is ignored: it is too long for the game\n");
    return false;
}

bool folderExists(const wchar_t* path) {
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder of barrowdeep.exe, when a "Barrowdeep" folder lies beside it.
bool besideProgram(char* out, size_t room) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    if (n == 0 || n >= std::size(path) - 1) return false;  // a path cut short is no path
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (slash == nullptr) return false;
    *slash = L'\0';
    wchar_t data[MAX_PATH * 4 + 16];
    if (std::swprintf(data, std::size(data), L"%ls\\Barrowdeep", path) < 0 || !folderExists(data)) return false;
    return toUtf8(path, out, room) != 0;
}

bool applicationData(char* out, size_t room) {
    wchar_t path[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return false;
    return toUtf8(path, out, room) != 0;
}

// 1 when a file can be made in the folder (UTF-16, ending in a separator).
bool canWriteIn(const wchar_t* folder) {
    wchar_t probe[MAX_PATH * 4];
    if (std::swprintf(probe, std::size(probe), L"%ls~write-probe-%lu.tmp", folder,
                      static_cast<unsigned long>(GetCurrentProcessId())) < 0)
        return false;
    HANDLE h = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

}  // namespace bd::win32

namespace bd {

bool findWindowsDataRoot(char* out, size_t room) {
    using namespace win32;
    return fromEnvironment(out, room) || fromRegistry(out, room) || besideProgram(out, room) ||
           applicationData(out, room);
}

bool findWindowsUserFolder(const char* dataFolder, char* out, size_t room) {
    using namespace win32;
    wchar_t wide[MAX_PATH * 4];
    if (toWide(dataFolder, wide, std::size(wide)) && canWriteIn(wide)) {
        if (std::strlen(dataFolder) + 1 > room) return false;
        std::strcpy(out, dataFolder);
        return true;
    }
    wchar_t appData[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK)
        return false;
    wchar_t folder[MAX_PATH + 16];
    if (std::swprintf(folder, std::size(folder), L"%ls\\Barrowdeep\\", appData) < 0) return false;
    CreateDirectoryW(folder, nullptr);  // there already, or made now; the check follows
    if (!folderExists(folder)) return false;
    return toUtf8(folder, out, room) != 0;
}

}  // namespace bd
