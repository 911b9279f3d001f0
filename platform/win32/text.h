// UTF-16 (Windows' own text) and UTF-8 (the game's text) into each other. A text that does not
// fit is refused, never cut short.
#pragma once

#include <cstddef>

namespace bd::win32 {

// 1 on success; 0 (and an empty `out`) when `in` is not valid or would not fit in `room`.
int toUtf8(const wchar_t* in, char* out, size_t room);
int toWide(const char* in, wchar_t* out, size_t room);

}  // namespace bd::win32
