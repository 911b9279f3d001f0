/*
 * Converts zero-terminated text with one strict Windows call each way, emptying the output if that
 * call fails.
 */
#include "platform/win32/text.h"

#include <windows.h>

#include <climits>

namespace bd::win32 {

int toUtf8(const wchar_t* in, char* out, size_t room) {
    if (room == 0) return 0;
    int r = room > INT_MAX ? INT_MAX : static_cast<int>(room);
    // Length -1 counts the terminator too, so "é" needs a `room` of 3 bytes.
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, in, -1, out, r, nullptr, nullptr);
    if (n <= 0) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

int toWide(const char* in, wchar_t* out, size_t room) {
    if (room == 0) return 0;
    int r = room > INT_MAX ? INT_MAX : static_cast<int>(room);
    // Here `r` counts wchar_t units, not bytes: "é" needs 2.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in, -1, out, r);
    if (n <= 0) {
        out[0] = L'\0';
        return 0;
    }
    return 1;
}

}  // namespace bd::win32
