// Runs a check as a user without special rights: permission tests mean nothing to root, who
// reads and writes anything, and CI runs as root.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bd::test {

// Calls `check` (returning 0 when all went as expected) in this process when we are an ordinary
// user, else in a child process that has become "nobody" (65534). Its result, or -1.
template <class Check>
int asOrdinaryUser(Check check) {
    if (geteuid() != 0) return check();
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(check());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace bd::test
