#pragma once
// The few things the setup launcher asks of the desktop system. The Windows build implements them with
// the registry, the current directory and WinExec (win32/win32_system.cpp); the tests supply their own.
#include <cstdint>

namespace setuplaunch {

struct RegistryKey {
  void* handle;
};

// Opens a subkey of HKEY_LOCAL_MACHINE for reading. 1 on success, 0 when it cannot be opened.
int openMachineKey(const char* subkey, RegistryKey* key);

// Reads the default (unnamed) value of an open key into buffer, at most capacity bytes. On success
// returns 1, sets *size to the number of bytes stored in buffer and *isString to 1 when the value is
// of a string type. Returns 0 when the value is missing or does not fit in capacity bytes.
int readDefaultValue(RegistryKey key, char* buffer, uint32_t capacity, uint32_t* size, int* isString);

void closeMachineKey(RegistryKey key);

// Writes the current directory into buffer with its terminating zero and returns its length, as
// GetCurrentDirectoryA does: 0 on failure, and a value of capacity or more when it does not fit.
uint32_t readCurrentFolder(char* buffer, uint32_t capacity);

// Starts a program from a command line, not waiting for it; whether it starts is not reported.
void startProgram(const char* commandLine, int showMode);

}  // namespace setuplaunch
