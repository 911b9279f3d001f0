#include "setup_launcher.h"

#include <cstdint>
#include <cstring>

#include "launcher_system.h"

namespace setuplaunch {

namespace {

constexpr char setupFileName[] = "\\setup.ini\"";  // backslash, setup.ini, closing quote
constexpr size_t setupFileNameLength = sizeof setupFileName - 1;

// The manager's path as read from the registry is used only when it is a string that ends within what
// was read and is not empty; anything else counts as no manager installed.
int usableManagerPath(const char* value, uint32_t size, int isString, size_t* length) {
  if (!isString || size == 0) return 0;
  const void* end = std::memchr(value, '\0', size);
  if (end == nullptr) return 0;
  *length = static_cast<size_t>(static_cast<const char*>(end) - value);
  return *length > 0;
}

}  // namespace

int buildCommandLine(char* commandLine, size_t capacity, size_t pathLength, const char* folder,
                     size_t folderLength) {
  const size_t quotes = commandLine[0] == '"' ? 0 : 2;
  // Each term is below the capacity, so adding them cannot wrap around.
  if (pathLength >= capacity || folderLength >= capacity) return 0;
  const size_t total = pathLength + quotes + 2 + folderLength + setupFileNameLength;
  if (total + 1 > capacity) return 0;

  size_t at = pathLength;
  if (quotes) {
    std::memmove(commandLine + 1, commandLine, pathLength);
    commandLine[0] = '"';
    commandLine[pathLength + 1] = '"';
    at = pathLength + 2;
  }
  commandLine[at++] = ' ';
  commandLine[at++] = '"';
  std::memcpy(commandLine + at, folder, folderLength);
  at += folderLength;
  std::memcpy(commandLine + at, setupFileName, setupFileNameLength);
  at += setupFileNameLength;
  commandLine[at] = '\0';
  return 1;
}

int runLauncher() {
  char commandLine[commandLineSize];
  char currentFolder[currentFolderSize];

  RegistryKey key{};
  if (!openMachineKey(managerKey, &key)) return 0;

  uint32_t size = 0;
  int isString = 0;
  size_t pathLength = 0;
  if (!readDefaultValue(key, commandLine, commandLineSize, &size, &isString) ||
      !usableManagerPath(commandLine, size, isString, &pathLength)) {
    closeMachineKey(key);
    return 0;
  }

  // A folder that does not fit, or none at all, would give the manager a wrong setup.ini: start nothing.
  const uint32_t folderLength = readCurrentFolder(currentFolder, currentFolderSize);
  if (folderLength == 0 || folderLength >= currentFolderSize ||
      !buildCommandLine(commandLine, commandLineSize, pathLength, currentFolder, folderLength)) {
    closeMachineKey(key);
    return 0;
  }

  startProgram(commandLine, showNormally);
  closeMachineKey(key);
  return 0;
}

}  // namespace setuplaunch
