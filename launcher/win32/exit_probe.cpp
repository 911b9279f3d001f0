// Runs a program in a given folder, waits for it and writes its exit code to a file, so that the
// launcher's tests need not rely on what wine itself returns.
//   exit_probe <result file> <working folder> <program>
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 2;

  char commandLine[1024];
  if (std::snprintf(commandLine, sizeof commandLine, "\"%s\"", argv[3]) >= static_cast<int>(sizeof commandLine)) {
    std::fprintf(out, "command line too long\n");
    std::fclose(out);
    return 2;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(argv[3], commandLine, nullptr, nullptr, FALSE, 0, nullptr, argv[2], &startup,
                      &process)) {
    std::fprintf(out, "not started %lu\n", GetLastError());
    std::fclose(out);
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::fprintf(out, "exit code %lu\n", code);
  std::fclose(out);
  return 0;
}
