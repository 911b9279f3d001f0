// The launcher's system layer on desktop Windows, and its entry point.
#include <windows.h>

#include "launcher_system.h"
#include "setup_launcher.h"

namespace setuplaunch {

int openMachineKey(const char* subkey, RegistryKey* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, subkey, &opened) != ERROR_SUCCESS) return 0;
  key->handle = opened;
  return 1;
}

// The default value is read with its type, so that a number or binary data stored there is not taken
// for the manager's path. A value larger than the buffer fails with ERROR_MORE_DATA.
int readDefaultValue(RegistryKey key, char* buffer, uint32_t capacity, uint32_t* size, int* isString) {
  DWORD type = REG_NONE;
  DWORD bytes = capacity;
  if (RegQueryValueExA(static_cast<HKEY>(key.handle), nullptr, nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS ||
      bytes > capacity)
    return 0;
  *size = bytes;
  *isString = type == REG_SZ || type == REG_EXPAND_SZ;
  return 1;
}

void closeMachineKey(RegistryKey key) { RegCloseKey(static_cast<HKEY>(key.handle)); }

uint32_t readCurrentFolder(char* buffer, uint32_t capacity) {
  return GetCurrentDirectoryA(capacity, buffer);
}

void startProgram(const char* commandLine, int showMode) {
  WinExec(commandLine, static_cast<UINT>(showMode));
}

}  // namespace setuplaunch

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return setuplaunch::runLauncher(); }
