#pragma once
// Read-only files only refuse writers that are not root. Tests that show a
// refusal run the code in a child that gives root up first. Header only;
// POSIX.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

// The user and group a test drops to ("nobody" on Debian).
constexpr uid_t kUnprivilegedUid = 65534;
constexpr gid_t kUnprivilegedGid = 65534;

// In a child process: gives root up, if the process has it. False when that
// failed.
inline bool drop_root() {
    if (geteuid() != 0) {
        return true;
    }
    return setgroups(0, nullptr) == 0 && setgid(kUnprivilegedGid) == 0 &&
           setuid(kUnprivilegedUid) == 0;
}

// Lets the user a child drops to write into `folder` (and reach it).
inline void open_folder_to_unprivileged(const std::filesystem::path& folder) {
    if (geteuid() == 0) {
        (void)chown(folder.c_str(), kUnprivilegedUid, kUnprivilegedGid);
    }
}

// Runs `body` in a child process, so that what it changes of the process
// (limits, user) dies with it; the result is the child's exit status (0 for
// true), -1 when the child did not end normally.
inline int run_in_child(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Runs `body` in a child without root, as run_in_child.
inline int run_unprivileged(const std::function<bool()>& body) {
    return run_in_child([&] { return drop_root() && body(); });
}
