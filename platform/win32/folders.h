// Where the Windows game finds its data folder and keeps the player's files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd::win32 {

// The registry's default value of HKEY_LOCAL_MACHINE\Software\Barrowdeep names the folder that
// holds the data folder. Only a proper string counts: of type REG_SZ, not empty, at most
// kRegistryValueBytes long with its terminator, ending in exactly one terminator. `bytes` is
// the size the registry reported; `data` holds that many bytes (and may hold more). 1 when the
// value is usable, with the folder as UTF-8 in `out`; 0 otherwise (with the reason in `why`).
inline constexpr uint32_t kRegistryValueBytes = 256;
int registryFolderValue(uint32_t type, uint32_t bytes, const wchar_t* data, char* out, size_t room,
                        const char** why);

}  // namespace bd::win32
